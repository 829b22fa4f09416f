#include "config/toml_form.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "config/text.hpp"

namespace quarven {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

// Thrown inside the readers and turned into an error value by the parse_* entry points.
struct ReadFailure {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ReadFailure{std::move(message)}; }

std::string position_of(const toml::node& node) {
    const toml::source_position& p = node.source().begin;
    return " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
}

std::string_view type_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table: return "table";
        case toml::node_type::array: return "array";
        case toml::node_type::string: return "string";
        case toml::node_type::integer: return "integer";
        case toml::node_type::floating_point: return "float";
        case toml::node_type::boolean: return "boolean";
        case toml::node_type::date: return "date";
        case toml::node_type::time: return "time";
        case toml::node_type::date_time: return "date-time";
        default: return "value";
    }
}

[[noreturn]] void fail_type(const toml::node& node, std::string_view expected, std::string_view field) {
    fail("invalid type: " + std::string(type_name(node)) + ", expected " + std::string(expected) + " for `" +
         std::string(field) + "`" + position_of(node));
}

std::int64_t read_integer(const toml::node& node, std::string_view field, std::int64_t max, std::string_view what) {
    const auto* integer = node.as_integer();
    if (!integer) fail_type(node, what, field);
    const std::int64_t v = integer->get();
    if (v < 0 || v > max) {
        fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(what) + " for `" +
             std::string(field) + "`" + position_of(node));
    }
    return v;
}

std::uint32_t read_u32(const toml::node& node, std::string_view field) {
    return static_cast<std::uint32_t>(
        read_integer(node, field, std::numeric_limits<std::uint32_t>::max(), "an integer from 0 to 4294967295"));
}

std::uint64_t read_u64(const toml::node& node, std::string_view field) {
    return static_cast<std::uint64_t>(
        read_integer(node, field, std::numeric_limits<std::int64_t>::max(), "a non-negative integer"));
}

std::string read_string(const toml::node& node, std::string_view field) {
    const auto* s = node.as_string();
    if (!s) fail_type(node, "a string", field);
    return s->get();
}

bool read_bool(const toml::node& node, std::string_view field) {
    const auto* b = node.as_boolean();
    if (!b) fail_type(node, "a boolean", field);
    return b->get();
}

std::vector<std::uint32_t> read_u32_array(const toml::node& node, std::string_view field) {
    const auto* array = node.as_array();
    if (!array) fail_type(node, "an array of integers", field);
    std::vector<std::uint32_t> out;
    out.reserve(array->size());
    for (const toml::node& element : *array) out.push_back(read_u32(element, field));
    return out;
}

std::vector<std::string> read_string_array(const toml::node& node, std::string_view field) {
    const auto* array = node.as_array();
    if (!array) fail_type(node, "an array of strings", field);
    std::vector<std::string> out;
    out.reserve(array->size());
    for (const toml::node& element : *array) out.push_back(read_string(element, field));
    return out;
}

Theme read_theme(const toml::node& node) {
    const auto name_to_theme = [&](std::string_view name, const toml::node& at) {
        if (name == "Light") return Theme::Light;
        if (name == "Dark") return Theme::Dark;
        fail("unknown variant `" + std::string(name) + "`, expected `Light` or `Dark`" + position_of(at));
    };
    if (const auto* s = node.as_string()) return name_to_theme(s->get(), node);
    if (const auto* table = node.as_table()) {
        // The enumeration's table form: exactly one key naming the variant, with an empty value.
        if (table->size() != 1) fail("expected a table with exactly one key for `theme`" + position_of(node));
        for (auto&& [key, value] : *table) {
            const Theme theme = name_to_theme(key.str(), node);
            const bool empty_value =
                (value.is_table() && value.as_table()->empty()) || (value.is_array() && value.as_array()->empty());
            if (!empty_value) {
                fail("invalid value for the theme `" + std::string(key.str()) + "`" + position_of(value));
            }
            return theme;
        }
    }
    fail_type(node, "the string \"Light\" or \"Dark\"", "theme");
}

