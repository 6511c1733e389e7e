/*
 * Builds the net worth report: it picks the target currency, asks the store for the figures at
 * each month end of the year, and writes every month both as a document row and as a chart row of
 * four series. Because the table and the line chart are filled in the same loop, their rows keep
 * the same order. With no such currency or no accounts there is no report.
 */
#include "documents/report_parts.h"
#include "store/currencies.h"
#include "file/database.h"
#include "store/net_worth.h"

// "Чистые активы": at the end of each month of a year, the accounts' total, what the household is
// owed and what it owes, and the net of the three, in one currency.
namespace vx::documents {

std::optional<Report> netWorthReport(const store::Database& db, const ReportParams& p)
{
    // The currency named in the parameters, else the base currency; the first match in the list
    // wins.
    std::optional<store::Currency> target;
    for (const store::Currency& c : store::listCurrencies(db))
        if (p.currency.isEmpty() ? c.base : c.name == p.currency) {
            target = c;
            break;
        }
    // With no matching currency, or with no accounts at all, there is no report rather than an
    // empty one.
    if (!target || store::accountNames(db).isEmpty())
        return std::nullopt;
    // Asks for twelve month ends, starting from 1 January of the chosen year, in the target
    // currency's id.
    const std::vector<store::MonthEndWorth> months = store::netWorthByMonth(db, QDate(p.year, 1, 1), 12, target->id);

    const QString sign = target->sign;
    const QString heading = QStringLiteral("Чистые активы за %1 год (%2)").arg(p.year).arg(sign);
    Report report;
    const QString first = QStringLiteral("<TD WIDTH=120 VALIGN=TOP>");
    const QString amount = QStringLiteral("<TD WIDTH=130 VALIGN=TOP align=right>");
    // These captions head the four amount columns and also label the chart's series, so their
    // order must match the order of the values pushed for each month below.
    const QStringList captions = {QStringLiteral("На счетах"), QStringLiteral("Вам должны"), QStringLiteral("Вы должны"),
                                  QStringLiteral("Чистые активы")};
    DocumentWriter w = parts::startReport(report, p, heading, 640,
                                          {{first, QStringLiteral("Конец месяца")},
                                           {amount, captions[0]},
                                           {amount, captions[1]},
                                           {amount, captions[2]},
                                           {amount, captions[3]}});
    // Column 0 is the month's name; columns 1 to 4 hold amounts.
    report.amountColumns = {1, 2, 3, 4};

    ChartSeries& chart = report.chart;
    report.hasChart = true;
    chart.kind = ChartKind::Line2D;
    chart.disabled = {ChartKind::Pie2D};
    chart.legend = true;
    chart.title = QStringLiteral("График: ") + heading;
    chart.currencySign = sign;
    chart.columnLabels = captions;
    // Each month adds one document row and one chart row together, so rowLabels and values stay
    // the same length and in the same order.
    for (const store::MonthEndWorth& m : months) {
        const store::NetWorth& v = m.worth;
        // The net is computed once, so the cell and the chart point show the same figure.
        const store::Money net = v.net();
        parts::addRow(report, w,
                      {store::monthName(m.monthEnd.month()), v.accounts.withSign(sign), v.owedToUs.withSign(sign),
                       v.weOwe.withSign(sign), net.withSign(sign)});
        chart.rowLabels << store::monthName(m.monthEnd.month());
        chart.values.push_back({v.accounts.toDouble(), v.owedToUs.toDouble(), v.weOwe.toDouble(), net.toDouble()});
    }
    parts::finish(report, w);
    return report;
}

} // namespace vx::documents
