#pragma once
// Small building blocks shared by the widgets: identities from caller text, one interaction
// model for custom areas (hover, click, drag start / drag / drag stop with any button), text
// painted at an exact size, and colours faded with the enclosing disabled state.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/theme.hpp"

namespace quarven {

// An identity from text, combined with the current ID stack. The bytes are hashed as they are,
// so "##" and "###" in the text carry no meaning.
ImGuiID text_id(std::string_view text);

// Pushes text_id(text) on the ID stack; pop with ImGui::PopID().
void push_text_id(std::string_view text);

enum class Sense : std::uint8_t {
    Hover,  // hover only
    Click,  // primary-button clicks
    Drag,   // presses and drags with any pointer button
};

// What the user did with a custom area in this frame.
struct Interaction {
    ImRect rect;
    bool visible = false;  // not clipped away
    bool hovered = false;
    bool held = false;              // a button is down on the area
    bool clicked = false;           // primary button released over the area, without a drag
    bool drag_started = false;      // the press became a drag in this frame
    bool dragged = false;           // a drag is in progress (the start frame included)
    bool drag_stopped = false;      // the drag ended in this frame
    std::optional<ImVec2> pointer;  // the pointer position, when known
    ImVec2 pointer_delta{0, 0};     // how far the pointer moved in this frame
};

// Allocates `size` at the cursor as one item with identity `id` and reports the interaction.
// A press becomes a drag once the pointer has moved the toolkit's drag threshold away from where
// it was pressed; a press released without that movement is a click. `press_margin` widens the
// area that takes presses (not the one allocated, nor `rect`) on each side, for a knob that is
// drawn beyond the area's edges.
Interaction interact(ImGuiID id, ImVec2 size, Sense sense, ImVec2 press_margin = ImVec2(0, 0));

// While alive, widens the current window's clip rectangle by `margin` px at its left and right
// (never beyond the window's own rectangle), for what is drawn and pressed there: a knob centred
// on an end of an area as wide as the region reaches into the window's inner margin, which the
// toolkit otherwise clips at half its width.
class SideClipMargin {
public:
    explicit SideClipMargin(float margin);
    ~SideClipMargin();
    SideClipMargin(const SideClipMargin&) = delete;
    SideClipMargin& operator=(const SideClipMargin&) = delete;
};

// A number field dragged sideways: the value follows the pointer at `speed` units per pixel,
// counted from where the button went down, so the pixels the pointer moves before the press
// becomes a drag count too; it is rounded half away from zero and limited to [min, max]. A value
// outside the range starts the drag from the range's nearest end, so the first pixel already
// moves it. `in` is the field's interaction for identity `id` in this frame, `current` the value
// shown. Gives the new value in every frame of a drag, nothing otherwise.
std::optional<double> field_drag_value(const Interaction& in, ImGuiID id, double current, double min, double max,
                                       double speed = 1.0);

// The colour with the current style alpha applied (so painted shapes fade like the toolkit's
// own widgets inside a disabled section).
ImU32 faded(ImU32 color);

// Size of `text` at font size `size` (the nearest baked font, scaled to the exact size).
ImVec2 text_size(float size, std::string_view text);

// Paints `text` as it is (no format, no "##" meaning) with its top-left corner at `pos`.
void draw_text(ImDrawList* draw, float size, ImVec2 pos, ImU32 color, std::string_view text);

// A header row as wide as the region: `left` at its left end and `right` right-aligned at its
// right end, both at font size `size` and centred on the row's height, faded like the toolkit's
// own widgets inside a disabled section.
void header_row(std::string_view left, std::string_view right, float size, ImU32 left_color, ImU32 right_color);

// Drop-down lists: the height of one entry, the gap between entries, and the text's inset from
// the entry's left edge.
inline constexpr float LIST_ROW_HEIGHT = 26.0f;
inline constexpr float LIST_ROW_SPACING = 2.0f;
inline constexpr float LIST_TEXT_INSET = 6.0f;

// Paints the small downward arrow at the right end of a drop-down's closed box [min, max] and
// returns the arrow's left edge (the box's text ends before it).
float drop_down_arrow(ImDrawList* draw, ImVec2 min, ImVec2 max, ImU32 color);

// The rectangle with each edge moved to the nearest whole pixel (by half a pixel at most), for
// painting: a 1 px outline at a fractional position would be spread over two pixel rows or
// columns at part strength.
ImRect on_pixels(const ImRect& r);

// Whether the list of the drop-down whose box has identity `combo_id` (what ImGui::GetID gives
// for the label passed to ImGui::BeginCombo) is open.
bool drop_down_open(ImGuiID combo_id);

// Closes the open list of the drop-down `combo_id` when Escape was pressed in this frame. Called
// before ImGui::BeginCombo, so the list is gone in this very frame and none of its entries is
// drawn or picked.
void close_drop_down_on_escape(ImGuiID combo_id);

// The interaction state whose look an interactive widget takes.
enum class WidgetState : std::uint8_t {
    Resting,
    Hovered,
    Pressed,  // a button held down on it, or a text field being typed into
    Open,     // a drop-down whose list is open
};

// Pressed, hovered or resting.
WidgetState widget_state(bool hovered, bool pressed);

// The state of the toolkit widget with identity `id` that is about to be laid out over `rect`,
// for choosing its colours before the toolkit draws it: pressed while it is the active item or
// when the primary button goes down over it in this frame; hovered while the pointer is over it
// and neither another item nor a pop-up holds the pointer; never hovered or pressed inside a
// disabled section. An open drop-down is open whatever the pointer does.
WidgetState upcoming_widget_state(ImGuiID id, const ImRect& rect, bool open = false);

// The look of an interactive widget in each of its states: the visuals in force, with whatever an
// area's style sets over them. Every field an area leaves alone keeps the visuals' value.
struct WidgetLooks {
    WidgetVisuals resting;
    WidgetVisuals hovered;
    WidgetVisuals pressed;
    WidgetVisuals open;
    ImU32 text_field_bg;  // the interior of text fields

