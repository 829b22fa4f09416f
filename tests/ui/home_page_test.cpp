// The home page: its layout inside the window, the links and social buttons opening their
// addresses through the replaceable opener (no browser starts), tooltips, themed icons.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "headless_gui.hpp"
#include "pages/home_page.hpp"

namespace quarven::testing {
namespace {

// The central panel of the 1380 x 780 window, right of the 130 px side menu.
const ImVec2 PANEL_POS(130, 0);
// The panel is the 1380 px window minus the 130 px side menu, by the full 780 px height.
const ImVec2 PANEL_SIZE(1250, 780);

// Records the addresses instead of opening a browser, for the life of the fixture.
class HomePageTest : public ::testing::Test {
protected:
    // The opener is replaced for the fixture's lifetime and the previous one is kept. The
    // destructor restores it, so later tests see the opener as it was.
    HomePageTest() {
        previous_ = set_url_opener([this](const std::string& url) { opened.push_back(url); });
    }
    ~HomePageTest() override { set_url_opener(previous_); }

    // The theme is applied at the start of every frame, so changing gui.theme shows from the next
    // frame on. Zero padding is pushed only around Begin, which reads it, and popped right after.
    void draw() {
        apply_theme_visuals(gui.context(), gui.theme);
        ImGui::SetNextWindowPos(PANEL_POS);
        ImGui::SetNextWindowSize(PANEL_SIZE);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("central", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        draw_home_page();
        ImGui::End();
    }

    // This computes the same rectangles from the panel, the 32 px font's size and the current
    // frame padding. It is called after a frame, so the style it reads is the one the page drew
    // with.
    HomeLayout layout() const {
        return home_layout(PANEL_POS, PANEL_SIZE, font_of_size(32)->FontSize, ImGui::GetStyle().FramePadding);
    }

    std::function<void()> frame_fn() {
        return [this] { draw(); };
    }

    HeadlessGui gui;
    std::vector<std::string> opened;

private:
    UrlOpener previous_;
};

bool inside(const ImRect& outer, const ImRect& inner) { return outer.Contains(inner); }

// ImGui names the first tooltip window "##Tooltip_00". Active is true only when that window was
// begun in the last frame.
bool tooltip_shown() {
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
}

// A texture counts only when a draw command that uses it actually has elements.
bool frame_uses_texture(ImTextureID texture) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
        for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer) {
            if (cmd.TextureId == texture && cmd.ElemCount > 0) return true;
        }
    }
    return false;
}

// The expected values fit centring a 691.5625 px block with an 80 px floor. At 1000, (1000 -
// 691.5625) / 2 = 154.21875. At 851.5625 the centred offset is exactly 80, so it and every smaller
// height give 80.
TEST(HomeLayoutTest, TopOffsetCentresTheBlockButKeeps80PxAtTheTop) {
    struct Case {
        float height;
        float offset;
    };
    for (const Case c : {Case{700, 80}, Case{780, 80}, Case{851.5625f, 80}, Case{1000, 154.21875f}}) {
        EXPECT_FLOAT_EQ(home_top_offset(c.height), c.offset) << c.height;
    }
}

