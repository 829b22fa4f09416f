#include "pages/settings_rows.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

constexpr float ICON_GAP = 10.0f;
constexpr float TITLE_GAP = 3.0f;  // between a row's title and its description
constexpr float DESCRIPTION_FONT_SIZE = 12.0f;
constexpr float ANIMATION_TIME = 1.0f / 12.0f;  // the switch's slide, seconds

constexpr const char* LANGUAGE_ICON = "bytes://../../assets/language.png";
constexpr const char* THEME_ICON = "bytes://../../assets/theme.png";
constexpr const char* AUTO_APPLY_ICON = "bytes://../../assets/auto_save.png";
constexpr const char* DARK_MODE_ICON = "bytes://../../assets/dark_mode.png";
constexpr const char* LIGHT_MODE_ICON = "bytes://../../assets/light_mode.png";

constexpr ImU32 BLACK = IM_COL32(0, 0, 0, 255);
constexpr ImU32 WHITE = IM_COL32(255, 255, 255, 255);
constexpr ImU32 TRANSPARENT = IM_COL32(0, 0, 0, 0);

// Fill of the widgets under the pointer.
ImU32 hovered_fill() { return current_visuals().hovered.weak_bg_fill; }

void draw_icon(std::string_view key, ImVec2 min, ImVec2 max, ImU32 tint) {
    const Image image = image_for(key);
    if (image.texture != nullptr) {
        ImGui::GetWindowDrawList()->AddImage(image.texture, min, max, ImVec2(0, 0), ImVec2(1, 1), faded(tint));
    }
}

// Text with its top-left corner at pos, faded like the rest of a disabled scope.
void draw_label(float size, ImVec2 pos, ImU32 colour, std::string_view text) {
    draw_text(ImGui::GetWindowDrawList(), size, pos, faded(colour), text);
}

// One row: a fixed-height strip as wide as the space available. Controls are placed from the
// right edge, each centred vertically.
struct Row {
    ImVec2 min;
    float width;
    float height;
    float right;  // where the next right-aligned control ends

    static Row begin() {
        Row row{};
        row.min = ImGui::GetCursorScreenPos();
        row.width = ImGui::GetContentRegionAvail().x;
        row.height = settings_row_height();
        row.right = row.min.x + row.width;
        return row;
    }

    float centre_y() const { return min.y + height / 2.0f; }

    // Top-left corner of the next control of this size, placing it left of the previous one.
    ImVec2 place_right(ImVec2 size, float gap_before = 0.0f) {
        right -= gap_before;
        const ImVec2 pos(right - size.x, std::floor(centre_y() - size.y / 2.0f));
        right -= size.x;
        return pos;
    }

    void end() const {
        ImGui::SetCursorScreenPos(min);
        ImGui::Dummy(ImVec2(width, height));
    }
};

// Left part of every row: the icon, 10 px, then the title over its description.
void row_heading(const Row& row, const char* icon, std::string_view title, std::string_view description, ImU32 text,
                 ImU32 weak_text) {
    const float cy = row.centre_y();
    const ImVec2 icon_min(row.min.x, std::floor(cy - SETTINGS_ICON_SIZE / 2.0f));
    draw_icon(icon, icon_min, ImVec2(icon_min.x + SETTINGS_ICON_SIZE, icon_min.y + SETTINGS_ICON_SIZE), text);

    const float title_h = font_of_size(BODY_FONT_SIZE)->FontSize;
    const float description_h = font_of_size(DESCRIPTION_FONT_SIZE)->FontSize;
    const float group_h = title_h + TITLE_GAP + description_h;
    const float x = icon_min.x + SETTINGS_ICON_SIZE + ICON_GAP;
    const float top = std::floor(cy - group_h / 2.0f);
    draw_label(BODY_FONT_SIZE, ImVec2(x, top), strong_text_color(), title);
    draw_label(DESCRIPTION_FONT_SIZE, ImVec2(x, top + title_h + TITLE_GAP), weak_text, description);
}

// The combo boxes' look, for the scope of one combo box and its list: at rest unfilled but for the
// faint weak fill, inside a 1 px outline; a 4 px corner radius in every state.
class ComboStyle {
public:
    ComboStyle(ImU32 accent, ImU32 outline) : looks(outlined_resting_looks(outline, 4.0f)) {
        for (WidgetVisuals* state : {&looks.hovered, &looks.pressed, &looks.open}) {
            state->rounding = 4.0f;
        }
        ImGui::PushStyleColor(ImGuiCol_Header, accent);
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, hovered_fill());
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, accent);
        // ImGui's frame height is the font size plus the vertical padding twice: 32 px.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(10.0f, std::max(0.0f, (SETTINGS_CONTROL_HEIGHT - ImGui::GetFontSize()) / 2.0f)));
        // The list's margin above and below its entries (ImGui takes the sides from the padding).
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 6.0f));
    }
    ~ComboStyle() {
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(3);
    }
    ComboStyle(const ComboStyle&) = delete;
    ComboStyle& operator=(const ComboStyle&) = delete;

    WidgetLooks looks;
};

