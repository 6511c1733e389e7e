#pragma once

#include "pages/reports/chart_style.h"

#include <QImage>
#include <QSize>
#include <optional>

class QPainter;
class QPrinter;

// Drawing a chart without a window: into an image for saving, the clipboard and the command
// line, and onto a printer. The chart on screen draws the same way.
namespace vx::pages::chart {

// The chart's size when no window gives one (the command line): wide, as on screen.
inline constexpr QSize kDefaultChartSize(900, 500);

// Draws the series as the kind into rect, filling it white first.
void paintChart(QPainter& painter, const QRectF& rect, const ChartSeries& series, ChartKind kind,
                ChartGeometry* geometry = nullptr);

// An opaque image of the given size in pixels; devicePixelRatio > 1 draws finer for printing.
QImage renderChart(const ChartSeries& series, ChartKind kind, QSize size, qreal devicePixelRatio = 1.0,
                   ChartGeometry* geometry = nullptr);

// Writes the image as a Windows bitmap (.bmp) or PNG (.png), chosen by the file's suffix, to a
// temporary file renamed over the target when complete. Nothing, or a Russian message.
std::optional<QString> writeChartImage(const QImage& image, const QString& path);

// The command line's `--chart FILE --kind K --size WxH`: draws and writes in one step.
std::optional<QString> writeChartFile(const ChartSeries& series, ChartKind kind, QSize size, const QString& path);

// The same from the command line's words: `kind` a name of kindName() (empty: the report's own
// kind), `size` "WxH" (empty: kDefaultChartSize). A kind the report does not offer is refused.
std::optional<QString> writeChartFile(const ChartSeries& series, const QString& kind, const QString& size,
                                      const QString& path);

// "900x500" (also with "X" or "×"); each side from 100 to 8000 pixels.
std::optional<QSize> chartSizeFromText(const QString& text);

// Prints the chart alone on one page, as large as the page allows with its proportions kept
// (logicalSize gives them and the size of its text). False when the printer could not start.
bool printChart(QPrinter& printer, const ChartSeries& series, ChartKind kind, QSize logicalSize);

} // namespace vx::pages::chart
