#include "documents/report_parts.h"
#include "file/database.h"
#include "store/currencies.h"
#include "store/reports.h"

#include <map>

// "Мои доходы" and "Мои расходы": a period's income or expense per day or month, for one account
// or all, converted into the chosen currency.
namespace vx::documents {

using store::Money;

std::optional<Report> incomeExpenseReport(const store::Database& db, const ReportParams& p)
{
    const bool income = p.id == ReportId::Income;
    const bool allAccounts = p.account.isEmpty();
    const auto accounts = store::accountCurrencies(db);
    if (!allAccounts && !accounts.contains(p.account))
        return std::nullopt;

    // The target currency: the one chosen, else the account's own, else the base currency.
    std::optional<store::Currency> target;
    for (const store::Currency& c : store::listCurrencies(db)) {
        const bool wanted = !p.currency.isEmpty() ? c.name == p.currency
                            : !allAccounts        ? c.id == accounts.value(p.account).currencyId
                                                  : c.base;
        if (wanted) {
            target = c;
            break;
        }
    }
    if (!target)
        return std::nullopt;

    store::MoneySumQuery q;
    q.side = income ? store::MoneySide::Income : store::MoneySide::Expense;
    q.period = {p.year, p.byMonths ? 0 : p.month};
    q.account = p.account;
    q.kinds = p.kinds;
    q.transfers = p.transfers;
    const std::vector<store::PeriodSum> sums = store::periodSums(db, q);
    if (sums.empty())
        return std::nullopt;

    // Each account's sum is converted at full precision and rounded to the kopeck; a period row
    // adds up what is shown for its accounts, and the total adds up the rows as shown.
    std::map<int, Money> byKey;
    for (const store::PeriodSum& s : sums) {
        const store::AccountCurrency from = accounts.value(s.account);
        const double rate = from.known ? from.rate : target->rate;
        byKey[s.key] += store::convertChecked(s.amount, rate, target->rate);
    }

    const QString monthName = store::monthName(p.month);
    const QString year = QString::number(p.year);
    const QString where = allAccounts ? QStringLiteral(" по всем счетам") : QStringLiteral(" по счету ") + p.account;
    const QString period = p.byMonths ? year + QStringLiteral(" год") : monthName;
    const QString heading = (income ? QStringLiteral("Мои доходы за ") : QStringLiteral("Мои расходы за ")) + period + where;

    Report report;
    const QString amountCell = QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(
        report, p, heading, 300,
        {{QStringLiteral("<TD WIDTH=200 VALIGN=TOP>"), p.byMonths ? QStringLiteral("Месяц") : QStringLiteral("Дата")},
         {amountCell, QStringLiteral("Сумма")}});
    report.amountColumns = {1};

    ChartSeries& chart = report.chart;
    chart = parts::numberedChart(q.period.rowCount(), 1);
    chart.title = (income ? QStringLiteral("График: Доходы за ") : QStringLiteral("График: Расходы за "))
                  + (p.byMonths ? year : monthName + QLatin1Char(' ') + year) + QStringLiteral(" год")
                  + (allAccounts ? QStringLiteral(" по всем счетам") : QStringLiteral(" по счету ") + p.account);
    chart.currencySign = target->sign;
    chart.kind = ChartKind::Bar2D;
    chart.disabled = {ChartKind::Pie2D};
    report.hasChart = true;

    Money total;
    for (const auto& [key, amount] : byKey) {
        parts::addRow(report, w, {parts::periodKey(p, key), amount.withSign(target->sign)});
        total += amount;
        if (key >= 1 && key <= chart.rowCount())
            chart.values[size_t(key - 1)][0] = amount.toDouble();
    }
    report.total = {parts::kTotalLabel, total.withSign(target->sign)};
    w.totalRow({{QStringLiteral("<TD WIDTH=200 VALIGN=TOP>"), parts::kTotalLabel}, {amountCell, report.total[1]}});
    parts::finish(report, w);
    return report;
}

} // namespace vx::documents
