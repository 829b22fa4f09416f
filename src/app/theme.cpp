/*
 * Builds the dark and light Visuals once at static initialisation, each from a base palette plus
 * shared radii, alphas and three program colours, and keeps a pointer to the one in force.
 * apply_theme_visuals resets the ImGui style to the stock dark or light colours, overwrites the
 * slots that write_style maps from the chosen Visuals, and repoints that pointer, which
 * current_visuals and the colour getters read. There is one pointer per process, not one per ImGui
 * context, so the theme applied last, to any context, is what every getter reports.
 */
#include "app/theme.hpp"

#include <imgui.h>

namespace quarven {

namespace {

// A zero-width, fully transparent stroke; as the inactive outline it makes FrameBorderSize 0 in
// write_style, so frames at rest have no border.
constexpr Stroke NO_STROKE{0.0f, IM_COL32(0, 0, 0, 0)};

// Fields not set here (radii, alphas, window and panel fill, selection background) stay
// value-initialised until make_visuals fills them. Each WidgetVisuals row reads bg_fill,
// weak_bg_fill, outline, text stroke, rounding and expansion, so hovered and active widgets grow
// by 1 and the others do not.
Visuals dark_base() {
    Visuals v{};
    v.dark_mode = true;
    v.noninteractive = {rgb_hex(0x1B1B1B), rgb_hex(0x1B1B1B), {1, rgb_hex(0x3C3C3C)}, {1, rgb_hex(0x8C8C8C)}, 2, 0};
    v.inactive = {rgb_hex(0x3C3C3C), rgb_hex(0x3C3C3C), NO_STROKE, {1, rgb_hex(0xB4B4B4)}, 2, 0};
    v.hovered = {rgb_hex(0x464646), rgb_hex(0x464646), {1, rgb_hex(0x969696)}, {1.5f, rgb_hex(0xF0F0F0)}, 3, 1};
    v.active = {rgb_hex(0x373737), rgb_hex(0x373737), {1, rgb_hex(0xFFFFFF)}, {2, rgb_hex(0xFFFFFF)}, 2, 1};
    v.open = {rgb_hex(0x1B1B1B), rgb_hex(0x2D2D2D), {1, rgb_hex(0x3C3C3C)}, {1, rgb_hex(0xD2D2D2)}, 2, 0};
    v.hyperlink = rgb_hex(0x5AAAFF);
    v.extreme_bg = rgb_hex(0x0A0A0A);
    v.code_bg = rgb_hex(0x404040);
    v.warn_text = rgb_hex(0xFF8F00);
    v.error_text = rgb_hex(0xFF0000);
    v.window_stroke = {1, rgb_hex(0x3C3C3C)};
    v.window_shadow = {ImVec2(10, 20), 15, IM_COL32(0, 0, 0, 96)};
    v.popup_shadow = {ImVec2(6, 10), 8, IM_COL32(0, 0, 0, 96)};
    v.text_cursor = {2, rgb_hex(0xC0DEFF)};
    return v;
}

// Same layout and sizes as dark_base; only the colours, the shadow alpha and dark_mode differ.
Visuals light_base() {
    Visuals v{};
    v.dark_mode = false;
    v.noninteractive = {rgb_hex(0xF8F8F8), rgb_hex(0xF8F8F8), {1, rgb_hex(0xBEBEBE)}, {1, rgb_hex(0x505050)}, 2, 0};
    v.inactive = {rgb_hex(0xE6E6E6), rgb_hex(0xE6E6E6), NO_STROKE, {1, rgb_hex(0x3C3C3C)}, 2, 0};
    v.hovered = {rgb_hex(0xDCDCDC), rgb_hex(0xDCDCDC), {1, rgb_hex(0x696969)}, {1.5f, rgb_hex(0x000000)}, 3, 1};
    v.active = {rgb_hex(0xA5A5A5), rgb_hex(0xA5A5A5), {1, rgb_hex(0x000000)}, {2, rgb_hex(0x000000)}, 2, 1};
    v.open = {rgb_hex(0xDCDCDC), rgb_hex(0xDCDCDC), {1, rgb_hex(0xA0A0A0)}, {1, rgb_hex(0x000000)}, 2, 0};
    v.hyperlink = rgb_hex(0x009BFF);
    v.extreme_bg = rgb_hex(0xFFFFFF);
    v.code_bg = rgb_hex(0xE6E6E6);
    v.warn_text = rgb_hex(0xFF6400);
    v.error_text = rgb_hex(0xFF0000);
    v.window_stroke = {1, rgb_hex(0xBEBEBE)};
    v.window_shadow = {ImVec2(10, 20), 15, IM_COL32(0, 0, 0, 25)};
    v.popup_shadow = {ImVec2(6, 10), 8, IM_COL32(0, 0, 0, 25)};
    v.text_cursor = {2, rgb_hex(0x00537D)};
    return v;
}

// Fills the fields both bases share, then overwrites window fill, panel fill and selection
// background with the program's own values.
Visuals make_visuals(Theme theme) {
    const bool dark = theme == Theme::Dark;
    Visuals v = dark ? dark_base() : light_base();
    v.window_rounding = 6;
    v.menu_rounding = 6;
    v.weak_text_alpha = 0.6f;
    v.disabled_alpha = 0.5f;
    v.resize_corner_size = 12;
    v.clip_rect_margin = 3;
    // The program's own colours over the toolkit's.
    v.window_fill = rgb_hex(dark ? 0x121419 : 0xF5F5F5);
    v.panel_fill = rgb_hex(dark ? 0x181A20 : 0xFFFFFF);
    v.selection_bg = ACCENT_COLOR;
    return v;
}

// Built in this order before g_visuals takes the dark one's address; apply_theme_visuals points
// only at these two, so the pointer stays valid for the whole program.
const Visuals DARK_VISUALS = make_visuals(Theme::Dark);
const Visuals LIGHT_VISUALS = make_visuals(Theme::Light);
const Visuals* g_visuals = &DARK_VISUALS;

// Scales alpha only: a colour from rgb_hex with the default alpha 255 gives w = 1.0, and with
// weak_text_alpha 0.6 the result has w = 0.6.
ImVec4 with_alpha(ImU32 c, float alpha_factor) {
    ImVec4 v = to_vec4(c);
    v.w *= alpha_factor;
    return v;
}

// Maps the visuals onto ImGui's colour slots and the style's radii and borders. ImGui has one
// text colour, one border colour and no shadows; those live on in Visuals for custom drawing.
void write_style(ImGuiStyle& style, const Visuals& v) {
    // Only the slots below are written; every other slot keeps what StyleColorsDark or
    // StyleColorsLight put there just before.
    ImVec4* c = style.Colors;
    const ImVec4 clear(0, 0, 0, 0);
    c[ImGuiCol_Text] = to_vec4(v.noninteractive.fg_stroke.color);
    c[ImGuiCol_TextDisabled] = with_alpha(v.noninteractive.fg_stroke.color, v.weak_text_alpha);
    c[ImGuiCol_WindowBg] = to_vec4(v.panel_fill);  // the panels are ImGui windows
    c[ImGuiCol_ChildBg] = clear;
    c[ImGuiCol_PopupBg] = to_vec4(v.window_fill);  // pop-ups and dialogs are the toolkit's windows
    c[ImGuiCol_Border] = to_vec4(v.window_stroke.color);
    c[ImGuiCol_BorderShadow] = clear;
    c[ImGuiCol_FrameBg] = to_vec4(v.inactive.bg_fill);
    c[ImGuiCol_FrameBgHovered] = to_vec4(v.hovered.bg_fill);
    c[ImGuiCol_FrameBgActive] = to_vec4(v.active.bg_fill);
    c[ImGuiCol_TitleBg] = to_vec4(v.window_fill);
    c[ImGuiCol_TitleBgActive] = to_vec4(v.window_fill);
    c[ImGuiCol_TitleBgCollapsed] = to_vec4(v.window_fill);
    c[ImGuiCol_MenuBarBg] = to_vec4(v.panel_fill);
    c[ImGuiCol_ScrollbarBg] = clear;
    c[ImGuiCol_ScrollbarGrab] = to_vec4(v.inactive.bg_fill);
    c[ImGuiCol_ScrollbarGrabHovered] = to_vec4(v.hovered.bg_fill);
    c[ImGuiCol_ScrollbarGrabActive] = to_vec4(v.active.bg_fill);
    c[ImGuiCol_CheckMark] = to_vec4(v.inactive.fg_stroke.color);
    c[ImGuiCol_SliderGrab] = to_vec4(v.inactive.fg_stroke.color);
    c[ImGuiCol_SliderGrabActive] = to_vec4(v.active.fg_stroke.color);
    c[ImGuiCol_Button] = to_vec4(v.inactive.weak_bg_fill);
    c[ImGuiCol_ButtonHovered] = to_vec4(v.hovered.weak_bg_fill);
    c[ImGuiCol_ButtonActive] = to_vec4(v.active.weak_bg_fill);
    // Selected rows and the active tab share selection_bg, the accent; hovering and pressing fall
    // back to the grey button fills.
    c[ImGuiCol_Header] = to_vec4(v.selection_bg);  // selected items
    c[ImGuiCol_HeaderHovered] = to_vec4(v.hovered.weak_bg_fill);
    c[ImGuiCol_HeaderActive] = to_vec4(v.active.weak_bg_fill);
    c[ImGuiCol_Separator] = to_vec4(v.noninteractive.bg_stroke.color);
    c[ImGuiCol_SeparatorHovered] = to_vec4(v.hovered.bg_stroke.color);
    c[ImGuiCol_SeparatorActive] = to_vec4(v.active.bg_stroke.color);
    c[ImGuiCol_ResizeGrip] = to_vec4(v.inactive.bg_fill);
    c[ImGuiCol_ResizeGripHovered] = to_vec4(v.hovered.bg_fill);
    c[ImGuiCol_ResizeGripActive] = to_vec4(v.active.bg_fill);
    c[ImGuiCol_Tab] = to_vec4(v.inactive.weak_bg_fill);
    c[ImGuiCol_TabHovered] = to_vec4(v.hovered.weak_bg_fill);
    c[ImGuiCol_TabActive] = to_vec4(v.selection_bg);
    c[ImGuiCol_TabUnfocused] = to_vec4(v.inactive.weak_bg_fill);
    c[ImGuiCol_TabUnfocusedActive] = to_vec4(v.inactive.weak_bg_fill);
    c[ImGuiCol_TableHeaderBg] = to_vec4(v.inactive.bg_fill);
    c[ImGuiCol_TableBorderStrong] = to_vec4(v.window_stroke.color);
    c[ImGuiCol_TableBorderLight] = to_vec4(v.noninteractive.bg_stroke.color);
    c[ImGuiCol_TableRowBg] = clear;
    c[ImGuiCol_TableRowBgAlt] = with_alpha(v.noninteractive.bg_fill, 0.5f);
    c[ImGuiCol_TextSelectedBg] = to_vec4(v.selection_bg);
    c[ImGuiCol_DragDropTarget] = to_vec4(v.selection_bg);
    c[ImGuiCol_NavHighlight] = to_vec4(v.selection_bg);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255.0f);

