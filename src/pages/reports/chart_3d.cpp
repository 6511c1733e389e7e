/*
 * Paints the 3D kinds of chart (bars, line ribbons and areas) directly onto a QPainter in an
 * oblique projection, without Qt Charts. paintChart3D draws the title and stops with the empty
 * note when there are no rows or no columns. Otherwise it finds the value scale, sizes the label
 * column, the legend and the depth, and fixes the front plot rectangle in a Space, which every
 * drawing helper uses to map (x, value, depth) to the page. It draws the walls and labels first,
 * then bars row by row, or ribbons and areas from the back slot to the front so nearer ones cover
 * farther ones, and the legend last. When asked, it reports the plot area, the centre of each row
 * and the horizontal shift of each column in a ChartGeometry.
 */
#include "pages/reports/chart_3d.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace vx::pages::chart {

namespace {

const QColor kBackWall(0xF5, 0xF6, 0xF8);
const QColor kSideWall(0xEE, 0xF0, 0xF3);
const QColor kFloor(0xE6, 0xE8, 0xEC);
const QColor kWallEdge(0xC4, 0xC8, 0xCE);

// The projection: x along the rows, values up, depth (0 at the front, 1 at the back) to the
// upper right.
struct Space {
    QRectF front;
    QPointF depth;
    ValueScale scale;
    int rows = 1;

