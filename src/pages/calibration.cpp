#include "pages/calibration.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/fonts.hpp"
#include "app/theme.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

constexpr const char* PEDALS_INSTRUCTION =
    "Please confirm that the pedals has not been pressed,\nand then click the start calibration button.";
constexpr const char* HANDBRAKE_INSTRUCTION =
    "Please confirm that the handbrake has not been pulled,\nand then click the start calibration button.";

constexpr float BUTTON_ROW_HEIGHT = 30.0f;
constexpr float BUTTON_ROW_MARGIN = 20.0f;  // right of the button row and below it

ScreenRect g_start_rect, g_close_rect, g_finish_rect;

ImVec2 text_size(ImFont* font, const char* text) { return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text); }

// A label laid out as one item at pos, with its lines aligned to the item's centre when
// centred (used by the centred group) or left otherwise.
void label_at(ImVec2 pos, ImFont* font, ImU32 color, const char* text, float width, bool centred) {
    ImGui::SetCursorScreenPos(pos);
    const ImVec2 size = text_size(font, text);
    ImGui::Dummy(ImVec2(std::max(width, size.x), size.y));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Line by line, each centred in the item when asked (the text may hold a line break).
    const char* line = text;
    float y = pos.y;
    while (true) {
        const char* end = line;
        while (*end != '\0' && *end != '\n') ++end;
        const ImVec2 line_size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, line, end);
        const float x = centred ? pos.x + (std::max(width, size.x) - line_size.x) * 0.5f : pos.x;
        dl->AddText(font, font->FontSize, ImVec2(x, y), color, line, end);
        y += font->FontSize;
        if (*end == '\0') break;
        line = end + 1;
    }
}

// A button laid out in a cell of exactly `size` at pos, drawn in the look of the visuals in
// force for its state; `fill` replaces the state's fill. The label is strong text.
bool sized_button(const char* label, ImVec2 pos, ImVec2 size, const ImU32* fill, float font_size,
                  ScreenRect& rect_out) {
    ImGui::SetCursorScreenPos(pos);
    const bool clicked = ImGui::InvisibleButton(label, size);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const Visuals& v = current_visuals();
    const WidgetVisuals& wv = held ? v.active : hovered ? v.hovered : v.inactive;
    const ImVec2 a(pos.x - wv.expansion, pos.y - wv.expansion);
    const ImVec2 b(pos.x + size.x + wv.expansion, pos.y + size.y + wv.expansion);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, fill != nullptr ? *fill : wv.weak_bg_fill, wv.rounding);
    if (wv.bg_stroke.width > 0) dl->AddRect(a, b, wv.bg_stroke.color, wv.rounding, 0, wv.bg_stroke.width);
    ImFont* font = font_of_size(font_size);
    const ImVec2 ts = text_size(font, label);
    dl->AddText(font, font->FontSize,
                ImVec2(std::round(pos.x + (size.x - ts.x) * 0.5f), std::round(pos.y + (size.y - ts.y) * 0.5f)),
                strong_text_color(), label);
    rect_out = ScreenRect{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    return clicked;
}

// Pushes the button row and the margin below it toward the bottom of the minimum height.
void filler(float start_y) {
    const float used = ImGui::GetCursorScreenPos().y - start_y;
    const float f = CALIBRATION_MIN_HEIGHT - used - BUTTON_ROW_HEIGHT - BUTTON_ROW_MARGIN;
    vertical_space(f > 0 ? std::round(f * 32.0f) / 32.0f : BUTTON_ROW_MARGIN);
}

// A right-to-left row holding one button 100 x 30 px, 20 px from the right edge, then 20 px
// of space below it.
bool button_row(const char* label, float left, float width, const ImU32* fill, ScreenRect& rect_out) {
    const ImVec2 size(100.0f, BUTTON_ROW_HEIGHT);
    const float y = ImGui::GetCursorScreenPos().y;
    const bool clicked =
        sized_button(label, ImVec2(left + width - BUTTON_ROW_MARGIN - size.x, y), size, fill, 14.0f, rect_out);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + width);
    ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
    vertical_space(BUTTON_ROW_MARGIN);
    return clicked;
}

