/*
 * Builds three account reports from the store. Each follows the same order: parts::startReport
 * opens a DocumentWriter on the Report, parts::addRow adds each row, a bold total row follows
 * where there is one, and parts::finish ends the document. financesReport lists each account's
 * balance with a pie chart. balanceReport lists an account's income and expense per day or month
 * with bars. dynamicsReport turns the same period's movements into a running balance. Each returns
 * nullopt when the store gives nothing to show, and each sets report.amountColumns so the CSV
 * keeps those columns as numbers.
 */
#include "documents/report_parts.h"
#include "file/database.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/reports.h"

#include <QHash>

// "Мои финансы", "Баланс доходов и расходов" and "Динамика остатков": account balances.
namespace vx::documents {

using store::Money;

std::optional<Report> financesReport(const store::Database& db, const ReportParams& p)
{
    const store::AccountsOverview overview = store::loadAccountsOverview(db);
    // With no accounts the report is not made, rather than shown as an empty table with a total.
    if (overview.accounts.empty())
        return std::nullopt;
    // Rates are keyed by currency id for the chart. The base currency's sign labels the chart; if
    // several currencies are marked base the last one wins, and with none the sign stays empty.
    QHash<qint64, double> rates;
    QString baseSign;
    for (const store::Currency& c : store::listCurrencies(db)) {
        rates.insert(c.id, c.rate);
        if (c.base)
            baseSign = c.sign;
    }

    Report report;
    const QString first = QStringLiteral("<TD WIDTH=100 VALIGN=TOP>");
    const QString second = QStringLiteral("<TD WIDTH=350 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(report, p, QStringLiteral("Мои финансы от ") + store::shortDate(p.today), 450,
                                          {{first, QStringLiteral("Счет")}, {second, QStringLiteral("Остаток")}});
    // Only the balance column is an amount; account names stay text in the CSV.
    report.amountColumns = {1};
    ChartSeries& chart = report.chart;
    report.hasChart = true;
    chart.kind = ChartKind::Pie2D;
    chart.disabled = {ChartKind::Line2D, ChartKind::Line3D, ChartKind::Area3D};
    chart.legend = true;
    chart.title = QStringLiteral("График от ") + store::shortDate(p.today);
    chart.rowLabels << QStringLiteral("Мои финансы");
    // A pie has a single row: values[0] gets one value per account, pushed in the same loop as
    // columnLabels and colorKeys so the three stay in step.
    chart.values.resize(1);
    chart.currencySign = baseSign;

    for (const store::AccountBalance& a : overview.accounts) {
        // The table shows each balance in its own account's currency, while the chart value is
        // passed through convertChecked with that currency's rate, so a cell and its slice need
        // not hold the same number.
        const QString shown = a.balance.withSign(a.sign);
        parts::addRow(report, w, {a.name, shown});
        // A missing currency row leaves the balance unconverted.
        const double rate = rates.value(a.currencyId, 1.0);
        chart.columnLabels << a.name + QStringLiteral(": ") + store::shownAmounts(shown); // the chart is for the eye
        chart.colorKeys.push_back(a.id);
        chart.values[0].push_back(store::convertChecked(a.balance, rate, 1.0).toDouble());
    }
    // The total is the overview's own totals text, not a sum built here from the rows.
    report.total = {parts::kTotalLabel, store::totalsText(overview.totals)};
    // The total row reuses the header's openers so its two cells line up with the columns.
    w.totalRow({{first, parts::kTotalLabel}, {second, report.total[1]}});
    parts::finish(report, w);
    return report;
}

std::optional<Report> balanceReport(const store::Database& db, const ReportParams& p)
{
    // When the report runs by months the month is passed as 0, so the row keys are month numbers;
    // otherwise they are the month's days, as the day labels in dynamicsReport show.
    const store::ReportPeriod period{p.year, p.byMonths ? 0 : p.month};
    const std::vector<store::PeriodTurnover> rows = store::periodTurnovers(db, p.account, period);
    if (rows.empty())
        return std::nullopt;
    // An account missing from the currencies map yields QHash's default-constructed entry, and its
    // sign is used as it stands.
    const QString sign = store::accountCurrencies(db).value(p.account).sign;

    const QString year = QString::number(p.year);
    const QString heading = QStringLiteral("Баланс доходов и расходов за ")
                            + (p.byMonths ? year + QStringLiteral(" год") : store::monthName(p.month))
                            + QStringLiteral(" по счету ") + p.account;
    Report report;
    const QString first = QStringLiteral("<TD WIDTH=100 VALIGN=TOP>");
    const QString cell = QStringLiteral("<TD WIDTH=150 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(
        report, p, heading, 550,
        {{first, p.byMonths ? QStringLiteral("Месяц") : QStringLiteral("Дата")},
         {cell, p.byMonths ? QStringLiteral("Доход") : QStringLiteral("Приход")},
         {cell, QStringLiteral("Расход")},
         {cell, QStringLiteral("Разница")}});
    report.amountColumns = {1, 2, 3};

    ChartSeries& chart = report.chart;
    // The chart gets one row per day or month of the period and two values per row. Slots with no
    // turnover keep what numberedChart put there.
    chart = parts::numberedChart(period.rowCount(), 2);
    chart.columnLabels = {QStringLiteral("Доходы"), QStringLiteral("Расходы")};
    chart.legend = true;
    // A month's chart is titled for that month: its rows are the month's days.
    chart.title = QStringLiteral("Баланс доходов и расходов за ")
                  + (p.byMonths ? QString(year + QStringLiteral(" год")) : QString(store::monthName(p.month) + QLatin1Char(' ') + year))
                  + QStringLiteral(" по счету ") + p.account;
    chart.currencySign = sign;
    chart.kind = ChartKind::Bar2D;
    chart.disabled = {ChartKind::Pie2D};
    report.hasChart = true;

    Money income, expense;
    for (const store::PeriodTurnover& r : rows) {
        parts::addRow(report, w,
                      {parts::periodKey(p, r.key), r.income.withSign(sign), r.expense.withSign(sign),
                       (r.income - r.expense).withSign(sign)});
        income += r.income;
        expense += r.expense;
        // A row whose key falls outside 1…rowCount, for example 0, still shows in the table and
        // counts in the total, but stays off the chart.
        if (r.key >= 1 && r.key <= chart.rowCount()) {
            chart.values[size_t(r.key - 1)][0] = r.income.toDouble();
            chart.values[size_t(r.key - 1)][1] = r.expense.toDouble();
        }
    }
    // The totals are summed here in the account's single currency, so the last column is their
    // difference: 500.00 in and 320.00 out give 180.00.
    report.total = {parts::kTotalLabel, income.withSign(sign), expense.withSign(sign), (income - expense).withSign(sign)};
    w.totalRow({{first, parts::kTotalLabel}, {cell, report.total[1]}, {cell, report.total[2]}, {cell, report.total[3]}});
    parts::finish(report, w);
    return report;
}

std::optional<Report> dynamicsReport(const store::Database& db, const ReportParams& p)
{
    const store::ReportPeriod period{p.year, p.byMonths ? 0 : p.month};
    const std::optional<store::BalanceHistory> history = store::balanceHistory(db, p.account, period);
    // Only a missing history stops the report. A history with no movements still gives every row,
    // each showing the brought-in balance.
    if (!history)
        return std::nullopt;
    const QString sign = store::accountCurrencies(db).value(p.account).sign;

    const QString year = QString::number(p.year);
    const QString where = (p.byMonths ? year + QStringLiteral(" год") : store::monthName(p.month))
                          + QStringLiteral(" по счету ") + p.account;
    Report report;
    const QString first = QStringLiteral("<TD WIDTH=200 VALIGN=TOP>");
    const QString cell = QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(report, p, QStringLiteral("Динамика остатков за ") + where, 300,
                                          {{first, p.byMonths ? QStringLiteral("Месяц") : QStringLiteral("Дата")},
                                           {cell, QStringLiteral("Остаток")}});
    report.amountColumns = {1};

    ChartSeries& chart = report.chart;
    chart = parts::numberedChart(period.rowCount(), 1);
    chart.title = QStringLiteral("График: Динамика остатков за ") + where;
    chart.currencySign = sign;
    chart.kind = ChartKind::Bar2D;
    // The pie stays allowed only when the period has no movements.
    if (!history->period.empty())
        chart.disabled = {ChartKind::Pie2D};
    report.hasChart = true;

    // Each period row holds the balance at its end: days or months without entries carry the
    // balance before them.
    Money balance = history->broughtIn;
    auto next = history->period.begin();
    // history->period is walked once alongside the keys, so it has to be in ascending key order.
    // An entry is added when its key's row is reached and stays in every later row. For example,
    // 100 brought in, +50 on day 3 and −30 on day 5 give rows 1–2 at 100, rows 3–4 at 150 and row
    // 5 on at 120.
    for (int key = 1; key <= period.rowCount(); ++key) {
        for (; next != history->period.end() && next->key <= key; ++next)
            balance += next->income - next->expense;
        // A day label has the day unpadded and the month padded to two digits: day 3 of month 5
        // gives "3.05." followed by the year.
        const QString label = p.byMonths ? store::monthName(key)
                                         : QStringLiteral("%1.%2.%3").arg(key).arg(p.month, 2, 10, QLatin1Char('0')).arg(p.year);
        parts::addRow(report, w, {label, balance.withSign(sign)});
        chart.values[size_t(key - 1)][0] = balance.toDouble();
    }
    parts::finish(report, w);
    return report;
}

} // namespace vx::documents