    // Maps a value to a y on the front plane, with scale.low at the bottom edge and scale.high at
    // the top. With a 0…100 scale and a front from y 50 to y 250, the value 25 lands at 250 −
    // 0.25·200 = 200.
    double y(double v) const { return front.bottom() - (v - scale.low) / (scale.high - scale.low) * front.height(); }
    double band() const { return front.width() / rows; }
    // Each row gets an equal band of the front width, and a row's centre is the middle of its
    // band: for a width of 300 and 3 rows the band is 100 and centre(1) is left + 150.
    double centre(int r) const { return front.left() + (r + 0.5) * band(); }
    // The depth d slides the point along the depth vector, from 0 on the front plane to 1 at the
    // back wall.
    QPointF at(double x, double v, double d) const { return QPointF(x, y(v)) + depth * d; }
    // Bars and areas grow from zero when zero lies within the scale, and otherwise from the
    // scale's end nearest to zero.
    double base() const { return std::clamp(0.0, scale.low, scale.high); }
};

QPolygonF quad(QPointF a, QPointF b, QPointF c, QPointF d)
{
    return QPolygonF({a, b, c, d});
}

void fill(QPainter& p, const QPolygonF& polygon, const QBrush& brush, const QColor& edge)
{
    p.setBrush(brush);
    p.setPen(QPen(edge, 0.8));
    p.drawPolygon(polygon, Qt::WindingFill);
}

// True when the strip from the front edge a→b back along the depth shows its upper side.
bool showsTop(QPointF a, QPointF b, QPointF depth)
{
    const QPointF d = b - a;
    // This is the sign of the 2D cross product of the edge and the depth. With depth (0.75,
    // −0.66), a level edge (1, 0) gives −0.66 and shows its top. An edge that climbs more steeply
    // than the depth vector gives a positive value and shows its underside.
    return d.x() * depth.y() - d.y() * depth.x() <= 0;
}

void drawWalls(QPainter& p, const Space& s)
{
    const double l = s.front.left(), r = s.front.right(), lo = s.scale.low, hi = s.scale.high;
    // The back wall, the left side wall and the floor each span the whole scale. They are drawn
    // first, so the bars and ribbons cover them.
    fill(p, quad(s.at(l, lo, 1), s.at(r, lo, 1), s.at(r, hi, 1), s.at(l, hi, 1)), kBackWall, kWallEdge);
    fill(p, quad(s.at(l, lo, 0), s.at(l, lo, 1), s.at(l, hi, 1), s.at(l, hi, 0)), kSideWall, kWallEdge);
    fill(p, quad(s.at(l, lo, 0), s.at(r, lo, 0), s.at(r, lo, 1), s.at(l, lo, 1)), kFloor, kWallEdge);

    p.setPen(QPen(kGridColor, 1));
    // A grid line is drawn at every step above scale.low, on the side wall and across the back
    // wall. The half-step slack keeps the top line despite floating error in t.
    for (double t = s.scale.low + s.scale.step; t < s.scale.high + s.scale.step / 2; t += s.scale.step) {
        p.drawLine(s.at(l, t, 0), s.at(l, t, 1));
        p.drawLine(s.at(l, t, 1), s.at(r, t, 1));
    }
    // Row boundaries on the floor.
    p.setPen(QPen(kFloor.darker(108), 1));
    for (int i = 1; i < s.rows; ++i) {
        const double x = s.front.left() + i * s.band();
        p.drawLine(s.at(x, lo, 0), s.at(x, lo, 1));
    }
    // When the scale reaches below zero, a darker line marks zero on the side wall and the back
    // wall.
    if (s.scale.low < 0) {
        p.setPen(QPen(kAxisColor, 1.2));
        p.drawLine(s.at(l, 0, 0), s.at(l, 0, 1));
        p.drawLine(s.at(l, 0, 1), s.at(r, 0, 1));
    }
}

void drawPrism(QPainter& p, const Space& s, double x0, double x1, double value, double d0, double d1, QColor colour)
{
    // The prism spans from its value to the base, so a negative value hangs below zero.
    const double top = std::max(value, s.base()), bottom = std::min(value, s.base());
    // A prism less than half a pixel tall, meaning a value at the base, is skipped.
    if (std::abs(s.y(top) - s.y(bottom)) < 0.5)
        return;
    const QColor edge = colour.darker(150);
    // The right side is drawn darker, then the top lighter, and the front face last, shaded from
    // left to right, so it covers the edges where the faces meet. The left side faces away from
    // the view and is not drawn.
    fill(p, quad(s.at(x1, top, d0), s.at(x1, bottom, d0), s.at(x1, bottom, d1), s.at(x1, top, d1)), colour.darker(135),
         edge);
    fill(p, quad(s.at(x0, top, d0), s.at(x1, top, d0), s.at(x1, top, d1), s.at(x0, top, d1)), colour.lighter(128),
         edge);
    const QRectF face(s.at(x0, top, d0), s.at(x1, bottom, d0));
    QLinearGradient shade(face.topLeft(), face.topRight());
    shade.setColorAt(0, colour.lighter(112));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    p.setPen(QPen(edge, 0.8));
    p.drawRect(face);
}

// Bars of several columns stand side by side in their row, each in a slice of the cluster.
struct BarSlice {
    double from, to; // relative to the row's middle
};
BarSlice barSlice(const Space& s, int columns, int column)
{
    // The cluster fills 78% of the band for several columns and 64% for one. With a band of 100
    // and 2 columns, each slice is 39 wide with a gap of 3.12 on each side, so column 0 spans
    // −35.88…−3.12 from the row's middle.
    const double cluster = s.band() * (columns > 1 ? 0.78 : 0.64);
    const double width = cluster / columns;
    const double gap = columns > 1 ? width * 0.08 : 0;
    const double x0 = -cluster / 2 + column * width;
    return {x0 + gap, x0 + width - gap};
}
// Bars stand from 12% to 88% of the depth, leaving room in front of them and behind them.
constexpr double kBarFront = 0.12, kBarBack = 0.88;

void drawBars(QPainter& p, const Space& s, const ChartSeries& series)
{
    const int columns = series.columnCount();
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const BarSlice b = barSlice(s, columns, c);
            drawPrism(p, s, s.centre(r) + b.from, s.centre(r) + b.to, series.values[size_t(r)][size_t(c)], kBarFront,
                      kBarBack, columnColor(series, c));
        }
}

// Lines and areas stand one behind the other: the slot of each column, 0 at the front, the
// largest total at the back so a smaller series is not hidden behind it.
std::vector<int> depthSlots(const ChartSeries& series)
{
    const int columns = series.columnCount();
    std::vector<int> order(static_cast<size_t>(columns));
    std::iota(order.begin(), order.end(), 0);
    auto total = [&](int c) {
        double sum = 0;
        for (const auto& row : series.values)
            sum += std::abs(row[size_t(c)]);
        return sum;
    };
    // The stable sort puts columns in order of their total absolute value, largest first, and
    // equal totals keep their column order. Totals [10, 30, 20] give the order [1, 2, 0], so
    // column 1 takes slot 2 at the back, column 2 takes slot 1 and column 0 takes slot 0 at the
    // front.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return total(a) > total(b); });
    std::vector<int> slots(static_cast<size_t>(columns));
    for (int k = 0; k < columns; ++k)
        slots[size_t(order[size_t(k)])] = columns - 1 - k;
    return slots;
}
// Each ribbon or area fills 15% to 85% of its own slot's share of the depth.
constexpr double kSlotFront = 0.15, kSlotBack = 0.85;

