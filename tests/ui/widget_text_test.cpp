// The toolkit's own widgets in the look of their state, through WidgetLook: the painted frame, the
// text and check mark, and the text cursor.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "widget_harness.hpp"
#include "widget_text.hpp"
#include "widgets/widget_support.hpp"

namespace quarven::testing {
namespace {

constexpr float FIELD_WIDTH = 200.0f;

// A text field and a checked check box, each drawn inside a WidgetLook scope, optionally in a
// disabled section.
struct ScopedWidgets {
    std::string text = "8675309";
    bool checked = true;
    bool disabled = false;
    ImRect field, box;
    std::set<ImU32> frame_fills;  // the check box's possible fills

    std::function<void()> draw() {
        return hosted([this] {
            ImGui::BeginDisabled(disabled);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s", text.c_str());
            {
                const WidgetLook look(ImGui::GetID("##field"), ImVec2(FIELD_WIDTH, ImGui::GetFrameHeight()),
                                      FrameFill::TextField, widget_looks());
                ImGui::SetNextItemWidth(FIELD_WIDTH);
                ImGui::InputText("##field", buf, sizeof buf);
            }
            field = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            text_cursor(ImGui::GetID("##field"));
            ImGui::Dummy(ImVec2(0.0f, 10.0f));  // room between the two frames
            {
                const float size = ImGui::GetFrameHeight();
                const WidgetLook look(ImGui::GetID("##box"), ImVec2(size, size), FrameFill::Plain, widget_looks());
                ImGui::Checkbox("##box", &checked);
            }
            box = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            const WidgetLooks looks = widget_looks();
            frame_fills.clear();
            for (const WidgetVisuals* state : {&looks.resting, &looks.hovered, &looks.pressed}) {
                frame_fills.insert(faded(state->bg_fill));
            }
            ImGui::EndDisabled();
        });
    }

