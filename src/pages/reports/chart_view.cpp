/*
 * Shows a report's series as a chart widget that switches its drawing by kind. For the 2D kinds it
 * hosts a Qt chart view, rebuilt through buildChart2D each time the series or kind changes, which
 * reports hovered values back to showValue for the tooltip. For the 3D kinds that view is hidden
 * and paintEvent draws with paintChart3D over the widget's white background. picture draws the
 * same chart anew off screen at the widget's current size.
 */
#include "pages/reports/chart_view.h"

#include "pages/reports/chart_2d.h"
#include "pages/reports/chart_3d.h"
#include "pages/reports/chart_render.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace vx::pages {

using documents::ChartKind;

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_chart2D(new QChartView(this))
{
    setObjectName(QStringLiteral("MSChart1"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_chart2D->setObjectName(QStringLiteral("chart2D"));
    m_chart2D->setRenderHint(QPainter::Antialiasing);
    m_chart2D->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart2D);
    rebuild();
}

void ChartView::setSeries(const documents::ChartSeries& series)
{
    m_series = series;
    rebuild();
}

void ChartView::setKind(ChartKind kind)
{
    // Choosing the kind already shown skips the rebuild; setSeries always rebuilds.
    if (kind == m_kind)
        return;
    m_kind = kind;
    rebuild();
}

void ChartView::rebuild()
{
    // A tooltip left up could describe a bar of the chart about to be replaced.
    QToolTip::hideText();
    QChart* old = m_chart2D->chart();
    if (chart::is3D(m_kind)) {
        m_chart2D->hide();
        m_chart2D->setChart(new QChart); // an empty chart keeps the view valid while hidden
    } else {
        m_chart2D->setChart(chart::buildChart2D(
            m_series, m_kind, [this](const QString& description, bool entered) { showValue(description, entered); }));
        m_chart2D->show();
    }
    delete old; // setChart hands the previous chart back without deleting it
    // Repaints the widget, which is what draws a 3D kind, since no child covers it then.
    update();
}

void ChartView::showValue(const QString& description, bool entered)
{
    if (!entered) {
        QToolTip::hideText();
        return;
    }
    // Account names are the user's text: shown literally.
    QToolTip::showText(
        QCursor::pos(),
        QStringLiteral("<p style=\"white-space:pre\">") + description.toHtmlEscaped() + QStringLiteral("</p>"), this);
}

QSize ChartView::pictureSize() const
{
    // Before the page is first laid out the widget has no real size yet.
    return size().expandedTo(minimumSizeHint());
}

QImage ChartView::picture() const
{
    // Renders afresh with renderChart rather than grabbing the widget, at the size from
    // pictureSize.
    return chart::renderChart(m_series, m_kind, pictureSize());
}

void ChartView::paintEvent(QPaintEvent* event)
{
    // The base paints the white window background. For 2D kinds the hosted view draws on top, so
    // nothing more is needed here.
    QWidget::paintEvent(event);
    if (!chart::is3D(m_kind))
        return;
    QPainter painter(this);
    chart::paintChart3D(painter, QRectF(rect()), m_series, m_kind);
}

} // namespace vx::pages
