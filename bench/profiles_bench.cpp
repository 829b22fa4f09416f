// A profiles directory holding 1,000 pedal profiles: listing it, loading every profile (what
// profile matching does when a pedal set connects), matching a device that none of them fits,
// and the pedal set's whole connection sequence with and without those profiles to match.
// Targets: listing and loading all 1,000 in 40 ms; matching adds under 50 ms to a connection.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/builtin.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "simhid.hpp"
#include "usb/connection.hpp"
#include "usb/console.hpp"
#include "usb/device_state.hpp"
#include "usb/hid.hpp"
#include "usb/matching.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStoredProfiles = 1000;

// Two profiles directories made once for the whole run and removed at exit: one holding 1,000
// distinct pedal profiles, one whose pedals directory is empty.
class StoredPedalProfiles {
public:
    static const StoredPedalProfiles& get() {
        static const StoredPedalProfiles instance;
        return instance;
    }
    const fs::path& full() const { return full_; }
    const fs::path& empty() const { return empty_; }

    ~StoredPedalProfiles() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    StoredPedalProfiles(const StoredPedalProfiles&) = delete;
    StoredPedalProfiles& operator=(const StoredPedalProfiles&) = delete;

private:
    StoredPedalProfiles() {
        std::string pattern = (fs::temp_directory_path() / "quarven-bench-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        full_ = root_ / "full";
        empty_ = root_ / "empty";
        fs::create_directories(empty_ / std::string(quarven::profile_kind_dir(quarven::DeviceKind::Pedals)));
        for (int i = 0; i < kStoredProfiles; ++i) {
            quarven::PedalsConfig config = quarven::pedals_config_default();
            config.throttle.top_dz = static_cast<std::uint32_t>(i % 50);
            config.brake.bottom_dz = static_cast<std::uint32_t>(i / 50);
            config.brake.max_force = static_cast<std::uint32_t>(20 + i % 100);
            config.clutch.output_curve_preset = static_cast<std::uint32_t>(i % 5);
            const std::string text = quarven::pedals_config_to_toml(config).value();
            auto saved =
                quarven::save_profile(full_, quarven::DeviceKind::Pedals, "Stored Profile " + std::to_string(i), text);
            if (!saved) throw std::runtime_error("cannot store a profile: " + saved.error());
        }
    }

    fs::path root_;
    fs::path full_;
    fs::path empty_;
};

// A device configuration that no stored profile holds: matching reads every one of them.
quarven::PedalsConfigReport unmatched_device() {
    const quarven::PedalsConfig defaults = quarven::pedals_config_default();
    quarven::PedalsConfigReport device{defaults.throttle, defaults.brake, defaults.clutch};
    device.clutch.filter_level = 77;
    return device;
}

void BM_ListPedalsProfiles_1000(benchmark::State& state) {
    const fs::path& dir = StoredPedalProfiles::get().full();
    for (auto _ : state) {
        auto names = quarven::list_profiles(dir, quarven::DeviceKind::Pedals);
        if (names.size() != kStoredProfiles) state.SkipWithError("not every profile was listed");
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ListPedalsProfiles_1000)->Unit(benchmark::kMillisecond);

// Listing, then loading each listed profile by name.
void BM_ListAndLoadPedalsProfiles_1000(benchmark::State& state) {
    const fs::path& dir = StoredPedalProfiles::get().full();
    for (auto _ : state) {
        std::size_t loaded = 0;
        for (const std::string& name : quarven::list_profiles(dir, quarven::DeviceKind::Pedals)) {
            quarven::PedalsConfig config = quarven::load_pedals_config(dir, name);
            benchmark::DoNotOptimize(config);
            ++loaded;
        }
        if (loaded != kStoredProfiles) state.SkipWithError("not every profile was loaded");
    }
}
BENCHMARK(BM_ListAndLoadPedalsProfiles_1000)->Unit(benchmark::kMillisecond);

// The worker's matching on its own: every stored profile read and compared, none equal.
void BM_MatchPedalsProfile_1000(benchmark::State& state) {
    const fs::path& dir = StoredPedalProfiles::get().full();
    const quarven::PedalsConfigReport device = unmatched_device();
    for (auto _ : state) {
        std::string name = quarven::match_device_profile(device, dir);
        if (name != quarven::UNSAVED_PROFILE_NAME) state.SkipWithError("a stored profile matched");
        benchmark::DoNotOptimize(name.data());
    }
}
BENCHMARK(BM_MatchPedalsProfile_1000)->Unit(benchmark::kMillisecond);

// ---- A pedal set's connection sequence -----------------------------------------------------

void discard_line(quarven::LineStream, std::string_view) {}

const std::string kPedalsPath = "/dev/hidraw-bench-pedals";

// The pedal set's answer to the settings request: the configuration of unmatched_device().
simhid::Bytes settings_response() {
    const quarven::PedalsConfigReport d = unmatched_device();
    simhid::Bytes b(quarven::REPORT_LEN, 0);
    b[0] = quarven::DEVICE_REPORT_ID;
    auto put = [&](std::size_t at, const quarven::PedalChannelConfig& c, bool top) {
        std::size_t i = at;
        if (top) b[i++] = static_cast<std::uint8_t>(c.top_dz);
        b[i++] = static_cast<std::uint8_t>(c.bottom_dz);
        b[i++] = static_cast<std::uint8_t>(c.filter_level);
        for (std::size_t k = 0; k < quarven::CURVE_POINTS_SENT; ++k)
            b[i++] = static_cast<std::uint8_t>(k < c.output_curve.size() ? c.output_curve[k] : 0);
    };
    put(1, d.throttle, true);
    put(10, d.brake, false);
    const std::uint32_t raw = d.brake.max_force.value_or(0) * quarven::MAX_FORCE_SCALE;
    b[18] = static_cast<std::uint8_t>(raw & 0xFF);
    b[19] = static_cast<std::uint8_t>(raw >> 8);
    put(20, d.clutch, true);
    return b;
}

// The whole sequence after the open: request, response, debug line, matching, hand-over to the
// user interface. The device answers at once and the 500 ms settle pause is left out: both are
// the same with and without stored profiles, so the difference between the two runs is what
// matching costs. Arg: the number of stored profiles (0 or 1,000).
void BM_ConnectPedals(benchmark::State& state) {
    const bool with_profiles = state.range(0) != 0;
    const fs::path& dir = with_profiles ? StoredPedalProfiles::get().full() : StoredPedalProfiles::get().empty();

    simhid::reset();
    quarven::set_line_sink(&discard_line);
    simhid::add_device({kPedalsPath, 0x5487, 0x5401, L"Bench Pedals"});
    simhid::respond_to(kPedalsPath, {quarven::HOST_REPORT_ID, quarven::CMD_READ_CONFIG}, settings_response());
    hid_device* dev = hid_open_path(kPedalsPath.c_str());
    const quarven::HidEntry entry{kPedalsPath, 0x5487, 0x5401, std::string("Bench Pedals")};
    quarven::WorkerTiming timing;
    timing.settle_delay = 0ms;
    const quarven::SharedState shared = quarven::make_shared_state();

    for (auto _ : state) {
        std::string name = quarven::read_pedals_config(dev, entry, dir, shared, timing);
        benchmark::DoNotOptimize(name.data());
    }

    const auto profile = shared->read()->pedals_status.pending_profile_name;
    if (profile != std::optional<std::string>(quarven::UNSAVED_PROFILE_NAME))
        state.SkipWithError("the device's configuration was not read and matched");
    if (!simhid::unexpected_calls().empty()) state.SkipWithError("an unexpected hidapi call");
    hid_close(dev);
    quarven::set_line_sink(nullptr);
    simhid::reset();
}
BENCHMARK(BM_ConnectPedals)->ArgName("profiles")->Arg(0)->Arg(kStoredProfiles)->Unit(benchmark::kMillisecond);

}  // namespace