const char* instruction_for(std::uint8_t device) {
    return device == 0 ? PEDALS_INSTRUCTION : device == 2 ? "" : HANDBRAKE_INSTRUCTION;
}

// The content's width, from what the state shows and never from live values (the rows reserve
// the widest value) nor from the dialog's size in the last frame, so the dialog keeps its size
// and place while the values change.
float content_width(bool started, std::uint8_t device) {
    float width = CALIBRATION_MIN_WIDTH;
    if (started) {
        if (device != 2) width = std::max(width, calibration_row_width());
    } else {
        width = std::max({width, text_size(font_of_size(24.0f), "Calibrate").x,
                          text_size(font_of_size(16.0f), instruction_for(device)).x, 160.0f});
    }
    return width;
}

struct ChannelRow {
    const char* name;
    std::uint16_t value;
    std::uint16_t* peak;
};

}  // namespace

void calibration_heading(ImU32 text) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImFont* font = font_of_size(20.0f);
    label_at(ImVec2(pos.x + 20.0f, pos.y), font, text, "Calibrate", 0.0f, false);
}

void calibration_channel_row_contents(const char* name, std::uint16_t value, std::uint16_t peak, ImU32 color) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* name_font = font_of_size(14.0f);
    ImFont* mono = monospace_font();
    const std::string value_text = std::to_string(value);
    const ImVec2 value_size = text_size(mono, value_text.c_str());
    const float row_height = std::max({20.0f, CALIBRATION_BAR_HEIGHT, value_size.y});
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Name, centred in a 120 x 20 cell.
    float x = origin.x + CALIBRATION_ROW_LEAD;
    const ImVec2 cell(x, origin.y + (row_height - 20.0f) * 0.5f);
    const ImVec2 name_size = text_size(name_font, name);
    dl->AddText(name_font, name_font->FontSize,
                ImVec2(std::round(cell.x + (CALIBRATION_NAME_WIDTH - name_size.x) * 0.5f),
                       std::round(cell.y + (20.0f - name_size.y) * 0.5f)),
                strong_text_color(), name);
    x += CALIBRATION_NAME_WIDTH + spacing;

    // The bar: background, level, and the peak marker.
    const ImVec2 bar_min(x, origin.y + (row_height - CALIBRATION_BAR_HEIGHT) * 0.5f);
    const ImVec2 bar_max(bar_min.x + CALIBRATION_BAR_WIDTH, bar_min.y + CALIBRATION_BAR_HEIGHT);
    const float level = std::min(static_cast<float>(value) / 65535.0f, 1.0f);
    const float peak_level = std::min(static_cast<float>(peak) / 65535.0f, 1.0f);
    dl->AddRectFilled(bar_min, bar_max, rgb_hex(0x3C3C3C), 4.0f);
    if (level > 0) {
        dl->AddRectFilled(bar_min, ImVec2(bar_min.x + CALIBRATION_BAR_WIDTH * level, bar_max.y), color, 4.0f);
    }
    const ImVec2 marker(bar_min.x + CALIBRATION_BAR_WIDTH * peak_level, (bar_min.y + bar_max.y) * 0.5f);
    dl->AddCircleFilled(marker, 6.0f, color, 24);
    dl->AddCircle(marker, 6.0f, color, 24, 1.5f);
    x += CALIBRATION_BAR_WIDTH + spacing + CALIBRATION_VALUE_GAP;

    // The live value, never the peak, in the content's text colour.
    dl->AddText(mono, mono->FontSize, ImVec2(x, std::round(origin.y + (row_height - value_size.y) * 0.5f)),
                ImGui::GetColorU32(ImGuiCol_Text), value_text.c_str());

    // The row is as wide with every value: the value's place is that of the widest one.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(calibration_row_width(), row_height));
}

