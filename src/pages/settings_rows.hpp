#pragma once
// The three rows of the settings page: language, theme and automatic apply. Each row draws into
// the current ImGui window at the cursor, as wide as the space available, edits one setting in
// place and sets `changed` when the user changed a value (it never clears it).

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "config/records.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

// Height of a row's contents: the 32 px controls and the title with its description.
float settings_row_height();

// Layout of a row, shared with the tests that click its controls.
inline constexpr float SETTINGS_ICON_SIZE = 24.0f;
inline constexpr float SETTINGS_CONTROL_HEIGHT = 32.0f;
inline constexpr float LANGUAGE_COMBO_WIDTH = 150.0f;
inline constexpr float INTERVAL_COMBO_WIDTH = 120.0f;
inline constexpr float THEME_BUTTON_WIDTH = 90.0f;
inline constexpr float THEME_BUTTON_HEIGHT = 32.0f;
inline constexpr float THEME_BUTTON_SPACING = 20.0f;
inline constexpr float SWITCH_HEIGHT = 18.0f;  // the toolkit's interaction height
inline constexpr float SWITCH_WIDTH = 2.0f * SWITCH_HEIGHT;
inline constexpr float SWITCH_GAP = 10.0f;
inline constexpr float SETTINGS_CHOICE_HEIGHT = LIST_ROW_HEIGHT;  // one entry of a combo box's list

// The interval choices offered, in seconds.
inline constexpr std::uint64_t AUTO_APPLY_INTERVAL_CHOICES[] = {5, 10, 15};

void language_settings_row(ImU32 accent, ImU32 text, ImU32 weak_text, ImU32 outline, std::string& language,
                           bool& changed);
void theme_settings_row(ImU32 text, ImU32 weak_text, Theme& theme, bool& changed);
void auto_apply_settings_row(ImU32 accent, ImU32 text, ImU32 weak_text, ImU32 outline, bool& auto_apply,
                             std::uint64_t& auto_apply_interval, bool& changed);

// The list contents of the two combo boxes, drawn while their list is open.
void language_choices(std::string& language, ImU32 text, bool& changed);
void auto_apply_interval_choices(std::uint64_t& auto_apply_interval, ImU32 text, bool& changed);

// A 90 x 32 button with an icon and a label, outlined in the accent colour when selected.
// Icon keys "assets/dark_mode.png" and "assets/light_mode.png" pick the moon and the sun; any
// other key the theme icon. Returns true when clicked in this frame.
bool theme_option_button(const char* label, std::string_view icon_key, bool selected);

// Widget ids of the row controls, fixed and distinct.
inline constexpr const char* LANGUAGE_COMBO_ID = "##settings_language";
inline constexpr const char* INTERVAL_COMBO_ID = "##settings_auto_apply_interval";
inline constexpr const char* AUTO_APPLY_SWITCH_ID = "##settings_auto_apply_switch";

// The knob position of the switch with this id as last drawn, 0 (left, off) to 1 (right, on);
// -1 before it was first drawn. Reads the current window's state.
float settings_switch_position(ImGuiID id);

}  // namespace quarven
