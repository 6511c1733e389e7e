#pragma once

class QColor;
class QWidget;

namespace vx::controls {

// Paints the widget's own background in one colour.
void fillBackground(QWidget* widget, const QColor& color);

// norec: the white "Нет записей" panel a register or a book lays over its empty grid, hidden
// until needed. Clicks pass through to the grid under it, which keeps the focus and its keys.
QWidget* makeNoRecordsPanel(QWidget* parent);

} // namespace vx::controls
