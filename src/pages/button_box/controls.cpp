/*
 * Draws the button box LED editor: a picture of the box with each LED painted in its configured
 * colour and selectable by click, and beside it a panel with a status header, colour wheel, value
 * grid, palette and brightness slider. button_box_led_editor is the entry point; it first calls
 * fit_led_colors, then led_picture and led_panel, which read and write the same ButtonBoxConfig.
 * picker_color is the shared edit buffer: a click on an LED loads that LED's colour into it, and
 * led_panel copies any change that the wheel, grid or palette makes back into the selected LED or
 * into all of them. LED shades are drawn with premultiplied blending inside a PremultipliedScope,
 * and their vertex colours are rescaled to match.
 */
#include "pages/button_box/controls.hpp"

#include <GL/gl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "pages/button_box/utils.hpp"
#include "widgets/color_picker.hpp"
#include "widgets/custom_slider.hpp"
#include "widgets/number_conversion.hpp"
#include "widgets/widget_support.hpp"
#include "usb/colors.hpp"

namespace quarven {

namespace {

constexpr float TITLE_SIZE = 20.0f;
constexpr float SECTION_MARGIN = 22.0f;  // left and right margin of the picker, palette and slider
constexpr float PANEL_ROUNDING = 8.0f;
constexpr float SWATCH_WIDTH = 30.0f;
constexpr float SWATCH_HEIGHT = 16.0f;
constexpr float PALETTE_SPACING = 5.0f;
// Factors passed to led_shade: the outer shape of an LED and the edge light use the first, and the
// inner disc or rectangle uses the second.
constexpr float SHADE_FIRST = 0.6f;
constexpr float SHADE_SECOND = 0.3f;
constexpr ImU32 HIGHLIGHT = IM_COL32(255, 255, 0, 255);
constexpr ImU32 HOVER_OUTLINE = IM_COL32(255, 255, 255, 150);
// Space between the wheel and the value column beside it.
constexpr float PICKER_COLUMN_GAP = 24.0f;

// Ignores any alpha in the colour, so swatches and the logo tint are always fully opaque.
ImU32 opaque(const Rgb& c) { return IM_COL32(c[0], c[1], c[2], 255); }

ImU32 swatch_border() { return current_theme_colors().outline; }

void vspace(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

// The toolkit's separator across `width`: 6 px high with the line in its middle.
void separator(float width) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const Stroke line = current_visuals().noninteractive.bg_stroke;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, pos.y + 3.0f), ImVec2(pos.x + width, pos.y + 3.0f), line.color,
                                        line.width);
    // The Dummy reserves the 6 px row so that the next item starts below the line.
    ImGui::Dummy(ImVec2(width, 6.0f));
}

// ---- Premultiplied drawing -----------------------------------------------------------------
// The LED shades are premultiplied colours: the renderer switches to premultiplied blending for
// them, and every vertex the toolkit adds (the anti-aliasing fringe included) gets its colour
// multiplied by its own coverage.

void premultiplied_blend(const ImDrawList*, const ImDrawCmd*) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

// The constructor queues a draw callback that switches blending to (ONE, ONE_MINUS_SRC_ALPHA), and
// the destructor restores the list's flags and queues ResetRenderState. Callbacks run at render
// time in command order, so only commands added while the scope lives are blended as
// premultiplied. Copying is deleted because each copy's destructor would restore the flags and
// queue another reset.
class PremultipliedScope {
public:
    explicit PremultipliedScope(ImDrawList* dl) : dl_(dl), flags_(dl->Flags) {
        dl_->AddCallback(premultiplied_blend, nullptr);
        // Textured anti-aliased lines carry their coverage in the texture, not in the vertex.
        dl_->Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
    }
    ~PremultipliedScope() {
        dl_->Flags = flags_;
        dl_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    }
    PremultipliedScope(const PremultipliedScope&) = delete;
    PremultipliedScope& operator=(const PremultipliedScope&) = delete;

private:
    ImDrawList* dl_;
    ImDrawListFlags flags_;
};

