// Text of the toolkit's own widgets in the colour of the widget's state, through WidgetTextColor.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <set>
#include <string>

#include "widget_harness.hpp"
#include "widget_text.hpp"
#include "widgets/widget_support.hpp"

namespace quarven::testing {
namespace {

constexpr float FIELD_WIDTH = 200.0f;

// A text field and a checked check box, each drawn inside a WidgetTextColor scope, optionally
// in a disabled section.
struct ScopedWidgets {
    std::string text = "8675309";
    bool checked = true;
    bool disabled = false;
    ImRect field, box;
    std::set<ImU32> frame_fills;  // the check box's possible backgrounds

    std::function<void()> draw() {
        return hosted([this] {
            ImGui::BeginDisabled(disabled);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s", text.c_str());
            {
                const WidgetTextColor color(ImGui::GetID("##field"), ImVec2(FIELD_WIDTH, ImGui::GetFrameHeight()));
                ImGui::SetNextItemWidth(FIELD_WIDTH);
                ImGui::InputText("##field", buf, sizeof buf);
            }
            field = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            {
                const float size = ImGui::GetFrameHeight();
                const WidgetTextColor color(ImGui::GetID("##box"), ImVec2(size, size));
                ImGui::Checkbox("##box", &checked);
            }
            box = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            frame_fills = {ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetColorU32(ImGuiCol_FrameBgHovered),
                           ImGui::GetColorU32(ImGuiCol_FrameBgActive)};
            ImGui::EndDisabled();
        });
    }

    static const ImDrawList& host_list() { return *ImGui::FindWindowByName("widget_host")->DrawList; }
    std::set<ImU32> field_text() const { return text_colors_in(host_list(), field); }
    // The check mark: what the box shows over its background.
    std::set<ImU32> check_mark() const {
        std::set<ImU32> colors;
        for (const ImDrawVert& v : host_list().VtxBuffer) {
            if ((v.col >> IM_COL32_A_SHIFT) != 0 && box.Contains(v.pos) && frame_fills.count(v.col) == 0) {
                colors.insert(v.col);
            }
        }
        return colors;
    }
};

class WidgetTextColorScope : public ::testing::TestWithParam<Theme> {};

TEST_P(WidgetTextColorScope, TextAndCheckMarkFollowRestingHoveredAndPressed) {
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
    }
    gui.mouse_up();
    gui.mouse_move(ImVec2(900, 600));
    gui.click(ImVec2(900, 600), w.draw());  // the field lets go of the keyboard

    // The check box on its own.
    gui.mouse_move(box.GetCenter());
    gui.frame(w.draw());
    EXPECT_EQ(w.check_mark(), std::set<ImU32>{state_text(GetParam(), WidgetState::Hovered)});
    gui.mouse_down();
    gui.frame(w.draw());
    EXPECT_EQ(w.check_mark(), std::set<ImU32>{state_text(GetParam(), WidgetState::Pressed)});
    EXPECT_EQ(w.field_text(), std::set<ImU32>{state_text(GetParam(), WidgetState::Resting)});
    gui.mouse_up();
    gui.frame(w.draw());
}

TEST_P(WidgetTextColorScope, DisabledWidgetsRestAtTheDisabledAlphaWhateverThePointerDoes) {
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

INSTANTIATE_TEST_SUITE_P(BothThemes, WidgetTextColorScope, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

}  // namespace
}  // namespace quarven::testing
