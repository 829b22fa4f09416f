/*
 * Draws the page toolbar and the profile table straight onto the window's draw list, using ImGui
 * items only where input is needed. toolbar_button_width and show_toolbar_button are shared by
 * both rows, so a button's measured width and its painted width match. show_page_toolbar and
 * show_profile_table each reserve a fixed-height row, draw everything at absolute screen
 * positions, then restore the cursor and place a Dummy so the layout advances by exactly that
 * height. The profile table keeps its edit state in ProfileTableArgs::edited_profile_name and
 * derives each button's enabled state from it through profile_button_states. In both rows,
 * callbacks run only after every button has been drawn.
 */
#include "widgets/toolbar.hpp"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "config/profile_store.hpp"

namespace quarven {

namespace {

// Opaque black: the label colour on accent-filled buttons and on the current list row, and the
// badge fill in dark visuals.
constexpr ImU32 BLACK = IM_COL32(0, 0, 0, 255);
constexpr ImU32 WHITE = IM_COL32(255, 255, 255, 255);

// Size of button labels, the device name and the drop-down rows.
constexpr float BUTTON_TEXT_SIZE = BODY_FONT_SIZE;
// Icons are drawn as 24 px squares, tinted with the button's text colour.
constexpr float ICON_SIZE = 24.0f;
// This leaves an 8 px gap between the icon and the label.
constexpr float ICON_ADVANCE = 32.0f;  // icon plus the gap to the label

// Keys handed to image_for. A button with an empty icon key gets neither an icon nor the
// ICON_ADVANCE width.
constexpr std::string_view CALIBRATE_ICON = "bytes://../../assets/calibrate.png";
constexpr std::string_view RESET_ICON = "bytes://../../assets/reset.png";
constexpr std::string_view SAVE_ICON = "bytes://../../assets/save.png";
constexpr std::string_view UNDO_ICON = "bytes://../../assets/undo.png";
constexpr std::string_view DELETE_ICON = "bytes://../../assets/delete.png";

// Returns the top y that centres something of `height` vertically in `row`. For example, a row at
// y 100 that is 40 px tall, with height 24, gives 108.
float centred_y(const ImRect& row, float height) { return row.Min.y + (row.GetHeight() - height) * 0.5f; }

void show_tooltip(std::string_view text) {
    ImGui::BeginTooltip();
    // The begin/end pointer form prints the view as is: it needs no terminating null and no format
    // expansion.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
}

// A button's look in one state, from a widget look.
ButtonStateVisuals button_state_visuals(const WidgetVisuals& look) {
    // Copies the fill, stroke colour, stroke width and rounding, in the order ButtonStateVisuals
    // takes them.
    return ButtonStateVisuals{look.bg_fill, look.bg_stroke.color, look.bg_stroke.width, look.rounding};
}

// Decodes one UTF-8 sequence at text[i]; returns false on a malformed one.
bool next_code_point(std::string_view text, std::size_t& i, char32_t& cp) {
    // Bytes are read as unsigned so that the masks below see 0x80 and above without sign
    // extension. The caller keeps i below text.size().
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The lead byte fixes the length and gives the first payload bits. For example, 0xC3 matches
    // 110xxxxx, so length is 2 and cp starts at 0x03.
    if (lead < 0x80) {
        cp = lead;
        length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        length = 4;
    } else {
        return false;
    }
    // A sequence cut short by the end of the text is rejected before any byte past the end is
    // read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
        // Each following byte must be 10xxxxxx and adds its low 6 bits. Continuing the example,
        // 0xA9 makes cp (0x03 << 6) | 0x29 = 0xE9.
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // i moves past the sequence only on success, so the caller can stop at the failing position.
    i += length;
    return true;
}

bool is_unicode_white_space(char32_t c) {
    // These are the code points the Unicode character database marks White_Space: the ASCII
    // controls 0x09 to 0x0D, the space, NEL, no-break space and the wider-range spaces and
    // separators.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// ---- Buttons ------------------------------------------------------------------------------

float toolbar_button_width(const ToolbarButton& button, float padding_x) {
    // The width is padding on both sides plus the label width, plus the icon advance when there is
    // an icon, and never less than min_size.x. For example, padding 12 and an 80 px label give
    // 104, or 136 with an icon.
    float width = 2.0f * padding_x + text_size(BUTTON_TEXT_SIZE, button.label).x;
    if (!button.icon.empty()) width += ICON_ADVANCE;
    return std::max(width, button.min_size.x);
}

// The height is exactly min_size.y, and the width is the one toolbar_button_width gives, so layout
// code can predict it.
ButtonResponse show_toolbar_button(const ToolbarButton& button, bool enabled, const ButtonVisuals& visuals) {
    const ThemeColors colors = current_theme_colors();
    const ImVec2 size(toolbar_button_width(button, visuals.padding_x), button.min_size.y);

    // A disabled button is still laid out and painted (greyed by ImGui), which keeps the row's
    // geometry fixed. Its clicks and hover are also masked below.
    ImGui::BeginDisabled(!enabled);
    // The item id comes from the label, so two buttons with the same label in one ID scope would
    // share input state.
    const Interaction in = interact(text_id(button.label), size, Sense::Click);
    if (in.visible) {
        // The pressed look wins over the hovered look, which wins over the resting one.
        const ButtonStateVisuals& state = in.held ? visuals.pressed : in.hovered ? visuals.hovered : visuals.resting;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImRect r = on_pixels(in.rect);
        // A button's own fill overrides every state's fill, so an accent button keeps its colour
        // when hovered or pressed; only the border changes.
        const ImU32 fill = button.fill.value_or(state.fill);
        // A fully transparent fill or border is skipped rather than drawn invisibly.
        if ((fill & IM_COL32_A_MASK) != 0) draw->AddRectFilled(r.Min, r.Max, faded(fill), state.rounding);
        if (state.border_width > 0.0f && (state.border & IM_COL32_A_MASK) != 0) {
            draw->AddRect(r.Min, r.Max, faded(state.border), state.rounding, 0, state.border_width);
        }
        const ImU32 text_color = faded(button.text_color.value_or(colors.text));
        float x = r.Min.x + visuals.padding_x;
        if (!button.icon.empty()) {
            // When the texture is missing, the label still moves right by ICON_ADVANCE, so the
            // painted layout matches toolbar_button_width.
            const Image icon = image_for(button.icon);
            if (icon.texture != nullptr) {
                const ImVec2 icon_min(x, centred_y(r, ICON_SIZE));
                draw->AddImage(icon.texture, icon_min, ImVec2(icon_min.x + ICON_SIZE, icon_min.y + ICON_SIZE),
                               ImVec2(0, 0), ImVec2(1, 1), text_color);
            }
            x += ICON_ADVANCE;
        }
        const ImVec2 label_size = text_size(BUTTON_TEXT_SIZE, button.label);
        draw_text(draw, BUTTON_TEXT_SIZE, ImVec2(x, centred_y(r, label_size.y)), text_color, button.label);
    }
    ImGui::EndDisabled();

    // The response is built even when the button was not visible, so callers always get its rect.
    ButtonResponse response;
    response.clicked = enabled && in.clicked;
    response.hovered = enabled && in.hovered;
    response.rect = in.rect;
    // The tooltip shows only for an enabled button, because hovered is masked by enabled. It is
    // shown after EndDisabled.
    if (response.hovered && !button.tooltip.empty()) show_tooltip(button.tooltip);
    return response;
}

// ---- Callbacks ----------------------------------------------------------------------------

std::function<void()> set_flag_callback(bool& flag) {
    // The flag is captured by reference, so it must outlive every call of the returned callback.
    return [&flag] { flag = true; };
}

std::function<void(const std::string&)> store_string_callback(std::optional<std::string>& slot) {
    // The slot is captured by reference and receives a copy of the picked name, so it must outlive
    // the callback.
    return [&slot](const std::string& name) { slot = name; };
}

// ---- Page toolbar -------------------------------------------------------------------------

ToolbarButtonStates toolbar_button_states(bool connected, bool has_changes) {
    // The first two fields follow the connection. The last is set only when connected and there
    // are unsaved changes.
    return ToolbarButtonStates{connected, connected, connected && has_changes};
}

void connection_status_dot(ImDrawList* draw, ImVec2 cell_min, bool connected) {
    // The centre sits 4 px in from cell_min with a 3 px radius, so the dot fits inside the 8 px
    // cell the toolbar passes: green when connected, red otherwise.
    const ImVec2 centre(cell_min.x + 4.0f, cell_min.y + 4.0f);
    draw->AddCircleFilled(centre, 3.0f, faded(connected ? IM_COL32(0, 255, 0, 255) : IM_COL32(255, 0, 0, 255)));
}

void countdown_badge(ImDrawList* draw, const ImRect& apply_button, std::uint64_t seconds) {
    const ThemeColors colors = current_theme_colors();
    // The badge is centred 5 px inside the apply button's top-right corner with a 12 px radius, so
    // it overhangs that corner.
    const ImVec2 centre(apply_button.Max.x - 5.0f, apply_button.Min.y + 5.0f);
    constexpr float radius = 12.0f;
    constexpr float text_px = 12.0f;
    // The fill contrasts with the theme (black in dark visuals, white otherwise); the ring and
    // digits use the accent.
    draw->AddCircleFilled(centre, radius, visuals_dark() ? BLACK : WHITE);
    draw->AddCircle(centre, radius, colors.accent, 0, 2.0f);
    char digits[24];
    // 24 bytes hold any 64-bit value's 20 digits. A failed snprintf (n <= 0) gives empty text.
    const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(seconds));
    const std::string_view text(digits, n > 0 ? static_cast<std::size_t>(n) : 0);
    const ImVec2 size = text_size(text_px, text);
    draw_text(draw, text_px, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), colors.accent, text);
}

void show_page_toolbar(PageToolbar toolbar_args) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The width is at least 1 px, so the row rect never inverts in a collapsed region.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImRect row(pos, ImVec2(pos.x + width, pos.y + TOOLBAR_HEIGHT));
    // Scopes the button ids (which come from their labels) so they cannot clash with other
    // widgets' labels.
    ImGui::PushID("page_toolbar");
    ImGui::BeginGroup();
    page_toolbar_frame(toolbar_args, row);
    // Drawing left the cursor wherever the last button put it. Resetting it and placing a Dummy
    // makes the layout advance by exactly one toolbar row.
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(ImVec2(width, TOOLBAR_HEIGHT));
    ImGui::EndGroup();
    ImGui::PopID();
    // The callbacks (and whatever they hold) are released with toolbar_args here.
}

