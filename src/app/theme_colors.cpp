/*
 * Gives the twelve widget colours for dark or light by aggregate initialisation in ThemeColors
 * field order, so a field added to the struct needs a value at the same position in both lists.
 */
#include "app/theme.hpp"

namespace quarven {

ThemeColors theme_colors(bool dark) {
    if (dark) {
        return ThemeColors{rgb_hex(0x202228), rgb_hex(0x2A2C32), rgb_hex(0x25A995), rgb_hex(0xDA566A),
                           rgb_hex(0xFFFFFF), rgb_hex(0x969696), rgb_hex(0x3C3C3C), rgb_hex(0x2E3038),
                           rgb_hex(0x00FFFF), rgb_hex(0x2E3038), rgb_hex(0x202228), rgb_hex(0xF0F0F0)};
    }
    return ThemeColors{rgb_hex(0xFFFFFF), rgb_hex(0xF5F5F5), rgb_hex(0x25A995), rgb_hex(0xDA566A),
                       rgb_hex(0x000000), rgb_hex(0x646464), rgb_hex(0xDCDCDC), rgb_hex(0xE6E6E6),
                       rgb_hex(0x25A995), rgb_hex(0xE6E6E6), rgb_hex(0xEDF0F5), rgb_hex(0x11110F)};
}

}  // namespace quarven