    style.WindowRounding = v.window_rounding;
    style.PopupRounding = v.menu_rounding;
    style.ChildRounding = 0;
    // Frame, grab and tab corners follow the resting rounding of 2; the hovered rounding of 3 has
    // no slot here.
    style.FrameRounding = v.inactive.rounding;
    style.GrabRounding = v.inactive.rounding;
    style.TabRounding = v.inactive.rounding;
    style.WindowBorderSize = v.window_stroke.width;
    style.PopupBorderSize = v.window_stroke.width;
    style.ChildBorderSize = v.noninteractive.bg_stroke.width;
    style.FrameBorderSize = v.inactive.bg_stroke.width;
    style.DisabledAlpha = v.disabled_alpha;
}

}  // namespace

// Returns a copy, so changing the result leaves the visuals in force untouched.
Visuals visuals_for(Theme theme) { return theme == Theme::Dark ? DARK_VISUALS : LIGHT_VISUALS; }

// A reference kept from here stays valid, but after a theme change it still refers to the old
// theme's visuals.
const Visuals& current_visuals() { return *g_visuals; }

bool visuals_dark() { return g_visuals->dark_mode; }

ImU32 strong_text_color() { return g_visuals->active.fg_stroke.color; }
ImU32 plain_text_color() { return g_visuals->noninteractive.fg_stroke.color; }
ImU32 button_text_color() { return g_visuals->inactive.fg_stroke.color; }

// Makes the given context current for the style calls and restores the caller's current context
// before returning.
void apply_theme_visuals(ImGuiContext* context, Theme theme) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    const Visuals& v = theme == Theme::Dark ? DARK_VISUALS : LIGHT_VISUALS;
    ImGuiStyle& style = ImGui::GetStyle();
    // Starting from the stock style means no slot keeps a colour from the previous theme, even
    // though write_style leaves some slots unwritten.
    if (v.dark_mode) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    write_style(style, v);
    g_visuals = &v;
    ImGui::SetCurrentContext(previous);
}

}  // namespace quarven
