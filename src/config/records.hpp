#pragma once
// The configuration records of the three device kinds and of the application settings.
// Plain data with value semantics: copies are deep, a device snapshot never nests.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarven {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Point2 = std::pair<double, double>;
using Rgb = std::array<std::uint8_t, 3>;

enum class DeviceKind : std::uint8_t { Pedals = 0, Handbrake = 1, ButtonBox = 2 };

enum class Theme : std::uint8_t { Light = 0, Dark = 1 };

inline constexpr const char* DEFAULT_PROFILE_NAME = "Default Profile";

// An optional owned copy of a record: deep-copying, empty by default.
template <typename T>
class SnapshotBox {
public:
    SnapshotBox() = default;
    SnapshotBox(const SnapshotBox& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
    SnapshotBox(SnapshotBox&&) noexcept = default;
    SnapshotBox& operator=(const SnapshotBox& other) {
        if (this != &other) {
            std::unique_ptr<T> copy = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
            ptr_ = std::move(copy);
        }
        return *this;
    }
    SnapshotBox& operator=(SnapshotBox&&) noexcept = default;

    explicit SnapshotBox(T value) : ptr_(std::make_unique<T>(std::move(value))) {}

    bool has_value() const { return ptr_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    T* get() { return ptr_.get(); }
    const T* get() const { return ptr_.get(); }
    void reset() { ptr_.reset(); }
    void set(T value) { ptr_ = std::make_unique<T>(std::move(value)); }

    friend bool operator==(const SnapshotBox& a, const SnapshotBox& b) {
        if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
        return *a.ptr_ == *b.ptr_;
    }

private:
    std::unique_ptr<T> ptr_;
};

struct PedalChannelConfig {
    std::uint32_t top_dz = 0;
    std::uint32_t bottom_dz = 0;
    std::uint32_t filter_level = 0;
    std::optional<std::uint32_t> max_force;
    std::uint32_t output_curve_preset = 0;
    std::vector<std::uint32_t> output_curve;
    // Graph state, never stored.
    std::optional<std::vector<Point2>> display_points;
    std::optional<std::vector<Point2>> animation_target;
    std::optional<std::uint64_t> dragging_point_index;

    bool operator==(const PedalChannelConfig&) const = default;
};

struct HandBrakeChannelConfig {
    std::uint32_t max_force = 0;
    std::uint32_t bottom_dz = 0;
    std::uint32_t filter_level = 0;
    std::uint32_t output_curve_preset = 0;
    std::vector<std::uint32_t> output_curve;
    std::uint32_t button_trigger = 0;
    // Graph state, never stored.
    std::optional<std::vector<Point2>> display_points;
    std::optional<std::vector<Point2>> animation_target;
    std::optional<std::uint64_t> dragging_point_index;

    bool operator==(const HandBrakeChannelConfig&) const = default;
};

struct PedalsConfig {
    PedalChannelConfig throttle;
    PedalChannelConfig brake;
    PedalChannelConfig clutch;
    std::string active_profile_name = DEFAULT_PROFILE_NAME;
    // Memory-only.
    std::optional<std::string> edited_profile_name;
    std::optional<Instant> auto_apply_deadline;
    SnapshotBox<PedalsConfig> device_snapshot;
    // The channels differ from the device only because a Delete loaded the built-in profile, not
    // because the user requested it: shown as unapplied, but not applied automatically until
    // the user changes them, resets, selects or applies.
    bool unrequested_changes = false;

    bool operator==(const PedalsConfig&) const = default;
};

struct HandBrakeConfig {
    HandBrakeChannelConfig handbrake;
    std::string active_profile_name = DEFAULT_PROFILE_NAME;
    // Memory-only.
    std::optional<std::string> edited_profile_name;
    std::optional<Instant> auto_apply_deadline;
    SnapshotBox<HandBrakeConfig> device_snapshot;
    // The channel differs from the device only because a Delete loaded the built-in profile, not
    // because the user requested it: shown as unapplied, but not applied automatically until
    // the user changes it, resets, selects or applies.
    bool unrequested_changes = false;

    bool operator==(const HandBrakeConfig&) const = default;
};

struct ButtonBoxSettings {
    std::uint32_t led_brightness = 0;
    std::vector<std::string> colors;

    bool operator==(const ButtonBoxSettings&) const = default;
};

struct ButtonBoxConfig {
    ButtonBoxSettings button_box;
    // Memory-only: the button box page's state.
    std::string active_profile_name;
    std::optional<std::string> edited_profile_name;
    SnapshotBox<ButtonBoxConfig> device_snapshot;
    std::optional<std::string> synced_device_profile;
    std::optional<std::size_t> selected_led;
    bool all_leds_selected = false;
    Rgb picker_color{0, 0, 0};
    std::optional<Instant> auto_apply_deadline;
    // What the page shows differs from the box without the user having requested it (the
    // built-in slot's profile after a Delete, a slot without a profile file): it is neither
    // previewed on the box nor applied automatically until the user edits, resets, picks or
    // applies.
    bool unrequested_changes = false;

    bool operator==(const ButtonBoxConfig&) const = default;
};

struct SettingsConfig {
    std::string language = "English";
    Theme theme = Theme::Dark;
    bool auto_apply = false;
    std::uint64_t auto_apply_interval = 5;

    bool operator==(const SettingsConfig&) const = default;
};

PedalsConfig pedals_config_default();
HandBrakeConfig handbrake_config_default();

// Stored fields only (the graph state and the memory-only fields are not compared).
bool same_stored_fields(const PedalChannelConfig& a, const PedalChannelConfig& b);
bool same_stored_fields(const HandBrakeChannelConfig& a, const HandBrakeChannelConfig& b);
// The three channels' stored fields (what a device holds); names are not compared.
bool same_stored_channels(const PedalsConfig& a, const PedalsConfig& b);
bool same_stored_channels(const HandBrakeConfig& a, const HandBrakeConfig& b);

// device_snapshot := a copy of the record whose own snapshot is absent.
template <typename Record>
void take_snapshot(Record& record) {
    Record copy = record;
    copy.device_snapshot.reset();
    record.device_snapshot.set(std::move(copy));
}

// One-line debug text form, as printed in the worker's progress lines.
std::string to_debug_string(const PedalChannelConfig& c);
std::string to_debug_string(const HandBrakeChannelConfig& c);

}  // namespace quarven
