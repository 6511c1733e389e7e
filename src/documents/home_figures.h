#pragma once

#include "documents/reports.h"

#include <QDate>
#include <QString>
#include <vector>

namespace vx::store { class Database; }

// The home page's two small pictures, as plain figures: this month's spending by kind and the
// net worth of the last twelve months.
namespace vx::documents {

struct SpendingBar {
    QString kind;   // "Без вида" for entries without one
    double value = 0.0;
    QString amount; // as the report shows it, with the sign
};

// The ten largest kinds of the report "Расходы по видам" of today's month over all accounts in
// the base currency; empty when the month has no expense.
struct MonthSpending {
    ReportParams params; // the report the picture opens
    std::vector<SpendingBar> bars;
};
MonthSpending monthSpending(const store::Database& db, const QDate& today);

// The net worth at the end of each of the twelve months up to today's, in the base currency.
struct NetWorthTrend {
    std::vector<double> net;
    QStringList months; // "Январь 2026" … one per value
    QString sign;
};
NetWorthTrend netWorthTrend(const store::Database& db, const QDate& today);

} // namespace vx::documents