    const WidgetVisuals& of(WidgetState state) const;
};

// The looks of the visuals in force.
WidgetLooks widget_looks();

// The looks of the visuals in force with an outlined resting look: unfilled but for the faint weak
// fill of the toolkit's own buttons, inside a 1 px outline of `outline`, with corner radius
// `rounding`. The other states keep the visuals' looks.
WidgetLooks outlined_resting_looks(ImU32 outline, float rounding);

// Which of a state's fills a widget's frame takes.
enum class FrameFill : std::uint8_t {
    Plain,      // the background fill: check boxes, number fields
    Weak,       // the weak background fill: drop-down boxes
    TextField,  // the text field interior, the same in every state
};

// The fill of a frame of this kind in the look.
ImU32 frame_fill(const WidgetLooks& looks, const WidgetVisuals& look, FrameFill fill);

// Paints a widget's frame over `rect` in one state's look: grown by the state's expansion, filled
// and outlined (the outline lies inside the grown edge) with the state's corner radius, on whole
// pixels, faded like the toolkit's own widgets inside a disabled section.
void paint_widget_frame(ImDrawList* draw, const ImRect& rect, const WidgetVisuals& look, ImU32 fill);

// While alive, the toolkit widget with identity `id` about to be laid out at the cursor with the
// given size (its frame, without any label beside it) is drawn in the look of its state: its frame
// is painted here, in place of the toolkit's single frame colour and border, and its text and
// check mark take the state's text colour. Inside a disabled section everything keeps the
// toolkit's disabled alpha.
class WidgetLook {
public:
    WidgetLook(ImGuiID id, ImVec2 size, FrameFill fill, const WidgetLooks& looks, bool open = false);
    ~WidgetLook();
    WidgetLook(const WidgetLook&) = delete;
    WidgetLook& operator=(const WidgetLook&) = delete;

    WidgetState state() const { return state_; }
    // The state's text colour, faded like the toolkit's own text.
    ImU32 text_color() const { return faded(text_); }

private:
    WidgetState state_;
    ImU32 text_;
};

// Paints the text cursor of the text field `id` drawn just before, while it is being typed into:
// 2 px wide in the visuals' cursor colour, over the toolkit's own 1 px cursor, blinking with it.
void text_cursor(ImGuiID id);

// Paints a shadow of the rectangle [min, max] with the given corner radius: the rectangle moved
// by the shadow's offset, its edge blurred over the shadow's blur width.
void paint_shadow(ImDrawList* draw, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow);

// Runs `paint` on `draw` and moves what it painted in front of everything the list held before,
// so that it lies beneath the window's background, decorations and contents drawn so far.
void paint_beneath(ImDrawList* draw, const std::function<void(ImDrawList*)>& paint);

// Gives the open list of a drop-down (the current window, just after ImGui::BeginCombo returned
// true) the pop-up shadow beneath it; its fill and stroke are the toolkit's pop-up window's.
void drop_down_list_shadow();

// Moves the layout cursor down by px without adding an item, so no item spacing follows.
void vertical_space(float px);

// Adds an empty item of the given size (a "space of N px" in the current layout direction).
void space(ImVec2 size);

// Composite of a premultiplied colour over an opaque one, each channel limited to 255: what
// premultiplied blending shows on that background.
ImU32 premultiplied_over(ImU32 premultiplied, ImU32 background);

// The accent at 20 % opacity (the accent in linear light times 0.2, premultiplied: 12, 80, 69, 51)
// as it shows over an opaque background: the fill of a selected preset thumbnail or theme button.
ImU32 accent_tint_over(ImU32 background);

}  // namespace quarven
