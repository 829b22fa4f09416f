#pragma once
// The five pages of the side menu.

#include <array>
#include <cstdint>

namespace quarven {

enum class Page : std::uint8_t { Home = 0, Pedals = 1, Handbrake = 2, ButtonBox = 3, Settings = 4 };

struct SideMenuEntry {
    const char* label;
    Page page;
    const char* id;  // stem of the icon files
};

inline constexpr std::array<SideMenuEntry, 5> SIDE_MENU_ENTRIES{{
    {"Home", Page::Home, "home"},
    {"Pedals", Page::Pedals, "pedals"},
    {"Handbrake", Page::Handbrake, "handbrake"},
    {"Button Box", Page::ButtonBox, "button_box"},
    {"Settings", Page::Settings, "settings"},
}};

}  // namespace quarven
