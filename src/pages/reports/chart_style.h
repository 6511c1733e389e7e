#pragma once

#include "documents/chart_series.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// What every chart kind shares: the palette, fonts, the amount text of axes and tooltips, the
// names of the kinds and the slices a pie shows.
namespace vx::pages::chart {

using documents::ChartKind;
using documents::ChartSeries;

// The three kinds drawn by the program's own 3D painter rather than by Qt Charts.
inline bool is3D(ChartKind kind)
{
    return kind == ChartKind::Bar3D || kind == ChartKind::Line3D || kind == ChartKind::Area3D;
}

inline constexpr ChartKind kAllKinds[] = {ChartKind::Bar2D, ChartKind::Line2D, ChartKind::Pie2D,
                                          ChartKind::Bar3D, ChartKind::Line3D, ChartKind::Area3D};

// The colour of a column (a series, or a slice of a pie). Neighbours differ in lightness as well
// as hue, so a chart printed in grey still tells them apart.
inline constexpr int kPaletteSize = 8;
QColor seriesColor(int index);
// The palette index of each column: by its colour key where the series gives them (the same
// account, the same colour, whatever else the chart shows, unless two keys of one chart meet on
// one colour: the later column then takes the next free one), else by its place.
std::vector<int> columnColorIndexes(const ChartSeries& series);
QColor columnColor(const ChartSeries& series, int column);

inline const QColor kTextColor = QColor(0x30, 0x30, 0x30);
inline const QColor kMutedText = QColor(0x60, 0x60, 0x60);
inline const QColor kGridColor = QColor(0xDD, 0xDD, 0xDD);
inline const QColor kAxisColor = QColor(0x99, 0x99, 0x99);
inline const QColor kNoteColor = QColor(0x8A, 0x2B, 0x2B); // notes under the title

QFont titleFont();
QFont labelFont();

// The program's amount text "#0.00" for a chart value.
QString amountText(double value);
// Amount with the currency sign when the series has one.
QString amountWithSign(const ChartSeries& series, double value);
// "Row — column: amount sign", for a tooltip.
QString valueDescription(const ChartSeries& series, int row, int column);
// The value axis title: the currency sign, or nothing.
QString valueAxisTitle(const ChartSeries& series);

// Option captions of the kind box, top to bottom, and the kind names of the command line.
QString kindCaption(ChartKind kind);
QString kindName(ChartKind kind); // bar, line, pie, bar3d, line3d, area3d
std::optional<ChartKind> kindFromName(const QString& name);

// Nice round steps for a value axis covering [low, high] (0 always inside).
struct ValueScale {
    double low = 0, high = 1, step = 1;
};
ValueScale valueScale(double low, double high, int wantedTicks = 6);

// What a pie shows: one row across its columns (the finances report), one column down its rows,
// or each column's sum over the rows. Slices below or at zero are left out of the circle;
// negative ones are named in `leftOut` for the note under the pie.
struct PieSlice {
    QString label;
    double value = 0;
    int colorIndex = 0;
    int row = 0, column = 0; // the cell described in the tooltip; row -1 for a column's sum
};
struct PieData {
    std::vector<PieSlice> slices;
    QStringList leftOut;
};
PieData pieData(const ChartSeries& series);
// The note under a pie with left-out negative slices, empty when none.
QString leftOutNote(const PieData& pie);

QString emptyChartText();

// Where a drawing put its plot, in the coordinates it was drawn in: the plot rectangle (the front
// plane of a 3D kind), the middle of each row, and for each column how far right of that its
// bars or points stand (side by side, or further back in depth). Empty for a pie.
struct ChartGeometry {
    QRectF plotArea;
    std::vector<double> categoryX;
    std::vector<double> columnShift;
    double x(int row, int column) const { return categoryX.at(size_t(row)) + columnShift.at(size_t(column)); }
};

} // namespace vx::pages::chart