void page_toolbar_frame(PageToolbar& toolbar_args, const ImRect& row) {
    const ThemeColors colors = current_theme_colors();
    ButtonVisuals visuals;
    // Resting buttons show the background with an outline. Hovered ones take the border colour as
    // fill with a text-coloured border. Pressed ones return to the background fill but keep the
    // text-coloured border. All use a 1 px stroke and 4 px rounding.
    visuals.resting = ButtonStateVisuals{colors.background, colors.outline, 1.0f, 4.0f};
    visuals.hovered = ButtonStateVisuals{colors.border, colors.text, 1.0f, 4.0f};
    visuals.pressed = ButtonStateVisuals{colors.background, colors.text, 1.0f, 4.0f};
    visuals.padding_x = 12.0f;
    toolbar(toolbar_args, row, visuals);
}

void toolbar(PageToolbar& tb, const ImRect& row, const ButtonVisuals& visuals) {
    const ThemeColors colors = current_theme_colors();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ToolbarButtonStates enabled = toolbar_button_states(tb.connected, tb.has_changes);

    // Right-hand group first, so the name box knows how much room it has.
    ToolbarButton calibrate{CALIBRATE_ICON, "Calibrate", std::nullopt,
                            std::nullopt,   {0, 32},     "Calibrate device inputs"};
    // A min_size of {0, 32} makes the button 32 px tall and as wide as its label and icon need.
    ToolbarButton reset{RESET_ICON, "Reset Config", std::nullopt, std::nullopt, {0, 32}, "Reset to default settings"};
    // The apply button carries its own colours (BLACK and the accent), which override every
    // state's text and fill.
    ToolbarButton apply{SAVE_ICON, "Apply Config", BLACK, colors.accent, {0, 32}, "Save configuration to device"};

    // Buttons are laid out right to left from a 20 px inset with 5 px gaps. For example, with
    // row.Max.x 1000 and a 140 px calibrate button, calibrate_x is 840 and right becomes 835; a
    // 160 px reset then gives reset_x 675, and a 150 px apply gives apply_x 520.
    float right = row.Max.x - 20.0f;
    // Without on_calibrate this position is never used, and reset starts at the 20 px inset.
    float calibrate_x = right;
    if (tb.on_calibrate) {
        calibrate_x = right - toolbar_button_width(calibrate, visuals.padding_x);
        right = calibrate_x - 5.0f;
    }
    const float reset_x = right - toolbar_button_width(reset, visuals.padding_x);
    const float apply_x = reset_x - 5.0f - toolbar_button_width(apply, visuals.padding_x);

    // Status group: 20 px, 12 px padding, dot, 5 px, status text.
    float x = row.Min.x + 20.0f + 12.0f;
    // The dot's 8 px cell is centred vertically in the row.
    connection_status_dot(draw, ImVec2(x, centred_y(row, 8.0f)), tb.connected);
    x += 8.0f + 5.0f;
    const std::string_view status = tb.connected ? "Connected" : "Disconnected";
    const ImVec2 status_size = text_size(16.0f, status);
    draw_text(draw, 16.0f, ImVec2(x, centred_y(row, status_size.y)), faded(colors.text), status);
    // An 8 px gap separates the status text from the name box.
    x += status_size.x + 8.0f;

    // Name box, 32 px high, never running into the buttons.
    const ImVec2 name_size = text_size(BUTTON_TEXT_SIZE, tb.device_name);
    // The box is the name plus 12 px padding on each side, but ends 8 px before the apply button.
    // For example, x 200 with a 100 px name gives 324, or 292 if apply_x is 300. With no room at
    // all, the box is skipped.
    const float box_right = std::min(x + 12.0f + name_size.x + 12.0f, apply_x - 8.0f);
    if (box_right > x) {
        const ImRect box = on_pixels(ImRect(ImVec2(x, centred_y(row, TOOLBAR_HEIGHT)),
                                            ImVec2(box_right, centred_y(row, TOOLBAR_HEIGHT) + TOOLBAR_HEIGHT)));
        draw->AddRectFilled(box.Min, box.Max, faded(colors.background), 4.0f);
        draw->AddRect(box.Min, box.Max, faded(colors.outline), 4.0f, 0, 1.0f);
        // The clip runs 1 px inside the box's sides, so a long name is cut off before it reaches
        // the outline.
        draw->PushClipRect(ImVec2(box.Min.x + 1.0f, box.Min.y), ImVec2(box.Max.x - 1.0f, box.Max.y), true);
        draw_text(draw, BUTTON_TEXT_SIZE, ImVec2(x + 12.0f, centred_y(row, name_size.y)), faded(colors.text),
                  tb.device_name);
        draw->PopClipRect();
    }

    // Buttons; each callback runs in the frame of its click.
    const float button_y = centred_y(row, TOOLBAR_HEIGHT);
    ImGui::SetCursorScreenPos(ImVec2(apply_x, button_y));
    const ButtonResponse apply_response = show_toolbar_button(apply, enabled.apply, visuals);
    ImGui::SetCursorScreenPos(ImVec2(reset_x, button_y));
    const ButtonResponse reset_response = show_toolbar_button(reset, enabled.reset, visuals);
    bool calibrate_clicked = false;
    if (tb.on_calibrate) {
        ImGui::SetCursorScreenPos(ImVec2(calibrate_x, button_y));
        calibrate_clicked = show_toolbar_button(calibrate, enabled.calibrate, visuals).clicked;
    }
    // Drawn after the apply button so it lies on top, and only while changes are pending and a
    // countdown is given.
    if (tb.has_changes && tb.countdown_seconds) countdown_badge(draw, apply_response.rect, *tb.countdown_seconds);

    // Callbacks run only after all buttons are drawn, so state they change cannot alter this
    // frame's row halfway through.
    if (apply_response.clicked && tb.on_apply) tb.on_apply();
    if (reset_response.clicked && tb.on_reset) tb.on_reset();
    // calibrate_clicked can be true only when on_calibrate holds a value. This test checks that
    // the function it holds is not empty.
    if (calibrate_clicked && *tb.on_calibrate) (*tb.on_calibrate)();
}

