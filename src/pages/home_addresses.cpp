// Every web address the application opens: the maker's pages and its social-media pages.
// Fixed here and nowhere else; all are https.

#include "pages/home_page.hpp"

namespace quarven {

namespace {

constexpr HomeLink HOME_LINKS[] = {
    {"Website", "website", "https://www.drovanix.com/"},
    {"Shop", "shop", "https://www.drovanix.com/shop"},
    {"Downloads", "download", "https://www.drovanix.com/downloads"},
    {"Knowledge Base", "knowlegde", "https://support.drovanix.com/knowledge-base"},
    {"Support", "support", "https://support.drovanix.com/contact"},
    {"Announcements", "announcement", "https://www.drovanix.com/announcements"},
};

constexpr SocialLink SOCIAL_LINKS[] = {
    {"instagram", "https://www.instagram.com/drovanix"}, {"X", "https://x.com/drovanix"},
    {"youtube", "https://www.youtube.com/@drovanix"},    {"tiktok", "https://www.tiktok.com/@drovanix"},
    {"reddit", "https://www.reddit.com/r/drovanix"},     {"discord", "https://discord.gg/drovanix"},
};

}  // namespace

std::span<const HomeLink> home_link_table() { return HOME_LINKS; }
std::span<const SocialLink> social_link_table() { return SOCIAL_LINKS; }

}  // namespace quarven