// Packs the already premultiplied channels unchanged, so the solid interior vertices get the
// correct colour straight away.
ImU32 shade_u32(const PremultipliedColor& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Scales the colour of the vertices from `first` on by their alpha relative to the shade's.
void premultiply_vertices(ImDrawList* dl, int first, const PremultipliedColor& c) {
    // Vertices whose alpha equals the shade's alpha are the solid interior and are skipped. For a
    // fringe vertex, the colour is scaled by the ratio of its alpha to the shade's alpha. Example:
    // shade alpha 153 and fringe alpha 76 give k ≈ 0.497, so each channel is roughly halved. A
    // fringe alpha of 0 gives a colour of all zeros, which adds nothing under premultiplied
    // blending.
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImU32& col = dl->VtxBuffer[i].col;
        const ImU32 a = (col >> IM_COL32_A_SHIFT) & 0xFF;
        if (a == c.a) continue;
        // A shade alpha of 0 would divide by zero, so k is 0 instead and the vertex keeps only its
        // own alpha.
        const float k = c.a == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(c.a);
        auto scale = [k](std::uint8_t v) { return static_cast<ImU32>(std::lround(static_cast<float>(v) * k)); };
        col = IM_COL32(scale(c.r), scale(c.g), scale(c.b), a);
    }
}

// A filled triangle with its corners in the toolkit's winding order (needed for anti-aliasing).
void triangle_filled(ImDrawList* dl, ImVec2 a, ImVec2 b, ImVec2 c, ImU32 col) {
    // This is the cross product of ab and ac. When it is negative, b and c are swapped. Example:
    // a=(0,0), b=(0,10), c=(10,0) gives 0·0 − 10·10 = −100, so the corners are passed as a, c, b.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area < 0.0f) std::swap(b, c);
    dl->AddTriangleFilled(a, b, c, col);
}

void triangle_outline(ImDrawList* dl, ImVec2 a, ImVec2 b, ImVec2 c, ImU32 col, float width) {
    dl->AddTriangle(a, b, c, col, width);
}

// The triangle of an arrow LED, grown by `grow` px.
void arrow_points(const LedGeometry& g, float grow, ImVec2 out[3]) {
    // The tip sits on the pointing side at the middle of that edge, and the base spans the
    // opposite edge. Example: ArrowUp with centre (100,50), size (20,10) and grow 0 gives tip
    // (100,45) and base corners (90,55) and (110,55). With grow 2 the tip moves to (100,43).
    const float x0 = g.center.x, y0 = g.center.y;
    const float hw = g.size.x / 2.0f + grow, hh = g.size.y / 2.0f + grow;
    switch (g.shape) {
        case LedShape::ArrowUp:
            out[0] = ImVec2(x0, y0 - hh), out[1] = ImVec2(x0 - hw, y0 + hh), out[2] = ImVec2(x0 + hw, y0 + hh);
            break;
        case LedShape::ArrowDown:
            out[0] = ImVec2(x0, y0 + hh), out[1] = ImVec2(x0 - hw, y0 - hh), out[2] = ImVec2(x0 + hw, y0 - hh);
            break;
        case LedShape::ArrowLeft:
            out[0] = ImVec2(x0 - hw, y0), out[1] = ImVec2(x0 + hw, y0 - hh), out[2] = ImVec2(x0 + hw, y0 + hh);
            break;
        // This branch also catches any shape that is not an arrow; led_outline reaches it only
        // with the arrows, since it handles the other shapes itself.
        default:  // ArrowRight
            out[0] = ImVec2(x0 + hw, y0), out[1] = ImVec2(x0 - hw, y0 - hh), out[2] = ImVec2(x0 - hw, y0 + hh);
            break;
    }
}

// An outline of `width` px lying outside the rectangle [min, max] (the toolkit strokes along a
// path inset by half a pixel).
void rect_outline_outside(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col, float rounding, float width) {
    // Example: a width of 2 gives grow 1.5. The rectangle is enlarged by 1.5 px on each side, and
    // with the half-pixel inset the 2 px stroke starts at the original edge.
    const float grow = width / 2.0f + 0.5f;
    dl->AddRect(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow), col, rounding, 0, width);
}

