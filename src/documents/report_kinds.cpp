/*
 * Builds the kind reports. kindSums gives each kind's sum per account, and per month over a year.
 * Each sum is converted into the target currency and added into a KindRow. Kinds whose amount is
 * zero drop out; the rest are sorted by amount, then name, and given shares that add up to 100.0.
 * Over a year a second table of kinds by months follows the main one and is kept in moreTables for
 * the CSV. The chart is built last from the sorted rows. All sums go through add, which throws
 * StoreError on overflow instead of wrapping.
 */
#include "documents/html.h"
#include "documents/report_parts.h"
#include "file/collation.h"
#include "file/database.h"
#include "file/error.h"
#include "store/currencies.h"
#include "store/limits.h"
#include "store/reports_kinds.h"

#include <algorithm>
#include <array>
#include <map>

// "Расходы по видам" and "Доходы по видам": a period's expense or income by kind, with each
// kind's share of the total; over a year also the kinds by months. Converted into the chosen
// currency as the other reports: each account's sum at full precision, rounded to the kopeck.
namespace vx::documents {

using store::Money;

namespace {

const QString kWithoutKind = QStringLiteral("Без вида");
const QString kOthers = QStringLiteral("Прочие");
// The pie keeps this many kinds as their own slices before merging the rest.
constexpr int kPieSlices = 10;

void add(Money& sum, Money value)
{
    qint64 k = sum.kopecks();
    // __builtin_add_overflow returns true when the sum does not fit, so the throw happens before
    // sum is changed.
    if (__builtin_add_overflow(k, value.kopecks(), &k))
        throw store::StoreError(store::sumOverflowMessage(), store::kAttentionTitle);
    sum = Money::fromKopecks(k);
}

// The shares in tenths of a percent, made to add up to exactly 1000 by giving the units lost to
// rounding down to the largest remainders.
std::vector<int> sharesInTenths(const std::vector<Money>& amounts, Money total)
{
    std::vector<int> shares(amounts.size(), 0);
    // A zero or negative total gives all zeros, so no division by zero takes place.
    if (total.kopecks() <= 0)
        return shares;
    // __int128 keeps kopecks × 1000 from overflowing for any 64-bit amount.
    std::vector<std::pair<__int128, size_t>> remainders;
    int given = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const __int128 scaled = __int128(amounts[i].kopecks()) * 1000;
        __int128 whole = scaled / total.kopecks();
        __int128 rest = scaled % total.kopecks();
        // C++ division truncates toward zero. For a negative amount this step turns it into floor
        // division, with the remainder in 0…total−1, so remainders compare alike for every amount.
        if (rest < 0) {
            whole -= 1;
            rest += total.kopecks();
        }
        shares[i] = int(whole);
        given += int(whole);
        remainders.push_back({rest, i});
    }
    // Largest remainders come first, and stable_sort keeps the earlier row ahead on ties. For
    // example, three equal amounts give 333 each, 999 in all, and the first row gets the last
    // unit: 33.4, 33.3, 33.3.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; given < 1000 && i < remainders.size(); ++i, ++given)
        ++shares[remainders[i].second];
    return shares;
}

QString shareText(int tenths)
{
    // The whole part comes before the point and the tenth after it: 345 gives "34.5".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(std::abs(tenths % 10));
}

struct KindRow {
    QString kind; // empty: "Без вида"
    std::array<Money, 13> months{}; // [1…12] over a year; [0] for a month
    Money amount;
};

// The target is the named currency, else the chosen account's currency, else the base one. The
// first match in listCurrencies wins, and none gives nullopt.
std::optional<store::Currency> targetCurrency(const store::Database& db, const ReportParams& p,
                                              const QHash<QString, store::AccountCurrency>& accounts)
{
    for (const store::Currency& c : store::listCurrencies(db)) {
        const bool wanted = !p.currency.isEmpty()  ? c.name == p.currency
                            : !p.account.isEmpty() ? c.id == accounts.value(p.account).currencyId
                                                   : c.base;
        if (wanted)
            return c;
    }
    return std::nullopt;
}

} // namespace