TEST_F(HomePageTest, EverythingStaysInsideTheCentralPanel) {
    gui.frame(frame_fn());
    const HomeLayout l = layout();
    const ImRect panel(PANEL_POS, ImVec2(PANEL_POS.x + PANEL_SIZE.x, PANEL_POS.y + PANEL_SIZE.y));
    EXPECT_TRUE(inside(panel, l.block));
    EXPECT_TRUE(inside(panel, l.banner_frame));
    EXPECT_TRUE(inside(panel, l.side_frame));
    // The banner frame begins 20 px into the panel, at x 150.
    EXPECT_FLOAT_EQ(l.banner_frame.Min.x, PANEL_POS.x + 20);
    EXPECT_FLOAT_EQ(l.side_frame.Min.x, l.banner_frame.Max.x + 20);
    EXPECT_FLOAT_EQ(l.top_offset, 80);
    // The frames' 1 px outlines lie within their margins: the banner's frame is the 1025 x
    // 651.5625 area with 20 px all round, as high as the side column, which starts at x 1235.
    EXPECT_FLOAT_EQ(l.banner_frame.GetWidth(), 1065.0f);
    EXPECT_FLOAT_EQ(l.banner_frame.GetHeight(), 691.5625f);
    EXPECT_FLOAT_EQ(l.side_frame.Min.x, 1235.0f);
    EXPECT_FLOAT_EQ(l.side_frame.Min.y, l.banner_frame.Min.y);
    EXPECT_FLOAT_EQ(l.picture.Min.x, l.banner_frame.Min.x + 20);
    // The first link sits 20 px below the side frame's top, as two 10 px steps.
    EXPECT_FLOAT_EQ(l.links[0].Min.y, l.side_frame.Min.y + 10 + 10);

    // The picture keeps its size and lies within the banner's frame, below the title.
    EXPECT_FLOAT_EQ(l.picture.GetWidth(), HOME_BANNER_WIDTH);
    EXPECT_FLOAT_EQ(l.picture.GetHeight(), HOME_PICTURE_HEIGHT);
    EXPECT_TRUE(inside(l.banner_frame, l.picture));
    // The title's top plus the 32 px font's size is where the title ends; the picture must start
    // at or below that.
    EXPECT_GE(l.picture.Min.y, l.title_pos.y + font_of_size(32)->FontSize);

    // Buttons keep their sizes, stay in the side frame and do not overlap.
    std::vector<ImRect> buttons(l.links.begin(), l.links.end());
    buttons.insert(buttons.end(), l.socials.begin(), l.socials.end());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_TRUE(inside(l.side_frame, buttons[i])) << i;
        for (std::size_t j = i + 1; j < buttons.size(); ++j) EXPECT_FALSE(buttons[i].Overlaps(buttons[j])) << i << j;
    }
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // Link buttons are 50 px wide plus padding on both sides; social buttons are 30 px wide plus
    // the same padding.
    EXPECT_FLOAT_EQ(l.links[0].GetWidth(), 50 + 2 * pad.x);
    EXPECT_FLOAT_EQ(l.socials[0].GetWidth(), 30 + 2 * pad.x);
    EXPECT_FLOAT_EQ(l.socials[1].Min.x - l.socials[0].Max.x, 15);
    // Social button 1 sits 15 px right of button 0, and button 2 starts a new row 15 px below
    // button 0.
    EXPECT_FLOAT_EQ(l.socials[2].Min.y - l.socials[0].Max.y, 15);
}

// The clicks go in table order and the expected list is built in the same order. The comparison
// therefore also checks that each click opens its address exactly once and that no click opens
// another's.
TEST_F(HomePageTest, EachButtonOpensItsOwnAddressOnce) {
    gui.frame(frame_fn());
    const HomeLayout l = layout();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < l.links.size(); ++i) {
        gui.click(l.links[i].GetCenter(), frame_fn());
        expected.emplace_back(home_link_table()[i].url);
    }
    for (std::size_t i = 0; i < l.socials.size(); ++i) {
        gui.click(l.socials[i].GetCenter(), frame_fn());
        expected.emplace_back(social_link_table()[i].url);
    }
    EXPECT_EQ(opened, expected);
}

TEST_F(HomePageTest, ClicksOutsideTheButtonsOpenNothing) {
    gui.frame(frame_fn());
    const HomeLayout l = layout();
    gui.click(l.picture.GetCenter(), frame_fn());
    // This point lies 11 px below the first link, in the gap before the next one.
    gui.click(ImVec2(l.links[0].GetCenter().x, l.links[0].Max.y + 11), frame_fn());  // between two links
    EXPECT_TRUE(opened.empty());
}

TEST_F(HomePageTest, LinksShowTheirLabelAsTooltipSocialButtonsNone) {
    gui.frame(frame_fn());
    const HomeLayout l = layout();
    // Two frames pass before checking, because the tooltip window is begun in a frame after the
    // hover is seen.
    gui.mouse_move(l.links[1].GetCenter());
    gui.frame(frame_fn());
    gui.frame(frame_fn());
    EXPECT_TRUE(tooltip_shown());

    gui.mouse_move(l.socials[0].GetCenter());
    gui.frame(frame_fn());
    gui.frame(frame_fn());
    EXPECT_FALSE(tooltip_shown());
}

