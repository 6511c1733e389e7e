/*
 * Builds a Qt Charts QChart of the bar, line or pie kind from a ChartSeries whose values are rows
 * by columns: rows run along x, with one bar set or one line per column. buildChart2D chooses the
 * path. An empty series gets its title and the empty-chart note and nothing more, a pie is built
 * from pieData(series) with a note of what it left out, and lines and bars share a row category
 * axis and a value axis labelled through amountText. When a hover handler is given, it is
 * connected to each bar set, line or slice and receives valueDescription for the row and column
 * under the mouse, taken from a shared copy of the series.
 */
#include "pages/reports/chart_2d.h"

#include "pages/reports/chart_style.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <memory>

namespace vx::pages::chart {

namespace {

// Qt Charts reads titles, labels and legend entries as HTML; names typed by the user are escaped.
QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

// The tooltips keep their own copy: the chart may outlive the series it was built from.
std::shared_ptr<const ChartSeries> shared(const ChartSeries& series)
{
    return std::make_shared<const ChartSeries>(series);
}

void styleChart(QChart* chart, const ChartSeries& series, const QString& note = QString())
{
    chart->setTheme(QChart::ChartThemeLight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setMargins(QMargins(8, 4, 12, 6));
    // When a note is given, it sits under the title in one centred block, on a smaller,
    // normal-weight line in kNoteColor. The title and the note are escaped, but the markup around
    // them is not.
    QString title = html(series.title);
    if (!note.isEmpty())
        title =
            QStringLiteral("<div align=\"center\">") + title +
            QStringLiteral("<br><span style=\"font-size:8pt; font-weight:normal; color:%1\">").arg(kNoteColor.name()) +
            html(note) + QStringLiteral("</span></div>");
    chart->setTitle(title);
    chart->setTitleFont(titleFont());
    chart->setTitleBrush(kTextColor);
    QLegend* legend = chart->legend();
    // series.legend decides the legend here; buildChart2D may still hide it afterwards for a
    // single unlabelled column.
    legend->setVisible(series.legend);
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(labelFont());
    legend->setLabelColor(kTextColor);
    legend->setMarkerShape(QLegend::MarkerShapeRectangle);
}

// Rows along x at 0 … R-1. A category axis of values rather than of bars, so that with many
// rows (the days of a month) every other label can be left out instead of all being cut short.
QCategoryAxis* rowAxis(const ChartSeries& series)
{
    auto* axis = new QCategoryAxis;
    const int rows = series.rowCount();
    // Past 16 rows only every second row gets a label: 31 days give labels at 0, 2, …, 30, which
    // is 16 labels.
    const int every = rows > 16 ? 2 : 1;
    // Half a unit on either side keeps the first and last rows, which sit at whole numbers, half a
    // band inside the plot's edges.
    axis->setRange(-0.5, rows - 0.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QStringList used;
    for (int r = 0; r < rows; r += every) {
        QString label = html(series.rowLabels.value(r));
        while (used.contains(label)) // labels name categories and must differ
            label += QChar(0x200B);
        used << label;
        axis->append(label, r);
    }
    axis->setLabelsFont(labelFont());
    axis->setLabelsColor(kMutedText);
    axis->setGridLineVisible(false);
    axis->setLinePen(QPen(kAxisColor, 1));
    return axis;
}

QValueAxis* valueAxis(const ChartSeries& series)
{
    // Both ends start at zero, so the range always holds zero. Bars then rise from the axis even
    // when every value is positive or every value is negative.
    double low = 0, high = 0;
    for (const auto& row : series.values)
        for (double v : row) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const ValueScale scale = valueScale(low, high);
    // Labels of our own at the scale's steps: a value axis formats its labels with printf alone,
    // which cannot group the thousands the way every amount on screen is.
    auto* axis = new QCategoryAxis;
    axis->setRange(scale.low, scale.high);
    axis->setStartValue(scale.low);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The step count is rounded to the nearest whole number. A range of 0…1000 with a step of 250
    // gives 4 steps and five labels (0, 250, …, 1000); the +0.5 keeps floating error from losing
    // the top label.
    const int steps = int((scale.high - scale.low) / scale.step + 0.5);
    for (int i = 0; i <= steps; ++i) {
        const double value = scale.low + i * scale.step;
        // A value within a millionth of a step of zero is printed as 0, so floating error from low
        // + i·step does not show as a tiny amount.
        axis->append(html(amountText(std::abs(value) < scale.step * 1e-6 ? 0 : value)), value);
    }
    axis->setLabelsFont(labelFont());
    axis->setLabelsColor(kMutedText);
    axis->setGridLinePen(QPen(kGridColor, 1));
    axis->setLinePenColor(kAxisColor);
    // The axis line itself is hidden; the grid line at each label marks the scale.
    axis->setLineVisible(false);
    axis->setMinorTickCount(0);
    const QString title = valueAxisTitle(series);
    if (!title.isEmpty()) {
        axis->setTitleText(html(title));
        axis->setTitleFont(labelFont());
        axis->setTitleBrush(kMutedText);
    }
    return axis;
}

void attachAxes(QChart* chart, QAbstractSeries* s, QCategoryAxis* x, QValueAxis* y)
{
    // The lines of one chart share their axes. Each axis is added to the chart only for the first
    // series, and every series is attached to both.
    chart->addSeries(s);
    if (!chart->axes(Qt::Horizontal).contains(x))
        chart->addAxis(x, Qt::AlignBottom);
    if (!chart->axes(Qt::Vertical).contains(y))
        chart->addAxis(y, Qt::AlignLeft);
    s->attachAxis(x);
    s->attachAxis(y);
}

void buildBars(QChart* chart, const ChartSeries& series, const HoverHandler& hover)
{
    auto* bars = new QBarSeries;
    // A lone column gets narrower bars, 0.68 of the category width, where a cluster of columns
    // gets 0.8.
    bars->setBarWidth(series.columnCount() > 1 ? 0.8 : 0.68);
    for (int c = 0; c < series.columnCount(); ++c) {
        auto* set = new QBarSet(html(series.columnLabels.value(c)));
        // Each set takes row[c] from every row, so every row must hold at least columnCount()
        // values.
        for (const auto& row : series.values)
            *set << row[size_t(c)];
        const QColor colour = columnColor(series, c);
        set->setColor(colour);
        set->setBorderColor(colour.darker(118));
        if (hover)
            QObject::connect(set, &QBarSet::hovered, set, [hover, series = shared(series), c](bool on, int row) {
                hover(valueDescription(*series, row, c), on);
            });
        bars->append(set);
    }
    // The single bar series gets a fresh pair of axes.
    attachAxes(chart, bars, rowAxis(series), valueAxis(series));
}

void buildLines(QChart* chart, const ChartSeries& series, const HoverHandler& hover)
{
    // One pair of axes serves every line, attached to each line through attachAxes.
    auto* x = rowAxis(series);
    auto* y = valueAxis(series);
    for (int c = 0; c < series.columnCount(); ++c) {
        auto* line = new QLineSeries;
        line->setName(html(series.columnLabels.value(c)));
        for (int r = 0; r < series.rowCount(); ++r)
            line->append(r, series.values[size_t(r)][size_t(c)]);
        QPen pen(columnColor(series, c), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        line->setPen(pen);
        line->setPointsVisible(true);
        // Markers are smaller past 16 rows, where the points crowd together.
        line->setMarkerSize(series.rowCount() > 16 ? 4 : 6);
        if (hover)
            QObject::connect(line, &QLineSeries::hovered, line,
                             [hover, series = shared(series), c](const QPointF& point, bool on) {
                                 // The hovered point's x is a row position. Rounding turns 3.4
                                 // into row 3, and the clamp keeps the row within 0…rowCount()-1.
                                 const int row = std::clamp(qRound(point.x()), 0, series->rowCount() - 1);
                                 hover(valueDescription(*series, row, c), on);
                             });
        attachAxes(chart, line, x, y);
    }
}

void buildPie(QChart* chart, const ChartSeries& series, const PieData& pie, const HoverHandler& hover)
{
    auto* circle = new QPieSeries;
    circle->setPieSize(0.78);
    double total = 0;
    for (const PieSlice& s : pie.slices)
        total += s.value;
    for (const PieSlice& s : pie.slices) {
        // The share is 0 when the total is not positive, which avoids a division by zero. A value
        // of 25 out of 200 gives 0.125, labelled "12.5%".
        const double share = total > 0 ? s.value / total : 0;
        const QString percent = QString::number(share * 100, 'f', 1) + QLatin1Char('%');
        auto* slice = new QPieSlice(
            series.legend ? percent : html(s.label) + QStringLiteral(" (") + percent + QLatin1Char(')'), s.value);
        const QColor colour = seriesColor(s.colorIndex);
        slice->setColor(colour);
        slice->setBorderColor(Qt::white);
        slice->setBorderWidth(2);
        slice->setLabelFont(labelFont());
        if (series.legend) {
            // Shares inside the slices, names in the legend; a thin slice has no room for its share.
            slice->setLabelVisible(share >= 0.06);
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            // Light slices (lightness above 150) get the dark text colour and darker slices get
            // white, for contrast.
            slice->setLabelColor(colour.lightness() > 150 ? kTextColor : Qt::white);
        } else {
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelOutside);
            slice->setLabelColor(kTextColor);
            slice->setLabelArmLengthFactor(0.08);
        }
        if (hover)
            QObject::connect(slice, &QPieSlice::hovered, slice, [hover, slice, series = shared(series), s](bool on) {
                // The hovered slice moves slightly out of the circle while the mouse is over it
                // and goes back when the mouse leaves.
                slice->setExploded(on);
                slice->setExplodeDistanceFactor(0.04);
                hover(valueDescription(*series, s.row, s.column), on);
            });
        circle->append(slice);
    }
    chart->addSeries(circle);
    if (series.legend) {
        // The accounts one under another beside the circle: long names need the room.
        chart->legend()->setAlignment(Qt::AlignRight);
        const auto markers = chart->legend()->markers(circle);
        // The markers took the slices' percent text as their labels, so they are relabelled with
        // the slice names. The loop stops at the shorter of the two lists.
        for (int i = 0; i < markers.size() && i < int(pie.slices.size()); ++i)
            markers[i]->setLabel(html(pie.slices[size_t(i)].label));
    }
}

} // namespace

QChart* buildChart2D(const ChartSeries& series, ChartKind kind, const HoverHandler& hover)
{
    auto* chart = new QChart;
    // A series with no rows or no columns still gets a chart: the title, the empty-chart note
    // under it, and no legend.
    if (series.isEmpty() || series.columnCount() == 0) {
        ChartSeries empty = series;
        empty.legend = false;
        styleChart(chart, empty, emptyChartText());
        return chart;
    }
    if (kind == ChartKind::Pie2D) {
        const PieData pie = pieData(series);
        // The note is the empty-chart text when pieData kept no slice and left nothing out;
        // otherwise it is leftOutNote, which describes what was left out.
        styleChart(chart, series, pie.slices.empty() && pie.leftOut.isEmpty() ? emptyChartText() : leftOutNote(pie));
        buildPie(chart, series, pie, hover);
        return chart;
    }
    styleChart(chart, series);
    // Line3D is drawn here as a flat line, and any other kind that is not a pie gets bars.
    if (kind == ChartKind::Line2D || kind == ChartKind::Line3D)
        buildLines(chart, series, hover);
    else
        buildBars(chart, series, hover);
    // One column without labels needs no legend entry even when asked.
    if (series.columnCount() == 1 && series.columnLabels.value(0).isEmpty())
        chart->legend()->setVisible(false);
    // The axes and series added above belong to the chart, and the chart belongs to the caller.
    return chart;
}

} // namespace vx::pages::chart