void draw_image(const char* key, const ImRect& r, ImU32 tint = IM_COL32_WHITE) {
    const Image image = image_for(key);
    // When image_for gives no texture, that picture layer is simply left out.
    if (image.texture == nullptr) return;
    ImGui::GetWindowDrawList()->AddImage(image.texture, r.Min, r.Max, ImVec2(0, 0), ImVec2(1, 1), tint);
}

void draw_led(ImDrawList* dl, const LedGeometry& g, const Rgb& color) {
    // Each shape is bracketed: the vertex count is recorded before it is added, and
    // premultiply_vertices runs on the new vertices after it, so each shape is scaled by its own
    // shade only. This must run inside a PremultipliedScope.
    const PremultipliedColor first = led_shade(color, SHADE_FIRST);
    const PremultipliedColor second = led_shade(color, SHADE_SECOND);
    const float x0 = g.center.x, y0 = g.center.y;
    const float hw = g.size.x / 2.0f, hh = g.size.y / 2.0f;
    switch (g.shape) {
        case LedShape::CircularKey: {
            // The radius is the mean of the half width and half height. Example: a size of 40×36
            // gives r = 19 and an inner disc of radius 15.2.
            const float r = (g.size.x + g.size.y) / 4.0f;
            int from = dl->VtxBuffer.Size;
            dl->AddCircleFilled(g.center, r, shade_u32(first), 48);
            premultiply_vertices(dl, from, first);
            from = dl->VtxBuffer.Size;
            dl->AddCircleFilled(g.center, 0.8f * r, shade_u32(second), 48);
            premultiply_vertices(dl, from, second);
            break;
        }
        case LedShape::TallKey: {
            int from = dl->VtxBuffer.Size;
            dl->AddRectFilled(ImVec2(x0 - hw, y0 - hh), ImVec2(x0 + hw, y0 + hh), shade_u32(first), 4.0f);
            premultiply_vertices(dl, from, first);
            from = dl->VtxBuffer.Size;
            // The inner shade is inset by 2 px on every side, and its rounding drops from 4 to 3
            // so that its corners follow the outer rectangle.
            dl->AddRectFilled(ImVec2(x0 - hw + 2, y0 - hh + 2), ImVec2(x0 + hw - 2, y0 + hh - 2), shade_u32(second),
                              3.0f);
            premultiply_vertices(dl, from, second);
            break;
        }
        case LedShape::ArrowUp:
        case LedShape::ArrowDown:
        case LedShape::ArrowLeft:
        case LedShape::ArrowRight: {
            // Arrows get only the first shade and have no inner shape.
            ImVec2 p[3];
            arrow_points(g, 0.0f, p);
            const int from = dl->VtxBuffer.Size;
            triangle_filled(dl, p[0], p[1], p[2], shade_u32(first));
            premultiply_vertices(dl, from, first);
            break;
        }
        case LedShape::Logo: break;  // drawn as a tinted picture, outside the premultiplied section
    }
}

// The outline drawn around LED i for the selection (yellow, 2 px) or the hover look.
void led_outline(ImDrawList* dl, const LedGeometry& g, const ImRect& frame, std::size_t i, ImU32 col, float width) {
    // The circle radius is increased by 2 px, rectangles are enlarged by 2 px, and arrows are
    // grown 2 px, so the outline clears the shape itself.
    const float x0 = g.center.x, y0 = g.center.y;
    const float hw = g.size.x / 2.0f, hh = g.size.y / 2.0f;
    switch (g.shape) {
        case LedShape::CircularKey: dl->AddCircle(g.center, (g.size.x + g.size.y) / 4.0f + 2.0f, col, 48, width); break;
        case LedShape::TallKey:
        case LedShape::Logo:
            rect_outline_outside(dl, ImVec2(x0 - hw - 2, y0 - hh - 2), ImVec2(x0 + hw + 2, y0 + hh + 2), col, 4.0f,
                                 width);
            break;
        default: {
            ImVec2 p[3];
            arrow_points(g, 2.0f, p);
            triangle_outline(dl, p[0], p[1], p[2], col, width);
            break;
        }
    }
    // LED 0 is both the tinted logo and the edge light, so its outline also runs around the
    // edge-light frame.
    if (i == 0) {
        rect_outline_outside(dl, ImVec2(frame.Min.x - 2, frame.Min.y - 2), ImVec2(frame.Max.x + 2, frame.Max.y + 2),
                             col, 4.0f, width);
    }
}