// How far right of its row's middle a column's bar or ribbon stands, halfway into its depth.
double columnShift(const Space& s, const ChartSeries& series, ChartKind kind, int column)
{
    if (kind == ChartKind::Bar3D) {
        const BarSlice b = barSlice(s, series.columnCount(), column);
        // For bars, the shift is the middle of the bar's slice plus the depth's x at half the
        // depth, since (0.12 + 0.88) / 2 = 0.5.
        return (b.from + b.to) / 2 + s.depth.x() * (kBarFront + kBarBack) / 2;
    }
    const double slot = depthSlots(series)[size_t(column)];
    // For ribbons, the shift is the depth's x at the middle of the column's slot: with 3 columns
    // and slot 2 that is (2 + 0.5) / 3 of it.
    return s.depth.x() * (slot + (kSlotFront + kSlotBack) / 2) / series.columnCount();
}

// The x of each point of a line or area; a single row gets a short run so it has a width.
std::vector<double> pointXs(const Space& s)
{
    // One row alone would give one point and no segment. Two points, 0.3 of a band on either side
    // of the centre, make a short run, and pointValues repeats the value to match.
    if (s.rows == 1)
        return {s.centre(0) - s.band() * 0.3, s.centre(0) + s.band() * 0.3};
    std::vector<double> xs;
    for (int r = 0; r < s.rows; ++r)
        xs.push_back(s.centre(r));
    return xs;
}

std::vector<double> pointValues(const ChartSeries& series, int column)
{
    std::vector<double> vs;
    for (const auto& row : series.values)
        vs.push_back(row[size_t(column)]);
    if (vs.size() == 1)
        vs.push_back(vs.front());
    return vs;
}

