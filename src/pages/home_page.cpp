/*
 * Lays out and paints the home page. home_layout computes every rectangle from the cursor
 * position, the available room, the title's line height and the frame padding. draw_home_page then
 * paints the banner frame, title, picture, side frame, link column and social grid from that one
 * layout. Buttons are invisible ImGui buttons with a hover fill, and their icons are painted over
 * them. Clicks go to open_url, which uses a replaceable opener held in a function-local static.
 * Everything is painted straight to the draw list, so a Dummy the size of the block reserves the
 * space afterwards.
 */
#include "pages/home_page.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "app/fonts.hpp"
#include "app/images.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

constexpr float GAP = 20.0f;
constexpr float FRAME_STROKE = 1.0f;
constexpr float BANNER_MARGIN = 20.0f;
constexpr float SIDE_MARGIN = 10.0f;
constexpr float CORNER_RADIUS = 10.0f;
constexpr float TITLE_FONT_SIZE = 32.0f;
constexpr float TITLE_LETTER_SPACING = 2.0f;
constexpr float TITLE_SPACE = 35.0f;  // above and below the title, when the banner has room
constexpr float LINK_ICON_SIZE = 50.0f;
constexpr float LINK_TOP_SPACE = 10.0f;
constexpr float LINK_SPACING = 22.0f;
constexpr float SOCIAL_ICON_SIZE = 30.0f;
constexpr float SOCIAL_SPACING = 15.0f;
constexpr float SOCIAL_AREA_HEIGHT = 140.0f;
constexpr float SIDE_BOTTOM_SPACE = 10.0f;

constexpr const char* WELCOME_TITLE = "WELCOME TO THE QUARVEN";
constexpr const char* BANNER_PICTURE = "bytes://../../assets/home_page/banner.png";

// The opener is created on first use; while it holds an empty std::function, open_url falls back
// to SDL.
UrlOpener& url_opener() {
    static UrlOpener opener;
    return opener;
}

// Builds a rectangle from its top-left corner and its size.
ImRect rect_at(ImVec2 min, ImVec2 size) { return ImRect(min, ImVec2(min.x + size.x, min.y + size.y)); }

// Fill white (dark visuals) or black (light) at alpha 30, a 1 px outline, corner radius 10. The
// frames' heights are fractional: they are painted on whole pixels, so that the outline is crisp.
void draw_frame(const ImRect& frame, ImU32 outline) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImRect r = on_pixels(frame);
    const ImU32 fill = visuals_dark() ? IM_COL32(255, 255, 255, 30) : IM_COL32(0, 0, 0, 30);
    draw->AddRectFilled(r.Min, r.Max, fill, CORNER_RADIUS);
    draw->AddRect(r.Min, r.Max, outline, CORNER_RADIUS, 0, FRAME_STROKE);
}

// The title with extra space after every letter; painted, so never parsed as a format.
void draw_spaced_text(ImFont* font, ImVec2 pos, ImU32 colour, std::string_view text, float spacing) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float x = pos.x;
    for (const char ch : text) {
        // Each byte of the ASCII title is drawn as its own one-character text, so the extra
        // spacing can be added after it.
        draw->AddText(font, font->FontSize, ImVec2(x, pos.y), colour, &ch, &ch + 1);
        // The byte goes through unsigned char before widening, so values above 127 never become
        // negative code points.
        x += font->GetCharAdvance(static_cast<ImWchar>(static_cast<unsigned char>(ch))) + spacing;
    }
}

// A button the size of r showing nothing of its own but a fill in the hover colour while the
// pointer is over it or it is pressed. Returns true when clicked.
bool picture_button(std::string_view id, const ImRect& r, ImU32 hover) {
    ImGui::SetCursorScreenPos(r.Min);
    // Every button shares the label "##button", so pushing the id's characters keeps their ImGui
    // ids distinct.
    ImGui::PushID(id.data(), id.data() + id.size());
    const bool clicked = ImGui::InvisibleButton("##button", r.GetSize());
    ImGui::PopID();
    // These queries refer to the invisible button just submitted, and the fill is painted before
    // the caller draws the icon over it.
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
        ImGui::GetWindowDrawList()->AddRectFilled(r.Min, r.Max, hover, current_visuals().hovered.rounding);
    }
    return clicked;
}

// Insets both sides by `by`. For example, with padding (4, 3) a 58 x 56 link rectangle shrinks
// back to the 50 x 50 icon.
ImRect shrink(const ImRect& r, ImVec2 by) {
    return ImRect(ImVec2(r.Min.x + by.x, r.Min.y + by.y), ImVec2(r.Max.x - by.x, r.Max.y - by.y));
}

void home_banner(const HomeLayout& layout, ImU32 title_colour) {
    ImFont* font = font_of_size(TITLE_FONT_SIZE);
    draw_spaced_text(font, layout.title_pos, title_colour, WELCOME_TITLE, TITLE_LETTER_SPACING);
    const Image picture = image_for(BANNER_PICTURE);
    // Without a texture the title still shows and only the picture is skipped.
    if (picture.texture != nullptr) {
        ImGui::GetWindowDrawList()->AddImageRounded(picture.texture, layout.picture.Min, layout.picture.Max,
                                                    ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, CORNER_RADIUS);
    }
}