// ---- Profile table ------------------------------------------------------------------------

std::string_view profile_display_name(std::string_view name, bool slot_prefixed) {
    // Names are shown as stored unless they are slot-prefixed. In that case, a name with a dash
    // that button_box_index accepts loses everything up to and including the first dash.
    if (!slot_prefixed) return name;
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !button_box_index(name)) return name;
    return name.substr(dash + 1);
}

std::string profile_closed_label(std::string_view display_text) {
    // Up to 18 bytes are shown whole. Longer text is cut to 15 bytes plus "...", which is again
    // 18. For example, a 20-character ASCII name shows its first 15 characters and the dots.
    if (display_text.size() <= 18) return std::string(display_text);
    std::size_t cut = 15;
    while (cut > 0 && (static_cast<unsigned char>(display_text[cut]) & 0xC0) == 0x80) --cut;
    std::string label(display_text.substr(0, cut));
    label += "...";
    return label;
}

// Empty text counts as blank. Any malformed byte makes the text not blank.
bool is_blank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        if (!next_code_point(text, i, cp)) return false;  // a stray byte is not white space
        if (!is_unicode_white_space(cp)) return false;
    }
    return true;
}

bool save_enabled_default(const std::string& edited, bool is_default) {
    // The default profile cannot be saved under the default name. Otherwise any non-blank name can
    // be saved.
    if (is_default && edited == DEFAULT_PROFILE_NAME) return false;
    return !is_blank(edited);
}

