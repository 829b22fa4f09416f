// Feeds arbitrary bytes to the four TOML readers. Whatever reads must write, read back to the
// same stored fields, and write again to the same bytes. The first byte decides whether the text
// starts with a UTF-8 byte-order mark, which the parser skips. Every text that the readers'
// nesting guard lets through is parsed as well, and the tree must be no deeper than the guard
// measured: a miscount shows here long before a text deep enough to overflow the stack.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "config/text.hpp"
#include "config/toml_form.hpp"

using namespace quarven;

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "round trip failed: %s\n--- written ---\n%.*s\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

bool same_stored(const PedalsConfig& a, const PedalsConfig& b) {
    return same_stored_channels(a, b) && a.active_profile_name == b.active_profile_name;
}
bool same_stored(const HandBrakeConfig& a, const HandBrakeConfig& b) {
    return same_stored_channels(a, b) && a.active_profile_name == b.active_profile_name;
}
bool same_stored(const ButtonBoxConfig& a, const ButtonBoxConfig& b) { return a.button_box == b.button_box; }
bool same_stored(const SettingsConfig& a, const SettingsConfig& b) { return a == b; }

template <typename Record, typename Parse, typename Write>
void round_trip(std::string_view input, Parse parse, Write write, const char* name) {
    const Result<Record> first = parse(input);
    if (!first.ok()) return;
    const Result<std::string> written = write(first.value());
    if (!written.ok()) fail(name, "(write failed)");
    if (!is_valid_utf8(written.value())) fail(name, written.value());
    const Result<Record> second = parse(written.value());
    if (!second.ok()) fail(name, written.value());
    if (!same_stored(first.value(), second.value())) fail(name, written.value());
    const Result<std::string> rewritten = write(second.value());
    if (!rewritten.ok() || rewritten.value() != written.value()) fail(name, written.value());
}

// The deepest level below `node` at `level`, counted as the nesting guard counts: a key, an
// array element and a key of an inline table one level each; a table of an array of tables
// ("[[a]]") shares its array's level, as the header's path counts the two as one.
std::size_t deepest_level(const toml::node& node, std::size_t level) {
    std::size_t deepest = level;
    if (const toml::table* table = node.as_table()) {
        for (auto&& [key, child] : *table) deepest = std::max(deepest, deepest_level(child, level + 1));
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& element : *array) {
            const toml::table* table = element.as_table();
            const bool of_tables = table != nullptr && !table->is_inline();
            deepest = std::max(deepest, deepest_level(element, of_tables ? level : level + 1));
        }
    }
    return deepest;
}

void check_nesting_guard(std::string_view input) {
    const std::size_t measured = toml_nesting_depth(input);
    if (measured > MAX_TOML_NESTING_DEPTH) return;  // refused before parsing
    toml::table root;
    try {
        root = toml::parse(input);
    } catch (const toml::parse_error&) {
        return;
    }
    const std::size_t real = deepest_level(root, 0);
    if (real > measured) {
        std::fprintf(stderr, "nesting guard measured %zu levels, the parsed tree has %zu\n", measured, real);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text = (data[0] & 1) ? "\xEF\xBB\xBF" : "";
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view input(text);
    check_nesting_guard(input);
    round_trip<PedalsConfig>(input, parse_pedals_config, pedals_config_to_toml, "pedals");
    round_trip<HandBrakeConfig>(input, parse_handbrake_config, handbrake_config_to_toml, "handbrake");
    round_trip<ButtonBoxConfig>(input, parse_button_box_config, button_box_config_to_toml, "button box");
    round_trip<SettingsConfig>(input, parse_settings_config, settings_config_to_toml, "settings");
    return 0;
}
