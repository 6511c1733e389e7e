/*
 * Gives every chart kind its shared pieces: palette colours and which column gets which, fonts,
 * amount text for axes and tooltips, kind captions and command-line names, a rounded value axis
 * and the slices of a pie. columnColorIndexes is the one place colours are assigned. columnColor
 * and pieData both read it, so a column keeps the same colour as a bar, a line or a slice.
 * valueScale and pieData are pure functions of their input and keep no state between calls.
 */
#include "pages/reports/chart_style.h"

#include "store/amounts.h"
#include "store/money.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vx::pages::chart {

QColor seriesColor(int index)
{
    // Dark, light, middle, pale, very dark, light... in grey they stay apart.
    static const QColor colours[] = {
        QColor(0x2E, 0x5C, 0x8A), // steel blue
        QColor(0xF2, 0xA5, 0x41), // amber
        QColor(0x5E, 0x9E, 0x6E), // green
        QColor(0x8C, 0xBC, 0xE6), // sky blue
        QColor(0x7A, 0x2E, 0x3A), // wine
        QColor(0xE8, 0xCF, 0x6A), // straw
        QColor(0x6C, 0x5B, 0x9E), // violet
        QColor(0xE0, 0x7A, 0x5F), // terracotta
    };
    constexpr int count = int(std::size(colours));
    static_assert(count == kPaletteSize);
    // The double modulo keeps any index inside the palette, negative ones too: -1 gives ((-1 % 8)
    // + 8) % 8 = 7, and 9 gives 1.
    return colours[((index % count) + count) % count];
}

std::vector<int> columnColorIndexes(const ChartSeries& series)
{
    const int columns = series.columnCount();
    std::vector<int> out(size_t(std::max(columns, 0)));
    // Keys count only when there is exactly one per column; otherwise column 3 simply takes
    // palette index 3, and a ninth column gets 8, which seriesColor wraps to 0.
    if (int(series.colorKeys.size()) != columns) {
        for (int c = 0; c < columns; ++c)
            out[size_t(c)] = c;
        return out;
    }
    constexpr int kPalette = kPaletteSize;
    std::vector<bool> taken(kPalette, false);
    for (int c = 0; c < columns; ++c) {
        // A key is folded into the palette like seriesColor does. Keys 3 and 11 both land on 3, so
        // if 3 is already taken the later column steps on to 4, or further to the next free index.
        int index = int(((series.colorKeys[size_t(c)] % kPalette) + kPalette) % kPalette);
        if (c < kPalette) // past the palette's size colours repeat anyway
            for (int tries = 0; taken[size_t(index)] && tries < kPalette; ++tries)
                index = (index + 1) % kPalette;
        // Columns past the palette's size are still marked and keep their folded key even if it is
        // taken, so from the ninth column on colours may repeat.
        taken[size_t(index)] = true;
        out[size_t(c)] = index;
    }
    return out;
}

// Recomputes the whole assignment on each call. A column outside the series falls back to
// seriesColor of its own number.
QColor columnColor(const ChartSeries& series, int column)
{
    const std::vector<int> indexes = columnColorIndexes(series);
    return seriesColor(column >= 0 && column < int(indexes.size()) ? indexes[size_t(column)] : column);
}

QFont titleFont()
{
    QFont f;
    f.setPointSizeF(11.5);
    f.setBold(true);
    return f;
}

QFont labelFont()
{
    QFont f;
    f.setPointSizeF(8.5);
    return f;
}

QString amountText(double value)
{
    return store::shownAmounts(store::Money::fromDouble(value).text()); // grouped, as on every screen
}

QString amountWithSign(const ChartSeries& series, double value)
{
    const QString text = amountText(value);
    return series.currencySign.isEmpty() ? text : text + QLatin1Char(' ') + series.currencySign;
}

// A row label is named only when there are several rows, and a column label only when there are
// several columns, so a one-column chart shows just the row. A negative row with a valid column
// sums that column, as a pie slice does. Any other out-of-range cell shows an amount of 0.
QString valueDescription(const ChartSeries& series, int row, int column)
{
    QString where;
    if (row >= 0 && row < series.rowLabels.size() && series.rowCount() > 1)
        where = series.rowLabels.at(row);
    if (column >= 0 && column < series.columnLabels.size() && series.columnCount() > 1)
        where += (where.isEmpty() ? QString() : QStringLiteral(" — ")) + series.columnLabels.at(column);
    double value = 0;
    if (row >= 0 && row < series.rowCount() && column >= 0 && column < series.columnCount())
        value = series.values[size_t(row)][size_t(column)];
    else if (row < 0 && column >= 0 && column < series.columnCount())
        for (const auto& r : series.values)
            value += r[size_t(column)];
    const QString amount = amountWithSign(series, value);
    if (where.endsWith(amount)) // the finances report names each account with its balance already
        return where;
    return where.isEmpty() ? amount : where + QStringLiteral(": ") + amount;
}