void home_links(const HomeLayout& layout, ImU32 hover, ImU32 tint, ImVec2 padding) {
    const std::span<const HomeLink> links = home_link_table();
    // The loop is bounded by both sizes, so a longer link table never indexes past the six layout
    // rectangles.
    for (std::size_t i = 0; i < links.size() && i < layout.links.size(); ++i) {
        const HomeLink& link = links[i];
        const ImRect& r = layout.links[i];
        const bool clicked = picture_button(link.id, r, hover);
        // The label is passed through "%.*s" with its length, so it is never read as a format and
        // need not be null-terminated.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(link.label.size()), link.label.data());
        const Image icon = image_for(home_link_icon(link.id));
        if (icon.texture != nullptr) {
            const ImRect picture = shrink(r, padding);
            ImGui::GetWindowDrawList()->AddImage(icon.texture, picture.Min, picture.Max, ImVec2(0, 0), ImVec2(1, 1),
                                                 tint);
        }
        // The click recorded earlier is acted on after the icon is drawn; the view is copied into
        // a std::string because open_url takes one.
        if (clicked) open_url(std::string(link.url));
    }
}

void social_icon_button(std::string_view name, std::string_view url, const ImRect& r, ImU32 hover, ImVec2 padding) {
    const bool clicked = picture_button(name, r, hover);
    const Image icon = image_for(social_icon(name, visuals_dark()));
    if (icon.texture != nullptr) {
        const ImRect picture = shrink(r, padding);
        ImGui::GetWindowDrawList()->AddImageRounded(icon.texture, picture.Min, picture.Max, ImVec2(0, 0), ImVec2(1, 1),
                                                    IM_COL32_WHITE, 2.0f);
    }
    if (clicked) open_url(std::string(url));
}

void social_links(const HomeLayout& layout, ImU32 hover, ImVec2 padding) {
    const std::span<const SocialLink> socials = social_link_table();
    for (std::size_t i = 0; i < socials.size() && i < layout.socials.size(); ++i) {
        social_icon_button(socials[i].name, socials[i].url, layout.socials[i], hover, padding);
    }
}

void home_panel(const HomeLayout& layout, const ThemeColors& colours, ImVec2 padding) {
    draw_frame(layout.side_frame, colours.outline);
    // Links use the border colour as their hover fill and the accent colour as their icon tint;
    // social icons are drawn untinted.
    home_links(layout, colours.border, colours.accent, padding);
    social_links(layout, colours.border, padding);
}

}  // namespace

// The ids are tested in order, and any other id, the empty one included, gets the website icon.
std::string_view home_link_icon(std::string_view id) {
    if (id == "shop") return "bytes://../../assets/home_page/icons/shop.png";
    if (id == "download") return "bytes://../../assets/home_page/icons/download.png";
    if (id == "knowlegde") return "bytes://../../assets/home_page/icons/knowlegde.png";
    if (id == "support") return "bytes://../../assets/home_page/icons/support.png";
    if (id == "announcement") return "bytes://../../assets/home_page/icons/announcement.png";
    return "bytes://../../assets/home_page/icons/website.png";
}

// Only "X" depends on the visuals; a name not listed here gets the last icon.
std::string_view social_icon(std::string_view name, bool dark) {
    if (name == "X") {
        return dark ? "bytes://../../assets/home_page/social_icons/X.png"
                    : "bytes://../../assets/home_page/social_icons/X_light.png";
    }
    if (name == "instagram") return "bytes://../../assets/home_page/social_icons/instagram.png";
    if (name == "youtube") return "bytes://../../assets/home_page/social_icons/youtube.png";
    if (name == "tiktok") return "bytes://../../assets/home_page/social_icons/tiktok.png";
    if (name == "reddit") return "bytes://../../assets/home_page/social_icons/reddit.png";
    return "bytes://../../assets/home_page/social_icons/discord.png";
}

// Swapping puts the new opener in place and leaves the old one in the parameter, which is then
// returned.
UrlOpener set_url_opener(UrlOpener opener) {
    std::swap(url_opener(), opener);
    return opener;
}

// An opener that is set always takes precedence; SDL_OpenURL is used only while the opener is
// empty.
void open_url(const std::string& url) {
    if (url_opener()) {
        url_opener()(url);
        return;
    }
    // The page learns nothing of success or failure: the browser reports for itself.
    (void)SDL_OpenURL(url.c_str());
}

// With 900 px available, the offset is (900 - 691.5625) / 2 = 104.22. With 700 px it would be
// 4.22, so it is raised to 80.
float home_top_offset(float available_height) {
    return std::max((available_height - HOME_BLOCK_HEIGHT) / 2.0f, HOME_MIN_TOP_OFFSET);
}