// The stored fields of one record, given as a table (by key) or as an array (by position).
class Fields {
public:
    Fields(const toml::node& node, std::string_view record, std::size_t count)
        : node_(node), record_(record), count_(count) {
        if (const auto* t = node.as_table()) {
            table_ = t;
        } else if (const auto* a = node.as_array()) {
            array_ = a;
        } else {
            fail("invalid type: " + std::string(type_name(node)) + ", expected struct " + std::string(record) +
                 position_of(node));
        }
    }

    // The value of field `index` named `name`, or nullptr when it is absent.
    const toml::node* get(std::size_t index, std::string_view name) const {
        if (table_) return table_->get(name);
        return index < array_->size() ? array_->get(index) : nullptr;
    }

    const toml::node& require(std::size_t index, std::string_view name) const {
        if (const toml::node* n = get(index, name)) return *n;
        if (table_) fail("missing field `" + std::string(name) + "`" + position_of(node_));
        fail("invalid length " + std::to_string(index) + ", expected struct " + std::string(record_) + " with " +
             std::to_string(count_) + " elements" + position_of(node_));
    }

private:
    const toml::node& node_;
    std::string_view record_;
    std::size_t count_;
    const toml::table* table_ = nullptr;
    const toml::array* array_ = nullptr;
};

// Fields are read in declaration order, so the first missing required field is the one named.

PedalChannelConfig read_pedal_channel(const toml::node& node) {
    const Fields f(node, "PedalChannelConfig", 6);
    PedalChannelConfig c;
    if (const auto* n = f.get(0, "top_dz")) c.top_dz = read_u32(*n, "top_dz");
    c.bottom_dz = read_u32(f.require(1, "bottom_dz"), "bottom_dz");
    c.filter_level = read_u32(f.require(2, "filter_level"), "filter_level");
    if (const auto* n = f.get(3, "max_force")) c.max_force = read_u32(*n, "max_force");
    if (const auto* n = f.get(4, "output_curve_preset")) c.output_curve_preset = read_u32(*n, "output_curve_preset");
    c.output_curve = read_u32_array(f.require(5, "output_curve"), "output_curve");
    return c;
}

PedalsConfig read_pedals(const toml::node& node) {
    const Fields f(node, "PedalsConfig", 4);
    PedalsConfig p;
    p.throttle = read_pedal_channel(f.require(0, "throttle"));
    p.brake = read_pedal_channel(f.require(1, "brake"));
    p.clutch = read_pedal_channel(f.require(2, "clutch"));
    if (const auto* n = f.get(3, "active_profile_name")) p.active_profile_name = read_string(*n, "active_profile_name");
    return p;
}

HandBrakeChannelConfig read_handbrake_channel(const toml::node& node) {
    const Fields f(node, "HandBrakeChannelConfig", 6);
    HandBrakeChannelConfig c;
    c.max_force = read_u32(f.require(0, "max_force"), "max_force");
    c.bottom_dz = read_u32(f.require(1, "bottom_dz"), "bottom_dz");
    c.filter_level = read_u32(f.require(2, "filter_level"), "filter_level");
    if (const auto* n = f.get(3, "output_curve_preset")) c.output_curve_preset = read_u32(*n, "output_curve_preset");
    c.output_curve = read_u32_array(f.require(4, "output_curve"), "output_curve");
    c.button_trigger = read_u32(f.require(5, "button_trigger"), "button_trigger");
    return c;
}

HandBrakeConfig read_handbrake(const toml::node& node) {
    const Fields f(node, "HandBrakeConfig", 2);
    HandBrakeConfig h;
    h.handbrake = read_handbrake_channel(f.require(0, "handbrake"));
    if (const auto* n = f.get(1, "active_profile_name")) h.active_profile_name = read_string(*n, "active_profile_name");
    return h;
}

