/*
 * A table view and a delegate shared by the program's lists: the delegate regroups the digits of
 * right-aligned cells for painting, and the view adds row-wise wheel scrolling and tooltips. A
 * tooltip takes the path viewportEvent, then cutText, then GridDelegate::shownText, so the width
 * test measures the grouped text that is painted and not the model's plain text. When nothing is
 * cut, the model's ToolTipRole is used instead, and either text is passed through literalTip.
 */
#include "controls/grid.h"
#include "controls/literal_tip.h"

#include "store/amounts.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

namespace vx::controls {

namespace {
// One wheel notch in Qt's angle units, eighths of a degree, so 120 is 15 degrees.
constexpr int kNotch = 120;
}

QString GridDelegate::shownText(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant align = index.data(Qt::TextAlignmentRole);
    // This is the same right-alignment test initStyleOption uses, so a tooltip measures exactly
    // the text that is painted.
    if (align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight))
        return store::shownAmounts(text);
    return text;
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The base call has already filled displayAlignment from the model's TextAlignmentRole.
    if (option->displayAlignment & Qt::AlignRight)
        option->text = store::shownAmounts(option->text);
}

Grid::Grid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setObjectName(QStringLiteral("Grid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling per item makes one single step of the scroll bar exactly one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void Grid::wheelEvent(QWheelEvent* event)
{
    const int distance = event->angleDelta().y();
    if (distance == 0) {
        QTableView::wheelEvent(event); // a sideways wheel
        return;
    }
    // The wheel event is accepted even outside the rows, so it does not pass on to an enclosing
    // scroll area.
    event->accept();
    if (!viewport()->rect().contains(event->position().toPoint()))
        return;
    QScrollBar::SliderAction step;
    // Only an exact notch moves one row: a trackpad's 40 or an accumulated 240 moves a whole page.
    // A positive distance scrolls up.
    if (distance == kNotch)
        step = QAbstractSlider::SliderSingleStepSub;
    else if (distance == -kNotch)
        step = QAbstractSlider::SliderSingleStepAdd;
    else
        step = distance > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd;
    verticalScrollBar()->triggerAction(step);
}

QString Grid::cutText(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QString text = GridDelegate::shownText(index);
    if (text.isEmpty())
        return {};
    const QVariant fontData = index.data(Qt::FontRole);
    const QFontMetrics metrics(fontData.canConvert<QFont>() ? fontData.value<QFont>() : font());
    // The item delegate keeps this margin either side of the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // For example, a 100-pixel column with a margin of 3 leaves 94 pixels of room.
    const int room = visualRect(index).width() - 2 * margin;
    return metrics.horizontalAdvance(text) > room ? text : QString();
}


bool Grid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString tip = cutText(index);
        if (tip.isEmpty())
            tip = index.data(Qt::ToolTipRole).toString(); // the model's own word on the row
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), literalTip(tip), viewport(), visualRect(index));
        // Returning true stops the base view from showing its own tooltip as well.
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace vx::controls
