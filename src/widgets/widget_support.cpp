#include "widgets/widget_support.hpp"

#include <algorithm>
#include <cmath>

#include "app/fonts.hpp"
#include "app/theme.hpp"

namespace quarven {

ImGuiID text_id(std::string_view text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID seed = window->IDStack.back();
    // An empty text still needs an identity of its own under the seed.
    static constexpr char empty_marker = '\0';
    const ImGuiID id = text.empty() ? ImHashData(&empty_marker, 1, seed) : ImHashData(text.data(), text.size(), seed);
    // As the toolkit's own GetID does: an item being used stays active only while its identity is
    // asked for in every frame.
    ImGui::KeepAliveID(id);
    return id;
}

void push_text_id(std::string_view text) { ImGui::PushOverrideID(text_id(text)); }

Interaction interact(ImGuiID id, ImVec2 size, Sense sense, ImVec2 press_margin) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    Interaction out;
    const ImVec2 pos = window->DC.CursorPos;
    out.rect = ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size);
    out.visible = ImGui::ItemAdd(out.rect, id);

    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMousePosValid(&io.MousePos)) {
        out.pointer = io.MousePos;
        if (ImGui::IsMousePosValid(&io.MousePosPrev)) out.pointer_delta = io.MouseDelta;
    }

    ImGuiStorage* storage = ImGui::GetStateStorage();
    const bool was_dragging = sense == Sense::Drag && storage->GetBool(id, false);
    if (!out.visible) {
        if (was_dragging) {
            out.drag_stopped = true;
            storage->SetBool(id, false);
        }
        return out;
    }

    if (sense == Sense::Hover) {
        out.hovered = ImGui::ItemHoverable(out.rect, id);
        return out;
    }

    const ImGuiButtonFlags flags =
        sense == Sense::Drag ? ImGuiButtonFlags_MouseButtonMask_ : ImGuiButtonFlags_MouseButtonLeft;
    // The button of the press, read before the release clears it.
    const int press_button = g.ActiveId == id ? g.ActiveIdMouseButton : -1;
    bool hovered = false;
    bool held = false;
    ImRect press_rect = out.rect;
    press_rect.Expand(press_margin);
    const bool released_over = ImGui::ButtonBehavior(press_rect, id, &hovered, &held, flags);
    out.hovered = hovered;
    out.held = held;

    // A click is a primary-button release over the area with no drag during the press.
    const float threshold = io.MouseDragThreshold;
    const bool moved_away = io.MouseDragMaxDistanceSqr[0] >= threshold * threshold;
    out.clicked = released_over && press_button == 0 && !moved_away;

    if (sense == Sense::Drag) {
        bool dragging = false;
        if (held && g.ActiveId == id && g.ActiveIdMouseButton >= 0) {
            dragging = ImGui::IsMouseDragging(g.ActiveIdMouseButton);
        }
        // Once a press has become a drag it stays one until the button is released.
        const bool dragging_now = held && (dragging || was_dragging);
        out.dragged = dragging_now;
        out.drag_started = dragging_now && !was_dragging;
        out.drag_stopped = was_dragging && !dragging_now;
        storage->SetBool(id, dragging_now);
        if (was_dragging) out.clicked = false;
    }
    return out;
}

SideClipMargin::SideClipMargin(float margin) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImRect clip = window->ClipRect;
    clip.Min.x -= margin;
    clip.Max.x += margin;
    clip.ClipWith(window->OuterRectClipped);
    // Not intersected with the current rectangle: this one is wider on purpose.
    ImGui::PushClipRect(clip.Min, clip.Max, false);
}

SideClipMargin::~SideClipMargin() { ImGui::PopClipRect(); }

std::optional<double> field_drag_value(const Interaction& in, ImGuiID id, double current, double min, double max,
                                       double speed) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID start_key = ImHashStr("drag_start", 0, id);
    // The value at the press, brought into the range (NaN counts as the range's low end).
    const float in_range = static_cast<float>(std::isnan(current) ? min : std::clamp(current, min, max));
    if (g.ActiveId == id && g.ActiveIdIsJustActivated) storage->SetFloat(start_key, in_range);
    if (!in.dragged || !in.pointer || g.ActiveId != id || g.ActiveIdMouseButton < 0) return std::nullopt;
    const double start = storage->GetFloat(start_key, in_range);
    const double moved = static_cast<double>(in.pointer->x) - g.IO.MouseClickedPos[g.ActiveIdMouseButton].x;
    return std::clamp(std::round(start + moved * speed), min, max);
}