// A combo box of the given width at pos showing `shown` as plain text. Returns true while its
// list is open; the caller then draws the entries and calls end_settings_combo().
bool settings_combo(const ComboStyle& style, const char* id, ImVec2 pos, float width, std::string_view shown) {
    // The frame is painted in the look of the box's state, read before the toolkit handles it; the
    // shown text and the arrow are painted over it here rather than handed to ImGui, which would
    // cut the text at "##". They go into the row's draw list, which is no longer the current one
    // once the list is open.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 min = pos;
    const ImVec2 max(pos.x + width, pos.y + ImGui::GetFrameHeight());
    const ImGuiID combo_id = ImGui::GetID(id);
    close_drop_down_on_escape(combo_id);

    ImGui::SetCursorScreenPos(pos);
    ImU32 colour = 0;
    bool open = false;
    {
        const WidgetLook look(combo_id, ImVec2(width, max.y - min.y), FrameFill::Weak, style.looks,
                              drop_down_open(combo_id));
        colour = look.text_color();
        ImGui::SetNextItemWidth(width);
        open = ImGui::BeginCombo(id, "", ImGuiComboFlags_NoArrowButton | ImGuiComboFlags_HeightLargest);
    }

    const float padding_x = 10.0f;
    const float arrow_x = drop_down_arrow(draw, min, max, colour);
    const ImVec4 clip(min.x, min.y, arrow_x - 4.0f, max.y);
    ImFont* font = ImGui::GetFont();
    const float text_y = std::floor(min.y + (max.y - min.y - font->FontSize) / 2.0f);
    draw->AddText(font, font->FontSize, ImVec2(min.x + padding_x, text_y), colour, shown.data(),
                  shown.data() + shown.size(), 0.0f, &clip);
    if (open) {
        drop_down_list_shadow();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, LIST_ROW_SPACING));
    }
    return open;
}

void end_settings_combo() {
    ImGui::PopStyleVar();
    ImGui::EndCombo();
}

// One entry of a combo box's list. The current value is a selected item: black text on the
// selection background; the others are written in `text`.
bool settings_choice(const char* label, bool selected, ImU32 text, ImU32 accent_for_hover) {
    if (selected) ImGui::PushStyleColor(ImGuiCol_HeaderHovered, accent_for_hover);
    ImGui::PushID(label);
    const bool clicked = ImGui::Selectable("##choice", selected, 0, ImVec2(0.0f, LIST_ROW_HEIGHT));
    ImGui::PopID();
    if (selected) ImGui::PopStyleColor();
    // The label, inset from the fill's left edge.
    const ImVec2 min = ImGui::GetItemRectMin();
    const float y = std::floor(min.y + (LIST_ROW_HEIGHT - ImGui::GetFontSize()) / 2.0f);
    ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + LIST_TEXT_INSET, y), faded(selected ? BLACK : text), label);
    return clicked;
}

std::string seconds_label(std::uint64_t seconds) { return std::to_string(seconds) + " Seconds"; }

// The switch's slide: eases out from where the knob was towards its target over the animation
// time, starting again from the knob's position when the target changes mid-way.
struct SwitchAnimation {
    float from;
    float elapsed;
    float target;  // -1 before the switch was first drawn

    float position() const {
        const float k = std::clamp(elapsed / ANIMATION_TIME, 0.0f, 1.0f);
        const float eased = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
        return from + (target - from) * eased;
    }
};

ImGuiID sub_id(ImGuiID id, const char* part) { return ImHashStr(part, 0, id); }

SwitchAnimation load_animation(ImGuiStorage* storage, ImGuiID id) {
    return SwitchAnimation{storage->GetFloat(sub_id(id, "from"), 0.0f), storage->GetFloat(sub_id(id, "elapsed"), 0.0f),
                           storage->GetFloat(sub_id(id, "target"), -1.0f)};
}

void store_animation(ImGuiStorage* storage, ImGuiID id, const SwitchAnimation& a) {
    storage->SetFloat(sub_id(id, "from"), a.from);
    storage->SetFloat(sub_id(id, "elapsed"), a.elapsed);
    storage->SetFloat(sub_id(id, "target"), a.target);
}

