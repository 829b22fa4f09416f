#pragma once
// The home page: the welcome banner and, beside it, a column of links to the maker's web pages
// above a grid of buttons to its social-media pages. A click opens the page in the browser.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/theme.hpp"

namespace quarven {

// One entry of the link column: its tooltip, the id that picks its icon, the page it opens.
struct HomeLink {
    std::string_view label;
    std::string_view id;
    std::string_view url;
};

// One button of the social grid: the service's name (it picks the icon) and the page.
struct SocialLink {
    std::string_view name;
    std::string_view url;
};

// The six links and the six social pages, in the order shown (home_addresses.cpp).
std::span<const HomeLink> home_link_table();
std::span<const SocialLink> social_link_table();

// The picture key of a link's icon by its id (the website icon for an unknown id).
std::string_view home_link_icon(std::string_view id);
// The picture key of a social button's icon by name; "X" has a dark and a light variant.
std::string_view social_icon(std::string_view name, bool dark);

// Opening a page in the user's browser. The default opener hands the address to SDL_OpenURL,
// which starts the desktop's opener directly (no shell). Tests replace it; a null opener
// restores the default. Returns the opener it replaced.
using UrlOpener = std::function<void(const std::string& url)>;
UrlOpener set_url_opener(UrlOpener opener);
void open_url(const std::string& url);

// Where everything on the page goes, for a central panel at origin with this much room.
struct HomeLayout {
    float top_offset = 0;
    ImRect banner_frame;  // the outline of the banner's frame
    ImVec2 title_pos;     // top-left corner of the welcome title
    ImRect picture;
    ImRect side_frame;  // the outline of the side column's frame
    std::array<ImRect, 6> links;
    std::array<ImRect, 6> socials;  // grid order: two per row
    ImRect block;                   // everything drawn
};

// Page geometry (logical pixels).
inline constexpr float HOME_BANNER_WIDTH = 1025.0f;
inline constexpr float HOME_BANNER_HEIGHT = 651.5625f;
inline constexpr float HOME_PICTURE_HEIGHT = 576.5625f;
inline constexpr float HOME_SIDE_WIDTH = 120.0f;
inline constexpr float HOME_BLOCK_HEIGHT = 691.5625f;
inline constexpr float HOME_MIN_TOP_OFFSET = 80.0f;

// The vertical offset of the page's block: centred in the panel, never closer than 80 px to
// its top.
float home_top_offset(float available_height);

// title_height: the welcome title's line height; button_padding: the padding around the
// pictures of the link and social buttons.
HomeLayout home_layout(ImVec2 origin, ImVec2 available, float title_height, ImVec2 button_padding);

// Draws the whole page into the current ImGui window, from its cursor.
void draw_home_page();

}  // namespace quarven
