#pragma once
// Files embedded in the binary at build time: the pictures by their "bytes://" keys, the
// interface font by its name "Montserrat" and the monospace font of live values by its name
// "JetBrains Mono".

#include <span>
#include <string_view>
#include <vector>

namespace quarven {

// The bytes of an embedded file; empty when the key is unknown.
std::span<const unsigned char> embedded_asset(std::string_view key);

// The bytes of every embedded picture (the fonts excluded).
std::vector<std::span<const unsigned char>> embedded_pictures();

}  // namespace quarven