    static const ImDrawList& host_list() { return *ImGui::FindWindowByName("widget_host")->DrawList; }
    std::set<ImU32> field_text() const { return text_colors_in(host_list(), field); }
    // The check mark: what the box shows over its fill, away from the outline along its edge.
    std::set<ImU32> check_mark() const {
        std::set<ImU32> colors;
        ImRect inner = box;
        inner.Expand(-2.0f);
        for (const ImDrawVert& v : host_list().VtxBuffer) {
            if ((v.col >> IM_COL32_A_SHIFT) != 0 && inner.Contains(v.pos) && frame_fills.count(v.col) == 0) {
                colors.insert(v.col);
            }
        }
        return colors;
    }
};

class WidgetLookScope : public ::testing::TestWithParam<Theme> {};

TEST_P(WidgetLookScope, FrameTextAndCheckMarkFollowRestingHoveredAndPressed) {
    HeadlessGui gui(GetParam());
    ScopedWidgets w;
    gui.frame(w.draw());  // lays the widgets out
    const ImRect field = w.field;
    const ImRect box = w.box;

    struct Step {
        const char* name;
        ImVec2 pointer;
        bool down;
        WidgetState field_state, box_state;
    };
    const Step steps[] = {
        {"resting", ImVec2(900, 600), false, WidgetState::Resting, WidgetState::Resting},
        {"over the field", field.GetCenter(), false, WidgetState::Hovered, WidgetState::Resting},
        {"press on the field", field.GetCenter(), true, WidgetState::Pressed, WidgetState::Resting},
        {"field held", field.GetCenter(), true, WidgetState::Pressed, WidgetState::Resting},
    };
    for (const Step& s : steps) {
        gui.mouse_move(s.pointer);
        if (s.down) gui.mouse_down();
        gui.frame(w.draw());
        EXPECT_EQ(w.field_text(), std::set<ImU32>{state_text(GetParam(), s.field_state)}) << s.name;
        EXPECT_EQ(w.check_mark(), std::set<ImU32>{state_text(GetParam(), s.box_state)}) << s.name;
        // A text field keeps its interior in every state; the box takes its state's fill.
        StateFrame field_frame = state_frame(GetParam(), s.field_state);
        field_frame.fill = text_field_interior(GetParam());
        expect_frame(w.host_list(), field, field_frame, GetParam(), std::string("field ") + s.name);
        expect_frame(w.host_list(), box, state_frame(GetParam(), s.box_state), GetParam(),
                     std::string("box ") + s.name);
    }
    gui.mouse_up();
    gui.mouse_move(ImVec2(900, 600));
    gui.click(ImVec2(900, 600), w.draw());  // the field lets go of the keyboard

    // The check box on its own.
    gui.mouse_move(box.GetCenter());
    gui.frame(w.draw());
    EXPECT_EQ(w.check_mark(), std::set<ImU32>{state_text(GetParam(), WidgetState::Hovered)});
    expect_frame(w.host_list(), box, state_frame(GetParam(), WidgetState::Hovered), GetParam(), "box hovered");
    gui.mouse_down();
    gui.frame(w.draw());
    EXPECT_EQ(w.check_mark(), std::set<ImU32>{state_text(GetParam(), WidgetState::Pressed)});
    EXPECT_EQ(w.field_text(), std::set<ImU32>{state_text(GetParam(), WidgetState::Resting)});
    expect_frame(w.host_list(), box, state_frame(GetParam(), WidgetState::Pressed), GetParam(), "box pressed");
    gui.mouse_up();
    gui.frame(w.draw());
}

TEST_P(WidgetLookScope, DisabledWidgetsRestAtTheDisabledAlphaWhateverThePointerDoes) {
    HeadlessGui gui(GetParam());
    ScopedWidgets w;
    w.disabled = true;
    gui.frame(w.draw());
    const ImU32 faded_resting = at_disabled_alpha(state_text(GetParam(), WidgetState::Resting));
    for (const ImVec2 target : {w.field.GetCenter(), w.box.GetCenter()}) {
        gui.mouse_move(target);
        gui.frame(w.draw());
        EXPECT_EQ(w.field_text(), std::set<ImU32>{faded_resting});
        EXPECT_EQ(w.check_mark(), std::set<ImU32>{faded_resting});
        gui.mouse_down();
        gui.frame(w.draw());
        EXPECT_EQ(w.field_text(), std::set<ImU32>{faded_resting});
        EXPECT_EQ(w.check_mark(), std::set<ImU32>{faded_resting});
        gui.mouse_up();
        gui.frame(w.draw());
    }
    EXPECT_TRUE(w.checked) << "a disabled box cannot be toggled";
}

// While a field is typed into, its cursor is a 2 px bar in the cursor colour after the text before
// it, covering the toolkit's own 1 px one, and it blinks with the toolkit's.
TEST_P(WidgetLookScope, TextCursorIsTwoPixelsInTheCursorColourAndBlinks) {
    HeadlessGui gui(GetParam());
    ScopedWidgets w;
    w.text = "";
    const ImU32 cursor = GetParam() == Theme::Dark ? IM_COL32(0xC0, 0xDE, 0xFF, 255) : IM_COL32(0x00, 0x53, 0x7D, 255);
    gui.frame(w.draw());
    EXPECT_TRUE(color_bounds(w.host_list(), cursor, w.field).IsInverted()) << "no cursor at rest";
    gui.click(w.field.GetCenter(), w.draw());
    gui.type_chars("88");
    gui.frame(w.draw());
    const ImRect bar = color_bounds(w.host_list(), cursor, w.field);
    ASSERT_FALSE(bar.IsInverted()) << "a cursor while typing";
    EXPECT_FLOAT_EQ(bar.GetWidth(), 2.0f);
    EXPECT_EQ(bar.Min.x, std::floor(bar.Min.x)) << "on whole pixels";
    // After the two digits, over the toolkit's own cursor: a line in the text colour, drawn first.
    const ImFont* font = ImGui::GetFont();
    const float digits = font->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, "88").x;
    EXPECT_EQ(bar.Min.x, std::floor(w.field.Min.x + ImGui::GetStyle().FramePadding.x + digits));
    EXPECT_GT(bar.GetHeight(), ImGui::GetFontSize() - 3.0f);
    ImRect inner = w.field;  // away from the outline, which may be of the text colour
    inner.Expand(-2.0f);
    ImRect own(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    int own_last = -1;
    int bar_first = -1;
    for (int i = 0; i < w.host_list().VtxBuffer.Size; ++i) {
        const ImDrawVert& v = w.host_list().VtxBuffer[i];
        if (v.col == cursor && bar_first < 0) bar_first = i;
        if (v.col == state_text(GetParam(), WidgetState::Pressed) && !samples_glyph(v) && inner.Contains(v.pos)) {
            own.Add(v.pos);
            own_last = i;
        }
    }
    ASSERT_FALSE(own.IsInverted()) << "the toolkit's cursor";
    EXPECT_GE(own.GetCenter().x, bar.Min.x);
    EXPECT_LE(own.GetCenter().x, bar.Max.x);
    EXPECT_LT(own_last, bar_first) << "the bar is painted over it";
    // The blink: off after 0.8 s of every 1.2 s without typing, on again after.
    bool seen_off = false;
    bool seen_on_again = false;
    for (int i = 0; i < 90; ++i) {
        gui.frame(w.draw(), 1.0f / 60.0f);
        const bool on = !color_bounds(w.host_list(), cursor, w.field).IsInverted();
        if (!on) seen_off = true;
        if (seen_off && on) seen_on_again = true;
    }
    EXPECT_TRUE(seen_off);
    EXPECT_TRUE(seen_on_again);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, WidgetLookScope, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

}  // namespace
}  // namespace quarven::testing
