// The embedded pictures and the fonts: every key the screens use resolves to a PNG of the
// size they draw it at, the embedded bytes are the files of assets/ and of the font packages,
// the monospace font of live values is JetBrains Mono, and unknown keys give nothing.

#include "app/assets.hpp"
#include "app/fonts.hpp"
#include "app/images.hpp"
#include "headless_gui.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarven::testing {
namespace {

namespace fs = std::filesystem;

struct PictureKey {
    std::string_view key;  // exactly as the screens write it
    int width;
    int height;
    bool aspect_only = false;  // width:height is a ratio, not a pixel size
    bool alpha = true;         // has an alpha channel (icons, overlays); the banner is opaque
};

// Every picture the program shows, with its size in pixels.
constexpr PictureKey PICTURE_KEYS[] = {
    // window icon and side menu
    {"bytes://../assets/icon.png", 100, 100},
    {"bytes://../assets/logogreen.png", 400, 123},
    {"bytes://../assets/sidemenu/home_dark.png", 100, 100},
    {"bytes://../assets/sidemenu/home_light.png", 100, 100},
    {"bytes://../assets/sidemenu/pedals_dark.png", 100, 100},
    {"bytes://../assets/sidemenu/pedals_light.png", 100, 100},
    {"bytes://../assets/sidemenu/handbrake_dark.png", 100, 100},
    {"bytes://../assets/sidemenu/handbrake_light.png", 100, 100},
    {"bytes://../assets/sidemenu/button_box_dark.png", 100, 100},
    {"bytes://../assets/sidemenu/button_box_light.png", 100, 100},
    {"bytes://../assets/sidemenu/settings_dark.png", 100, 100},
    {"bytes://../assets/sidemenu/settings_light.png", 100, 100},
    // toolbar and profile table buttons (drawn 24 x 24)
    {"bytes://../../assets/calibrate.png", 24, 24},
    {"bytes://../../assets/reset.png", 24, 24},
    {"bytes://../../assets/save.png", 24, 24},
    {"bytes://../../assets/undo.png", 24, 24},
    {"bytes://../../assets/delete.png", 24, 24},
    // settings rows (natural size 24 x 24) and the theme buttons (18 x 18)
    {"bytes://../../assets/language.png", 24, 24},
    {"bytes://../../assets/theme.png", 24, 24},
    {"bytes://../../assets/auto_save.png", 24, 24},
    {"bytes://../../assets/dark_mode.png", 18, 18},
    {"bytes://../../assets/light_mode.png", 18, 18},
    // home page
    {"bytes://../../assets/home_page/banner.png", 16, 9, true, false},
    {"bytes://../../assets/home_page/icons/website.png", 50, 50},
    {"bytes://../../assets/home_page/icons/shop.png", 50, 50},
    {"bytes://../../assets/home_page/icons/download.png", 50, 50},
    {"bytes://../../assets/home_page/icons/knowlegde.png", 50, 50},
    {"bytes://../../assets/home_page/icons/support.png", 50, 50},
    {"bytes://../../assets/home_page/icons/announcement.png", 50, 50},
    {"bytes://../../assets/home_page/social_icons/instagram.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/X.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/X_light.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/youtube.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/tiktok.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/reddit.png", 30, 30},
    {"bytes://../../assets/home_page/social_icons/discord.png", 30, 30},
    // button box picture: base, overlay above the LEDs, logo LED
    {"bytes://../../../assets/button_box/base.png", 420, 599},
    {"bytes://../../../assets/button_box/top.png", 420, 599},
    {"bytes://../../../assets/button_box/logo_led.png", 401, 123},
};

const fs::path ASSETS_DIR = fs::path(QUARVEN_SOURCE_DIR) / "assets";

// The part of a key after its last "assets/".
std::string path_below_assets(std::string_view key) { return std::string(key.substr(key.rfind("assets/") + 7)); }

std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool same_bytes(std::span<const unsigned char> a, const std::vector<unsigned char>& b) {
    return std::ranges::equal(a, b);
}

TEST(EmbeddedAssets, EveryKeyIsAPngOfItsSize) {
    for (const auto& entry : PICTURE_KEYS) {
        SCOPED_TRACE(entry.key);
        const auto bytes = embedded_asset(entry.key);
        ASSERT_FALSE(bytes.empty());
        int width = 0, height = 0, channels = 0;
        ASSERT_TRUE(stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
            << stbi_failure_reason();
        if (entry.aspect_only) {
            EXPECT_EQ(width * entry.height, height * entry.width) << width << " x " << height;
            EXPECT_GE(width, 1024);  // sharp at the size the home page shows it
        } else {
            EXPECT_EQ(width, entry.width);
            EXPECT_EQ(height, entry.height);
        }
        // 8-bit RGB(A); RGBA where transparency matters (tinted icons, the button box layers).
        EXPECT_EQ(channels, entry.alpha ? 4 : 3);
        EXPECT_FALSE(stbi_is_16_bit_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    }
}

TEST(EmbeddedAssets, EmbedsTheFilesOfTheAssetsFolder) {
    // The embedded bytes are the current files (a changed picture was rebuilt) ...
    std::set<std::string> listed;
    for (const auto& entry : PICTURE_KEYS) {
        SCOPED_TRACE(entry.key);
        const std::string path = path_below_assets(entry.key);
        listed.insert(path);
        EXPECT_TRUE(same_bytes(embedded_asset(entry.key), read_file(ASSETS_DIR / path)));
    }
    // ... and every picture in the folder is one the program uses.
    std::set<std::string> on_disk;
    for (const auto& file : fs::recursive_directory_iterator(ASSETS_DIR)) {
        if (file.path().extension() == ".png") {
            on_disk.insert(file.path().lexically_relative(ASSETS_DIR).generic_string());
        }
    }
    EXPECT_EQ(on_disk, listed);
}

TEST(EmbeddedAssets, PicturesDecodedAheadAreTheOnesShown) {
    EXPECT_EQ(embedded_pictures().size(), std::size(PICTURE_KEYS));
    release_images();
    decode_pictures_ahead();
    for (const auto& entry : PICTURE_KEYS) {
        SCOPED_TRACE(entry.key);
        const Image image = image_for(entry.key);
        EXPECT_NE(image.texture, nullptr);
        if (!entry.aspect_only) {
            EXPECT_EQ(image.width, static_cast<float>(entry.width));
            EXPECT_EQ(image.height, static_cast<float>(entry.height));
        }
    }
    release_images();
}

TEST(EmbeddedAssets, KeysAreMatchedOnThePathAfterTheLastAssetsFolder) {
    const auto save = embedded_asset("bytes://../../assets/save.png");
    ASSERT_FALSE(save.empty());
    for (std::string_view key : {"assets/save.png", "bytes://assets/save.png", "bytes://../../../assets/save.png",
                                 "/x/assets/y/assets/save.png"}) {
        const auto found = embedded_asset(key);
        EXPECT_EQ(found.data(), save.data()) << key;
        EXPECT_EQ(found.size(), save.size()) << key;
    }
    // The theme buttons' icon keys name their pictures the same way.
    EXPECT_EQ(embedded_asset("assets/dark_mode.png").data(),
              embedded_asset("bytes://../../assets/dark_mode.png").data());
}

TEST(EmbeddedAssets, UnknownKeysGiveNothing) {
    for (std::string_view key : {"",
                                 "save.png",
                                 "bytes://save.png",
                                 "bytes://../../assets/",
                                 "bytes://../../assets/nope.png",
                                 "bytes://../../assets/save.png/",
                                 "bytes://../../assets/SAVE.PNG",
                                 "bytes://../../assets/save",
                                 "bytes://../../assets/home_page",
                                 "bytes://../../assets/home_page/icons",
                                 "bytes://../../assets/save.png ",
                                 "bytes://../../assets/zzz.png",
                                 "bytes://../../assets/a.png",
                                 "montserrat",
                                 "Montserrat ",
                                 "bytes://Montserrat",
                                 "assets/Montserrat",
                                 "JetBrains",
                                 "jetbrains mono",
                                 "JetBrains Mono "}) {
        EXPECT_TRUE(embedded_asset(key).empty()) << '"' << key << '"';
    }
}

TEST(EmbeddedAssets, TheFontsAreTheTrueTypeFilesOfTheirPackages) {
    const struct {
        std::string_view key;
        const char* file;
    } fonts[] = {
        {"Montserrat", "node_modules/@expo-google-fonts/montserrat/500Medium/Montserrat_500Medium.ttf"},
        {"JetBrains Mono", "node_modules/@expo-google-fonts/jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf"},
    };
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.key);
        const auto bytes = embedded_asset(font.key);
        ASSERT_GE(bytes.size(), 4u);
        const unsigned char truetype[] = {0x00, 0x01, 0x00, 0x00};
        EXPECT_TRUE(std::equal(std::begin(truetype), std::end(truetype), bytes.begin()));
        EXPECT_TRUE(same_bytes(bytes, read_file(fs::path(QUARVEN_SOURCE_DIR) / font.file)));
    }
}

TEST(Fonts, LiveValuesUseJetBrainsMonoAt14PxWithDigitsOfOneWholeWidth) {
    HeadlessGui gui;
    const ImFont* mono = monospace_font();
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(mono->ConfigData, nullptr);
    const auto jetbrains = embedded_asset("JetBrains Mono");
    ASSERT_EQ(mono->ConfigData->FontDataSize, static_cast<int>(jetbrains.size())) << "not ImGui's bitmap font";
    EXPECT_TRUE(
        std::equal(jetbrains.begin(), jetbrains.end(), static_cast<const unsigned char*>(mono->ConfigData->FontData)));
    EXPECT_FLOAT_EQ(mono->FontSize, 14.0f);
    const float advance = mono->FindGlyph('0')->AdvanceX;
    EXPECT_EQ(advance, std::round(advance));
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_EQ(mono->FindGlyph(static_cast<ImWchar>(digit))->AdvanceX, advance) << digit;
    }
    EXPECT_NE(mono, font_of_size(14.0f)) << "the proportional body font is another font";
}

}  // namespace
}  // namespace quarven::testing
