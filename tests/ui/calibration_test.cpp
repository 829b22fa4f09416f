// The calibration window inside the frame update: Start and Finish send the calibration
// commands for the right device, the peaks follow the live readings while it runs, the dialog
// keeps its size and place whatever the values, and it closes on Close, Escape (a quick tap
// included) or a backdrop click only before the start.

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "app/calibration_open.hpp"
#include "app/fonts.hpp"
#include "app/input_queue.hpp"
#include "app/theme.hpp"
#include "pages/calibration.hpp"
#include "shell_test_support.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

class CalibrationDialog : public ::testing::Test {
protected:
    void open(std::uint8_t device) {
        if (device == 1) {
            open_handbrake_calibration(shell.app.show_calibration, shell.app.calibration_device)();
        } else {
            open_pedals_calibration(shell.app.show_calibration, shell.app.calibration_device)();
        }
        EXPECT_TRUE(shell.app.show_calibration);
        EXPECT_EQ(shell.app.calibration_device, device);
        shell.frame();
        shell.frame();  // the dialog measures itself in its first frame
    }
    void click(CalibrationButton button) {
        const ScreenRect rect = calibration_button_rect(button);
        ASSERT_FALSE(rect.empty()) << "button not drawn";
        shell.click(rect.center());
    }
    void set_live(std::uint16_t throttle, std::uint16_t brake, std::uint16_t clutch, std::uint16_t handbrake) {
        auto state = shell.state()->write();
        state->pedals_status.live_levels = {1, 2, 3, throttle, brake, clutch};
        state->handbrake_status.live_levels = {7, handbrake};
    }

    // The dialog's window as laid out in the last frame.
    static ImGuiWindow* dialog() {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
    }

    TempConfigHome home;
    ShellHarness shell;
};

// What the dialog drew for each channel row: the bar's right end and the right end of the live
// value's text (its advance, not its ink), read back from the dialog's draw list.
struct DrawnRow {
    float bar_right;
    float value_right;
};

std::vector<DrawnRow> drawn_rows(const ImGuiWindow& window, ImU32 text_color) {
    const ImDrawList& dl = *window.DrawList;
    // The bars' backgrounds: vertices of their colour, grouped by line. The dialog's outline may
    // have the same colour; its groups are not 300 px wide.
    struct Bar {
        float top, bottom, left, right;
    };
    std::vector<Bar> groups;
    for (const ImDrawVert& v : dl.VtxBuffer) {
        if (v.col != rgb_hex(0x3C3C3C)) continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Bar& b) { return v.pos.y > b.top - 10 && v.pos.y < b.bottom + 10; });
        if (group == groups.end()) {
            groups.push_back({v.pos.y, v.pos.y, v.pos.x, v.pos.x});
        } else {
            group->top = std::min(group->top, v.pos.y);
            group->bottom = std::max(group->bottom, v.pos.y);
            group->left = std::min(group->left, v.pos.x);
            group->right = std::max(group->right, v.pos.x);
        }
    }
    std::vector<Bar> bars;
    std::copy_if(groups.begin(), groups.end(), std::back_inserter(bars), [&](const Bar& b) {
        return std::abs(b.right - b.left - CALIBRATION_BAR_WIDTH) < 2 && b.bottom - b.top < 10 &&
               b.top > window.Pos.y + 10;
    });
    // The value's glyphs: text-coloured quads right of the bar, on the bar's line. The last
    // glyph's ink ends at its X1; its advance ends the text.
    ImFont* mono = monospace_font();
    std::vector<DrawnRow> rows;
    for (const Bar& bar : bars) {
        const float centre = (bar.top + bar.bottom) * 0.5f;
        float ink_right = -1;
        for (const ImDrawVert& v : dl.VtxBuffer) {
            if (v.col == text_color && v.pos.x > bar.right && std::abs(v.pos.y - centre) < 12) {
                ink_right = std::max(ink_right, v.pos.x);
            }
        }
        const ImFontGlyph* five = mono->FindGlyph('5');
        rows.push_back({bar.right, ink_right - five->X1 + five->AdvanceX});
    }
    return rows;
}

TEST_F(CalibrationDialog, StartAndFinishSendTheCommandsForTheDevice) {
    for (const std::uint8_t device : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(device));
        shell.app.calibration_progress = CalibrationProgress{false, 9, 9, 9, 9};  // peaks of an earlier run
        open(device);
        EXPECT_TRUE(shell.sent().empty());

        click(CalibrationButton::Start);
        EXPECT_EQ(shell.sent(), std::vector<DeviceCommand>{StartCalibrationCommand{device}});
        EXPECT_TRUE(shell.app.calibration_progress.started);
        shell.frame();
        EXPECT_TRUE(shell.app.show_calibration);

        click(CalibrationButton::Finish);
        EXPECT_EQ(shell.sent(), std::vector<DeviceCommand>{StopCalibrationCommand{device}});
        EXPECT_FALSE(shell.app.show_calibration);
        EXPECT_FALSE(shell.app.calibration_progress.started);
        shell.frame();
    }
}