HomeLayout home_layout(ImVec2 origin, ImVec2 available, float title_height, ImVec2 padding) {
    HomeLayout l;
    l.top_offset = home_top_offset(available.y);
    const float row_top = origin.y + l.top_offset;

    // The banner's frame: a 20 px margin around the 1025 x 651.5625 area, its 1 px outline lying
    // within the margin.
    const float banner_inset = BANNER_MARGIN;
    // This gives 1065 x 691.5625. That height equals HOME_BLOCK_HEIGHT, so row_height is 691.5625
    // and the banner is not shifted down.
    const ImVec2 banner_size(HOME_BANNER_WIDTH + 2 * banner_inset, HOME_BANNER_HEIGHT + 2 * banner_inset);
    const float row_height = std::max(banner_size.y, HOME_BLOCK_HEIGHT);
    l.banner_frame = rect_at(ImVec2(origin.x + GAP, row_top + (row_height - banner_size.y) / 2.0f), banner_size);
    const ImVec2 area(l.banner_frame.Min.x + banner_inset, l.banner_frame.Min.y + banner_inset);

    // The title's spaces shrink so that title and picture fit the banner area together.
    const float room = HOME_BANNER_HEIGHT - HOME_PICTURE_HEIGHT - title_height;
    // room is 75 minus the title height. A 32 px title gives room 43 and spaces of 21.5; a title
    // of 5 px or less gives the full 35. Negative room gives 0.
    const float title_space = std::clamp(room / 2.0f, 0.0f, TITLE_SPACE);
    l.title_pos = ImVec2(area.x, area.y + title_space);
    l.picture = rect_at(ImVec2(area.x, l.title_pos.y + title_height + title_space),
                        ImVec2(HOME_BANNER_WIDTH, HOME_PICTURE_HEIGHT));

    // The side column and its frame (10 px margin, the 1 px outline within it, as the banner's).
    l.side_frame = rect_at(ImVec2(l.banner_frame.Max.x + GAP, row_top + (row_height - HOME_BLOCK_HEIGHT) / 2.0f),
                           ImVec2(HOME_SIDE_WIDTH, HOME_BLOCK_HEIGHT));
    const float side_inset = SIDE_MARGIN;
    const ImVec2 inner(l.side_frame.Min.x + side_inset, l.side_frame.Min.y + side_inset);
    // With a 10 px margin the inner area is 100 wide and 671.5625 high.
    const float inner_w = HOME_SIDE_WIDTH - 2 * side_inset;
    const float inner_h = HOME_BLOCK_HEIGHT - 2 * side_inset;

    // Links: top-down, centred, from 10 px below the top of their area.
    const float links_h = std::max(inner_h - SOCIAL_AREA_HEIGHT - SIDE_BOTTOM_SPACE, 0.0f);
    const ImVec2 link_size(LINK_ICON_SIZE + 2 * padding.x, LINK_ICON_SIZE + 2 * padding.y);
    float y = inner.y + LINK_TOP_SPACE;
    // With padding (4, 3) each link is 58 x 56 and the step is 78. The sixth link then spans 400
    // to 456 below the inner top, above the grid.
    for (ImRect& r : l.links) {
        r = rect_at(ImVec2(inner.x + (inner_w - link_size.x) / 2.0f, y), link_size);
        y += link_size.y + LINK_SPACING;
    }

    // Social grid: two columns, 15 px apart both ways, centred in the area below the links.
    const ImVec2 social_size(SOCIAL_ICON_SIZE + 2 * padding.x, SOCIAL_ICON_SIZE + 2 * padding.y);
    // With padding (4, 3) each social button is 38 x 36, so the grid is 91 wide and is offset by
    // (100 - 91) / 2 = 4.5.
    const float grid_w = social_size.x * 2 + SOCIAL_SPACING;
    const float offset = std::max((inner_w - grid_w) / 2.0f, 0.0f);
    const ImVec2 grid(inner.x + offset, inner.y + links_h);
    for (std::size_t i = 0; i < l.socials.size(); ++i) {
        // Index i fills column i % 2 of row i / 2; for example, i = 3 lands in column 1 of row 1.
        const float col = static_cast<float>(i % 2);
        const float row = static_cast<float>(i / 2);
        l.socials[i] = rect_at(
            ImVec2(grid.x + col * (social_size.x + SOCIAL_SPACING), grid.y + row * (social_size.y + SOCIAL_SPACING)),
            social_size);
    }

    // The block runs from origin.x to GAP past the side frame, over the row's height, and it sizes
    // the Dummy below.
    l.block = ImRect(ImVec2(origin.x, row_top), ImVec2(l.side_frame.Max.x + GAP, row_top + row_height));
    return l;
}

void draw_home_page() {
    const ThemeColors colours = current_theme_colors();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // The title height is the FontSize of the same font home_banner draws the title with, so
    // layout and painting agree.
    const HomeLayout layout = home_layout(origin, available, font_of_size(TITLE_FONT_SIZE)->FontSize, padding);

    // The banner frame is painted first, so its translucent fill lies under the title and the
    // picture.
    draw_frame(layout.banner_frame, colours.outline);
    home_banner(layout, colours.title_text);
    home_panel(layout, colours, padding);

    // The cursor returns to origin before the Dummy, so the reserved size, measured from origin,
    // covers the top offset and the whole block.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(layout.block.Max.x - origin.x, layout.block.Max.y - origin.y));
}

}  // namespace quarven