float calibration_row_width() {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float widest_value = text_size(monospace_font(), CALIBRATION_WIDEST_VALUE).x;
    return CALIBRATION_ROW_LEAD + CALIBRATION_NAME_WIDTH + spacing + CALIBRATION_BAR_WIDTH + spacing +
           CALIBRATION_VALUE_GAP + widest_value + CALIBRATION_VALUE_GAP;
}

void calibration_channel_row(const char* name, std::uint16_t value, std::uint16_t peak, ImU32 color) {
    ImGui::PushID(name);
    calibration_channel_row_contents(name, value, peak, color);
    ImGui::PopID();
}

ScreenRect calibration_button_rect(CalibrationButton button) {
    switch (button) {
        case CalibrationButton::Start: return g_start_rect;
        case CalibrationButton::Close: return g_close_rect;
        case CalibrationButton::Finish: return g_finish_rect;
    }
    return {};
}

void calibration_window(ImU32 background, ImU32 accent, ImU32 text, CalibrationProgress& progress, std::uint8_t device,
                        bool& start_requested, const SharedDeviceState& device_state, bool& finish_requested,
                        bool& show_calibration) {
    g_start_rect = g_close_rect = g_finish_rect = ScreenRect{};

    // Content style, for this window only: plain text in `text`, and the window and panel
    // fills of anything opened inside it in `background`.
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, background);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, background);
    ImGui::PushID("calibration_window");

    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float left = start.x;
    const float width = content_width(progress.started, device);
    const float start_y = start.y;
    vertical_space(10.0f);

    if (progress.started) {
        vertical_space(10.0f);
        calibration_heading(text);
        vertical_space(60.0f);

        if (device != 2) {
            const bool handbrake = device == 1;
            const PedalsStatus& pedals = device_state.pedals_status;
            const HandbrakeStatus& hb = device_state.handbrake_status;
            ChannelRow rows[3];
            int count = 0;
            if (handbrake) {
                rows[count++] = {"Handbrake", hb.live_levels[1], &progress.handbrake_peak};
            } else {
                rows[count++] = {"Throttle", pedals.live_levels[3], &progress.throttle_peak};
                rows[count++] = {"Brake", pedals.live_levels[4], &progress.brake_peak};
                rows[count++] = {"Clutch", pedals.live_levels[5], &progress.clutch_peak};
            }
            for (int i = 0; i < count; ++i) {
                if (i > 0) vertical_space(15.0f);
                *rows[i].peak = std::max(*rows[i].peak, rows[i].value);
                ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
                calibration_channel_row(rows[i].name, rows[i].value, *rows[i].peak, accent);
            }
        }

        filler(start_y);
        if (button_row("Finish", left, width, &accent, g_finish_rect)) finish_requested = true;
    } else {
        ImFont* heading_font = font_of_size(24.0f);
        ImFont* body_font = font_of_size(16.0f);
        vertical_space(40.0f);
        {
            const ImVec2 size = text_size(heading_font, "Calibrate");
            label_at(ImVec2(left + (width - size.x) * 0.5f, ImGui::GetCursorScreenPos().y), heading_font, text,
                     "Calibrate", 0.0f, true);
        }
        vertical_space(40.0f);
        {
            const char* instruction = instruction_for(device);
            const ImVec2 size = text_size(body_font, instruction);
            label_at(ImVec2(left + (width - size.x) * 0.5f, ImGui::GetCursorScreenPos().y), body_font, text,
                     instruction, 0.0f, true);
        }
        vertical_space(60.0f);
        {
            const ImVec2 size(160.0f, 40.0f);
            const ImVec2 pos(left + (width - size.x) * 0.5f, ImGui::GetCursorScreenPos().y);
            if (sized_button("Start Calibration", pos, size, &accent, 16.0f, g_start_rect)) start_requested = true;
            ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
        }
        filler(start_y);
        if (button_row("Close", left, width, nullptr, g_close_rect)) show_calibration = false;
    }

    // The content's minimum size.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + CALIBRATION_MIN_WIDTH);
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, start_y + CALIBRATION_MIN_HEIGHT);

    ImGui::PopID();
    ImGui::PopStyleColor(4);
}

}  // namespace quarven