ImU32 faded(ImU32 color) {
    const float alpha = ImGui::GetStyle().Alpha;
    if (alpha >= 1.0f) return color;
    const ImU32 a = (color >> IM_COL32_A_SHIFT) & 0xFF;
    const ImU32 scaled = static_cast<ImU32>(static_cast<float>(a) * alpha + 0.5f);
    return (color & ~IM_COL32_A_MASK) | (scaled << IM_COL32_A_SHIFT);
}

ImVec2 text_size(float size, std::string_view text) {
    const ImFont* font = font_of_size(size);
    if (font == nullptr) font = ImGui::GetFont();
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void draw_text(ImDrawList* draw, float size, ImVec2 pos, ImU32 color, std::string_view text) {
    if (text.empty()) return;
    const ImFont* font = font_of_size(size);
    if (font == nullptr) font = ImGui::GetFont();
    draw->AddText(font, size, pos, color, text.data(), text.data() + text.size());
}

void header_row(std::string_view left, std::string_view right, float size, ImU32 left_color, ImU32 right_color) {
    const ImVec2 left_size = text_size(size, left);
    const ImVec2 right_size = text_size(size, right);
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float height = std::max(left_size.y, right_size.y);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, height));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw_text(draw, size, ImVec2(pos.x, pos.y + (height - left_size.y) * 0.5f), faded(left_color), left);
    draw_text(draw, size, ImVec2(pos.x + width - right_size.x, pos.y + (height - right_size.y) * 0.5f),
              faded(right_color), right);
}

float drop_down_arrow(ImDrawList* draw, ImVec2 min, ImVec2 max, ImU32 color) {
    constexpr float padding_x = 10.0f;
    constexpr float arrow_w = 8.0f;
    const float arrow_x = max.x - padding_x - arrow_w;
    const float cy = std::floor((min.y + max.y) / 2.0f);
    draw->AddTriangleFilled(ImVec2(arrow_x, cy - 2.0f), ImVec2(arrow_x + arrow_w, cy - 2.0f),
                            ImVec2(arrow_x + arrow_w / 2.0f, cy + 3.0f), color);
    return arrow_x;
}

ImRect on_pixels(const ImRect& r) {
    return ImRect(ImVec2(std::round(r.Min.x), std::round(r.Min.y)), ImVec2(std::round(r.Max.x), std::round(r.Max.y)));
}

namespace {
// BeginCombo opens its list as a pop-up with this identity, under the box's own.
ImGuiID drop_down_popup_id(ImGuiID combo_id) { return ImHashStr("##ComboPopup", 0, combo_id); }
}  // namespace

bool drop_down_open(ImGuiID combo_id) { return ImGui::IsPopupOpen(drop_down_popup_id(combo_id), ImGuiPopupFlags_None); }

void close_drop_down_on_escape(ImGuiID combo_id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
    // Only the list on top: Escape closes one pop-up at a time.
    if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().PopupId != drop_down_popup_id(combo_id)) return;
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
}

WidgetState widget_state(bool hovered, bool pressed) {
    if (pressed) return WidgetState::Pressed;
    return hovered ? WidgetState::Hovered : WidgetState::Resting;
}