void drawRibbon(QPainter& p, const Space& s, const ChartSeries& series, int column, double d0, double d1)
{
    const QColor colour = columnColor(series, column);
    const auto xs = pointXs(s);
    const auto vs = pointValues(series, column);
    // Each segment becomes a strip from the front back to d1, lighter where its top shows and
    // darker where its underside does.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const QPointF a = s.at(xs[i], vs[i], d0), b = s.at(xs[i + 1], vs[i + 1], d0);
        const QPointF depth = s.depth * (d1 - d0);
        const QColor shade = showsTop(a, b, depth) ? colour.lighter(118) : colour.darker(135);
        fill(p, quad(a, b, b + depth, a + depth), shade, shade);
    }
    QPolygonF frontEdge;
    for (size_t i = 0; i < xs.size(); ++i)
        frontEdge << s.at(xs[i], vs[i], d0);
    // The front edge is drawn over the strips as a thicker polyline in a darker shade, so the line
    // reads clearly.
    p.setPen(QPen(colour.darker(125), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(frontEdge);
}

void drawArea(QPainter& p, const Space& s, const ChartSeries& series, int column, double d0, double d1)
{
    const QColor colour = columnColor(series, column);
    const QColor edge = colour.darker(150);
    const auto xs = pointXs(s);
    const auto vs = pointValues(series, column);
    const QPointF depth = s.depth * (d1 - d0);
    // The top surface is built strip by strip, as for a ribbon, with slightly stronger shading.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const QPointF a = s.at(xs[i], vs[i], d0), b = s.at(xs[i + 1], vs[i + 1], d0);
        const QColor shade = showsTop(a, b, depth) ? colour.lighter(128) : colour.darker(140);
        fill(p, quad(a, b, b + depth, a + depth), shade, shade);
    }
    QPolygonF backEdge;
    for (size_t i = 0; i < xs.size(); ++i)
        backEdge << s.at(xs[i], vs[i], d1);
    p.setPen(QPen(edge, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(backEdge);
    // Only the right end is closed by a face from the last value down to the base; the depth runs
    // to the right, so the left end faces away.
    const double last = xs.back();
    fill(p,
         quad(s.at(last, vs.back(), d0), s.at(last, s.base(), d0), s.at(last, s.base(), d1), s.at(last, vs.back(), d1)),
         colour.darker(135), edge);
    // The front face goes from the base up along the values and back down to the base at the last
    // x. Drawn last, it covers the lower parts of the strips behind it.
    QPolygonF face;
    face << s.at(xs.front(), s.base(), d0);
    for (size_t i = 0; i < xs.size(); ++i)
        face << s.at(xs[i], vs[i], d0);
    face << s.at(last, s.base(), d0);
    QLinearGradient shade(face.boundingRect().topLeft(), face.boundingRect().bottomLeft());
    shade.setColorAt(0, colour.lighter(108));
    shade.setColorAt(1, colour);
    fill(p, face, shade, edge);
}

void drawLabels(QPainter& p, const Space& s, const ChartSeries& series, double left)
{
    p.setFont(labelFont());
    const QFontMetricsF fm(p.font());
    p.setPen(kMutedText);
    for (double t = s.scale.low; t < s.scale.high + s.scale.step / 2; t += s.scale.step) {
        // Each value label is right-aligned in the strip left of the plot and centred on its
        // step's height. A value within 1e-9 of zero prints as 0.
        const QRectF box(left, s.y(t) - fm.height() / 2, s.front.left() - 6 - left, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, amountText(std::abs(t) < 1e-9 ? 0 : t));
    }
    double widest = 0;
    for (const QString& label : series.rowLabels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    // Rows are skipped so that the widest label fits. With labels 50 wide and a band of 20,
    // ceil(56 / 20) = 3, so every third row gets a label, centred in a box three bands wide.
    const int every = std::max(1, int(std::ceil((widest + 6) / s.band())));
    for (int r = 0; r < s.rows; r += every) {
        const QRectF box(s.centre(r) - s.band() * every / 2, s.front.bottom() + 4, s.band() * every, fm.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(series.rowLabels.value(r), Qt::ElideRight, box.width()));
    }
    const QString axisTitle = valueAxisTitle(series);
    if (!axisTitle.isEmpty()) {
        p.save();
        // The value axis title is turned a quarter turn counterclockwise and centred on the plot's
        // height, in the column kept free to the left of the labels.
        p.translate(left - fm.height() * 0.2, s.front.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-s.front.height() / 2, -fm.height(), s.front.height(), fm.height()), Qt::AlignCenter,
                   axisTitle);
        p.restore();
    }
}

// The legend's entries in rows that fit the width, centred; returns the height they need.
double layOutLegend(QPainter* p, const QRectF& area, const ChartSeries& series)
{
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double box = fm.height() * 0.7, gap = 16, lineHeight = fm.height() + 4;
    struct Entry {
        QString text;
        double width;
    };
    // Entries are packed into lines greedily. A new line starts only when the current line already
    // holds an entry and the next one would overflow it, and a single entry that is too wide is
    // elided to fit.
    std::vector<std::vector<Entry>> lines(1);
    std::vector<double> widths(1, 0);
    for (int c = 0; c < series.columnCount(); ++c) {
        const QString text = fm.elidedText(series.columnLabels.value(c), Qt::ElideRight, area.width() - box - 10);
        const double w = box + 5 + fm.horizontalAdvance(text);
        if (!lines.back().empty() && widths.back() + gap + w > area.width()) {
            lines.emplace_back();
            widths.push_back(0);
        }
        widths.back() += (lines.back().empty() ? 0 : gap) + w;
        lines.back().push_back({text, w});
    }
    // A null painter only measures, so the caller can reserve the legend's height before it places
    // the plot; the same packing is then used to draw.
    if (p) {
        p->setFont(font);
        int c = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            double x = area.center().x() - widths[l] / 2;
            const double y = area.top() + l * lineHeight;
            for (const Entry& e : lines[l]) {
                const QColor colour = columnColor(series, c++);
                p->setPen(QPen(colour.darker(150), 0.8));
                p->setBrush(colour);
                p->drawRect(QRectF(x, y + (lineHeight - box) / 2, box, box));
                p->setPen(kTextColor);
                p->drawText(QRectF(x + box + 5, y, e.width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, e.text);
                x += e.width + gap;
            }
        }
    }
    // There is always at least one line, so the height returned is never below one lineHeight.
    return lines.size() * lineHeight;
}

} // namespace

void paintChart3D(QPainter& p, const QRectF& rect, const ChartSeries& series, ChartKind kind, ChartGeometry* geometry)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The painter's state is saved here and restored before every return, including the early
    // ones.
    p.fillRect(rect, Qt::white);

    p.setFont(titleFont());
    const QFontMetricsF titleMetrics(p.font());
    const QRectF titleBox(rect.left() + 8, rect.top() + 13, rect.width() - 16, titleMetrics.height());
    p.setPen(kTextColor);
    p.drawText(titleBox, Qt::AlignCenter, titleMetrics.elidedText(series.title, Qt::ElideRight, titleBox.width()));

    const int rows = series.rowCount(), columns = series.columnCount();
    if (rows == 0 || columns == 0) {
        // Under the title, as the 2D kinds say it.
        p.setFont(labelFont());
        p.setPen(kNoteColor);
        p.drawText(titleBox.translated(0, titleBox.height()), Qt::AlignHCenter | Qt::AlignTop, emptyChartText());
        p.restore();
        return;
    }

    // Low and high start at zero, so the scale always includes the base line.
    double low = 0, high = 0;
    for (const auto& row : series.values)
        for (double v : row) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    Space s;
    s.rows = rows;
    s.scale = valueScale(low, high);

    p.setFont(labelFont());
    const QFontMetricsF fm(p.font());
    double labelWidth = 0;
    // The widest value label decides the width of the label column left of the plot.
    for (double t = s.scale.low; t < s.scale.high + s.scale.step / 2; t += s.scale.step)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(amountText(t)));
    // A single unlabelled column gets no legend, even when series.legend asks for one.
    const bool legend = series.legend && !(columns == 1 && series.columnLabels.value(0).isEmpty());
    const double axisTitle = valueAxisTitle(series).isEmpty() ? 0 : fm.height() + 4;
    const double left = rect.left() + 10 + axisTitle;
    // The legend is measured with a null painter before the plot is placed, and the plot's bottom
    // is raised by its height plus 6.
    const double legendHeight = legend ? layOutLegend(nullptr, rect.adjusted(10, 0, -10, 0), series) + 6 : 0;
    const bool ribbons = kind != ChartKind::Bar3D;
    // Ribbons and areas each get their own depth slot, while all bars share one.
    const int slots = ribbons ? columns : 1;

    QRectF front;
    front.setLeft(left + labelWidth + 8);
    front.setBottom(rect.bottom() - 8 - fm.height() - 6 - legendHeight);
    const double width = rect.right() - 12 - front.left();
    // Deep enough to read as 3D, never much deeper than a row is wide.
    const double depthLength = ribbons ? std::clamp(width / rows * 1.2 * slots, 14.0, width * 0.07 * std::sqrt(slots))
                                       : std::clamp(width / rows * 0.9, 10.0, width * 0.08);
    // The depth vector points up and to the right at 0.72 radians. Its y is negative because
    // screen y grows downward.
    s.depth = QPointF(std::cos(0.72) * depthLength, -std::sin(0.72) * depthLength);
    // The front is narrowed on the right and pushed down by the depth vector, so the back wall
    // still fits inside rect.
    front.setRight(rect.right() - 12 - s.depth.x());
    front.setTop(titleBox.bottom() + 14 - s.depth.y());
    // When the room left is under 20 in either direction, only the title is drawn.
    if (front.width() < 20 || front.height() < 20) {
        p.restore();
        return;
    }
    s.front = front;

    drawWalls(p, s);
    drawLabels(p, s, series, left);
    if (kind == ChartKind::Bar3D) {
        drawBars(p, s, series);
    } else {
        const std::vector<int> slotOf = depthSlots(series);
        // Slots are drawn from the back to the front, and the column in each slot is found in
        // depthSlots' result.
        for (int slot = slots - 1; slot >= 0; --slot) { // back to front
            const int column = int(std::find(slotOf.begin(), slotOf.end(), slot) - slotOf.begin());
            const double d0 = (slot + kSlotFront) / slots, d1 = (slot + kSlotBack) / slots;
            if (kind == ChartKind::Line3D)
                drawRibbon(p, s, series, column, d0, d1);
            else
                drawArea(p, s, series, column, d0, d1);
        }
    }
    if (legend)
        layOutLegend(&p, QRectF(rect.left() + 10, rect.bottom() - legendHeight, rect.width() - 20, legendHeight),
                     series);

    // The geometry lets a caller place things over the drawn chart: the front plot area, the x of
    // each row's centre, and each column's shift from columnShift.
    if (geometry) {
        geometry->plotArea = s.front;
        geometry->categoryX.clear();
        geometry->columnShift.assign(size_t(columns), 0.0);
        for (int r = 0; r < rows; ++r)
            geometry->categoryX.push_back(s.centre(r));
        for (int c = 0; c < columns; ++c)
            geometry->columnShift[size_t(c)] = columnShift(s, series, kind, c);
    }
    p.restore();
}

} // namespace vx::pages::chart
