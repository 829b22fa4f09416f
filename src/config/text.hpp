#pragma once
// UTF-8 checks shared by the profile store, the TOML writer and the worker's line printer.

#include <cstddef>
#include <string_view>

namespace quarven {

// Length of the well-formed UTF-8 sequence starting at `pos` (1 to 4), or 0 when the bytes there
// are not one (overlong forms, surrogates and values above U+10FFFF are not well-formed).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);
bool is_valid_utf8(std::string_view text);

}  // namespace quarven
