/*
 * Runs the device loop behind run_device_worker: a DeviceWorker owns the three device slots and
 * repeats one pass until a shutdown command or a closed channel. Each pass handles at most one
 * command, searches for missing devices once discovery_interval has passed since the last search,
 * reads one report from each open device, and copies the results into the shared state under its
 * write lock. Connecting delegates the settings exchange to the connect functions, whose returned
 * name is kept for publication. A read error closes a device so a later search can reopen it.
 */
#include "usb/worker.hpp"

#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "usb/connection.hpp"
#include "usb/console.hpp"
#include "usb/decode.hpp"
#include "usb/device/reports.hpp"
#include "usb/hid.hpp"

namespace quarven {

namespace {

using Clock = std::chrono::steady_clock;

// Doubles as the index into devices_, FreshInput::names and the label tables, so all of them must
// keep this order.
enum Kind : std::size_t { PEDALS = 0, HANDBRAKE = 1, BUTTON_BOX = 2 };
constexpr Kind kKinds[] = {PEDALS, HANDBRAKE, BUTTON_BOX};

// Names used in the "Found ...", "Config sent to ..." and similar lines.
constexpr const char* kFoundLabel[] = {"Pedals", "Handbrake", "ButtonBox"};
// Only two entries: config commands address the pedal set and the handbrake, and config_device
// rejects larger numbers before this table is indexed.
constexpr const char* kCommandLabel[] = {"Pedals", "Handbrake"};
constexpr const char* kReadErrorPrefix[] = {
    "Error reading pedals: ", "Error reading handbrake: ", "Error reading button box: "};

// True when the entry's vendor and product ids equal any pair in the kind's known id table.
bool recognised(Kind kind, const HidEntry& entry) {
    const UsbId id{entry.vendor_id, entry.product_id};
    auto in = [&](const auto& table) {
        for (const UsbId& known : table)
            if (known == id) return true;
        return false;
    };
    switch (kind) {
        case PEDALS: return in(PEDALS_USB_IDS);
        case HANDBRAKE: return in(HANDBRAKE_USB_IDS);
        case BUTTON_BOX: return in(BUTTON_BOX_USB_IDS);
    }
    return false;
}

// Four lowercase hex digits, zero-padded, filled from the right one nibble at a time: 0x046d gives
// "046d".
std::string hex4(std::uint16_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    return s;
}

// [[255, 0, 0], [0, 0, 0]]
std::string color_list_text(const std::vector<Rgb>& colors) {
    std::string s = "[";
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (i) s += ", ";
        s.append("[").append(std::to_string(colors[i][0])).append(", ").append(std::to_string(colors[i][1]));
        s.append(", ").append(std::to_string(colors[i][2])).append("]");
    }
    return s + "]";
}

// What one pass read from the open devices.
struct FreshInput {
    // Each optional stays empty when the device is closed or its report did not decode, which
    // publish treats as open without input.
    std::optional<std::array<std::uint16_t, 6>> pedals;
    std::optional<HandbrakeInput> handbrake;
    std::optional<std::uint32_t> button_box;
    // Indexed by Kind; filled only for a device whose report decoded in this pass.
    std::string names[3];
    std::optional<std::uint8_t> button_box_slot;  // the known slot at the time of the read
};

struct OpenDevice {
    hid_device* handle = nullptr;
    std::string name;  // display name, set at connection; kept after the device closes
};

// Holds every hidapi handle it opens and closes them on destruction, so copying is deleted to keep
// one owner per handle.
class DeviceWorker {
public:
    DeviceWorker(CommandReceiver receiver, SharedState state, std::filesystem::path profiles_dir,
                 const WorkerTiming& timing)
        : receiver_(std::move(receiver)),
          state_(std::move(state)),
          profiles_dir_(std::move(profiles_dir)),
          timing_(timing) {}