float animate_switch(ImGuiID id, bool on) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    SwitchAnimation a = load_animation(storage, id);
    const float target = on ? 1.0f : 0.0f;
    if (a.target < 0.0f) {
        a = SwitchAnimation{target, ANIMATION_TIME, target};  // first shown: no slide
    } else if (a.target != target) {
        a = SwitchAnimation{a.position(), 0.0f, target};
    } else {
        a.elapsed = std::min(a.elapsed + ImGui::GetIO().DeltaTime, ANIMATION_TIME);
    }
    store_animation(storage, id, a);
    return a.position();
}

// The animated on/off switch, 2h x h at pos. Returns true when clicked (and toggled).
bool toggle_switch(ImVec2 pos, ImU32 accent, bool& on) {
    ImGui::SetCursorScreenPos(pos);
    const ImVec2 size(SWITCH_WIDTH, SWITCH_HEIGHT);
    const ImGuiID id = ImGui::GetID(AUTO_APPLY_SWITCH_ID);
    const bool clicked = ImGui::InvisibleButton(AUTO_APPLY_SWITCH_ID, size);
    if (clicked) on = !on;
    const float t = animate_switch(id, on);
    if (!ImGui::IsItemVisible()) return clicked;

    const bool dark = visuals_dark();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 min(pos.x - 2.0f, pos.y - 2.0f);
    const ImVec2 max(pos.x + size.x + 2.0f, pos.y + size.y + 2.0f);
    const float radius = std::clamp(std::round((max.y - min.y) / 2.0f), 0.0f, 255.0f);
    if (on) {
        draw->AddRectFilled(min, max, faded(accent), radius);
    } else {
        draw->AddRectFilled(min, max, faded(dark ? rgb_hex(0x2E3038) : rgb_hex(0xE6E6E6)), radius);
        // A 1.5 px outline inside the track (ImGui strokes a path 0.5 px inside the rectangle).
        const float inset = 0.75f - 0.5f;
        draw->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), faded(accent),
                      radius - 0.75f, 0, 1.5f);
    }
    const ImVec2 centre((min.x + radius) * (1.0f - t) + (max.x - radius) * t, (min.y + max.y) / 2.0f);
    draw->AddCircleFilled(centre, 0.75f * radius, faded(WHITE), 24);
    draw->AddCircle(centre, 0.75f * radius, faded(IM_COL32(0, 0, 0, 20)), 24, 1.0f);
    return clicked;
}

// The rectangle of a stroke of this width drawn just outside [min, max], for ImGui's AddRect.
void outline_outside(ImDrawList* draw, ImVec2 min, ImVec2 max, float rounding, ImU32 colour, float width) {
    const float grow = width / 2.0f + 0.5f;
    draw->AddRect(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow), colour,
                  rounding + width / 2.0f, 0, width);
}

}  // namespace

float settings_row_height() {
    const float text_h =
        font_of_size(BODY_FONT_SIZE)->FontSize + TITLE_GAP + font_of_size(DESCRIPTION_FONT_SIZE)->FontSize;
    return std::ceil(std::max({SETTINGS_ICON_SIZE, SETTINGS_CONTROL_HEIGHT, text_h}));
}

void language_choices(std::string& language, ImU32 text, bool& changed) {
    const bool selected = language == "English";
    if (settings_choice("English", selected, text, ImGui::GetColorU32(ImGuiCol_Header)) && !selected) {
        language = "English";
        changed = true;
    }
}

void auto_apply_interval_choices(std::uint64_t& auto_apply_interval, ImU32 text, bool& changed) {
    for (const std::uint64_t choice : AUTO_APPLY_INTERVAL_CHOICES) {
        const bool selected = choice == auto_apply_interval;
        const std::string label = seconds_label(choice);
        if (settings_choice(label.c_str(), selected, text, ImGui::GetColorU32(ImGuiCol_Header)) && !selected) {
            auto_apply_interval = choice;
            changed = true;
        }
    }
}

void language_settings_row(ImU32 accent, ImU32 text, ImU32 weak_text, ImU32 outline, std::string& language,
                           bool& changed) {
    Row row = Row::begin();
    row_heading(row, LANGUAGE_ICON, "Language", "Set the language you want to use in the application.", text,
                weak_text);
    {
        ComboStyle style(accent, outline);
        const ImVec2 pos = row.place_right(ImVec2(LANGUAGE_COMBO_WIDTH, SETTINGS_CONTROL_HEIGHT));
        if (settings_combo(style, LANGUAGE_COMBO_ID, pos, LANGUAGE_COMBO_WIDTH, language)) {
            language_choices(language, text, changed);
            end_settings_combo();
        }
    }
    row.end();
}

