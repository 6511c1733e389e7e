#pragma once

namespace vx::frame {
class Frame;
class LeftMenu;
} // namespace vx::frame

namespace vx::pages {

// "Поиск" in the left panel of the money pages: a heading and the link to the search page.
void addSearchLink(frame::LeftMenu* menu, frame::Frame& frame);

} // namespace vx::pages