// Revert is offered whenever the edited name differs from the current one.
bool revert_enabled_default(const std::string& edited, const std::string& current) { return edited != current; }

bool delete_enabled(const std::string& edited, const std::string& current, bool is_default) {
    // Delete needs a non-default profile whose name is unedited and not blank.
    return !is_default && edited == current && !is_blank(current);
}

ProfileButtonStates profile_button_states(const std::string& edited, const std::string& current, bool is_default,
                                          std::optional<bool> save_override, std::optional<bool> revert_override) {
    ProfileButtonStates on;
    // An override replaces only the default test; the blank checks still apply. For example,
    // save_override true with an edited name of spaces still leaves save off.
    on.revert = revert_override.value_or(revert_enabled_default(edited, current)) && !is_blank(current);
    on.save = save_override.value_or(save_enabled_default(edited, is_default)) && !is_blank(edited);
    on.remove = delete_enabled(edited, current, is_default);
    return on;
}

namespace {
// One static empty list, created on first use, backs every default-constructed ProfileNames.
const std::shared_ptr<const std::vector<std::string>>& no_names() {
    static const auto empty = std::make_shared<const std::vector<std::string>>();
    return empty;
}
}  // namespace

ProfileNames::ProfileNames() : names_(no_names()) {}

// The names are moved into one immutable vector owned through a shared_ptr.
ProfileNames::ProfileNames(std::vector<std::string> names)
    : names_(std::make_shared<const std::vector<std::string>>(std::move(names))) {}

