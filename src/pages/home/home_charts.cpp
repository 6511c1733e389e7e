/*
 * Two small charts for the home page that repaint from data handed in by setBars or setValues.
 * SpendingChart draws one row per bar with a name, a horizontal bar scaled to the largest value
 * and the amount; Sparkline draws vertical bars above and below a zero line. Both draw a dotted
 * frame while focused and emit clicked on a left-button release inside the widget, or on Return,
 * Enter or Space.
 */
#include "pages/home/home_charts.h"

#include "controls/literal_tip.h"
#include "store/amounts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vx::pages {

namespace {
// kBar fills the bars of both charts; kNegative fills the sparkline's values below zero.
const QColor kBar(0, 101, 134);
const QColor kNegative(192, 0, 0);

bool opens(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
} // namespace

SpendingChart::SpendingChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spendingChart"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SpendingChart::rowHeight() const
{
    // A bar is drawn 3 px inside its row at the top and bottom, so it is this height minus 6.
    return fontMetrics().height() + 4;
}

void SpendingChart::setBars(std::vector<documents::SpendingBar> bars)
{
    m_bars = std::move(bars);
    QStringList tip;
    for (const auto& b : m_bars)
        tip << b.kind + QStringLiteral(": ") + store::shownAmounts(b.amount);
    setToolTip(controls::literalTip(tip.join(QLatin1Char('\n')))); // kinds are the user's text
    // sizeHint's height grows with the number of bars, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize SpendingChart::sizeHint() const
{
    // With 5 bars and a row height of 20, the hint is 102 px high.
    return {fontMetrics().averageCharWidth() * 40, int(m_bars.size()) * rowHeight() + 2};
}

QSize SpendingChart::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 24, sizeHint().height()};
}

void SpendingChart::paintEvent(QPaintEvent*)
{
    if (m_bars.empty())
        return;
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int h = rowHeight();
    // Names take up to two fifths of the width, amounts what the widest needs, bars the rest.
    int amountWidth = 0;
    for (const auto& b : m_bars)
        amountWidth = std::max(amountWidth, fm.horizontalAdvance(store::shownAmounts(b.amount)));
    // For a width of 300 and an average character of 7 px: min(120, 112) = 112 for names, bars
    // start at 118, and a 60 px amount leaves 300 - 118 - 60 - 12 = 110 for bars (never below 10).
    const int nameWidth = std::min(width() * 2 / 5, fm.averageCharWidth() * 16);
    const int barLeft = nameWidth + 6;
    const int barRoom = std::max(10, width() - barLeft - amountWidth - 12);
    double largest = 0;
    for (const auto& b : m_bars)
        largest = std::max(largest, b.value);
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const auto& b = m_bars[i];
        const int y = int(i) * h;
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, y, nameWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(b.kind, Qt::ElideRight, nameWidth));
        // Scaled to the largest value and at least 1 px: value 50 of largest 200 in 110 px gives
        // lround(27.5) = 28. When the largest value is not above zero, every bar is 1 px.
        const int length = largest > 0 ? std::max(1, int(std::lround(barRoom * b.value / largest))) : 1;
        p.fillRect(QRect(barLeft, y + 3, length, h - 6), kBar);
        // The amount starts 6 px past the end of the bar.
        p.drawText(QRect(barLeft + length + 6, y, amountWidth + 6, h), Qt::AlignLeft | Qt::AlignVCenter,
                   store::shownAmounts(b.amount));
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SpendingChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void SpendingChart::keyPressEvent(QKeyEvent* event)
{
    if (opens(event))
        Q_EMIT clicked();
    else
        QWidget::keyPressEvent(event);
}

Sparkline::Sparkline(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("netWorthSparkline"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Sparkline::setValues(std::vector<double> values, const QString& tip)
{
    m_values = std::move(values);
    setToolTip(tip);
    update();
}

QSize Sparkline::sizeHint() const
{
    // 86 px wide; with the 1 px margins subtracted in paintEvent, (86 - 2) / 12 gives a 7 px step
    // for twelve values.
    return {12 * 7 + 2, fontMetrics().height() + 8};
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (m_values.empty())
        return;
    QPainter p(this);
    // Both bounds start at 0, so the zero line always falls within the drawn range.
    double top = 0, bottom = 0;
    for (double v : m_values) {
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    // When every value is zero the span is 1.0, which avoids dividing by zero.
    const double span = top - bottom > 0 ? top - bottom : 1.0;
    const int h = height() - 2;
    // The zero line's y: with top 300, bottom -100 (span 400) and h 20, zero = 1 + 15 = 16. A bar
    // of 300 rises 15 px from there, and one of -100 hangs 5 px below.
    const int zero = 1 + int(std::lround(h * top / span));
    // Each bar takes at least 2 px and is drawn one pixel narrower than its step, which leaves a 1
    // px gap.
    const int step = std::max(2, (width() - 2) / int(m_values.size()));
    for (size_t i = 0; i < m_values.size(); ++i) {
        const double v = m_values[i];
        const int length = std::max(1, int(std::lround(h * std::abs(v) / span)));
        QColor c = v < 0 ? kNegative : kBar;
        // Every bar but the last is lightened, so the last one stands out darker.
        if (i + 1 != m_values.size())
            c = c.lighter(150);
        const int x = 1 + int(i) * step;
        p.fillRect(v < 0 ? QRect(x, zero, step - 1, length) : QRect(x, zero - length, step - 1, length), c);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void Sparkline::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void Sparkline::keyPressEvent(QKeyEvent* event)
{
    if (opens(event))
        Q_EMIT clicked();
    else
        QWidget::keyPressEvent(event);
}

} // namespace vx::pages
