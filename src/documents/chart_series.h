#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

// The figures of a report's chart, as plain data: the report builders fill it while they write
// their document, the chart widget only draws it.
namespace vx::documents {

enum class ChartKind { Bar2D, Line2D, Pie2D, Bar3D, Line3D, Area3D };

struct ChartSeries {
    // values[row][column], in the currency of the report (amounts as numbers, kopecks / 100).
    std::vector<std::vector<double>> values;
    QStringList rowLabels;    // one per row ("1" … R, or "Мои финансы")
    QStringList columnLabels; // one per column (accounts, "Доходы"/"Расходы"); may be empty
    // One per column where a column stands for something lasting (an account's ID), so that it
    // keeps its colour from run to run; empty: columns are coloured by their place.
    std::vector<long long> colorKeys;
    QString title;
    QString currencySign;     // for axis labels and tooltips; empty when the figures have none
    bool legend = false;
    ChartKind kind = ChartKind::Bar2D; // the kind the report selects
    std::set<ChartKind> disabled;      // kinds the report does not offer for its data

    int rowCount() const { return int(values.size()); }
    int columnCount() const { return values.empty() ? 0 : int(values.front().size()); }
    bool isEmpty() const { return values.empty(); }
};

} // namespace vx::documents