TEST_F(CalibrationDialog, PeaksFollowTheDeviceBeingCalibratedAndSurviveFinish) {
    open(0);
    set_live(100, 200, 300, 999);
    click(CalibrationButton::Start);
    set_live(5000, 60000, 10, 999);
    shell.frame();
    set_live(4000, 65535, 20, 999);  // throttle falls: its peak stays
    shell.frame();
    const CalibrationProgress& p = shell.app.calibration_progress;
    EXPECT_EQ(p.throttle_peak, 5000);
    EXPECT_EQ(p.brake_peak, 65535);
    EXPECT_EQ(p.clutch_peak, 20) << "counted from the start only";
    EXPECT_EQ(p.handbrake_peak, 0) << "only the device being calibrated";

    click(CalibrationButton::Finish);
    EXPECT_EQ(shell.app.calibration_progress.brake_peak, 65535);
    open(0);
    click(CalibrationButton::Start);
    EXPECT_EQ(shell.app.calibration_progress.brake_peak, 0) << "a new start clears the peaks";
}

TEST_F(CalibrationDialog, CloseEscapeAndBackdropCloseOnlyBeforeTheStart) {
    enum class Way { CloseButton, Escape, Backdrop };
    for (const Way way : {Way::CloseButton, Way::Escape, Way::Backdrop}) {
        SCOPED_TRACE(static_cast<int>(way));
        open(1);
        if (way == Way::CloseButton) click(CalibrationButton::Close);
        if (way == Way::Escape) shell.press_key(ImGuiKey_Escape);
        if (way == Way::Backdrop) shell.click(ImVec2(20, 20));
        EXPECT_FALSE(shell.app.show_calibration);
        EXPECT_TRUE(shell.sent().empty());
    }

    open(1);
    click(CalibrationButton::Start);
    (void)shell.sent();
    shell.press_key(ImGuiKey_Escape);
    shell.click(ImVec2(20, 20));
    EXPECT_TRUE(shell.app.show_calibration) << "a running calibration ends only with Finish";
    EXPECT_EQ(shell.app.current_page, Page::Home) << "the backdrop click reached the side menu";
    EXPECT_TRUE(shell.sent().empty());
}

TEST_F(CalibrationDialog, SizeAndPlaceDoNotFollowTheLiveValues) {
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        SCOPED_TRACE(theme == Theme::Dark ? "dark" : "light");
        shell.app.app_settings.theme = theme;
        open(0);
        click(CalibrationButton::Start);
        std::optional<ImRect> first;
        for (const int value : {0, 10, 100, 1000, 10000, 65535, 9, 0, 65535}) {
            SCOPED_TRACE(value);
            const auto v = static_cast<std::uint16_t>(value);
            set_live(v, v, v, v);
            shell.frame();
            shell.frame();  // an auto-sized window takes the size of its previous frame's content
            ASSERT_NE(dialog(), nullptr);
            const ImRect rect = dialog()->Rect();
            if (!first) first = rect;
            EXPECT_EQ(rect.Min.x, first->Min.x);
            EXPECT_EQ(rect.Min.y, first->Min.y);
            EXPECT_EQ(rect.Max.x, first->Max.x);
            EXPECT_EQ(rect.Max.y, first->Max.y);
        }
        // With the widest value each row ends 10 px after it, at the content's right edge.
        const float content_right = dialog()->Rect().Max.x - dialog()->WindowPadding.x;
        const std::vector<DrawnRow> rows = drawn_rows(*dialog(), theme_colors(theme == Theme::Dark).text);
        ASSERT_EQ(rows.size(), 3u);
        for (const DrawnRow& row : rows) {
            EXPECT_NEAR(content_right - row.value_right, 10.0f, 0.5f);
        }
        click(CalibrationButton::Finish);
    }
}

TEST_F(CalibrationDialog, AnEscapeTappedBetweenTwoFramesClosesTheDialog) {
    // Events go through ImGui's SDL backend, which maps Escape to its scan code, and the input queue.
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    InputQueue keys;
    const auto send = [&](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.keysym.sym = SDLK_ESCAPE;
        ImGui_ImplSDL2_ProcessEvent(&event);
        keys.note(event, io);
    };
    const auto frame = [&] {
        keys.next_frame(io);
        shell.frame();
    };

    open(0);
    send(SDL_KEYDOWN);
    send(SDL_KEYUP);
    frame();
    EXPECT_FALSE(shell.app.show_calibration) << "the tap was lost";

    // The tap counted once: the key is up again and a reopened dialog stays open.
    open(0);
    frame();
    frame();
    EXPECT_TRUE(shell.app.show_calibration);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_ESCAPE]);

    // A key held across frames is left as the backend set it; after Start a tap does nothing.
    send(SDL_KEYDOWN);
    frame();
    EXPECT_FALSE(shell.app.show_calibration);
    EXPECT_TRUE(io.KeysDown[SDL_SCANCODE_ESCAPE]);
    send(SDL_KEYUP);
    frame();
    open(0);
    click(CalibrationButton::Start);
    send(SDL_KEYDOWN);
    send(SDL_KEYUP);
    frame();
    frame();
    EXPECT_TRUE(shell.app.show_calibration);
}