// ---- The picture ---------------------------------------------------------------------------

void led_picture(ButtonBoxConfig& state) {
    // The whole picture is one click target, and led_at decides which LED the pointer is on.
    const Interaction response =
        interact(ImGui::GetID("##led_picture"), ImVec2(LED_PICTURE_WIDTH, LED_PICTURE_HEIGHT), Sense::Click);
    const ImRect& picture = response.rect;
    // colors is indexed up to LED_COUNT − 1 without a size check, which relies on fit_led_colors
    // having run first.
    const std::vector<std::string>& colors = state.button_box.colors;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Layers are drawn bottom to top: the base picture, the logo tinted with LED 0's colour, the
    // premultiplied LEDs and edge light, the top picture, and then the hover and selection
    // outlines.
    draw_image(BUTTON_BOX_BASE_IMAGE, picture);

    // LEDs, in their own colours (the brightness is not shown).
    std::array<Rgb, LED_COUNT> rgb{};
    for (std::size_t i = 0; i < LED_COUNT; ++i) rgb[i] = hex_to_rgb(colors[i]);
    const LedGeometry logo = led_geometry(picture, 0);
    draw_image(BUTTON_BOX_LOGO_LED_IMAGE,
               ImRect(ImVec2(logo.center.x - logo.size.x / 2, logo.center.y - logo.size.y / 2),
                      ImVec2(logo.center.x + logo.size.x / 2, logo.center.y + logo.size.y / 2)),
               opaque(rgb[0]));
    const ImRect frame = edge_light_rect(picture);
    {
        // The scope ends with this block, so the top picture drawn after it blends normally again.
        PremultipliedScope premultiplied(dl);
        for (std::size_t i = 1; i < LED_COUNT; ++i) draw_led(dl, led_geometry(picture, i), rgb[i]);
        // Edge light: a 7 px stroke centred on F.
        const PremultipliedColor edge = led_shade(rgb[0], SHADE_FIRST);
        const int from = dl->VtxBuffer.Size;
        dl->AddRect(ImVec2(frame.Min.x - 0.5f, frame.Min.y - 0.5f), ImVec2(frame.Max.x + 0.5f, frame.Max.y + 0.5f),
                    shade_u32(edge), 15.0f, 0, 7.0f);
        premultiply_vertices(dl, from, edge);
    }

    // The top picture is drawn over the LEDs, so its opaque parts stay in front of them.
    draw_image(BUTTON_BOX_TOP_IMAGE, picture);

    // Selection by click.
    if (response.clicked && response.pointer) {
        // A click that misses every LED clears selected_led but leaves all_leds_selected as it is.
        const std::optional<std::size_t> hit = led_at(picture, *response.pointer);
        state.selected_led = hit;
        if (hit) {
            state.all_leds_selected = false;
            // Loading the LED's colour does not count as an edit: led_panel takes its `before`
            // snapshot after this, so nothing is written back.
            state.picker_color = hex_to_rgb(colors[*hit]);
        }
    }

    // Hover look: the LED a click would select, outlined faintly.
    if (response.hovered && response.pointer) {
        const std::optional<std::size_t> under = led_at(picture, *response.pointer);
        // The LED that already carries the selection highlight gets no hover outline. In all-LED
        // mode no highlight is drawn, so every LED can be outlined.
        if (under && !(state.selected_led == under && !state.all_leds_selected)) {
            led_outline(dl, led_geometry(picture, *under), frame, *under, HOVER_OUTLINE, 1.0f);
        }
        if (under) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }

    // Selection highlight.
    if (state.selected_led && *state.selected_led < LED_COUNT && !state.all_leds_selected) {
        const std::size_t i = *state.selected_led;
        led_outline(dl, led_geometry(picture, i), frame, i, HIGHLIGHT, 2.0f);
    }
}

// ---- The panel -----------------------------------------------------------------------------

