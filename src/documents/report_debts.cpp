/*
 * Builds four list reports that take no parameters and draw no chart. debtReport lists the open
 * debts owed to the user or by the user; planReport lists the planned income or expense. Rows come
 * in the order the store returns them, each with the days left until its date. The debt total is
 * read from the store's open-debt totals, while the plan total is summed here per currency sign.
 */
#include "documents/report_parts.h"
#include "file/collation.h"
#include "file/database.h"
#include "store/loans.h"
#include "store/reports.h"

#include <algorithm>
#include <map>

// "Мне должны", "Я должен", "Планируемые доходы" and "Планируемые расходы": no parameters, no chart.
namespace vx::documents {

using store::Money;

namespace {
// Days from today to the date (negative when past).
QString daysLeft(const QDate& today, const QDate& date)
{
    return store::daysText(today.daysTo(date));
}

// An amount whose account has no currency stands without a sign.
QString amountText(const Money& amount, const QString& sign)
{
    return sign.isEmpty() ? amount.text() : amount.withSign(sign);
}

} // namespace

std::optional<Report> debtReport(const store::Database& db, const ReportParams& p)
{
    // Any report id other than OwedToMe lists the user's own debts.
    const bool owedToMe = p.id == ReportId::OwedToMe;
    const QString kind = owedToMe ? QStringLiteral("Вам должны") : QStringLiteral("Вы должны");
    // The kind string chooses the side of the debt that openDebts returns.
    const std::vector<store::DebtReportRow> rows = store::openDebts(db, kind);
    if (rows.empty())
        return std::nullopt;

    Report report;
    DocumentWriter w = parts::startReport(report, p, reportInfo(p.id).caption, 550,
                                          {{QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=left>"), QStringLiteral("Дата возврата")},
                                           {QStringLiteral("<TD WIDTH=100 align=left>"), QStringLiteral("Счет")},
                                           {QStringLiteral("<TD WIDTH=150 align=left>"), QStringLiteral("Описание")},
                                           {QStringLiteral("<TD WIDTH=100 align=right>"), QStringLiteral("Долг")},
                                           {QStringLiteral("<TD WIDTH=100 align=right>"), QStringLiteral("Осталось")}});
    report.amountColumns = {3};
    for (const store::DebtReportRow& r : rows) {
        // A debt carrying the store's no-return date is shown as open-ended, with a dash instead
        // of days left.
        const bool openEnded = r.due == store::noReturnDate();
        parts::addRow(report, w,
                      {openEnded ? QStringLiteral("Бессрочный") : store::shortDate(r.due), r.account, r.description,
                       amountText(r.debt, r.sign), openEnded ? QStringLiteral("-") : daysLeft(p.today, r.due)},
                      false);
    }
    // Debts marked repaid stay out of the total, as on the debts overview.
    const QString total =
        store::openDebtTotals(db)[size_t(owedToMe ? store::DebtKind::OwedToYou : store::DebtKind::YouOwe)];
    const QString label = QStringLiteral("Сумма долгов:");
    // The total stands in the Долг column (index 3), the only amount column, so the CSV writes it
    // as a number beside its sign.
    report.total = {label, QString(), QString(), total, QString()};
    w.markup(QStringLiteral("</table>"));
    // A second table gives the total row its own two widths. 200 + 250 = 450 equals the first four
    // body columns (100 + 100 + 150 + 100), and the last cell of 100 covers Осталось.
    w.markup(QStringLiteral("<TABLE BORDER=0 WIDTH=550>"));
    // The total ends where the "Долг" column ends, so it reads as that column's sum.
    w.totalRow({{QStringLiteral("<TD WIDTH=200 VALIGN=TOP>"), label},
                {QStringLiteral("<TD WIDTH=250 VALIGN=TOP align=right>"), total},
                {QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"), QString()}});
    parts::finish(report, w);
    return report;
}

std::optional<Report> planReport(const store::Database& db, const ReportParams& p)
{
    // Any id other than PlannedIncome lists planned expense.
    const bool income = p.id == ReportId::PlannedIncome;
    const std::vector<store::PlanReportRow> rows =
        store::plannedRows(db, income ? store::MoneySide::Income : store::MoneySide::Expense);
    if (rows.empty())
        return std::nullopt;

    Report report;
    const QString left130 = QStringLiteral("<TD WIDTH=130 VALIGN=TOP align=left>");
    const QString left100 = QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=left>");
    const QString right100 = QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(report, p, reportInfo(p.id).caption, 560,
                                          {{left130, QStringLiteral("Дата по плану")},
                                           {left100, QStringLiteral("Счет")},
                                           {left130, QStringLiteral("Описание")},
                                           {right100, QStringLiteral("Сумма")},
                                           {right100, QStringLiteral("Осталось")}});
    report.amountColumns = {3};
    // The total adds up the listed amounts per currency sign; amounts whose account has no
    // currency stand without a sign.
    std::map<QString, Money> bySign;
    for (const store::PlanReportRow& r : rows) {
        parts::addRow(report, w,
                      {store::shortDate(r.date), r.account, r.description, amountText(r.amount, r.sign),
                       daysLeft(p.today, r.date)});
        // Amounts from accounts without a currency collect under the empty sign.
        bySign[r.sign] += r.amount;
    }
    std::vector<store::SignTotal> totals;
    for (const auto& [sign, sum] : bySign)
        totals.push_back({sign, sum});
    // The map yields the signs in QString order; they are then re-sorted by russianCompare.
    // stable_sort keeps the map order among signs that compare equal.
    std::stable_sort(totals.begin(), totals.end(), [](const store::SignTotal& a, const store::SignTotal& b) {
        return store::russianCompare(a.sign, b.sign) < 0;
    });
    QStringList items;
    for (const store::SignTotal& t : totals)
        items << amountText(t.total, t.sign);
    // Several currencies give one cell such as "100.00 руб., 5.00 $", which the CSV writer splits
    // into one record per currency.
    const QString total = items.join(QStringLiteral(", "));
    report.total = {parts::kTotalLabel, QString(), QString(), total, QString()};
    // The total row has four cells for five columns, so nothing stands under Осталось. Its widths
    // 130, 100, 130 and 100 follow the header's first four.
    w.totalRow({{QStringLiteral("<TD WIDTH=130 VALIGN=TOP>"), parts::kTotalLabel},
                {QStringLiteral("<TD WIDTH=100 VALIGN=TOP align=right>"), QString()},
                {QStringLiteral("<TD WIDTH=130 VALIGN=TOP align=right>"), QString()},
                {right100, total}});
    parts::finish(report, w);
    return report;
}

} // namespace vx::documents
