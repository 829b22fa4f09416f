/*
 * Builds the default pedal and handbrake records, compares the fields a profile stores, and
 * formats records as debug text. The debug text is assembled by DebugFields from the num, list and
 * opt_ helpers. Optional values print as Some(...) or None.
 */
#include "config/records.hpp"

#include <charconv>
#include <string_view>
#include <system_error>

namespace quarven {

namespace {

// Same six points as curve preset 0 and the output_curve lines of the built-in texts.
const std::vector<std::uint32_t> kLinearCurve{0, 20, 40, 60, 80, 100};

// Only the brake is given a max_force (60); throttle and clutch get none, which prints as None.
PedalChannelConfig default_pedal_channel(std::optional<std::uint32_t> max_force) {
    PedalChannelConfig c;
    c.top_dz = 5;
    c.bottom_dz = 5;
    c.filter_level = 20;
    c.max_force = max_force;
    c.output_curve_preset = 0;
    c.output_curve = kLinearCurve;
    return c;
}

// Builds the "Name { a: 1, b: 2 }" form field by field.
class DebugFields {
public:
    // out_ starts as, for example, "PedalChannelConfig { ".
    explicit DebugFields(std::string_view type) : out_(type) { out_ += " { "; }

    DebugFields& field(std::string_view name, const std::string& value) {
        // first_ keeps the separator off the first field, so fields a and b give "a: 1, b: 2".
        if (!first_) out_ += ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        out_ += value;
        return *this;
    }
    // Returns a copy with the closing brace and leaves out_ as it is.
    std::string finish() { return out_ + " }"; }

private:
    std::string out_;
    bool first_ = true;
};

std::string num(std::uint64_t v) { return std::to_string(v); }
// Without this overload, a std::uint32_t argument would be ambiguous between the uint64 and double
// versions, since both need a conversion of the same rank.
std::string num(std::uint32_t v) { return std::to_string(v); }

std::string num(double v) {
    char buf[64];
    // With a format and no precision, to_chars writes the shortest digits that read back as the
    // same value, so 0.5 gives "0.5" and 2 gives "2".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    // A whole number gets ".0" added (2 becomes "2.0"). Text holding a point, or an n or i as in
    // nan and inf, is left unchanged.
    if (s.find_first_of(".ni") == std::string::npos) s += ".0";
    return s;
}

std::string num(const Point2& p) {
    std::string s = "[";
    s.append(num(p.first)).append(", ").append(num(p.second)).append("]");
    return s;
}

template <typename T>
std::string list(const std::vector<T>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        s += num(v[i]);
    }
    return s + "]";
}

template <typename T>
std::string opt_num(const std::optional<T>& v) {
    // The value is widened to 64 bits, so optionals of any integer width share one num. For
    // example, 60 prints as "Some(60)".
    return v ? "Some(" + num(static_cast<std::uint64_t>(*v)) + ")" : "None";
}

std::string opt_points(const std::optional<std::vector<Point2>>& v) { return v ? "Some(" + list(*v) + ")" : "None"; }

}  // namespace

PedalsConfig pedals_config_default() {
    PedalsConfig p;
    p.throttle = default_pedal_channel(std::nullopt);
    p.brake = default_pedal_channel(60);
    p.clutch = default_pedal_channel(std::nullopt);
    p.active_profile_name = DEFAULT_PROFILE_NAME;
    return p;
}

HandBrakeConfig handbrake_config_default() {
    HandBrakeConfig h;
    h.handbrake.max_force = 5;
    h.handbrake.bottom_dz = 5;
    h.handbrake.filter_level = 20;
    h.handbrake.output_curve_preset = 0;
    h.handbrake.output_curve = kLinearCurve;
    h.handbrake.button_trigger = 5;
    h.active_profile_name = DEFAULT_PROFILE_NAME;
    return h;
}

// display_points, animation_target and dragging_point_index are not compared, so records that
// differ only there still count as equal.
bool same_stored_fields(const PedalChannelConfig& a, const PedalChannelConfig& b) {
    return a.top_dz == b.top_dz && a.bottom_dz == b.bottom_dz && a.filter_level == b.filter_level &&
           a.max_force == b.max_force && a.output_curve_preset == b.output_curve_preset &&
           a.output_curve == b.output_curve;
}

bool same_stored_fields(const HandBrakeChannelConfig& a, const HandBrakeChannelConfig& b) {
    return a.max_force == b.max_force && a.bottom_dz == b.bottom_dz && a.filter_level == b.filter_level &&
           a.output_curve_preset == b.output_curve_preset && a.output_curve == b.output_curve &&
           a.button_trigger == b.button_trigger;
}

// All three channels must match. active_profile_name plays no part, so records under different
// names can still compare equal.
bool same_stored_channels(const PedalsConfig& a, const PedalsConfig& b) {
    return same_stored_fields(a.throttle, b.throttle) && same_stored_fields(a.brake, b.brake) &&
           same_stored_fields(a.clutch, b.clutch);
}

// Only the one channel is compared, again without the profile name.
bool same_stored_channels(const HandBrakeConfig& a, const HandBrakeConfig& b) {
    return same_stored_fields(a.handbrake, b.handbrake);
}

// Lists every field, including the display, animation and dragging state that the comparisons
// skip.
std::string to_debug_string(const PedalChannelConfig& c) {
    return DebugFields("PedalChannelConfig")
        .field("top_dz", num(c.top_dz))
        .field("bottom_dz", num(c.bottom_dz))
        .field("filter_level", num(c.filter_level))
        .field("max_force", opt_num(c.max_force))
        .field("output_curve_preset", num(c.output_curve_preset))
        .field("output_curve", list(c.output_curve))
        .field("display_points", opt_points(c.display_points))
        .field("animation_target", opt_points(c.animation_target))
        .field("dragging_point_index", opt_num(c.dragging_point_index))
        .finish();
}

// Field order differs from the pedal form, because max_force comes first and button_trigger
// follows output_curve.
std::string to_debug_string(const HandBrakeChannelConfig& c) {
    return DebugFields("HandBrakeChannelConfig")
        .field("max_force", num(c.max_force))
        .field("bottom_dz", num(c.bottom_dz))
        .field("filter_level", num(c.filter_level))
        .field("output_curve_preset", num(c.output_curve_preset))
        .field("output_curve", list(c.output_curve))
        .field("button_trigger", num(c.button_trigger))
        .field("display_points", opt_points(c.display_points))
        .field("animation_target", opt_points(c.animation_target))
        .field("dragging_point_index", opt_num(c.dragging_point_index))
        .finish();
}

}  // namespace quarven
