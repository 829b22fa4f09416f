/*
 * Fills an ImGui font atlas from the embedded font bytes: Montserrat at every size in FONT_SIZES,
 * plus one font named "Monospace", with ImGui's own font standing in when the bytes are absent.
 * Both entry points check the atlas by that name first, so the fonts are never added twice. The
 * lookups at the end find fonts by that same name and by pixel size. g_montserrat records whether
 * the embedded Montserrat was used.
 */
#include "app/fonts.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "app/assets.hpp"

namespace quarven {

namespace {

// Marks the monospace font. is_monospace, holds_interface_fonts and body_font all recognise it by
// this name rather than by pointer.
constexpr const char* MONOSPACE_NAME = "Monospace";

// Latin-1, Latin Extended-A and the common punctuation (dashes, quotes, ellipsis).
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0};

// Written by add_interface_fonts and read by montserrat_installed; stays false until fonts are
// added.
bool g_montserrat = false;

bool is_monospace(const ImFont* font) {
    // A font without ConfigData counts as proportional.
    return font->ConfigData != nullptr && std::strcmp(font->ConfigData->Name, MONOSPACE_NAME) == 0;
}

ImFontConfig font_config(float size, const char* name) {
    ImFontConfig cfg;
    // Keeps the atlas from freeing bytes it does not own.
    cfg.FontDataOwnedByAtlas = false;  // the bytes are embedded in the binary
    cfg.SizePixels = size;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    std::snprintf(cfg.Name, sizeof(cfg.Name), "%s", name);
    return cfg;
}

}  // namespace

namespace {

// Every branch of add_interface_fonts adds a "Monospace" entry, so finding one means the whole set
// is already present.
bool holds_interface_fonts(const ImFontAtlas& atlas) {
    for (const ImFontConfig& cfg : atlas.ConfigData) {
        if (std::strcmp(cfg.Name, MONOSPACE_NAME) == 0) return true;
    }
    return false;
}

void add_interface_fonts(ImFontAtlas& atlas) {
    const std::span<const unsigned char> ttf = embedded_asset("Montserrat");
    // stb_truetype reads the bytes in place and never writes them.
    void* data = const_cast<unsigned char*>(ttf.data());
    const int data_size = static_cast<int>(ttf.size());
    // An empty span means embedded_asset did not know the key.
    g_montserrat = !ttf.empty();
    for (const float size : FONT_SIZES) {
        char name[40];
        // For example, 14.0 gives "Montserrat 14 px" through %g.
        std::snprintf(name, sizeof(name), "Montserrat %g px", static_cast<double>(size));
        ImFontConfig cfg = font_config(size, name);
        if (g_montserrat) {
            atlas.AddFontFromMemoryTTF(data, data_size, size, &cfg, GLYPH_RANGES);
        } else {
            // ImGui's font is added at the same size, so the atlas holds one proportional font per
            // entry of FONT_SIZES either way.
            atlas.AddFontDefault(&cfg);
        }
    }
    // The monospace font of live values: JetBrains Mono on whole pixels, so that every digit
    // takes the same whole number of pixels, with Montserrat for any glyph it lacks.
    const std::span<const unsigned char> mono_ttf = embedded_asset("JetBrains Mono");
    ImFontConfig mono = font_config(MONOSPACE_FONT_SIZE, MONOSPACE_NAME);
    mono.OversampleH = 1;
    mono.PixelSnapH = true;
    if (!mono_ttf.empty()) {
        atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(mono_ttf.data()), static_cast<int>(mono_ttf.size()),
                                   MONOSPACE_FONT_SIZE, &mono, GLYPH_RANGES);
        if (g_montserrat) {
            // Merged into the font just added: glyphs missing from JetBrains Mono are taken from
            // Montserrat, and the entry keeps the monospace name.
            ImFontConfig merge = font_config(MONOSPACE_FONT_SIZE, MONOSPACE_NAME);
            merge.MergeMode = true;
            atlas.AddFontFromMemoryTTF(data, data_size, MONOSPACE_FONT_SIZE, &merge, GLYPH_RANGES);
        }
    } else if (g_montserrat) {
        // Montserrat under the monospace name, so monospace_font still finds a match.
        atlas.AddFontFromMemoryTTF(data, data_size, MONOSPACE_FONT_SIZE, &mono, GLYPH_RANGES);
    } else {
        atlas.AddFontDefault(&mono);
    }
}

ImFont* body_font(const ImFontAtlas& atlas) {
    for (const ImFontConfig& cfg : atlas.ConfigData) {
        // The name test matters because the monospace font is also 14 px. The result is nullptr
        // when no match exists.
        if (!cfg.MergeMode && cfg.SizePixels == BODY_FONT_SIZE && std::strcmp(cfg.Name, MONOSPACE_NAME) != 0) {
            return cfg.DstFont;
        }
    }
    return nullptr;
}

}  // namespace

void install_fonts(ImGuiIO& io) {
    if (!holds_interface_fonts(*io.Fonts)) add_interface_fonts(*io.Fonts);
    io.FontDefault = body_font(*io.Fonts);
}

void build_font_atlas(ImFontAtlas& atlas) {
    if (!holds_interface_fonts(atlas)) add_interface_fonts(atlas);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Called only for its side effect of rasterising the atlas; the pixel data is not used here.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
}

bool montserrat_installed() { return g_montserrat; }

ImFont* font_of_size(float size) {
    ImGuiIO& io = ImGui::GetIO();
    ImFont* best = nullptr;
    float best_distance = 0;
    for (ImFont* font : io.Fonts->Fonts) {
        if (is_monospace(font)) continue;
        // Nearest by absolute difference, and a tie keeps the earlier font. For example, 18 is 2
        // away from both 16 and 20, and 16 wins.
        const float distance = std::fabs(font->FontSize - size);
        if (best == nullptr || distance < best_distance) {
            best = font;
            best_distance = distance;
        }
    }
    return best != nullptr ? best : ImGui::GetFont();
}

ImFont* monospace_font() {
    ImGuiIO& io = ImGui::GetIO();
    for (ImFont* font : io.Fonts->Fonts) {
        if (is_monospace(font)) return font;
    }
    return font_of_size(MONOSPACE_FONT_SIZE);
}

}  // namespace quarven
