/*
 * Builds the home page's two small pictures from the store: the largest rows of the
 * spending-by-kind report for today's month, and the month-end net worth over twelve months in the
 * base currency.
 */
#include "documents/home_figures.h"

#include "store/amounts.h"
#include "store/currencies.h"
#include "store/net_worth.h"

namespace vx::documents {

namespace {
constexpr int kLargestKinds = 10;
}

MonthSpending monthSpending(const store::Database& db, const QDate& today)
{
    MonthSpending s;
    s.params.id = ReportId::ExpenseKinds;
    s.params.year = today.year();
    s.params.month = today.month();
    s.params.today = today;
    const std::optional<Report> report = buildReport(db, s.params);
    // The params are set even when there is no report, so the picture can still open the report
    // while holding no bars.
    if (!report)
        return s;
    // The report's rows are sorted by amount, largest first; its chart holds their figures.
    const ChartSeries& chart = report->chart;
    // Stops at whichever runs out first (report rows, ten, or the chart's figures), so row i and
    // chart value i always belong together.
    for (size_t i = 0; i < report->rows.size() && i < size_t(kLargestKinds) && i < chart.values.size(); ++i)
        s.bars.push_back({report->rows[i].value(0), chart.values[i].front(), report->rows[i].value(1)});
    return s;
}

NetWorthTrend netWorthTrend(const store::Database& db, const QDate& today)
{
    NetWorthTrend t;
    const qint64 base = store::baseCurrencyId(db);
    // The sign stays empty when no listed currency carries the base id.
    for (const store::Currency& c : store::listCurrencies(db))
        if (c.id == base)
            t.sign = c.sign;
    // Starting eleven months back and taking twelve makes today's month the last one.
    for (const store::MonthEndWorth& m : store::netWorthByMonth(db, today.addMonths(-11), 12, base)) {
        t.net.push_back(m.worth.net().toDouble());
        t.months << store::monthName(m.monthEnd.month()) + QLatin1Char(' ') + QString::number(m.monthEnd.year());
    }
    return t;
}

} // namespace vx::documents
