#pragma once
// The page toolbar (connection status, device name, "Apply Config" with its countdown badge,
// "Reset Config", "Calibrate") and the profile table (profile drop-down, name field, "Revert",
// "Save", "Delete"). Neither decides anything: clicks are reported through the callbacks the
// page hands in, and the page acts on them after drawing, in the same frame.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/widget_support.hpp"

namespace quarven {

// ---- Buttons ------------------------------------------------------------------------------

// Fill and border of a button in one interaction state.
struct ButtonStateVisuals {
    ImU32 fill = 0;
    ImU32 border = 0;
    float border_width = 1.0f;
    float rounding = 4.0f;
};

// The look of the buttons of one area (the toolbar's row, the profile table's row).
struct ButtonVisuals {
    ButtonStateVisuals resting;
    ButtonStateVisuals hovered;
    ButtonStateVisuals pressed;
    float padding_x = 12.0f;  // horizontal button padding
};

// A button with an optional icon, drawn by the program itself.
struct ToolbarButton {
    std::string_view icon;  // "bytes://" key of a picture drawn 24 x 24 at the left; empty: none
    std::string_view label;
    std::optional<ImU32> text_color;  // label and icon tint; default: the theme's text colour
    std::optional<ImU32> fill;        // default: the state's fill from the visuals
    ImVec2 min_size{0.0f, 32.0f};     // minimum width, exact height
    std::string_view tooltip;         // shown while the pointer rests on the enabled button; empty: none
};

// What a shown button did in this frame.
struct ButtonResponse {
    bool clicked = false;
    bool hovered = false;
    ImRect rect;
};

// Shows the button at the cursor; a disabled button is drawn faded and cannot be clicked.
ButtonResponse show_toolbar_button(const ToolbarButton& button, bool enabled, const ButtonVisuals& visuals);

// Width of the button with the given padding (the label at the button text size, plus 32 px
// with an icon, at least the minimum width).
float toolbar_button_width(const ToolbarButton& button, float padding_x);

// ---- Callbacks ----------------------------------------------------------------------------

// A callback that sets `flag` to true each time it runs. The flag must outlive the callback.
std::function<void()> set_flag_callback(bool& flag);

// A callback that replaces the content of `slot` with the name it is given (the last name wins).
std::function<void(const std::string&)> store_string_callback(std::optional<std::string>& slot);

// ---- Page toolbar -------------------------------------------------------------------------

// What a page hands to the toolbar for one frame.
struct PageToolbar {
    std::optional<std::uint64_t> countdown_seconds;  // seconds left before automatic apply
    std::string device_name;                         // "No Device Connected" without a device
    std::function<void()> on_reset;
    std::function<void()> on_apply;
    std::optional<std::function<void()>> on_calibrate;  // present: the "Calibrate" button exists
    bool connected = false;
    bool has_changes = false;
};

inline constexpr float TOOLBAR_HEIGHT = 32.0f;

// Draws the toolbar row at the cursor and runs the callbacks of this frame's clicks.
void show_page_toolbar(PageToolbar toolbar);

// The row's contents: sets the row's button visuals, then lays out the items.
void page_toolbar_frame(PageToolbar& toolbar, const ImRect& row);

// Lays out and draws the items of the row.
void toolbar(PageToolbar& toolbar, const ImRect& row, const ButtonVisuals& visuals);

// The status dot in an 8 x 8 px cell at `cell_min`.
void connection_status_dot(ImDrawList* draw, ImVec2 cell_min, bool connected);

// Which toolbar buttons are enabled.
struct ToolbarButtonStates {
    bool calibrate = false;
    bool reset = false;
    bool apply = false;
};
ToolbarButtonStates toolbar_button_states(bool connected, bool has_changes);

// The countdown badge: centred 5 px left of the button's right edge and 5 px below its top.
void countdown_badge(ImDrawList* draw, const ImRect& apply_button, std::uint64_t seconds);

// ---- Profile table ------------------------------------------------------------------------

// The stored profile names a page hands to the table: a list that is never changed once made,
// shared rather than copied, so a page can hand the same list to the table in every frame until
// the folder changes. Copies are cheap and compare by content.
class ProfileNames {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    ProfileNames();
    ProfileNames(std::vector<std::string> names);  // NOLINT: a list of names is a ProfileNames

    const std::vector<std::string>& names() const { return *names_; }
    std::size_t size() const { return names_->size(); }
    bool empty() const { return names_->empty(); }
    const std::string& operator[](std::size_t i) const { return (*names_)[i]; }
    const_iterator begin() const { return names_->begin(); }
    const_iterator end() const { return names_->end(); }
    // The very same list (not a copy of it).
    bool same_list(const ProfileNames& other) const { return names_ == other.names_; }

    friend bool operator==(const ProfileNames& a, const ProfileNames& b) {
        return a.same_list(b) || a.names() == b.names();
    }
    friend bool operator==(const ProfileNames& a, const std::vector<std::string>& b) { return a.names() == b; }

private:
    std::shared_ptr<const std::vector<std::string>> names_;  // never null
};

// What a page hands to the profile table for one frame.
struct ProfileTableArgs {
    std::string current_name;  // the active profile's name (button box: with its slot prefix)
    ProfileNames profiles;
    std::function<void()> on_save;
    std::function<void()> on_delete;
    std::function<void(const std::string&)> on_select;  // the full name of the picked profile
    std::optional<std::string>& edited_profile_name;    // the page record's name being edited
    std::optional<bool> save_enabled;                   // override of the "Save" rule
    std::optional<bool> revert_enabled;                 // override of the "Revert" rule
    bool is_default = false;
    // Button box profile names carry a memory-slot prefix ("3-Race"), which is hidden on screen.
    // Pedal and handbrake names are shown whole.
    bool slot_prefixed_names = false;
};

// Draws the framed table at the cursor (20 px margins left, right and below) and runs the
// callbacks of this frame's clicks.
void show_profile_table(ProfileTableArgs args);

// The contents of the table's row.
void profile_table(ProfileTableArgs& args, const ImRect& row);

// The rows of the open drop-down list.
void profile_list_rows(ProfileTableArgs& args);

// Height of the whole table with its bottom margin.
float profile_table_height();

// The name as shown: with `slot_prefixed`, a leading "N-" whose N is a memory slot number
// (0 to 255, optionally with one "+") is hidden; otherwise the name is shown whole.
std::string_view profile_display_name(std::string_view name, bool slot_prefixed);

// The drop-down's closed text: longer than 18 bytes gives its longest beginning of at most
// 15 bytes that ends on a character boundary, followed by "...".
std::string profile_closed_label(std::string_view display_text);

// True when the text holds no character other than white space (Unicode white space included).
bool is_blank(std::string_view text);

// The enabled rules of the table's buttons (without the page's overrides). No button acts on a
// blank name: "Save" never stores under one, "Revert" never restores one, "Delete" never removes
// one; the overrides cannot enable them for it either.
bool save_enabled_default(const std::string& edited, bool is_default);
bool revert_enabled_default(const std::string& edited, const std::string& current);
bool delete_enabled(const std::string& edited, const std::string& current, bool is_default);
struct ProfileButtonStates {
    bool revert = false;
    bool save = false;
    bool remove = false;  // "Delete"
};
ProfileButtonStates profile_button_states(const std::string& edited, const std::string& current, bool is_default,
                                          std::optional<bool> save_override, std::optional<bool> revert_override);

}  // namespace quarven
