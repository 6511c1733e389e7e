#pragma once

class QHBoxLayout;
class QWidget;

namespace vx::pages {

// Paints the page white and gives it the row, without margins, that holds its dark left bar and
// its contents side by side.
QHBoxLayout* pageRow(QWidget* page);

} // namespace vx::pages
