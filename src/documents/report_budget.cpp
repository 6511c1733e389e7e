/*
 * Builds the budget execution report. It first picks the currency, then gathers one line per month
 * holding that month's overall expense limit and spending, or one line per expense kind that has a
 * limit. The lines are written as a table with a total row, and each line also becomes a pair of
 * bars. Nothing is returned when the currency is not found or no line has a limit.
 */
#include "documents/budget_document.h"
#include "documents/report_parts.h"
#include "file/database.h"
#include "store/budget.h"
#include "store/currencies.h"

// "Исполнение бюджета": the limits of the kinds of expense against what was spent, by month over
// a year, or by kind for one month; in the chosen currency, else the base currency.
namespace vx::documents {

using store::Money;

std::optional<Report> budgetReport(const store::Database& db, const ReportParams& p)
{
    std::optional<store::Currency> target;
    for (const store::Currency& c : store::listCurrencies(db))
        if (p.currency.isEmpty() ? c.base : c.name == p.currency) {
            target = c;
            break;
        }
    if (!target)
        return std::nullopt;

    struct Line {
        QString key;
        Money limit;
        Money spent;
    };
    std::vector<Line> lines;
    if (p.byMonths) {
        for (int m = 1; m <= 12; ++m) {
            // Twelve loads, one per month of p.year, all in the target currency. Months without
            // limits are skipped, so the table can have fewer than twelve rows.
            const store::BudgetView v = store::loadBudget(db, QDate(p.year, m, 1), target->id);
            if (v.hasLimits())
                lines.push_back({store::monthName(m), v.expense.limit, v.expense.spent});
        }
    } else {
        const store::BudgetView v = store::loadBudget(db, QDate(p.year, p.month, 1), target->id);
        // Only expense rows that have a limit are listed: income rows, and kinds with spending but
        // no limit, are left out.
        for (const store::BudgetRow& r : v.rows)
            if (r.side == store::MoneySide::Expense && r.limit)
                lines.push_back({r.kind, *r.limit, r.spent});
    }
    if (lines.empty())
        return std::nullopt;

    const QString period = p.byMonths ? QString::number(p.year) + QStringLiteral(" год")
                                      : budgetMonthText(QDate(p.year, p.month, 1)).toLower();
    Report report;
    const QString first = QStringLiteral("<TD WIDTH=160 VALIGN=TOP>");
    const QString amount = QStringLiteral("<TD WIDTH=120 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(
        report, p, QStringLiteral("Исполнение бюджета за ") + period + QStringLiteral(" (") + target->sign + QLatin1Char(')'),
        520,
        {{first, p.byMonths ? QStringLiteral("Месяц") : QStringLiteral("Вид")},
         {amount, QStringLiteral("Лимит")},
         {amount, QStringLiteral("Израсходовано")},
         {amount, QStringLiteral("Разница")}});
    report.amountColumns = {1, 2, 3};

    ChartSeries& chart = report.chart;
    report.hasChart = true;
    chart.kind = ChartKind::Bar2D;
    chart.disabled = {ChartKind::Pie2D};
    chart.legend = true;
    chart.title = QStringLiteral("График: Исполнение бюджета за ") + period;
    chart.currencySign = target->sign;
    chart.columnLabels = {QStringLiteral("Лимит"), QStringLiteral("Израсходовано")};

    Money limits;
    Money spent;
    for (const Line& l : lines) {
        // Cells use text() without a sign because the heading names the currency once. Spending
        // over the limit shows as negative: a limit of 1000.00 and 1200.00 spent give −200.00.
        parts::addRow(report, w, {l.key, l.limit.text(), l.spent.text(), (l.limit - l.spent).text()});
        chart.rowLabels << l.key;
        // Each chart row holds two values, limit then spent, matching the two column labels.
        chart.values.push_back({l.limit.toDouble(), l.spent.toDouble()});
        limits += l.limit;
        spent += l.spent;
    }
    // The totals are summed here from the listed lines, so months or kinds that were skipped add
    // nothing.
    report.total = {parts::kTotalLabel, limits.text(), spent.text(), (limits - spent).text()};
    w.totalRow({{first, report.total[0]}, {amount, report.total[1]}, {amount, report.total[2]}, {amount, report.total[3]}});
    parts::finish(report, w);
    return report;
}

} // namespace vx::documents