namespace {
constexpr float TABLE_PADDING = 12.0f;
constexpr float TABLE_MARGIN = 20.0f;
constexpr float TABLE_ROW_HEIGHT = 32.0f;
constexpr float COMBO_WIDTH = 150.0f;
constexpr float NAME_FIELD_WIDTH = 150.0f;
constexpr int LIST_VISIBLE_ROWS = 8;
}  // namespace

// 12 + 12 padding, a 32 px row and a 20 px bottom margin make 76 px.
float profile_table_height() { return TABLE_PADDING * 2.0f + TABLE_ROW_HEIGHT + TABLE_MARGIN; }

void show_profile_table(ProfileTableArgs args) {
    const ThemeColors colors = current_theme_colors();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The width is at least 41 px, so the frame stays at least 1 px wide after the two 20 px
    // margins.
    const float avail = std::max(ImGui::GetContentRegionAvail().x, 2.0f * TABLE_MARGIN + 1.0f);
    // The frame is inset by the margin left and right and is 56 px tall: the row plus its padding.
    const ImRect frame(ImVec2(pos.x + TABLE_MARGIN, pos.y),
                       ImVec2(pos.x + avail - TABLE_MARGIN, pos.y + TABLE_PADDING * 2.0f + TABLE_ROW_HEIGHT));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(frame.Min, frame.Max, colors.background, 10.0f);
    // A 2 px border lying inside the frame's edge: ImGui strokes the rectangle half a pixel inside
    // the corners it is given, so the path runs 1 px inside the edge.
    draw->AddRect(ImVec2(frame.Min.x + 0.5f, frame.Min.y + 0.5f), ImVec2(frame.Max.x - 0.5f, frame.Max.y - 0.5f),
                  colors.outline, 10.0f, 0, 2.0f);
    // The row is the frame less 12 px padding on every side, which leaves it 32 px tall.
    const ImRect row(ImVec2(frame.Min.x + TABLE_PADDING, frame.Min.y + TABLE_PADDING),
                     ImVec2(frame.Max.x - TABLE_PADDING, frame.Max.y - TABLE_PADDING));

    ImGui::PushID("profile_table");
    ImGui::BeginGroup();
    profile_table(args, row);
    ImGui::SetCursorScreenPos(pos);
    // Reserves the full 76 px, margin included, whatever the drawing did to the cursor.
    ImGui::Dummy(ImVec2(avail, profile_table_height()));
    ImGui::EndGroup();
    ImGui::PopID();
}

