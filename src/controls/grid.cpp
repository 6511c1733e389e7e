#include "controls/grid.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace vx::controls {

namespace {
constexpr int kNotch = 120;
}

Grid::Grid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void Grid::wheelEvent(QWheelEvent* event)
{
    const int distance = event->angleDelta().y();
    if (distance == 0) {
        QTableView::wheelEvent(event); // a sideways wheel
        return;
    }
    event->accept();
    if (!viewport()->rect().contains(event->position().toPoint()))
        return;
    QScrollBar::SliderAction step;
    if (distance == kNotch)
        step = QAbstractSlider::SliderSingleStepSub;
    else if (distance == -kNotch)
        step = QAbstractSlider::SliderSingleStepAdd;
    else
        step = distance > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd;
    verticalScrollBar()->triggerAction(step);
}

} // namespace vx::controls
