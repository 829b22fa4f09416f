#pragma once
// The home page: the welcome banner, the links to the maker's pages and the social links.

namespace quarven {

// Draws the whole page into the current ImGui window (the central panel) for one frame.
void home_page();

}  // namespace quarven