std::optional<Report> kindReport(const store::Database& db, const ReportParams& p)
{
    const bool income = p.id == ReportId::IncomeKinds;
    const bool allAccounts = p.account.isEmpty();
    const auto accounts = store::accountCurrencies(db);
    // A named account that accountCurrencies does not contain gives no report.
    if (!allAccounts && !accounts.contains(p.account))
        return std::nullopt;
    const std::optional<store::Currency> target = targetCurrency(db, p, accounts);
    if (!target)
        return std::nullopt;

    store::KindSumQuery q;
    q.side = income ? store::MoneySide::Income : store::MoneySide::Expense;
    q.period = {p.year, p.byMonths ? 0 : p.month};
    q.account = p.account;
    q.debts = p.debts;
    const std::vector<store::KindAccountSum> sums = store::kindSums(db, q);
    if (sums.empty())
        return std::nullopt;

    // A cell adds up its accounts' sums as converted; a kind adds up its cells as shown.
    std::map<QString, KindRow> byKind;
    for (const store::KindAccountSum& s : sums) {
        KindRow& row = byKind[s.kind];
        row.kind = s.kind;
        const store::AccountCurrency from = accounts.value(s.account);
        // For an account whose currency is not known, the target's rate is passed as both rates.
        const double rate = from.known ? from.rate : target->rate;
        const Money converted = store::convert(s.amount, rate, target->rate);
        // Over a year the sum goes to months[s.month]; for a single month everything collects in
        // months[0].
        add(row.months[size_t(p.byMonths ? s.month : 0)], converted);
    }
    std::vector<KindRow> rows;
    Money total;
    for (auto& [kind, row] : byKind) {
        for (const Money& m : row.months)
            add(row.amount, m);
        // Kinds whose sums cancel to zero are left out of the table, the shares and the chart
        // alike.
        if (row.amount.kopecks() == 0)
            continue;
        add(total, row.amount);
        rows.push_back(row);
    }
    if (rows.empty())
        return std::nullopt;
    // Largest amount first, with ties ordered by russianCompare on the kind. An empty kind sorts
    // by the empty string, not by the Без вида label.
    std::stable_sort(rows.begin(), rows.end(), [](const KindRow& a, const KindRow& b) {
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return store::russianCompare(a.kind, b.kind) < 0;
    });
    std::vector<Money> amounts;
    for (const KindRow& r : rows)
        amounts.push_back(r.amount);
    // Shares follow the sorted order, so shares[i] belongs to rows[i].
    const std::vector<int> shares = sharesInTenths(amounts, total);

    const QString year = QString::number(p.year);
    const QString period = p.byMonths ? QString(year + QStringLiteral(" год")) : QString(store::monthName(p.month) + QLatin1Char(' ') + year);
    const QString where = allAccounts ? QStringLiteral(" по всем счетам") : QStringLiteral(" по счету ") + p.account;
    const QString title = income ? QStringLiteral("Доходы по видам") : QStringLiteral("Расходы по видам");
    const QString heading = title + QStringLiteral(" за ") + period + where;
    const QString sign = target->sign;

    Report report;
    const QString kindCell = QStringLiteral("<TD WIDTH=260 VALIGN=TOP>");
    const QString amountCell = QStringLiteral("<TD WIDTH=120 VALIGN=TOP align=right>");
    const QString shareCell = QStringLiteral("<TD WIDTH=80 VALIGN=TOP align=right>");
    DocumentWriter w = parts::startReport(report, p, heading, 460,
                                          {{kindCell, QStringLiteral("Вид")},
                                           {amountCell, QStringLiteral("Сумма")},
                                           {shareCell, QStringLiteral("Доля, %")}});
    // The share column counts as an amount but carries no sign, so the CSV's currency column goes
    // after the Сумма column.
    report.amountColumns = {1, 2};
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString kind = rows[i].kind.isEmpty() ? kWithoutKind : rows[i].kind;
        parts::addRow(report, w, {kind, rows[i].amount.withSign(sign), shareText(shares[i])});
        // rowKinds keeps the kind as stored, empty when there is none, in step with the table
        // rows.
        report.rowKinds << rows[i].kind;
    }
    // The share total reads 100.0 whenever the total is positive, which is what sharesInTenths
    // makes the shares add up to.
    report.total = {parts::kTotalLabel, total.withSign(sign), shareText(total.kopecks() > 0 ? 1000 : 0)};
    w.totalRow({{kindCell, report.total[0]}, {amountCell, report.total[1]}, {shareCell, report.total[2]}});

    if (p.byMonths) {
        // The kinds by months, with the row and column totals, in the order of the table above.
        ReportTable t;
        t.caption = QStringLiteral("По месяцам, ") + sign;
        t.columns << QStringLiteral("Вид");
        for (int m = 1; m <= 12; ++m)
            t.columns << store::monthName(m);
        t.columns << QStringLiteral("Итого");
        // Columns 1…13 are the twelve months and the row total.
        for (int c = 1; c <= 13; ++c)
            t.amountColumns << c;
        std::array<Money, 13> columnTotals{};
        Money grand;
        for (const KindRow& r : rows) {
            QStringList cells{r.kind.isEmpty() ? kWithoutKind : r.kind};
            Money rowTotal;
            for (int m = 1; m <= 12; ++m) {
                // Month cells use text() without a sign; the sign is given once in the caption.
                cells << r.months[size_t(m)].text();
                add(rowTotal, r.months[size_t(m)]);
                add(columnTotals[size_t(m)], r.months[size_t(m)]);
            }
            cells << rowTotal.text();
            add(grand, rowTotal);
            t.rows.push_back(cells);
        }
        t.total << QStringLiteral("Итого");
        for (int m = 1; m <= 12; ++m)
            t.total << columnTotals[size_t(m)].text();
        t.total << grand.text();

        const QString nameCell = QStringLiteral("<TD WIDTH=160 VALIGN=TOP>");
        const QString numberCell = QStringLiteral("<TD WIDTH=70 VALIGN=TOP align=right>");
        // The main table is closed and the month table written as raw markup, 160 + 13 × 70 = 1070
        // wide, before parts::finish.
        w.markup(QStringLiteral("</TABLE><br><br>"));
        w.markup(QStringLiteral("<B><FONT FACE=Arial SIZE=3>") + htmlEscape(t.caption) + QStringLiteral("</FONT></B><br><br>"));
        w.markup(QStringLiteral("<TABLE BORDER=0 WIDTH=%1>").arg(160 + 13 * 70));
        // Writes one row of the month table: the first cell gets the name opener and the rest the
        // number opener, each formatted by the given cell function.
        const auto line = [&](const QStringList& cells, QString (*cell)(const QString&)) {
            for (qsizetype i = 0; i < cells.size(); ++i)
                w.markup((i == 0 ? QStringLiteral("<tr>") + nameCell : numberCell) + cell(cells[i]));
            w.markup(QStringLiteral("</TR>"));
        };
        // Captions pass through htmlEscape before captionCell.
        line(t.columns, [](const QString& c) { return detail::captionCell(htmlEscape(c)); });
        for (const QStringList& r : t.rows)
            line(r, &detail::valueCell);
        line(t.total, &detail::boldCell);
        report.moreTables.push_back(std::move(t));
    }
    parts::finish(report, w);

    // The pie of the ten largest kinds and the rest as one slice; bars also show it.
    ChartSeries& chart = report.chart;
    Money others;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first ten kinds get their own slices. With exactly eleven kinds the eleventh keeps
        // its own slice too; from twelve on, kind 11 and later merge into Прочие. For example, 14
        // kinds give 10 slices plus one for kinds 11–14.
        if (i < size_t(kPieSlices) || rows.size() == size_t(kPieSlices + 1)) {
            chart.rowLabels << (rows[i].kind.isEmpty() ? kWithoutKind : rows[i].kind);
            chart.values.push_back({rows[i].amount.toDouble()});
        } else {
            add(others, rows[i].amount);
        }
    }
    // A zero sum of merged kinds adds no Прочие slice.
    if (others.kopecks() != 0) {
        chart.rowLabels << kOthers;
        chart.values.push_back({others.toDouble()});
    }
    chart.title = QStringLiteral("График: ") + title + QStringLiteral(" за ") + period + where;
    chart.currencySign = sign;
    chart.kind = ChartKind::Pie2D;
    chart.disabled = {ChartKind::Line2D, ChartKind::Line3D, ChartKind::Area3D};
    report.hasChart = true;
    return report;
}

} // namespace vx::documents