TEST_F(HomePageTest, XButtonShowsTheIconForTheThemeInForce) {
    const Image dark_x = image_for(social_icon("X", true));
    const Image light_x = image_for(social_icon("X", false));
    // Both icons must have loaded; otherwise two null textures would compare equal and the checks
    // below would be meaningless.
    ASSERT_NE(dark_x.texture, nullptr);
    ASSERT_NE(light_x.texture, nullptr);
    // The new theme takes effect in the frame drawn next, through draw's apply_theme_visuals call.
    gui.theme = Theme::Light;
    gui.frame(frame_fn());
    EXPECT_TRUE(frame_uses_texture(light_x.texture));
    EXPECT_FALSE(frame_uses_texture(dark_x.texture));
    gui.theme = Theme::Dark;
    gui.frame(frame_fn());
    EXPECT_TRUE(frame_uses_texture(dark_x.texture));
    EXPECT_FALSE(frame_uses_texture(light_x.texture));
}

TEST(HomeIcons, OnlyTheXIconDependsOnTheTheme) {
    EXPECT_EQ(social_icon("X", true), "bytes://../../assets/home_page/social_icons/X.png");
    EXPECT_EQ(social_icon("X", false), "bytes://../../assets/home_page/social_icons/X_light.png");
    for (const char* name : {"instagram", "youtube", "tiktok", "reddit", "discord"}) {
        EXPECT_EQ(social_icon(name, true), social_icon(name, false)) << name;
        EXPECT_EQ(social_icon(name, true), std::string("bytes://../../assets/home_page/social_icons/") + name + ".png");
    }
    // A name with no icon of its own gets the discord icon. "x" in lower case is such a name,
    // since the comparison is exact.
    EXPECT_EQ(social_icon("mastodon", true), social_icon("discord", true));
    EXPECT_EQ(social_icon("x", true), social_icon("discord", true));  // names compare exactly
    EXPECT_EQ(home_link_icon("knowlegde"), "bytes://../../assets/home_page/icons/knowlegde.png");
    // The link icon id is spelled "knowlegde" in the table, and "knowledge" is not a known id, so
    // it gets the website icon.
    EXPECT_EQ(home_link_icon("knowledge"), home_link_icon("website"));
}

// Both tables are fixed in the order the page shows them. Each link's icon path is built from its
// id.
TEST(HomeAddresses, FixedTablesInShownOrderAllHttps) {
    const std::vector<std::pair<std::string, std::string>> links = {
        {"Website", "website"},          {"Shop", "shop"},       {"Downloads", "download"},
        {"Knowledge Base", "knowlegde"}, {"Support", "support"}, {"Announcements", "announcement"}};
    ASSERT_EQ(home_link_table().size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const HomeLink& link = home_link_table()[i];
        EXPECT_EQ(link.label, links[i].first);
        EXPECT_EQ(link.id, links[i].second);
        EXPECT_EQ(home_link_icon(link.id), "bytes://../../assets/home_page/icons/" + std::string(link.id) + ".png");
    }
    // rfind with a start of 0 matches only at the beginning, so each of these checks is a prefix
    // test.
    EXPECT_EQ(home_link_table()[0].url.rfind("https://www.drovanix.com/", 0), 0u);
    EXPECT_EQ(home_link_table()[3].url.rfind("https://support.drovanix.com/", 0), 0u);
    EXPECT_EQ(home_link_table()[4].url.rfind("https://support.drovanix.com/", 0), 0u);

    const std::vector<std::string> names = {"instagram", "X", "youtube", "tiktok", "reddit", "discord"};
    ASSERT_EQ(social_link_table().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(social_link_table()[i].name, names[i]);
        // Each social address must contain the same site name, found anywhere in the string.
        EXPECT_NE(social_link_table()[i].url.find("drovanix"), std::string_view::npos);
    }
    for (const HomeLink& l : home_link_table()) EXPECT_EQ(l.url.rfind("https://", 0), 0u) << l.url;
    for (const SocialLink& s : social_link_table()) EXPECT_EQ(s.url.rfind("https://", 0), 0u) << s.url;
}

}  // namespace
}  // namespace quarven::testing