float status_label_width(const ButtonBoxConfig& state) {
    // This must follow the same branches as button_box_header, so that the right-aligned status
    // ends exactly at the row's width. Example: selected_led 2 measures "Setting LED #3", plus 8
    // px gap and 30 px swatch when index 2 is within colors.
    if (state.all_leds_selected) return ImGui::CalcTextSize("Setting All LEDs").x;
    if (!state.selected_led) return ImGui::CalcTextSize("No LED selected").x;
    const std::string text = "Setting LED #" + std::to_string(*state.selected_led + 1);
    float w = ImGui::CalcTextSize(text.c_str()).x;
    if (*state.selected_led < state.button_box.colors.size()) w += 8.0f + SWATCH_WIDTH;
    return w;
}

// The text is centred vertically in the row, then the cursor is put back and a Dummy of text width
// × row_height is placed, so the layout advances by the full row. Example: a row of 24 and text 16
// high draw the text 4 px down.
void label_in_row(std::string_view text, float row_height) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + (row_height - size.y) / 2.0f));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(ImVec2(size.x, row_height));
}

// The picker's parts side by side: the wheel, and beside it the value grid and "Set All LEDs".
void picker_section(ButtonBoxConfig& state, float width) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    color_wheel(state.picker_color);
    ImGui::EndGroup();

    // The value column, centred vertically beside the wheel and aligned to the right margin.
    float label_w = 0.0f;
    // label_w is the width of the widest of the four labels.
    for (const char* l : {"R", "G", "B", "Hex"}) label_w = std::max(label_w, ImGui::CalcTextSize(l).x);
    const float grid_w = label_w + 4.0f + 80.0f;
    // Four rows of 28 with three gaps of 8 give 136. column_h adds the 25 px gap and 18 more,
    // giving 179.
    const float grid_h = 4 * 28.0f + 3 * 8.0f;
    const float column_h = grid_h + 25.0f + 18.0f;
    // The column sits against the right edge of `width`, but never closer than PICKER_COLUMN_GAP
    // to the wheel.
    const float column_x = std::max(start.x + WHEEL_SIZE + PICKER_COLUMN_GAP, start.x + width - grid_w);
    // If the column is taller than the wheel, the offset is negative and the column rises above
    // the wheel's top.
    ImGui::SetCursorScreenPos(ImVec2(column_x, start.y + (WHEEL_SIZE - column_h) / 2.0f));
    ImGui::BeginGroup();
    color_value_grid(state.picker_color);
    vspace(25.0f);
    set_all_leds_checkbox(state.all_leds_selected);
    ImGui::EndGroup();

    ImGui::SetCursorScreenPos(start);
    // The section reserves exactly the wheel's height, however tall the value column is.
    ImGui::Dummy(ImVec2(width, WHEEL_SIZE));
}