void profile_table(ProfileTableArgs& args, const ImRect& row) {
    const ThemeColors colors = current_theme_colors();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The name being edited; the pages fill it before showing the table, the current name
    // stands in when they have not.
    const std::string edited = args.edited_profile_name.value_or(args.current_name);

    // The row's resting look: unfilled, inside a 1 px outline, with the faint fill the toolkit's own
    // buttons (the drop-down's) take; hovered and pressed keep the standard look.
    const WidgetLooks row_looks = outlined_resting_looks(colors.outline, 4.0f);
    // The buttons use the row's resting, hovered and pressed looks.
    ButtonVisuals visuals;
    visuals.resting = button_state_visuals(row_looks.resting);
    visuals.hovered = button_state_visuals(row_looks.hovered);
    visuals.pressed = button_state_visuals(row_looks.pressed);
    visuals.padding_x = 12.0f;

    float x = row.Min.x;

    // "Profile:"
    const std::string_view caption = "Profile:";
    const ImVec2 caption_size = text_size(14.0f, caption);
    draw_text(draw, 14.0f, ImVec2(x, centred_y(row, caption_size.y)), colors.accent, caption);
    // The controls start on a whole pixel: ImGui draws their 1 px frames where it is told to.
    x = std::round(x + caption_size.x + 12.0f);

    // Switches to the body font for the rest of the function. The vertical frame padding centres
    // it in the 32 px row; for example, a 16 px font gets 8 px.
    FontScope body_font(BODY_FONT_SIZE);
    const float frame_pad_y = std::max(0.0f, (TABLE_ROW_HEIGHT - ImGui::GetFontSize()) * 0.5f);
    const ImVec2 control_pos(x, centred_y(row, TABLE_ROW_HEIGHT));

    // Drop-down. Its closed text is painted here, not handed to the toolkit as a label.
    {
        const float pad_x = 8.0f;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad_x, frame_pad_y));
        ImGui::PushStyleColor(ImGuiCol_Header, colors.accent);
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, colors.accent);

        // The list's window padding is three row spacings. The height fits exactly 8 rows: no
        // spacing follows the last row, and the padding is counted top and bottom.
        const float list_padding = LIST_ROW_SPACING * 3.0f;
        const float list_height =
            (LIST_ROW_HEIGHT + LIST_ROW_SPACING) * LIST_VISIBLE_ROWS - LIST_ROW_SPACING + list_padding * 2.0f;

        ImGui::SetCursorScreenPos(control_pos);
        const ImVec2 control_size(COMBO_WIDTH, TABLE_ROW_HEIGHT);
        const ImVec2 control_max(control_pos.x + control_size.x, control_pos.y + control_size.y);
        const ImGuiID combo_id = ImGui::GetID("##profile");
        // Handled before BeginCombo, so Escape closes the list in the same frame.
        close_drop_down_on_escape(combo_id);
        ImU32 closed_colour = 0;
        bool open = false;
        {
            // The box in the look of its state, read before the toolkit handles it; its closed
            // text and arrow are painted here, not handed to the toolkit as a label.
            const WidgetLook look(combo_id, control_size, FrameFill::Weak, row_looks, drop_down_open(combo_id));
            // The colour is taken before BeginCombo, for the text painted over the closed box
            // below.
            closed_colour = look.text_color();
            ImGui::SetNextItemWidth(COMBO_WIDTH);
            // The list is at least as wide as the box, and no taller than 8 rows; longer lists
            // scroll.
            ImGui::SetNextWindowSizeConstraints(ImVec2(COMBO_WIDTH, 0.0f), ImVec2(FLT_MAX, list_height));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(list_padding, list_padding));
            // Empty preview text and no arrow button: both are painted by hand below.
            open = ImGui::BeginCombo("##profile", "", ImGuiComboFlags_NoArrowButton);
            ImGui::PopStyleVar();
        }
        // Pops the two header colours and the frame padding pushed above.
        ImGui::PopStyleColor(2);
        ImGui::PopStyleVar();

        // The closed box: its text, then the same small arrow as the settings drop-downs.
        const float arrow_x = drop_down_arrow(draw, control_pos, control_max, closed_colour);
        const std::string closed =
            profile_closed_label(profile_display_name(args.current_name, args.slot_prefixed_names));
        const ImVec2 closed_size = text_size(BUTTON_TEXT_SIZE, closed);
        const ImVec2 text_pos(control_pos.x + pad_x, control_pos.y + (TABLE_ROW_HEIGHT - closed_size.y) * 0.5f);
        // The clip keeps a long closed label from running under the arrow.
        draw->PushClipRect(control_pos, ImVec2(arrow_x - 4.0f, control_max.y), true);
        draw_text(draw, BUTTON_TEXT_SIZE, text_pos, closed_colour, closed);
        draw->PopClipRect();

        // EndCombo is called only when BeginCombo returned true, as ImGui requires.
        if (open) {
            drop_down_list_shadow();
            ImGui::PushStyleColor(ImGuiCol_Header, colors.accent);
            ImGui::PushStyleColor(ImGuiCol_HeaderActive, colors.accent);
            // Rows are spaced LIST_ROW_SPACING apart, the same step the list clipper is given.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, LIST_ROW_SPACING));
            profile_list_rows(args);
            ImGui::PopStyleVar();
            ImGui::PopStyleColor(2);
            ImGui::EndCombo();
        }
    }
    x += COMBO_WIDTH + 12.0f;

    // Name field: the display text of the edited name; an edit stores exactly what was typed.
    {
        // The field's own group: its interior and every state's fill are the bar background;
        // selected text lies on the selection background.
        WidgetLooks field_looks = row_looks;
        // Every state of the field, and its interior, uses the bar background.
        field_looks.text_field_bg = colors.bar_background;
        field_looks.resting.bg_fill = colors.bar_background;
        field_looks.hovered.bg_fill = colors.bar_background;
        field_looks.pressed.bg_fill = colors.bar_background;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, frame_pad_y));
        ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, current_visuals().selection_bg);
        const ImGuiID field_id = ImGui::GetID("##profile_name");
        // The field shows the name without its slot prefix.
        std::string field_text(profile_display_name(edited, args.slot_prefixed_names));
        ImGui::SetCursorScreenPos(ImVec2(x, control_pos.y));
        {
            const WidgetLook look(field_id, ImVec2(NAME_FIELD_WIDTH, TABLE_ROW_HEIGHT), FrameFill::TextField,
                                  field_looks);
            ImGui::SetNextItemWidth(NAME_FIELD_WIDTH);
            // Only a real change replaces the name, so an untouched name keeps its hidden prefix.
            if (ImGui::InputText("##profile_name", &field_text) &&
                field_text != profile_display_name(edited, args.slot_prefixed_names)) {
                // The stored name becomes exactly the typed text, so once edited it has no slot
                // prefix.
                args.edited_profile_name = field_text;
            }
            text_cursor(field_id);
        }
        ImGui::PopStyleColor();
        ImGui::PopStyleVar();
    }
    x += NAME_FIELD_WIDTH + 8.0f;

    // Buttons.
    const std::string now_edited = args.edited_profile_name.value_or(args.current_name);
    // Computed from the name after this frame's edit, so the buttons react in the same frame as
    // the typing.
    const ProfileButtonStates on =
        profile_button_states(now_edited, args.current_name, args.is_default, args.save_enabled, args.revert_enabled);

    // Revert and save are accent buttons; delete keeps the row's looks.
    const ToolbarButton revert{UNDO_ICON, "Revert", BLACK, colors.accent, {0, 32}, "Revert name changes"};
    const ToolbarButton save{SAVE_ICON, "Save", BLACK, colors.accent, {0, 32}, "Save current configuration"};
    const ToolbarButton remove{DELETE_ICON, "Delete", std::nullopt, std::nullopt, {0, 32}, "Delete profile"};

    ImGui::SetCursorScreenPos(ImVec2(x, control_pos.y));
    const bool revert_clicked = show_toolbar_button(revert, on.revert, visuals).clicked;
    // Each button starts 8 px after the previous one's width, which toolbar_button_width gives
    // just as show_toolbar_button uses it.
    x += toolbar_button_width(revert, visuals.padding_x) + 8.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, control_pos.y));
    const bool save_clicked = show_toolbar_button(save, on.save, visuals).clicked;
    x += toolbar_button_width(save, visuals.padding_x) + 8.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, control_pos.y));
    const bool delete_clicked = show_toolbar_button(remove, on.remove, visuals).clicked;

    // Revert drops the edit by copying the current name back, and the field shows it from the next
    // frame. Save and delete run their callbacks only after all three buttons are drawn.
    if (revert_clicked) args.edited_profile_name = args.current_name;
    if (save_clicked && args.on_save) args.on_save();
    if (delete_clicked && args.on_delete) args.on_delete();
}

