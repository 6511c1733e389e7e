/*
 * Turns a chart series into pixels: drawn on a painter, as an image, into a BMP or PNG file, or on
 * a printer page. 3D kinds go to paintChart3D. 2D kinds are built as a QChart, laid out in a
 * throwaway scene and rendered into the target rectangle. When asked, it also records where the
 * plot area, the rows and the bar columns fell, so callers can map positions onto the drawing.
 * File writing checks the kind and size given as text, encodes the image in memory, and only then
 * writes the file.
 */
#include "pages/reports/chart_render.h"

#include "file/document_file.h"
#include "file/error.h"
#include "pages/reports/chart_2d.h"
#include "pages/reports/chart_3d.h"

#include <QBarSeries>
#include <QBuffer>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QValueAxis>

namespace vx::pages::chart {

namespace {

void recordGeometry(QChart* chart, ChartKind kind, const QRectF& rect, ChartGeometry* geometry)
{
    // The chart stands at the scene origin, so its plot area is moved into the target rectangle's
    // coordinates. The vectors are cleared so a reused geometry keeps no rows from a previous
    // chart.
    geometry->plotArea = chart->plotArea().translated(rect.topLeft());
    geometry->categoryX.clear();
    geometry->columnShift.clear();
    if (kind == ChartKind::Pie2D || chart->series().isEmpty())
        return;
    auto* first = chart->series().front();
    const auto axes = chart->axes(Qt::Horizontal);
    const auto* rowAxis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
    // One row per unit of the horizontal axis range, row r at x = r. For example, an axis from 0
    // to 5 gives 5 rows.
    const int rows = rowAxis ? qRound(rowAxis->max() - rowAxis->min()) : 0;
    for (int r = 0; r < rows; ++r)
        geometry->categoryX.push_back(chart->mapToPosition(QPointF(r, 0), first).x() + rect.left());
    // Bars of several columns share their row's width, each a slice of the bar width.
    auto* bars = qobject_cast<QBarSeries*>(first);
    const int columns = bars ? int(bars->count()) : int(chart->series().size());
    // The row width is the distance between the first two rows. With a single row, the whole plot
    // width is used instead.
    const double rowWidth = rows > 1 ? geometry->categoryX[1] - geometry->categoryX[0] : geometry->plotArea.width();
    for (int c = 0; c < columns; ++c)
        geometry->columnShift.push_back(bars && columns > 1 ? rowWidth * bars->barWidth() * ((c + 0.5) / columns - 0.5)
                                                            : 0.0);
}

} // namespace

void paintChart(QPainter& painter, const QRectF& rect, const ChartSeries& series, ChartKind kind,
                ChartGeometry* geometry)
{
    if (is3D(kind)) {
        paintChart3D(painter, rect, series, kind, geometry);
        return;
    }
    QGraphicsScene scene;
    QChart* chart = buildChart2D(series, kind);
    // The chart dies with the scene when the function returns, so its geometry must be recorded
    // before that.
    scene.addItem(chart); // the scene owns it now
    chart->setGeometry(QRectF(QPointF(0, 0), rect.size()));
    // Forces the layout now, so the plot area is final for both rendering and recordGeometry.
    chart->layout()->activate();
    painter.fillRect(rect, Qt::white);
    // The chart's own rectangle at the origin is mapped onto the target rectangle.
    scene.render(&painter, rect, QRectF(QPointF(0, 0), rect.size()));
    if (geometry)
        recordGeometry(chart, kind, rect, geometry);
}

QImage renderChart(const ChartSeries& series, ChartKind kind, QSize size, qreal devicePixelRatio,
                   ChartGeometry* geometry)
{
    // The pixel size is the logical size times the ratio. For example, 800×600 at 2 gives
    // 1600×1200 pixels, while painting still works in 800×600 units.
    QImage image(size * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)), series, kind, geometry);
    return image;
}

std::optional<QString> writeChartImage(const QImage& image, const QString& path)
{
    // The suffix is compared in lower case, so "chart.PNG" is written as PNG. Any other suffix is
    // refused, and no file is written.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("bmp"))
        format = "BMP";
    else if (suffix == QLatin1String("png"))
        format = "PNG";
    else
        return QStringLiteral("Рисунок графика сохраняется только в файл BMP или PNG: %1").arg(path);
    // Encoded in memory first: the file is written whole, never over a household or a device.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A bitmap without alpha: 24 bits per pixel, as every viewer reads it.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return QStringLiteral("Не удалось записать файл %1: %2").arg(path, writer.errorString());
    try {
        // Reached only once encoding has succeeded. A store failure is returned as its message. A
        // return of nullopt means success.
        store::writeDocumentFile(path, buffer.data());
    } catch (const store::StoreError& e) {
        return e.message();
    }
    return std::nullopt;
}

std::optional<QString> writeChartFile(const ChartSeries& series, ChartKind kind, QSize size, const QString& path)
{
    return writeChartImage(renderChart(series, kind, size), path);
}

std::optional<QString> writeChartFile(const ChartSeries& series, const QString& kind, const QString& size,
                                      const QString& path)
{
    // An empty kind keeps the series' own kind. A named kind must be known. Either way, a kind the
    // series disables is refused.
    ChartKind chosen = series.kind;
    if (!kind.isEmpty()) {
        const auto named = kindFromName(kind);
        if (!named)
            return QStringLiteral("Неизвестный вид графика: %1 (bar, line, pie, bar3d, line3d, area3d)").arg(kind);
        chosen = *named;
    }
    if (series.disabled.count(chosen))
        return QStringLiteral("Вид графика %1 недоступен для этого отчета").arg(kindName(chosen));
    // Without a size, kDefaultChartSize is used.
    QSize pixels = kDefaultChartSize;
    if (!size.isEmpty()) {
        const auto parsed = chartSizeFromText(size);
        if (!parsed)
            return QStringLiteral("Размер графика задается как ШИРИНАxВЫСОТА, от 100 до 8000 точек: %1").arg(size);
        pixels = *parsed;
    }
    return writeChartFile(series, chosen, pixels, path);
}

std::optional<QSize> chartSizeFromText(const QString& text)
{
    // Width and height of up to 5 digits, separated by x, X or ×, with spaces allowed around them.
    // "800 x 600" gives 800×600. "99999x600" parses but is refused by the range check below.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*[xX×]\\s*(\\d{1,5})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 100 || size.height() < 100 || size.width() > 8000 || size.height() > 8000)
        return std::nullopt;
    return size;
}

bool printChart(QPrinter& printer, const ChartSeries& series, ChartKind kind, QSize logicalSize)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(QPointF(0, 0), page.size());
    // The chart is scaled to fit the page, keeping its aspect ratio. For example, 800×600 on a
    // 9000×6000-pixel page becomes 8000×6000.
    QSizeF target = QSizeF(logicalSize).scaled(area.size(), Qt::KeepAspectRatio);
    // Drawn as an image fine enough for the printer, so text and lines keep their proportions.
    const qreal ratio = std::clamp(target.width() / logicalSize.width(), 1.0, 4.0);
    const QImage image = renderChart(series, kind, logicalSize, ratio);
    // Centred across the page and aligned to its top.
    const QRectF where(QPointF((area.width() - target.width()) / 2, 0), target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(where, image);
    return painter.end();
}

} // namespace vx::pages::chart