WidgetState upcoming_widget_state(ImGuiID id, const ImRect& rect, bool open) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (open) return WidgetState::Open;
    if ((g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return WidgetState::Resting;
    if (g.ActiveId == id) return WidgetState::Pressed;
    // The toolkit's own hover rules: the pointer over the item's rectangle in its window, no other
    // item hovered or held, no pop-up in front.
    const bool free = (g.ActiveId == 0 || g.ActiveIdAllowOverlap) && (g.HoveredId == 0 || g.HoveredId == id);
    const bool hovered =
        free && ImGui::IsWindowHovered(ImGuiHoveredFlags_None) && ImGui::IsMouseHoveringRect(rect.Min, rect.Max);
    return widget_state(hovered, hovered && g.IO.MouseClicked[ImGuiMouseButton_Left]);
}

const WidgetVisuals& WidgetLooks::of(WidgetState state) const {
    switch (state) {
        case WidgetState::Hovered: return hovered;
        case WidgetState::Pressed: return pressed;
        case WidgetState::Open: return open;
        case WidgetState::Resting: break;
    }
    return resting;
}

WidgetLooks widget_looks() {
    const Visuals& v = current_visuals();
    return WidgetLooks{v.inactive, v.hovered, v.active, v.open, v.extreme_bg};
}

WidgetLooks outlined_resting_looks(ImU32 outline, float rounding) {
    WidgetLooks looks = widget_looks();
    looks.resting.bg_fill = IM_COL32(0, 0, 0, 0);
    looks.resting.weak_bg_fill = IM_COL32(255, 255, 255, 10);  // premultiplied white at alpha 10
    looks.resting.bg_stroke = Stroke{1.0f, outline};
    looks.resting.rounding = rounding;
    return looks;
}

ImU32 frame_fill(const WidgetLooks& looks, const WidgetVisuals& look, FrameFill fill) {
    switch (fill) {
        case FrameFill::Weak: return look.weak_bg_fill;
        case FrameFill::TextField: return looks.text_field_bg;
        case FrameFill::Plain: break;
    }
    return look.bg_fill;
}

void paint_widget_frame(ImDrawList* draw, const ImRect& rect, const WidgetVisuals& look, ImU32 fill) {
    ImRect r = rect;
    r.Expand(look.expansion);
    r = on_pixels(r);
    if ((fill & IM_COL32_A_MASK) != 0) draw->AddRectFilled(r.Min, r.Max, faded(fill), look.rounding);
    if (look.bg_stroke.width > 0.0f && (look.bg_stroke.color & IM_COL32_A_MASK) != 0) {
        // ImGui strokes the path half a pixel inside the corners it is given: a 1 px outline
        // covers the outermost row and column of the rectangle.
        draw->AddRect(r.Min, r.Max, faded(look.bg_stroke.color), look.rounding, 0, look.bg_stroke.width);
    }
}

WidgetLook::WidgetLook(ImGuiID id, ImVec2 size, FrameFill fill, const WidgetLooks& looks, bool open) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImRect rect(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    state_ = upcoming_widget_state(id, rect, open);
    const WidgetVisuals& look = looks.of(state_);
    text_ = look.fg_stroke.color;
    paint_widget_frame(ImGui::GetWindowDrawList(), rect, look, frame_fill(looks, look, fill));
    // The toolkit draws no frame of its own over the painted one.
    const ImU32 clear = IM_COL32(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, text_);
    ImGui::PushStyleColor(ImGuiCol_CheckMark, text_);
}

WidgetLook::~WidgetLook() {
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar();
}

void text_cursor(ImGuiID id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state == nullptr || g.ActiveId != id || (state->Flags & ImGuiInputTextFlags_Multiline) != 0) return;
    // The toolkit's own blink: on for 0.8 s of every 1.2 s, and steadily on just after an edit.
    const bool visible =
        !g.IO.ConfigInputTextCursorBlink || state->CursorAnim <= 0.0f || ImFmod(state->CursorAnim, 1.20f) <= 0.80f;
    if (!visible) return;
    // Where the toolkit puts its cursor: after the text before it, at the field's padding, less
    // the field's horizontal scroll, on a whole pixel.
    const ImRect frame(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const ImFont* font = ImGui::GetFont();
    const float scale = g.FontSize / font->FontSize;
    float advance = 0.0f;
    const int end = std::min(state->Stb.cursor, state->CurLenW);
    for (int i = 0; i < end; ++i) advance += font->GetCharAdvance(state->TextW[i]) * scale;
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float x = std::floor(frame.Min.x + padding.x + advance - state->ScrollX);
    const float baseline = std::floor(frame.Min.y + padding.y + g.FontSize);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(frame.Min, frame.Max, true);
    draw->AddRectFilled(ImVec2(x, baseline - g.FontSize + 1.0f), ImVec2(x + 2.0f, baseline - 1.0f),
                        current_visuals().text_cursor.color);
    draw->PopClipRect();
}

void paint_shadow(ImDrawList* draw, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow) {
    // Layers of the shadow's colour, each a little smaller than the one under it, build up a soft
    // edge across the blur width.
    constexpr int layers = 8;
    const float layer_alpha = static_cast<float>((shadow.color >> IM_COL32_A_SHIFT) & 0xFF) / layers;
    const ImU32 color =
        (shadow.color & ~IM_COL32_A_MASK) | (static_cast<ImU32>(std::lround(layer_alpha)) << IM_COL32_A_SHIFT);
    for (int i = 0; i < layers; ++i) {
        const float grow = shadow.blur * 0.5f * (1.0f - static_cast<float>(i) / layers);
        draw->AddRectFilled(ImVec2(min.x + shadow.offset.x - grow, min.y + shadow.offset.y - grow),
                            ImVec2(max.x + shadow.offset.x + grow, max.y + shadow.offset.y + grow), color,
                            rounding + grow);
    }
}

void paint_beneath(ImDrawList* draw, const std::function<void(ImDrawList*)>& paint) {
    // Painted into a list of its own, then spliced in front of the window's: its commands first,
    // the window's after them with their indices moved past the new vertices.
    ImDrawList under(ImGui::GetDrawListSharedData());
    under._ResetForNewFrame();
    under.Flags = draw->Flags;
    under.PushTextureID(ImGui::GetIO().Fonts->TexID);
    under.PushClipRectFullScreen();
    paint(&under);
    under.PopClipRect();
    under.PopTextureID();

    const int added_vertices = under.VtxBuffer.Size;
    const int added_indices = under.IdxBuffer.Size;
    if (added_indices == 0) return;
    // Only where the window's commands address their vertices from the start of the list and the
    // indices still fit their type; otherwise what was painted goes on top.
    bool spliceable = static_cast<std::size_t>(draw->VtxBuffer.Size) + static_cast<std::size_t>(added_vertices) <=
                      (std::size_t{1} << (8 * sizeof(ImDrawIdx)));
    for (const ImDrawCmd& cmd : draw->CmdBuffer) spliceable = spliceable && cmd.VtxOffset == 0;
    for (const ImDrawCmd& cmd : under.CmdBuffer) spliceable = spliceable && cmd.VtxOffset == 0;
    if (!spliceable) {
        draw->PushClipRectFullScreen();
        paint(draw);
        draw->PopClipRect();
        return;
    }

    ImVector<ImDrawCmd> commands;
    for (const ImDrawCmd& cmd : under.CmdBuffer) {
        if (cmd.ElemCount != 0 || cmd.UserCallback != nullptr) commands.push_back(cmd);
    }
    for (ImDrawCmd cmd : draw->CmdBuffer) {
        cmd.IdxOffset += static_cast<unsigned>(added_indices);
        commands.push_back(cmd);
    }
    ImVector<ImDrawIdx> indices;
    indices.reserve(added_indices + draw->IdxBuffer.Size);
    for (const ImDrawIdx i : under.IdxBuffer) indices.push_back(i);
    for (const ImDrawIdx i : draw->IdxBuffer) indices.push_back(static_cast<ImDrawIdx>(i + added_vertices));
    ImVector<ImDrawVert> vertices;
    vertices.reserve(added_vertices + draw->VtxBuffer.Size);
    for (const ImDrawVert& v : under.VtxBuffer) vertices.push_back(v);
    for (const ImDrawVert& v : draw->VtxBuffer) vertices.push_back(v);

    draw->CmdBuffer.swap(commands);
    draw->IdxBuffer.swap(indices);
    draw->VtxBuffer.swap(vertices);
    draw->_VtxCurrentIdx += static_cast<unsigned>(added_vertices);
    draw->_VtxWritePtr = draw->VtxBuffer.Data + draw->VtxBuffer.Size;
    draw->_IdxWritePtr = draw->IdxBuffer.Data + draw->IdxBuffer.Size;
}

void drop_down_list_shadow() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 min = window->Pos;
    const ImVec2 max(min.x + window->Size.x, min.y + window->Size.y);
    const float rounding = window->WindowRounding;
    const Shadow shadow = current_visuals().popup_shadow;
    paint_beneath(window->DrawList, [&](ImDrawList* draw) { paint_shadow(draw, min, max, rounding, shadow); });
}

void vertical_space(float px) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorPos.y += px;
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

void space(ImVec2 size) { ImGui::Dummy(size); }

ImU32 premultiplied_over(ImU32 premultiplied, ImU32 background) {
    const float a = static_cast<float>((premultiplied >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
    auto channel = [&](int shift) {
        const float s = static_cast<float>((premultiplied >> shift) & 0xFF);
        const float d = static_cast<float>((background >> shift) & 0xFF);
        return static_cast<ImU32>(std::clamp(s + (1.0f - a) * d + 0.5f, 0.0f, 255.0f));
    };
    return IM_COL32(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), 255);
}

ImU32 accent_tint_over(ImU32 background) { return premultiplied_over(IM_COL32(12, 80, 69, 51), background); }

}  // namespace quarven