QString valueAxisTitle(const ChartSeries& series)
{
    return series.currencySign;
}

QString kindCaption(ChartKind kind)
{
    switch (kind) {
    case ChartKind::Bar2D:
        return QStringLiteral("2D: Гистограмма");
    case ChartKind::Line2D:
        return QStringLiteral("2D: Линии");
    case ChartKind::Pie2D:
        return QStringLiteral("2D: Круговая");
    case ChartKind::Bar3D:
        return QStringLiteral("3D: Гистограмма");
    case ChartKind::Line3D:
        return QStringLiteral("3D: Линии");
    case ChartKind::Area3D:
        return QStringLiteral("3D: Области");
    }
    return QString();
}

QString kindName(ChartKind kind)
{
    switch (kind) {
    case ChartKind::Bar2D:
        return QStringLiteral("bar");
    case ChartKind::Line2D:
        return QStringLiteral("line");
    case ChartKind::Pie2D:
        return QStringLiteral("pie");
    case ChartKind::Bar3D:
        return QStringLiteral("bar3d");
    case ChartKind::Line3D:
        return QStringLiteral("line3d");
    case ChartKind::Area3D:
        return QStringLiteral("area3d");
    }
    return QString();
}

// The name is trimmed and compared without case, so " Bar3D " gives Bar3D. An unknown name gives
// nothing.
std::optional<ChartKind> kindFromName(const QString& name)
{
    for (ChartKind k : kAllKinds)
        if (kindName(k).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

// Worked case: low 0, high 870, six ticks. rough = 870 / 5 = 174 and magnitude = 100; 1×100 is too
// small, so step = 200. The range becomes 0 to ceil(4.35)×200 = 1000.
ValueScale valueScale(double low, double high, int wantedTicks)
{
    // Widening to zero first is what keeps 0 inside every scale, even for all-positive or
    // all-negative data.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // NaN or infinite bounds give the struct's defaults: 0 to 1 in steps of 1.
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (high - low < 1e-9)
        high = low + 1; // all zero: a scale of one
    // wantedTicks below 2 is treated as one interval. rough is positive here, so log10 is defined.
    const double rough = (high - low) / std::max(1, wantedTicks - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= rough) {
            step = m * magnitude;
            break;
        }
    step = std::max(step, 0.01); // amounts have kopecks, not less
    ValueScale s;
    s.step = step;
    // The 1e-9 nudges stop rounding noise from pushing a bound that already sits on a step one
    // whole step outward.
    s.low = std::floor(low / step + 1e-9) * step;
    s.high = std::ceil(high / step - 1e-9) * step;
    if (s.high <= s.low)
        s.high = s.low + step;
    return s;
}

// One column over several rows gives one slice per row, coloured by place. Any other shape gives
// one slice per column, summed over the rows and coloured through columnColorIndexes. The slice's
// row is 0 for a single row and -1 otherwise, so valueDescription shows the cell or the column's
// sum. A slice summing to exactly zero is dropped without a note.
PieData pieData(const ChartSeries& series)
{
    PieData pie;
    const int rows = series.rowCount(), columns = series.columnCount();
    auto add = [&](const QString& label, double value, int index, int row, int column) {
        if (value > 0)
            pie.slices.push_back({label, value, index, row, column});
        else if (value < 0)
            pie.leftOut << label;
    };
    const std::vector<int> colours = columnColorIndexes(series);
    if (columns == 1 && rows > 1) {
        for (int r = 0; r < rows; ++r)
            add(series.rowLabels.value(r), series.values[size_t(r)][0], r, r, 0);
    } else {
        for (int c = 0; c < columns; ++c) {
            double sum = 0;
            for (const auto& row : series.values)
                sum += row[size_t(c)];
            QString label = series.columnLabels.value(c);
            // An unnamed column borrows the first row's label, which is how a one-row report names
            // its slice.
            if (label.isEmpty())
                label = series.rowLabels.value(0);
            add(label, sum, colours[size_t(c)], rows == 1 ? 0 : -1, c);
        }
    }
    return pie;
}

QString leftOutNote(const PieData& pie)
{
    if (pie.leftOut.isEmpty())
        return QString();
    return QStringLiteral("Не показаны (меньше нуля): ") + pie.leftOut.join(QStringLiteral("; "));
}

QString emptyChartText()
{
    return QStringLiteral("Нет данных для графика");
}

} // namespace vx::pages::chart
