#pragma once

namespace vx::frame { class MainWindow; }

namespace vx::pages {

// Tells the frame about every page and dialog the program has.
void registerPages(frame::MainWindow& window);

} // namespace vx::pages