// "LED Brightness" across `width` from `x`. The slider spans the available width, so it runs in
// a child area of that width; the side padding keeps the knob visible at both ends.
void brightness_slider(ButtonBoxConfig& state, float x, float width) {
    // The knob radius plus 8 px on each side keeps the knob inside the child at 0 and at 100. The
    // child is shifted left by the same amount, so the track still starts at x.
    const ImVec2 padding(SLIDER_KNOB_RADIUS + 8.0f, 2.0f);
    const float header = text_size(SLIDER_TEXT_SIZE, "LED Brightness").y;
    const ImVec2 size(width + 2 * padding.x, header + SLIDER_DRAG_HEIGHT + 2 * padding.y);
    ImGui::SetCursorScreenPos(ImVec2(x - padding.x, ImGui::GetCursorScreenPos().y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    const bool open = ImGui::BeginChild("##led_brightness", size, false,
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                            ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The padding is read when the child begins, so the style can be popped straight after
    // BeginChild.
    ImGui::PopStyleVar();
    if (open) {
        // The slider edits a float copy; the record keeps its value until the slider is dragged.
        const float original = static_cast<float>(state.button_box.led_brightness);
        float brightness = original;
        custom_slider(brightness, SliderRange{0.0f, 100.0f}, "LED Brightness", "%", current_theme_colors().accent);
        // The record is written only when the value changed. Example: a stored 37 gives 37.0, the
        // slider leaves it at 37.0, and the record is untouched.
        if (brightness != original) state.button_box.led_brightness = saturating_u32(brightness);
    }
    // EndChild is called whether or not BeginChild returned true, as the toolkit requires.
    ImGui::EndChild();
}

void led_panel(ButtonBoxConfig& state) {
    const ThemeColors colors = current_theme_colors();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 outer(LED_PICTURE_WIDTH + 2 * LED_PANEL_MARGIN, LED_PICTURE_HEIGHT + 2 * LED_PANEL_MARGIN);
    // The panel is 594.37 px high: its frame is painted on whole pixels, so that the outline is
    // crisp.
    const ImRect frame = on_pixels(ImRect(pos, ImVec2(pos.x + outer.x, pos.y + outer.y)));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(frame.Min, frame.Max, colors.background, PANEL_ROUNDING);
    dl->AddRect(frame.Min, frame.Max, colors.outline, PANEL_ROUNDING, 0, 1.0f);

    const float inner_w = LED_PICTURE_WIDTH;
    // The picker, palette and slider share this width, which is the picture width less
    // SECTION_MARGIN on both sides.
    const float section_w = inner_w - 2 * SECTION_MARGIN;
    const float left = pos.x + LED_PANEL_MARGIN;
    ImGui::SetCursorScreenPos(ImVec2(left, pos.y + LED_PANEL_MARGIN));
    ImGui::BeginGroup();

    button_box_header("Button Box", colors.text, state, inner_w);
    vspace(10.0f);

    ImGui::SetCursorScreenPos(ImVec2(left + SECTION_MARGIN, ImGui::GetCursorScreenPos().y));
    // The snapshot is taken after the header and before the picker and palette, so only edits made
    // by those two trigger the write-back below.
    const Rgb before = state.picker_color;
    picker_section(state, section_w);

    ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
    vspace(10.0f);
    separator(inner_w);
    vspace(10.0f);

    ImGui::SetCursorScreenPos(ImVec2(left + SECTION_MARGIN, ImGui::GetCursorScreenPos().y));
    led_color_palette(state.picker_color, LED_PALETTE_CELL);

    // Colour write-back: a new picker colour goes into the selected LED, or into every LED.
    if (state.picker_color != before) {
        const std::string text = led_color_text(state.picker_color);
        std::vector<std::string>& list = state.button_box.colors;
        if (state.all_leds_selected) {
            // In all-LED mode every entry gets the same text, LED 0 included.
            std::fill(list.begin(), list.end(), text);
        } else if (state.selected_led && *state.selected_led < list.size()) {
            list[*state.selected_led] = text;
        }
    }

    ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
    vspace(10.0f);
    separator(inner_w);

    vspace(10.0f);
    brightness_slider(state, left + SECTION_MARGIN, section_w);

    ImGui::EndGroup();
    ImGui::SetCursorScreenPos(pos);
    // The outer box is reserved so that the next item starts below the whole panel.
    ImGui::Dummy(outer);
}

}  // namespace

void all_leds_label(float row_height) { label_in_row("Setting All LEDs", row_height); }

void no_led_selected_label(float row_height) { label_in_row("No LED selected", row_height); }

// The number shown is 1-based, so index 0 is shown as "#1". The swatch is drawn only when i is
// within colors.
void selected_led_label(const std::vector<std::string>& colors, std::size_t i, float row_height) {
    const std::string text = "Setting LED #" + std::to_string(i + 1);
    label_in_row(text, row_height);
    if (i >= colors.size()) return;
    ImGui::SameLine(0.0f, 8.0f);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The swatch is centred vertically in the row. Example: a row of 24 puts its top 4 px down.
    const ImVec2 a(pos.x, pos.y + (row_height - SWATCH_HEIGHT) / 2.0f);
    const ImVec2 b(a.x + SWATCH_WIDTH, a.y + SWATCH_HEIGHT);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, opaque(hex_to_rgb(colors[i])), 2.0f);
    dl->AddRect(a, b, swatch_border(), 2.0f, 0, 1.0f);
    ImGui::Dummy(ImVec2(SWATCH_WIDTH, row_height));
}

// The row height is the largest of the title's height, the swatch height and the text line height,
// so the title and the status line up. The title is measured inside FontScope because its size
// depends on that font.
void button_box_header(std::string_view title, ImU32 title_color, const ButtonBoxConfig& state, float width) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImVec2 title_size;
    {
        FontScope font(TITLE_SIZE);
        title_size = ImGui::CalcTextSize(title.data(), title.data() + title.size());
    }
    const float row_height = std::max({title_size.y, SWATCH_HEIGHT, ImGui::GetTextLineHeight()});
    {
        FontScope font(TITLE_SIZE);
        ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + (row_height - title_size.y) / 2.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, title_color);
        ImGui::TextUnformatted(title.data(), title.data() + title.size());
        ImGui::PopStyleColor();
    }
    // The status stands at the right end of the row.
    ImGui::SetCursorScreenPos(ImVec2(pos.x + width - status_label_width(state), pos.y));
    ImGui::BeginGroup();
    if (state.all_leds_selected) {
        all_leds_label(row_height);
    } else if (state.selected_led) {
        selected_led_label(state.button_box.colors, *state.selected_led, row_height);
    } else {
        no_led_selected_label(row_height);
    }
    ImGui::EndGroup();
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(ImVec2(width, row_height));
}