void theme_settings_row(ImU32 text, ImU32 weak_text, Theme& theme, bool& changed) {
    Row row = Row::begin();
    row_heading(row, THEME_ICON, "Theme",
                "Switch between light/dark mode, configure the colors displayed in the application.", text, weak_text);
    const ImVec2 size(THEME_BUTTON_WIDTH, THEME_BUTTON_HEIGHT);

    ImGui::SetCursorScreenPos(row.place_right(size));
    if (theme_option_button("Dark", "assets/dark_mode.png", theme == Theme::Dark) && theme == Theme::Light) {
        theme = Theme::Dark;
        changed = true;
    }
    ImGui::SetCursorScreenPos(row.place_right(size, THEME_BUTTON_SPACING));
    if (theme_option_button("Light", "assets/light_mode.png", theme == Theme::Light) && theme == Theme::Dark) {
        theme = Theme::Light;
        changed = true;
    }
    row.end();
}

void auto_apply_settings_row(ImU32 accent, ImU32 text, ImU32 weak_text, ImU32 outline, bool& auto_apply,
                             std::uint64_t& auto_apply_interval, bool& changed) {
    Row row = Row::begin();
    row_heading(row, AUTO_APPLY_ICON, "Auto Apply Config", "Automatically apply configuration changes to the device.",
                text, weak_text);

    if (toggle_switch(row.place_right(ImVec2(SWITCH_WIDTH, SWITCH_HEIGHT)), accent, auto_apply)) changed = true;

    const ImVec2 pos = row.place_right(ImVec2(INTERVAL_COMBO_WIDTH, SETTINGS_CONTROL_HEIGHT), SWITCH_GAP);
    ImGui::BeginDisabled(!auto_apply);
    {
        ComboStyle style(accent, outline);
        if (settings_combo(style, INTERVAL_COMBO_ID, pos, INTERVAL_COMBO_WIDTH, seconds_label(auto_apply_interval))) {
            auto_apply_interval_choices(auto_apply_interval, text, changed);
            end_settings_combo();
        }
    }
    ImGui::EndDisabled();
    row.end();
}

bool theme_option_button(const char* label, std::string_view icon_key, bool selected) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(THEME_BUTTON_WIDTH, THEME_BUTTON_HEIGHT);
    const bool clicked = ImGui::InvisibleButton(label, size);
    if (!ImGui::IsItemVisible()) return clicked;

    const bool dark = visuals_dark();
    const ThemeColors colours = theme_colors(dark);
    const ImU32 content = dark ? WHITE : BLACK;
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    constexpr float rounding = 4.0f;
    if (selected) {
        draw->AddRectFilled(min, max, faded(accent_tint_over(colours.background)), rounding);
        outline_outside(draw, min, max, rounding, faded(colours.accent), 1.5f);
    } else {
        const bool hovered = ImGui::IsItemHovered() || ImGui::IsItemActive();
        const ImU32 fill = hovered ? (dark ? rgb_hex(0x2A2C32) : rgb_hex(0xF5F5F5)) : TRANSPARENT;
        draw->AddRectFilled(min, max, faded(fill), rounding);
        outline_outside(draw, min, max, rounding, faded(dark ? rgb_hex(0x3C3C3C) : rgb_hex(0xDCDCDC)), 1.0f);
    }

    const std::string_view text(label);
    const ImVec2 label_size = text_size(BODY_FONT_SIZE, text);
    const ImVec2 centre((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
    const float x0 = std::floor(centre.x - (label_size.x + 26.0f) / 2.0f);
    const char* icon = icon_key == "assets/dark_mode.png"    ? DARK_MODE_ICON
                       : icon_key == "assets/light_mode.png" ? LIGHT_MODE_ICON
                                                             : THEME_ICON;
    draw_icon(icon, ImVec2(x0, centre.y - 9.0f), ImVec2(x0 + 18.0f, centre.y + 9.0f), content);
    if (!text.empty()) {
        draw_label(BODY_FONT_SIZE, ImVec2(x0 + 26.0f, std::floor(centre.y - label_size.y / 2.0f)), content, text);
    }
    return clicked;
}

float settings_switch_position(ImGuiID id) {
    const SwitchAnimation a = load_animation(ImGui::GetStateStorage(), id);
    return a.target < 0.0f ? -1.0f : a.position();
}

}  // namespace quarven