    ~DeviceWorker() { close_all(); }
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Returns without a pass when hidapi or the first enumeration fails. With a device open the
    // loop never sleeps, so the read time-outs pace it and only every PUBLISH_EVERY-th pass
    // publishes; with nothing open every pass publishes and then sleeps idle_sleep.
    void run() {
        if (!start()) return;
        while (true) {
            if (!take_one_command()) break;
            // start sets last_discovery_, so the first search here comes a full interval after
            // start-up.
            if (Clock::now() - last_discovery_ >= timing_.discovery_interval) discover();
            FreshInput fresh;
            read_live_input(fresh);
            ++passes_;
            const bool any_open = this->any_open();
            // Example: with a device open, passes_ at 10 gives 10 % 5 == 0 and publishes; at 11
            // that pass's input is dropped.
            if (!any_open || passes_ % PUBLISH_EVERY == 0) publish(fresh);
            if (!any_open) std::this_thread::sleep_for(timing_.idle_sleep);
        }
        close_all();
    }

private:
    // Both failures print one line and return false, which makes run return before any pass.
    bool start() {
        if (!hid_library_start()) {
            err_line("Failed to initialize HID API: Failed to initialize hidapi");
            return false;
        }
        auto first = enumerate_hid_devices();
        if (!first) {
            err_line("Failed to initialize HID API: " + first.error());
            return false;
        }
        entries_ = std::move(first).value();
        last_discovery_ = Clock::now();
        refresh_devices();
        return true;
    }

    void refresh_devices() {
        // Cleared first so a failed enumeration leaves no stale entries for discover to open.
        entries_.clear();
        auto listed = enumerate_hid_devices();
        if (!listed) {
            err_line("Error refreshing devices: " + listed.error());
            return;
        }
        entries_ = std::move(listed).value();
    }

    bool any_open() const {
        for (const auto& d : devices_)
            if (d.handle) return true;
        return false;
    }

    void close_all() {
        for (auto& d : devices_) {
            if (d.handle) hid_close(d.handle);
            d.handle = nullptr;
        }
    }

    // ---- Commands ------------------------------------------------------------------------

    // False when the worker must end.
    bool take_one_command() {
        // At most one command per pass, so a burst of commands is spread over several passes
        // between reads.
        CommandReceiver::Received received = receiver_.try_recv();
        if (std::holds_alternative<CommandReceiver::Closed>(received)) return false;
        if (std::holds_alternative<CommandReceiver::Empty>(received)) return true;
        DeviceCommand& command = std::get<DeviceCommand>(received);
        // Shutdown ends the loop here, before execute; its empty execute overload only lets the
        // visit below compile for every alternative.
        if (std::holds_alternative<ShutdownCommand>(command)) return false;
        std::visit([this](auto& c) { execute(c); }, command);
        return true;
    }

    // The pedal set (0) or the handbrake (1) when it is open; nothing for any other number.
    hid_device* config_device(std::uint8_t device) const {
        // This check also guards the kCommandLabel lookup in write_to_config_device, which has
        // only two entries.
        if (device > DEVICE_HANDBRAKE) return nullptr;
        return devices_[device].handle;
    }

    void execute(ShutdownCommand&) {}

    // Writes the report to the pedal set (0) or the handbrake (1) when it is open, and prints
    // `done` + device + `done_end`, or `failed` + device + ": " + the error.
    void write_to_config_device(std::uint8_t device, std::span<const std::uint8_t> report, std::string_view done,
                                std::string_view done_end, std::string_view failed) {
        hid_device* dev = config_device(device);
        // A command for a closed device is dropped without a message.
        if (!dev) return;
        const std::string_view label = kCommandLabel[device];
        if (auto r = write_report(dev, report); r)
            out_line(std::string(done).append(label).append(done_end));
        else
            err_line(std::string(failed).append(label).append(": ").append(r.error()));
    }

    void execute(WriteConfigCommand& c) {
        write_to_config_device(c.device, c.report, "Config sent to ", " successfully.", "Failed to write config to ");
    }

    void execute(StartCalibrationCommand& c) {
        write_to_config_device(c.device, build_start_calibration_report(), "Started calibration on ", ".",
                               "Failed to start calibration on ");
    }

    void execute(StopCalibrationCommand& c) {
        write_to_config_device(c.device, build_stop_calibration_report(), "Stopped calibration on ", ".",
                               "Failed to stop calibration on ");
    }