void led_color_palette(Rgb& picker_color, float cell_size) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 border = swatch_border();
    // The current colour's outline: white on the dark panel, black on the light one.
    const ImU32 current_outline = current_theme_colors().text;
    // The outline marks the colour as it was at the start of the frame, so a click made this frame
    // shows its outline on the next frame.
    const Rgb current = picker_color;
    ImGui::PushID("palette");
    for (int k = 0; k < PALETTE_CELLS; ++k) {
        // Cells are laid out in rows: cell k goes to row k / PALETTE_COLUMNS and column k %
        // PALETTE_COLUMNS.
        const int row = k / PALETTE_COLUMNS;
        const int column = k % PALETTE_COLUMNS;
        const Rgb color = palette_color(k);
        ImGui::SetCursorScreenPos(ImVec2(start.x + static_cast<float>(column) * (cell_size + PALETTE_SPACING),
                                         start.y + static_cast<float>(row) * (cell_size + PALETTE_SPACING)));
        // PushID(k) gives each cell a distinct ID, even though every cell uses the same "##cell"
        // label.
        ImGui::PushID(k);
        const Interaction cell = interact(ImGui::GetID("##cell"), ImVec2(cell_size, cell_size), Sense::Click);
        ImGui::PopID();
        dl->AddRectFilled(cell.rect.Min, cell.rect.Max, opaque(color), 4.0f);
        dl->AddRect(cell.rect.Min, cell.rect.Max, border, 4.0f, 0, 1.0f);
        if (color == current) rect_outline_outside(dl, cell.rect.Min, cell.rect.Max, current_outline, 4.0f, 2.5f);
        // A click only changes picker_color; led_panel then writes it into the LEDs through its
        // `before` comparison.
        if (cell.clicked) picker_color = color;
    }
    ImGui::PopID();
    const int rows = PALETTE_CELLS / PALETTE_COLUMNS;
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(PALETTE_COLUMNS * cell_size + (PALETTE_COLUMNS - 1) * PALETTE_SPACING,
                        static_cast<float>(rows) * cell_size + static_cast<float>(rows - 1) * PALETTE_SPACING));
}

void button_box_led_editor(ButtonBoxConfig& state) {
    // This must run before led_picture, which indexes the colour list without checking its size.
    fit_led_colors(state.button_box.colors);
    ImGui::PushID("led_editor");
    // Zero item spacing lets the positions and Dummy sizes below add up exactly to the editor's
    // size.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The picture is centred vertically on the panel's frame.
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + LED_PANEL_MARGIN));
    led_picture(state);
    ImGui::SetCursorScreenPos(ImVec2(pos.x + LED_PICTURE_WIDTH + LED_PANEL_GAP, pos.y));
    led_panel(state);
    ImGui::SetCursorScreenPos(pos);
    // The editor's full size is reserved, so the layout continues below it.
    ImGui::Dummy(ImVec2(LED_EDITOR_WIDTH, LED_EDITOR_HEIGHT));
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace quarven
