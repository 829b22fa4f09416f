/*
 * Draws the settings page for one frame inside a padded child window: a heading, then two sections
 * of framed cards, each holding one row from settings_rows. The rows write straight into the
 * passed SettingsConfig and raise a shared changed flag. Once the child has ended, a raised flag
 * makes save_settings serialise the whole record to TOML and write Settings.toml atomically into
 * the config directory, creating the directory first when needed.
 */
#include "pages/settings_page.hpp"

#include <sys/stat.h>

#include <imgui.h>

#include <string>
#include <system_error>

#include "app/fonts.hpp"
#include "app/theme.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "pages/settings_rows.hpp"
#include "usb/console.hpp"

namespace quarven {

namespace {

constexpr float PAGE_MARGIN_X = 100.0f;
constexpr float PAGE_MARGIN_TOP = 40.0f;
constexpr float CARD_MARGIN = 15.0f;  // inside the 1 px outline
constexpr float CARD_OUTER_MARGIN = 5.0f;

void vspace(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

void label(float size, ImU32 colour, const char* text) {
    FontScope font(size);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// A framed card as wide as the page, holding one row: fill `background`, a 1 px outline,
// corner radius 8, 15 px inside the outline and 5 px above and below.
template <typename DrawRow>
void setting_card(const char* id, const ThemeColors& colours, DrawRow&& draw_row) {
    vspace(CARD_OUTER_MARGIN);
    // The padding is the card margin plus the 1 px outline, 16 px, so each card is the row height
    // plus 32 px tall.
    const float inset = CARD_MARGIN + 1.0f;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colours.background);
    ImGui::PushStyleColor(ImGuiCol_Border, colours.outline);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(inset, inset));
    const ImVec2 size(ImGui::GetContentRegionAvail().x, settings_row_height() + 2.0f * inset);
    ImGui::BeginChild(id, size, true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Popped once the child has begun, so the row inside draws with the page's style.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    draw_row();
    ImGui::EndChild();
    vspace(CARD_OUTER_MARGIN);
}

}  // namespace

Result<void> save_settings(const SettingsConfig& settings, const std::filesystem::path& config_dir) {
    struct stat info {};
    // Any stat failure, not only a missing directory, leads to create_directories. An error from
    // that ends the save before anything is serialised.
    if (::stat(config_dir.c_str(), &info) != 0) {
        std::error_code ec;
        std::filesystem::create_directories(config_dir, ec);
        if (ec) return make_error(ec.message());
    }
    Result<std::string> text = settings_config_to_toml(settings);
    // A serialisation error is passed on unchanged and no file is touched.
    if (!text) return make_error(text.error());
    return write_file_atomically(config_dir / "Settings.toml", text.value());
}

void section_header(const char* title) {
    label(16.0f, theme_colors(visuals_dark()).accent, title);
    vspace(10.0f);
}

void draw_settings_page(SettingsConfig& app_settings, const std::filesystem::path& config_dir) {
    // Every row only sets this one flag to true, so the file is written at most once per frame,
    // however many rows changed.
    bool changed = false;
    const ThemeColors colours = current_theme_colors();

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(PAGE_MARGIN_X, PAGE_MARGIN_TOP));
    // A zero size fills the rest of the parent window, and the 100 and 40 px page margins apply
    // through the forced window padding.
    ImGui::BeginChild("##settings_page", ImVec2(0.0f, 0.0f), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    // Every space on the page is explicit.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));

    vspace(10.0f);
    ImGui::BeginGroup();
    label(24.0f, strong_text_color(), "Settings");
    vspace(5.0f);
    label(BODY_FONT_SIZE, colours.weak_text,
          "Customize the appearance of the app. Switch between day and night themes, and so on.");
    ImGui::EndGroup();
    vspace(30.0f);

    section_header("Appearance");
    setting_card("##language_card", colours, [&] {
        language_settings_row(colours.accent, colours.text, colours.weak_text, colours.outline, app_settings.language,
                              changed);
    });
    vspace(10.0f);
    setting_card("##theme_card", colours,
                 [&] { theme_settings_row(colours.text, colours.weak_text, app_settings.theme, changed); });
    vspace(30.0f);

    section_header("Updates");
    setting_card("##auto_apply_card", colours, [&] {
        auto_apply_settings_row(colours.accent, colours.text, colours.weak_text, colours.outline,
                                app_settings.auto_apply, app_settings.auto_apply_interval, changed);
    });

    ImGui::PopStyleVar();
    ImGui::EndChild();

    // Saving waits until the child has ended and every row has had its chance to set the flag.
    if (changed) {
        const Result<void> saved = save_settings(app_settings, config_dir);
        if (!saved) err_line("Failed to save settings: " + saved.error());
    }
}

}  // namespace quarven