TEST_F(CalibrationDialog, TheSideMenuIsBlockedWhileOpenAndWorksAgainAfterClosing) {
    const ImVec2 pedals(SIDE_MENU_WIDTH * 0.5f, side_menu_geometry().entries_top + SIDE_MENU_ENTRY_HEIGHT * 1.5f);
    open(0);
    shell.click(pedals);  // a backdrop click: closes the dialog, does not switch
    EXPECT_FALSE(shell.app.show_calibration);
    EXPECT_EQ(shell.app.current_page, Page::Home);
    shell.click(pedals);
    EXPECT_EQ(shell.app.current_page, Page::Pedals);
}

TEST_F(CalibrationDialog, NoDeviceSendsDevice3AndShowsNoRows) {
    shell.app.show_calibration = true;
    shell.app.calibration_device = 2;
    shell.frame();
    shell.frame();
    set_live(100, 100, 100, 100);
    click(CalibrationButton::Start);
    shell.frame();
    EXPECT_EQ(shell.sent(), std::vector<DeviceCommand>{StartCalibrationCommand{3}});
    EXPECT_EQ(shell.app.calibration_progress, (CalibrationProgress{true, 0, 0, 0, 0}));
    click(CalibrationButton::Finish);
    EXPECT_EQ(shell.sent(), std::vector<DeviceCommand>{StopCalibrationCommand{3}});
}

TEST_F(CalibrationDialog, TheDialogKeepsItsColoursToItself) {
    open(0);
    const ImU32 panel = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]);
    EXPECT_EQ(panel, rgb_hex(0x181A20)) << "the panels keep their fill while the dialog is open";
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), rgb_hex(0x8C8C8C));
}

// ---- The window's contents alone ------------------------------------------------------------

TEST(CalibrationWindow, NotStartedLeavesThePeaksAndOnlyRequestsTheStart) {
    HeadlessGui gui;
    SharedDeviceState state;
    state.pedals_status.live_levels = {0, 0, 0, 500, 500, 500};
    CalibrationProgress progress{false, 1, 2, 3, 4};
    bool start = false, finish = false, show = true;
    const auto draw = hosted([&] {
        calibration_window(rgb_hex(0x202228), rgb_hex(0x25A995), rgb_hex(0xFFFFFF), progress, 0, start, state, finish,
                           show);
    });
    gui.frame(draw);
    EXPECT_EQ(progress, (CalibrationProgress{false, 1, 2, 3, 4}));
    gui.click(calibration_button_rect(CalibrationButton::Start).center(), draw);
    EXPECT_TRUE(start);
    EXPECT_FALSE(finish);
    EXPECT_TRUE(show);
    EXPECT_EQ(progress, (CalibrationProgress{false, 1, 2, 3, 4}));
}

TEST(CalibrationWindow, TheContentIsAtLeast300HighAndTheFillerPushesTheButtonsDown) {
    HeadlessGui gui;
    SharedDeviceState state;
    for (const bool started : {false, true}) {
        CalibrationProgress progress{started, 0, 0, 0, 0};
        bool start = false, finish = false, show = true;
        ImVec2 content_min, content_max;
        gui.frame(hosted([&] {
            content_min = ImGui::GetCursorScreenPos();
            ImGui::BeginGroup();
            calibration_window(rgb_hex(0x202228), rgb_hex(0x25A995), rgb_hex(0xFFFFFF), progress, 1, start, state,
                               finish, show);
            ImGui::EndGroup();
            content_max = ImGui::GetItemRectMax();
        }));
        EXPECT_GE(content_max.y - content_min.y, 300.0f);
        const ScreenRect button =
            calibration_button_rect(started ? CalibrationButton::Finish : CalibrationButton::Close);
        EXPECT_FLOAT_EQ(button.max.y - button.min.y, 30.0f);
        EXPECT_FLOAT_EQ(button.max.x - button.min.x, 100.0f);
        if (started) {  // the not-started content is taller than the filler can absorb
            EXPECT_NEAR(button.max.y, content_min.y + 300.0f - 20.0f, 0.5f);
        }
    }
}

}  // namespace
}  // namespace quarven::testing