    // A failed LED report is printed but the remaining ones are still sent, and the colours are
    // recorded in the shared state even if every write failed.
    void execute(SetLedsTransientCommand& c) {
        hid_device* dev = devices_[BUTTON_BOX].handle;
        if (!dev) return;
        for (const Report& report : build_led_reports(c.colors)) {
            if (auto r = write_report(dev, report); !r)
                err_line("Failed to write LED batch to ButtonBox: " + r.error());
        }
        out_line("Updated ButtonBox LEDs (Transient/RAM): " + color_list_text(c.colors));
        state_->write()->button_box_status.led_colors = std::move(c.colors);
    }

    // Order matters: all LED reports first, each followed by save_led_pause, then the
    // store-to-slot report. A failed LED write returns before the store and leaves the shared
    // state untouched.
    void execute(SaveButtonBoxConfigCommand& c) {
        hid_device* dev = devices_[BUTTON_BOX].handle;
        if (!dev) return;
        out_line("Saving ButtonBox Config to Index " + std::to_string(c.index) + "...");
        for (const Report& report : build_led_reports(c.colors)) {
            if (auto r = write_report(dev, report); !r) {
                err_line("Failed to write LED batch during save: " + r.error());
                return;
            }
            std::this_thread::sleep_for(timing_.save_led_pause);
        }
        const auto stored = write_report(dev, build_store_to_slot_report(c.index));
        if (stored) {
            out_line("ButtonBox Config Saved Successfully.");
            // Remembered so later reads of the box carry this slot in FreshInput::button_box_slot.
            known_slot_ = {true, c.index};
        } else {
            err_line("Failed to send Save command to ButtonBox: " + stored.error());
        }
        auto shared = state_->write();
        shared->button_box_status.led_colors = std::move(c.colors);
        // The profile index changes only when the store was sent; the colours are recorded either
        // way.
        if (stored) shared->button_box_status.profile_index = c.index;
    }

    // ---- Device search -------------------------------------------------------------------

    void discover() {
        // Every search re-enumerates; a failure leaves entries_ empty, so nothing is opened this
        // time.
        refresh_devices();
        for (Kind kind : kKinds) {
            // A kind that is already open keeps its handle; only missing kinds are searched.
            if (devices_[kind].handle) continue;
            for (const HidEntry& entry : entries_) {
                if (!recognised(kind, entry)) continue;
                out_line(std::string("Found ") + kFoundLabel[kind] + ": " + hex4(entry.vendor_id) + ":" +
                         hex4(entry.product_id));
                hid_device* dev = hid_open_path(entry.path.c_str());
                if (!dev) {
                    err_line("Device found but failed to open. Waiting for permissions...");
                    // An entry that cannot be opened is passed over and the next matching entry
                    // tried; the kind is retried at the next search.
                    continue;
                }
                // connect runs the settings exchange before the handle is stored, and the name it
                // returns becomes the display name.
                devices_[kind].name = connect(kind, dev, entry);
                devices_[kind].handle = dev;
                // Only the first entry of a kind that opens is used.
                break;
            }
        }
        last_discovery_ = Clock::now();
    }

    std::string connect(Kind kind, hid_device* dev, const HidEntry& entry) {
        switch (kind) {
            case PEDALS: return read_pedals_config(dev, entry, profiles_dir_, state_, timing_);
            case HANDBRAKE: return read_handbrake_config(dev, entry, profiles_dir_, state_, timing_);
            case BUTTON_BOX: return connect_button_box(dev, entry, profiles_dir_, state_, known_slot_, timing_);
        }
        return {};
    }

    // ---- Live input ----------------------------------------------------------------------