namespace {

// The width the open list needs for its widest row. Measured once per list: a page hands the same
// list to the table until its folder changes.
float list_width_for(const ProfileNames& profiles, bool slot_prefixed) {
    // The last measurement, together with what it was measured for.
    struct Measured {
        ProfileNames profiles;
        bool slot_prefixed = false;
        const ImFont* font = nullptr;  // the font the rows are drawn in
        float width = 0.0f;
    };
    // A single static cache is shared by every call, so alternating between two lists remeasures
    // each time.
    static Measured last;
    const ImFont* font = font_of_size(BUTTON_TEXT_SIZE);
    // Falls back to the current font when no font of the button text size is available.
    if (font == nullptr) font = ImGui::GetFont();
    // Remeasures only when the list, the prefix mode or the font changes.
    if (!last.profiles.same_list(profiles) || last.slot_prefixed != slot_prefixed || last.font != font) {
        float widest = 0.0f;
        for (const std::string& name : profiles) {
            widest = std::max(widest, text_size(BUTTON_TEXT_SIZE, profile_display_name(name, slot_prefixed)).x);
        }
        // The widest display name plus, on each side, the list's window padding and the text
        // inset.
        last = Measured{profiles, slot_prefixed, font, widest + 2.0f * (LIST_ROW_SPACING * 3.0f + LIST_TEXT_INSET)};
    }
    return last.width;
}

}  // namespace