ButtonBoxSettings read_button_box_settings(const toml::node& node) {
    const Fields f(node, "ButtonBoxSettings", 2);
    ButtonBoxSettings s;
    s.led_brightness = read_u32(f.require(0, "led_brightness"), "led_brightness");
    s.colors = read_string_array(f.require(1, "colors"), "colors");
    return s;
}

ButtonBoxConfig read_button_box(const toml::node& node) {
    const Fields f(node, "ButtonBoxConfig", 1);
    ButtonBoxConfig b;
    b.button_box = read_button_box_settings(f.require(0, "button_box"));
    b.active_profile_name.clear();  // the name is the file's stem, not part of the text
    return b;
}

SettingsConfig read_settings(const toml::node& node) {
    const Fields f(node, "SettingsConfig", 4);
    SettingsConfig s;
    s.language = read_string(f.require(0, "language"), "language");
    s.theme = read_theme(f.require(1, "theme"));
    s.auto_apply = read_bool(f.require(2, "auto_apply"), "auto_apply");
    s.auto_apply_interval = read_u64(f.require(3, "auto_apply_interval"), "auto_apply_interval");
    return s;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// toml++ parses nested arrays and inline tables recursively and frees every nested table
// recursively, so a text that nests tens of thousands of levels deep ("[a.a.a...]" in a file of
// a few hundred kilobytes) would overflow the stack. A text that nests deeper than
// MAX_TOML_NESTING_DEPTH is refused before it is parsed. A record needs three levels (a table, a
// key, the curve array in it; the array form of a channel four); arrays of tables along a
// header's path can at most double the depth measured here.
//
// Measures how deep a text nests, as TOML delimits its parts: the key path of the current table
// header, plus the dotted key path of each key under it, plus one level for every array or inline
// table still open, plus the key paths inside those inline tables. Strings and comments nest
// nothing. Where the text is not TOML, the parser stops no later than this does, so only the
// TOML before that point needs to be measured right. Width costs nothing: any number of keys,
// tables or array elements side by side stays at their own depth.
class NestingDepth {
public:
    // The parser skips one UTF-8 byte-order mark at the very start of the text, so it is not
    // read as part of a key here either: a table header right after it is a header.
    explicit NestingDepth(std::string_view text) : text_(text) {
        if (text_.starts_with(kByteOrderMark)) i_ = kByteOrderMark.size();
    }

    // The deepest level of the text, or the first level found deeper than `limit`.
    std::size_t measure(std::size_t limit) {
        while (i_ < text_.size() && deepest_ <= limit) {
            const char c = text_[i_];
            if (c == ' ' || c == '\t' || c == '\r') {
                step(1);
            } else if (c == '\n') {
                step(1);
                if (open_.empty()) expect_key_ = true;  // a new line of the current table
            } else if (c == '#') {
                i_ = std::min(text_.find('\n', i_), text_.size());
            } else if (expect_key_) {
                key_or_header();
            } else {
                value_part();
            }
        }
        return deepest_;
    }

private:
    struct Open {
        bool inline_table;  // else an array
        std::size_t depth;  // the level of the array or table itself
    };

    bool at(std::string_view s) const { return text_.substr(i_, s.size()) == s; }
    void step(std::size_t n) { i_ = std::min(i_ + n, text_.size()); }
    void reach(std::size_t depth) { deepest_ = std::max(deepest_, depth); }

    // Anything that does not end a key counts as part of a bare key, so that a key never has
    // fewer segments here than the parser sees.
    static bool ends_key(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '.' || c == '=' || c == '[' || c == ']' ||
               c == '{' || c == '}' || c == ',' || c == '#' || c == '"' || c == '\'';
    }

    void skip_blanks() {
        while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t')) step(1);
    }

    // A string from its opening quote to just past its end, single-line or multi-line.
    void skip_string() {
        const char quote = text_[i_];
        const bool basic = quote == '"';  // backslash escapes apply
        const std::string_view triple = basic ? R"(""")" : "'''";
        if (at(triple)) {
            step(3);
            while (i_ < text_.size() && !at(triple)) step(basic && text_[i_] == '\\' ? 2 : 1);
            step(3);
            // Up to two more quotes close it too: they end the content ("""a""""" is a"").
            for (int extra = 0; extra < 2 && i_ < text_.size() && text_[i_] == quote; ++extra) step(1);
        } else {
            step(1);
            while (i_ < text_.size() && text_[i_] != quote && text_[i_] != '\n') {
                step(basic && text_[i_] == '\\' ? 2 : 1);
            }
            step(1);
        }
    }

    // The number of segments of a dotted key ("a", "a.b", ' "x" . y '), read up to where it ends.
    std::size_t key_path() {
        std::size_t segments = 1;
        for (;;) {
            skip_blanks();
            if (i_ < text_.size() && (text_[i_] == '"' || text_[i_] == '\'')) {
                skip_string();
            } else {
                while (i_ < text_.size() && !ends_key(text_[i_])) step(1);
            }
            skip_blanks();
            if (i_ >= text_.size() || text_[i_] != '.') return segments;
            ++segments;
            step(1);
        }
    }

    void key_or_header() {
        if (open_.empty() && text_[i_] == '[') {  // "[a.b]" or "[[a.b]]": the keys below go under it
            step(at("[[") ? 2 : 1);
            table_depth_ = key_path();
            reach(table_depth_);
            step(at("]]") ? 2 : 1);
            return;
        }
        if (!open_.empty() && open_.back().inline_table && text_[i_] == '}') {  // "{}", or after a ","
            step(1);
            close();
            return;
        }
        const std::size_t base = open_.empty() ? table_depth_ : open_.back().depth;
        const std::size_t start = i_;
        value_depth_ = base + key_path();
        reach(value_depth_);
        if (i_ == start) step(1);  // not a key: the parser stops here
        skip_blanks();
        if (i_ < text_.size() && text_[i_] == '=') step(1);
        expect_key_ = false;
    }

    void value_part() {
        const char c = text_[i_];
        if (c == '"' || c == '\'') {
            skip_string();
            return;
        }
        step(1);
        if (c == '[') {
            open_.push_back({false, value_depth_});
            value_depth_ += 1;  // its elements
            reach(value_depth_);
        } else if (c == '{') {
            open_.push_back({true, value_depth_});
            expect_key_ = true;
        } else if ((c == ']' || c == '}') && !open_.empty()) {
            close();
        } else if (c == ',' && !open_.empty() && open_.back().inline_table) {
            expect_key_ = true;
        }
    }

    void close() {
        open_.pop_back();
        if (!open_.empty() && !open_.back().inline_table) value_depth_ = open_.back().depth + 1;
        expect_key_ = false;
    }

    std::string_view text_;
    std::size_t i_ = 0;
    std::vector<Open> open_;
    std::size_t table_depth_ = 0;  // the current table header's key path
    std::size_t value_depth_ = 0;  // the level of the value being read
    bool expect_key_ = true;
    std::size_t deepest_ = 0;
};

template <typename Record, typename Reader>
Result<Record> parse_with(std::string_view text, Reader reader) {
    if (NestingDepth(text).measure(MAX_TOML_NESTING_DEPTH) > MAX_TOML_NESTING_DEPTH) {
        return make_error("the text nests deeper than " + std::to_string(MAX_TOML_NESTING_DEPTH) +
                          " levels of tables, keys, arrays and inline tables, more than any record needs");
    }
    try {
        const toml::table root = toml::parse(text);
        return reader(root);
    } catch (const toml::parse_error& e) {
        const toml::source_position& p = e.source().begin;
        return make_error(std::string(e.description()) + " at line " + std::to_string(p.line) + " column " +
                          std::to_string(p.column));
    } catch (const ReadFailure& e) {
        return make_error(e.message);
    } catch (const std::exception& e) {
        return make_error(e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void append_hex4(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// A TOML basic string. Text that is not valid UTF-8 cannot be stored in TOML at all; each
// malformed byte is written as U+FFFD so that the file stays readable.
std::string toml_string(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = utf8_sequence_length(text, pos);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
            continue;
        }
        if (len > 1) {
            out.append(text, pos, len);
            pos += len;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[pos++]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    append_hex4(out, c);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

template <typename T, typename Format>
std::string toml_array(const std::vector<T>& values, Format format) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += format(values[i]);
    }
    out += ']';
    return out;
}

std::string u32_array(const std::vector<std::uint32_t>& values) {
    return toml_array(values, [](std::uint32_t v) { return std::to_string(v); });
}

class TomlWriter {
public:
    void table(std::string_view name) {
        if (!out_.empty()) out_ += '\n';
        out_ += '[';
        out_ += name;
        out_ += "]\n";
    }
    void key(std::string_view name, std::string_view value) {
        out_ += name;
        out_ += " = ";
        out_ += value;
        out_ += '\n';
    }
    void key(std::string_view name, std::uint64_t value) { key(name, std::to_string(value)); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

void write_pedal_channel(TomlWriter& w, std::string_view name, const PedalChannelConfig& c) {
    w.table(name);
    w.key("top_dz", c.top_dz);
    w.key("bottom_dz", c.bottom_dz);
    w.key("filter_level", c.filter_level);
    if (c.max_force) w.key("max_force", *c.max_force);
    w.key("output_curve_preset", c.output_curve_preset);
    w.key("output_curve", u32_array(c.output_curve));
}

}  // namespace

std::size_t toml_nesting_depth(std::string_view text) {
    return NestingDepth(text).measure(std::numeric_limits<std::size_t>::max());
}

Result<PedalsConfig> parse_pedals_config(std::string_view text) { return parse_with<PedalsConfig>(text, read_pedals); }

Result<HandBrakeConfig> parse_handbrake_config(std::string_view text) {
    return parse_with<HandBrakeConfig>(text, read_handbrake);
}

Result<ButtonBoxConfig> parse_button_box_config(std::string_view text) {
    return parse_with<ButtonBoxConfig>(text, read_button_box);
}

Result<SettingsConfig> parse_settings_config(std::string_view text) {
    return parse_with<SettingsConfig>(text, read_settings);
}

Result<std::string> pedals_config_to_toml(const PedalsConfig& config) {
    TomlWriter w;
    w.key("active_profile_name", toml_string(config.active_profile_name));
    write_pedal_channel(w, "throttle", config.throttle);
    write_pedal_channel(w, "brake", config.brake);
    write_pedal_channel(w, "clutch", config.clutch);
    return w.take();
}

Result<std::string> handbrake_config_to_toml(const HandBrakeConfig& config) {
    TomlWriter w;
    const HandBrakeChannelConfig& c = config.handbrake;
    w.key("active_profile_name", toml_string(config.active_profile_name));
    w.table("handbrake");
    w.key("max_force", c.max_force);
    w.key("bottom_dz", c.bottom_dz);
    w.key("filter_level", c.filter_level);
    w.key("output_curve_preset", c.output_curve_preset);
    w.key("output_curve", u32_array(c.output_curve));
    w.key("button_trigger", c.button_trigger);
    return w.take();
}

Result<std::string> button_box_config_to_toml(const ButtonBoxConfig& config) {
    TomlWriter w;
    w.table("button_box");
    w.key("led_brightness", config.button_box.led_brightness);
    w.key("colors", toml_array(config.button_box.colors, [](const std::string& s) { return toml_string(s); }));
    return w.take();
}

Result<std::string> settings_config_to_toml(const SettingsConfig& config) {
    if (config.auto_apply_interval > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return make_error("auto_apply_interval " + std::to_string(config.auto_apply_interval) +
                          " is too large for a TOML integer");
    }
    TomlWriter w;
    w.key("language", toml_string(config.language));
    w.key("theme", config.theme == Theme::Light ? "\"Light\"" : "\"Dark\"");
    w.key("auto_apply", config.auto_apply ? "true" : "false");
    w.key("auto_apply_interval", config.auto_apply_interval);
    return w.take();
}

}  // namespace quarven
