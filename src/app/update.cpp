/*
 * Runs one frame of the application in ConfiguratorApp::update: it takes configurations the device
 * worker left in the shared state, copies the button box status, then builds two borderless fixed
 * ImGui windows that together fill the display, the side menu at the left and the central page
 * beside it, and last the calibration modal. The theme is applied between the two panels. The
 * frame handed to update is reachable through request_repaint_after only while update runs.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/central_page.hpp"
#include "app/configurator_app.hpp"
#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

// Set at the start of update and cleared at its end; null at any other time.
Frame* g_current_frame = nullptr;

constexpr const char* LOGO_KEY = "bytes://../assets/logogreen.png";
// Used only when the loaded logo reports no size: with 400 by 123 and a logo width of 200,
// logo_height gives 200 * 123 / 400 = 61.5.
constexpr float LOGO_NATURAL_WIDTH = 400.0f;  // the embedded logo's size, used for its aspect
constexpr float LOGO_NATURAL_HEIGHT = 123.0f;
constexpr float LOGO_ROUNDING = 5.0f;
constexpr float ICON_SIZE = 80.0f;
constexpr float ICON_TOP = 5.0f;
constexpr float LABEL_BOTTOM = 10.0f;
constexpr float LABEL_SIZE = 14.0f;
constexpr float SELECTION_BAR_WIDTH = 5.0f;

// Both panels are placed and sized by code every frame, so ImGui may not move, resize, save, raise
// or wheel-scroll them or give them navigation focus.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus |
                                         ImGuiWindowFlags_NoScrollWithMouse;

std::string icon_key(const char* id, bool dark) {
    return std::string("bytes://../assets/sidemenu/") + id + (dark ? "_dark.png" : "_light.png");
}

float logo_width() { return std::min(SIDE_MENU_WIDTH - 2.0f * SIDE_MENU_LOGO_MARGIN, SIDE_MENU_LOGO_MAX_WIDTH); }

float logo_height() {
    const Image logo = image_for(LOGO_KEY);
    // The image's own size sets the aspect when it has one; the natural size counts only for a
    // width or height of zero or less.
    const float w = logo.width > 0 ? logo.width : LOGO_NATURAL_WIDTH;
    const float h = logo.height > 0 ? logo.height : LOGO_NATURAL_HEIGHT;
    return logo_width() * h / w;
}

void draw_text_centered(ImDrawList* dl, ImFont* font, float centre_x, float y, ImU32 color, const char* text) {
    // Measures at the font's own size and rounds the left edge to a whole pixel: text 37 px wide
    // centred on x = 100 starts at round(81.5) = 82.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text);
    dl->AddText(font, font->FontSize, ImVec2(std::round(centre_x - size.x * 0.5f), std::round(y)), color, text);
}

// The take-over of configurations that the worker read from newly connected devices.
void take_in_device_results(SharedDeviceState& state, PedalsConfig& pedals_config, HandBrakeConfig& handbrake_config) {
    // Each pending value is moved out and reset under the caller's write lock, so a report is
    // taken into the configuration only once.
    PedalsStatus& pedals = state.pedals_status;
    if (pedals.pending_report.has_value()) {
        PedalsConfigReport report = std::move(*pedals.pending_report);
        pedals.pending_report.reset();
        pedals_config.throttle = std::move(report.throttle);
        pedals_config.brake = std::move(report.brake);
        pedals_config.clutch = std::move(report.clutch);
        // Taken after the three pedal configs are replaced, so the freshly read values count as
        // unchanged.
        take_snapshot(pedals_config);
        // The profile name is only taken together with a pending report; taking it clears
        // edited_profile_name.
        if (pedals.pending_profile_name.has_value()) {
            pedals_config.active_profile_name = std::move(*pedals.pending_profile_name);
            pedals.pending_profile_name.reset();
            pedals_config.edited_profile_name.reset();
        }
    }
    HandbrakeStatus& handbrake = state.handbrake_status;
    if (handbrake.pending_config.has_value()) {
        handbrake_config.handbrake = std::move(*handbrake.pending_config);
        handbrake.pending_config.reset();
        take_snapshot(handbrake_config);
        if (handbrake.pending_profile_name.has_value()) {
            handbrake_config.active_profile_name = std::move(*handbrake.pending_profile_name);
            handbrake.pending_profile_name.reset();
            handbrake_config.edited_profile_name.reset();
        }
    }
}

void side_menu(Page& current_page) {
    const ImGuiIO& io = ImGui::GetIO();
    const Visuals& visuals = current_visuals();
    const bool dark = visuals.dark_mode;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // Padding, border and rounding are pushed to zero only around Begin, which is when ImGui reads
    // them for the window.
    ImGui::SetNextWindowSize(ImVec2(SIDE_MENU_WIDTH, io.DisplaySize.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, visuals.panel_fill);
    ImGui::Begin(SIDE_MENU_WINDOW, nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const float width = SIDE_MENU_WIDTH;
    const float centre_x = origin.x + width * 0.5f;

    // The logo, framed and centred.
    vertical_space(SIDE_MENU_TOP);
    {
        const float w = logo_width();
        const float h = logo_height();
        const float frame_w = w + 2.0f * SIDE_MENU_LOGO_MARGIN;
        // Centres a frame one margin wider than the logo on each side; the Dummy reserves its full
        // height so the cursor moves past it before the logo gap.
        const ImVec2 frame_pos(origin.x + (width - frame_w) * 0.5f, ImGui::GetCursorScreenPos().y);
        ImGui::SetCursorScreenPos(frame_pos);
        ImGui::Dummy(ImVec2(frame_w, h + 2.0f * SIDE_MENU_LOGO_MARGIN));
        const Image logo = image_for(LOGO_KEY);
        if (logo.texture != nullptr) {
            const ImVec2 p(frame_pos.x + SIDE_MENU_LOGO_MARGIN, frame_pos.y + SIDE_MENU_LOGO_MARGIN);
            dl->AddImageRounded(logo.texture, p, ImVec2(p.x + w, p.y + h), ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE,
                                LOGO_ROUNDING);
        }
    }
    vertical_space(SIDE_MENU_LOGO_GAP);

    // The entries.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    ImFont* label_font = font_of_size(LABEL_SIZE);
    const ImU32 selected_fill = dark ? IM_COL32(255, 255, 255, 30) : IM_COL32(0, 0, 0, 30);
    const ImU32 hover_fill = rgb_hex(dark ? 0x2A2C32 : 0xF5F5F5);
    const ImU32 selected_label = rgb_hex(dark ? 0xFFFFFF : 0x000000);
    const ImU32 other_label = rgb_hex(dark ? 0x969696 : 0x646464);
    for (const SideMenuEntry& entry : SIDE_MENU_ENTRIES) {
        // Read before the button, so a click changes current_page now but the clicked entry is
        // highlighted only from the next frame, while the central panel, drawn later, already
        // shows the new page.
        const Page shown = current_page;
        // Resets x to the panel's left edge for each entry; with item spacing pushed to 0 above,
        // entries stack directly below one another.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, ImGui::GetCursorScreenPos().y));
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 max(min.x + width, min.y + SIDE_MENU_ENTRY_HEIGHT);
        // The entry id is also the button's ImGui id, so entries need distinct ids.
        if (ImGui::InvisibleButton(entry.id, ImVec2(width, SIDE_MENU_ENTRY_HEIGHT))) {
            current_page = entry.page;
        }
        const bool selected = shown == entry.page;
        if (selected) {
            dl->AddRectFilled(min, max, selected_fill);
            // The accent bar lies inside the entry, along its right edge.
            dl->AddRectFilled(ImVec2(max.x - SELECTION_BAR_WIDTH, min.y), max, ACCENT_COLOR);
        } else if (ImGui::IsItemHovered()) {
            dl->AddRectFilled(min, max, hover_fill);
        }
        const Image icon = image_for(icon_key(entry.id, dark));
        if (icon.texture != nullptr) {
            const ImVec2 p(std::round(centre_x - ICON_SIZE * 0.5f), min.y + ICON_TOP);
            dl->AddImage(icon.texture, p, ImVec2(p.x + ICON_SIZE, p.y + ICON_SIZE));
        }
        draw_text_centered(dl, label_font, centre_x, max.y - LABEL_BOTTOM - label_font->FontSize,
                           selected ? selected_label : other_label, entry.label);
    }
    ImGui::PopStyleVar();

    // The version label at the bottom, and the separator along the right edge.
    const float bottom = origin.y + io.DisplaySize.y;
    draw_text_centered(dl, label_font, centre_x, bottom - 10.0f - label_font->FontSize, rgb_hex(0x646464),
                       VERSION_LABEL);
    // Filled, not stroked: ImGui strokes through pixel centres, which would put a 1 px line half
    // on the panel's last column and half beyond it.
    const Stroke separator = visuals.noninteractive.bg_stroke;
    // Drawn inside the panel, from x = width minus the stroke width to width, over the full
    // height.
    dl->AddRectFilled(ImVec2(origin.x + width - separator.width, origin.y), ImVec2(origin.x + width, bottom),
                      separator.color);

    ImGui::End();
}

void central_panel(ConfiguratorApp& app, const ButtonBoxStatus& button_box_view) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(SIDE_MENU_WIDTH, 0));
    // Clamped at 0 so a display narrower than the side menu gives an empty panel, not a negative
    // size.
    ImGui::SetNextWindowSize(ImVec2(std::max(0.0f, io.DisplaySize.x - SIDE_MENU_WIDTH), io.DisplaySize.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, current_visuals().panel_fill);
    ImGui::Begin(CENTRAL_PANEL_WINDOW, nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    draw_central_page(app.current_page, app.pedals_config, app.handbrake_config, app.button_box_state, app.app_settings,
                      app.profiles_dir, app.config_dir, app.show_calibration, app.calibration_device, app.shared_state,
                      app.command_sender, button_box_view);
    ImGui::End();
}

// The dialog's frame, painted under its contents: the pop-up shadow, the window fill and the
// window stroke with the menu corner radius (ImGui 1.86 draws no shadows of its own).
void paint_dialog_frame() {
    const Visuals& v = current_visuals();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* dl = window->DrawList;
    const ImVec2 min = window->Pos;
    const ImVec2 max(min.x + window->Size.x, min.y + window->Size.y);
    // Lifts the window's clip rect so the shadow may reach beyond the dialog; drawn before the
    // dialog's contents, it lies beneath them.
    dl->PushClipRectFullScreen();
    paint_shadow(dl, min, max, v.menu_rounding, v.popup_shadow);
    dl->AddRectFilled(min, max, v.window_fill, v.menu_rounding);
    if (v.window_stroke.width > 0) {
        dl->AddRect(min, max, v.window_stroke.color, v.menu_rounding, 0, v.window_stroke.width);
    }
    dl->PopClipRect();
}

// Closes the calibration dialog's pop-up when it is open but no longer wanted.
void close_dialog_if_open(ImGuiID id) {
    ImGuiContext& g = *GImGui;
    // ClosePopupToLevel(i, true) keeps the i pop-ups below this one, closes it and any above it,
    // and returns focus to the window underneath; an id not on the stack changes nothing.
    for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
        if (g.OpenPopupStack[i].PopupId == id) {
            ImGui::ClosePopupToLevel(i, true);
            return;
        }
    }
}

void calibration_step(ConfiguratorApp& app) {
    // GetID and BeginPopupModal below both hash the name in the current window's ID stack, so
    // dialog_id matches the modal opened here.
    const ImGuiID dialog_id = ImGui::GetID(CALIBRATION_DIALOG_ID);
    if (!app.show_calibration) {
        close_dialog_if_open(dialog_id);
        return;
    }
    {
        // The read guard lasts to the end of this block, so calibration_window draws from the
        // locked state and the lock is released before the final close check.
        const auto state = app.shared_state->read();
        if (state.holder_failed()) {
            // The device state may be half written: no window this frame. An open dialog is
            // closed so that it does not keep blocking the rest of the window unseen.
            close_dialog_if_open(dialog_id);
            return;
        }
        const std::uint8_t device = app.calibration_device;
        bool start_requested = false;
        bool finish_requested = false;
        const ThemeColors colors = theme_colors(visuals_dark());

        // Reopened in every frame in which it is wanted and not open, so it returns after any
        // close while show_calibration stays set.
        if (!ImGui::IsPopupOpen(dialog_id, 0)) ImGui::OpenPopup(dialog_id);
        const ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
        ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_PopupBg, IM_COL32(0, 0, 0, 0));  // painted by paint_dialog_frame
        const bool open =
            ImGui::BeginPopupModal(CALIBRATION_DIALOG_ID, nullptr,
                                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(2);
        if (open) {
            paint_dialog_frame();
            calibration_window(colors.background, colors.accent, colors.text, app.calibration_progress, device,
                               start_requested, *state, finish_requested, app.show_calibration);

            // A click on the backdrop, or Escape while this dialog is on top, asks to close.
            ImGuiWindow* window = ImGui::GetCurrentWindow();
            const ImRect rect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
            // MouseClickedPos holds where this frame's click began; a click outside the dialog's
            // rectangle counts as a backdrop click.
            const bool backdrop_click = ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                                        !rect.Contains(io.MouseClickedPos[ImGuiMouseButton_Left]);
            // No key repeat, and only while this dialog is the topmost modal and no further pop-up
            // is open above it.
            const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
                                ImGui::GetTopMostPopupModal() == window &&
                                !ImGui::IsPopupOpen(static_cast<ImGuiID>(0), ImGuiPopupFlags_AnyPopupId);
            // While a calibration is running, the backdrop and Escape are ignored; only the finish
            // request ends it.
            if ((backdrop_click || escape) && !app.calibration_progress.started) {
                app.show_calibration = false;
            }
            if (!app.show_calibration || finish_requested) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }

        const std::uint8_t command_device = calibration_command_device(device);
        // Clears all four peaks so a new run keeps no values from the previous one; the send
        // result is discarded.
        if (start_requested) {
            app.calibration_progress.started = true;
            app.calibration_progress.throttle_peak = 0;
            app.calibration_progress.brake_peak = 0;
            app.calibration_progress.clutch_peak = 0;
            app.calibration_progress.handbrake_peak = 0;
            (void)send_device_command(app.command_sender, StartCalibrationCommand{command_device});
        }
        if (finish_requested) {
            app.show_calibration = false;
            app.calibration_progress.started = false;
            (void)send_device_command(app.command_sender, StopCalibrationCommand{command_device});
        }
    }
    // After the lock is released, closes the pop-up by id if show_calibration went false during
    // this frame.
    if (!app.show_calibration) close_dialog_if_open(dialog_id);
}

}  // namespace

// Outside update there is no frame, so a request made then is dropped.
void request_repaint_after(std::chrono::milliseconds delay) {
    if (g_current_frame != nullptr) g_current_frame->request_repaint_after(delay);
}

namespace detail {
void set_current_frame(Frame* frame) { g_current_frame = frame; }
}  // namespace detail

SideMenuGeometry side_menu_geometry() {
    // The second value is SIDE_MENU_TOP, the framed logo and one item spacing, floored, plus the
    // logo gap: a sum of 120.5 gives 120 + SIDE_MENU_LOGO_GAP.
    const float h = logo_height();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // ImGui lays items out on whole pixels.
    return SideMenuGeometry{
        h, std::floor(SIDE_MENU_TOP + h + 2.0f * SIDE_MENU_LOGO_MARGIN + spacing) + SIDE_MENU_LOGO_GAP};
}

// Makes context current and publishes frame for request_repaint_after for the whole update, and
// undoes both before returning.
void ConfiguratorApp::update(ImGuiContext* context, Frame& frame) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    detail::set_current_frame(&frame);

    // 1. Configurations read from newly connected devices, with the snapshot for change
    // detection; nothing is taken from a state that a failed holder may have left half written.
    {
        // Write access, because taking a result also resets its pending slot.
        auto state = shared_state->write();
        if (!state.holder_failed()) take_in_device_results(*state, pedals_config, handbrake_config);
    }
    // 2. The button box status for this frame (copied even after a failed holder: it is only
    // shown).
    ButtonBoxStatus button_box_view;
    {
        // The copy is made under a read lock that ends with this block, so the pages draw without
        // holding it.
        const auto state = shared_state->read();
        button_box_view = state->button_box_status;
    }
    // 3. The side menu, in the visuals of the previous frame.
    side_menu(current_page);
    // 4. The visuals for the theme setting.
    apply_theme_visuals(context, app_settings.theme);
    // 5. The central panel.
    central_panel(*this, button_box_view);
    // 6. The calibration window.
    calibration_step(*this);
    // 7. Redraw continuously.
    frame.request_repaint();

    detail::set_current_frame(nullptr);
    ImGui::SetCurrentContext(previous);
}

}  // namespace quarven