void profile_list_rows(ProfileTableArgs& args) {
    const ThemeColors colors = current_theme_colors();
    const ImU32 selection = current_visuals().selection_bg;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The list is as wide as its widest row (at least as wide as the closed box, which the
    // toolkit sees to); only the rows in view are laid out.
    const float width = list_width_for(args.profiles, args.slot_prefixed_names) - 2.0f * LIST_ROW_SPACING * 3.0f;
    ImGui::Dummy(ImVec2(width, 0.0f));
    // Steps back one spacing, so the Dummy's item spacing adds no gap above the first row.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - LIST_ROW_SPACING);

    const int count = static_cast<int>(args.profiles.size());
    int current_row = -1;
    // The current row is looked up only on the frame the list opens. It is scrolled to once, and
    // the user's scrolling is not undone afterwards.
    if (ImGui::IsWindowAppearing()) {
        const auto it = std::find(args.profiles.begin(), args.profiles.end(), args.current_name);
        if (it != args.profiles.end()) current_row = static_cast<int>(it - args.profiles.begin());
    }
    ImGuiListClipper clipper;
    // Each clipped row's step is its height plus the spacing between rows.
    clipper.Begin(count, LIST_ROW_HEIGHT + LIST_ROW_SPACING);
    // Forces the current row to be laid out even outside the visible range, so SetScrollHereY can
    // run for it.
    if (current_row >= 0) clipper.ForceDisplayRangeByIndices(current_row, current_row + 1);
    std::optional<std::string> picked_name;
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::string& name = args.profiles[static_cast<std::size_t>(i)];
            // Compares full stored names, prefix included.
            const bool current = name == args.current_name;
            ImGui::PushID(i);
            // The current row keeps the selection background while hovered or pressed.
            if (current) {
                // The row colours are pushed before the Selectable and popped right after it, so
                // they reach this row only.
                ImGui::PushStyleColor(ImGuiCol_Header, selection);
                ImGui::PushStyleColor(ImGuiCol_HeaderHovered, selection);
                ImGui::PushStyleColor(ImGuiCol_HeaderActive, selection);
            }
            const bool picked =
                ImGui::Selectable("##profile_row", current, ImGuiSelectableFlags_None, ImVec2(0.0f, LIST_ROW_HEIGHT));
            if (current) ImGui::PopStyleColor(3);
            const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            // Black text on the selection background for the current row.
            const ImU32 text_colour = current ? BLACK : colors.text;
            const std::string_view text = profile_display_name(name, args.slot_prefixed_names);
            const ImVec2 size = text_size(BUTTON_TEXT_SIZE, text);
            draw_text(draw, BUTTON_TEXT_SIZE,
                      ImVec2(r.Min.x + LIST_TEXT_INSET, r.Min.y + (r.GetHeight() - size.y) * 0.5f), text_colour, text);
            // Scrolls the list so that the current row is centred.
            if (i == current_row) ImGui::SetScrollHereY();
            ImGui::PopID();
            // The pick is kept and reported only after the clipper ends, so on_select runs once
            // the list is no longer being read.
            if (picked) picked_name = name;
        }
    }
    clipper.End();
    if (picked_name && args.on_select) args.on_select(*picked_name);
}

}  // namespace quarven