    void read_live_input(FreshInput& fresh) {
        // One buffer shared by all devices; read_report zeroes it before each read.
        ReadBuffer buffer;
        for (Kind kind : kKinds) {
            OpenDevice& d = devices_[kind];
            if (!d.handle) continue;
            const Result<std::size_t> n = read_report(d.handle, buffer, timing_.read_timeout);
            if (!n) {
                // Typically an unplugged device: closed here, found again by a later search.
                err_line(kReadErrorPrefix[kind] + n.error());
                hid_close(d.handle);
                d.handle = nullptr;
                continue;
            }
            // Only the bytes actually read are passed on; a time-out gives an empty span.
            const std::span<const std::uint8_t> received(buffer.data(), n.value());
            bool is_fresh = false;
            switch (kind) {
                case PEDALS:
                    fresh.pedals = decode_pedals_input(received);
                    is_fresh = fresh.pedals.has_value();
                    break;
                case HANDBRAKE:
                    fresh.handbrake = decode_handbrake_input(received);
                    is_fresh = fresh.handbrake.has_value();
                    break;
                case BUTTON_BOX:
                    fresh.button_box = decode_button_box_input(received);
                    is_fresh = fresh.button_box.has_value();
                    // The slot is attached only when known, so publish sets profile_index to
                    // nothing otherwise.
                    if (is_fresh && known_slot_.known) fresh.button_box_slot = known_slot_.slot;
                    break;
            }
            if (is_fresh) fresh.names[kind] = d.name;
        }
    }

    // ---- Publication ---------------------------------------------------------------------

    void publish(const FreshInput& fresh) {
        // One write lock for the whole publication, so readers see all three devices from the same
        // pass.
        auto shared = state_->write();
        SharedDeviceState& s = *shared;

        // For an open device without fresh input: marked connected, its last levels left in place,
        // and its name refreshed only when connection gave one.
        auto open_without_input = [this](Kind kind, std::string& name, bool& connected) {
            connected = true;
            if (!devices_[kind].name.empty()) name = devices_[kind].name;
        };

        // Each device takes one of three paths: closed clears connected and leaves the rest, fresh
        // input replaces name and levels, open without input only marks it connected.
        if (!devices_[PEDALS].handle) {
            s.pedals_status.connected = false;
        } else if (fresh.pedals) {
            s.pedals_status.name = fresh.names[PEDALS];
            s.pedals_status.live_levels = *fresh.pedals;
            s.pedals_status.connected = true;
        } else {
            open_without_input(PEDALS, s.pedals_status.name, s.pedals_status.connected);
        }

        if (!devices_[HANDBRAKE].handle) {
            s.handbrake_status.connected = false;
        } else if (fresh.handbrake) {
            s.handbrake_status.name = fresh.names[HANDBRAKE];
            s.handbrake_status.live_levels = fresh.handbrake->levels;
            s.handbrake_status.button_pressed = fresh.handbrake->button_pressed;
            s.handbrake_status.connected = true;
        } else {
            open_without_input(HANDBRAKE, s.handbrake_status.name, s.handbrake_status.connected);
        }

        if (!devices_[BUTTON_BOX].handle) {
            s.button_box_status.connected = false;
        } else if (fresh.button_box) {
            ButtonBoxStatus& b = s.button_box_status;
            b.name = fresh.names[BUTTON_BOX];
            b.live_input = *fresh.button_box;
            b.connected = true;
            // Gives 30 black LEDs the first time the box is published without colours set.
            if (b.led_colors.empty()) b.led_colors.assign(30, Rgb{0, 0, 0});
            // Overwritten at each publication with fresh input, to nothing when the slot is
            // unknown.
            b.profile_index = fresh.button_box_slot;
        } else {
            open_without_input(BUTTON_BOX, s.button_box_status.name, s.button_box_status.connected);
        }

        // Taken from the handles after this pass's reads, so a device closed by a read error
        // already counts as gone.
        s.any_connected = any_open();
    }

    CommandReceiver receiver_;
    SharedState state_;
    std::filesystem::path profiles_dir_;
    WorkerTiming timing_;
    std::vector<HidEntry> entries_;
    OpenDevice devices_[3];
    KnownSlot known_slot_;
    Clock::time_point last_discovery_{};
    std::uint64_t passes_ = 0;
};

}  // namespace

// The worker lives on this thread's stack, so its destructor closes any open handle even if run is
// left by an exception.
void run_device_worker(CommandReceiver receiver, SharedState state, const std::filesystem::path& profiles_dir,
                       const WorkerTiming& timing) {
    DeviceWorker worker(std::move(receiver), std::move(state), profiles_dir, timing);
    worker.run();
}

}  // namespace quarven
