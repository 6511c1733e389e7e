/*
 * Checks the expense and income kind reports against sums worked out on their own from one fixed
 * list of entries. The fixture writes kRows into a store with a rouble wallet, a rouble card and a
 * dollar account. expected() rebuilds the kopecks per kind and month from the same rows, skipping
 * transfers and, unless asked, debt entries. Each case compares the report's rows, shares, total,
 * pie and months table with that model. Two more tests cover the pie's cut-off after ten kinds,
 * with escaping, and a side that has no entries.
 */
#include "documents/reports.h"
#include "store/amounts.h"
#include "support/store_fixture.h"
#include "support/store_constants.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>

using namespace vx;
using namespace vx::documents;
using test::rub;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;

namespace {
// Name the reports give an entry whose description is empty; expected() files the same entries
// under it.
const QString kWithoutKind = QStringLiteral("Без вида");
// Roubles per dollar, given to both the store and expected(), so that their conversions agree.
constexpr double kDollarRate = 90.37;

struct Row {
    QString account;
    QDate date;
    QString what;
    double in, out;
};

// A two-currency household: kinds in both currencies, an entry without a kind, a transfer, debt
// postings and a repayment, an entry of another year.
const std::vector<Row> kRows = {
    {kWallet, {2026, 3, 5}, QStringLiteral("Продукты"), 0, 1000},
    {kCard, {2026, 3, 20}, QStringLiteral("Продукты"), 0, 500.50},
    {kDollars, {2026, 4, 2}, QStringLiteral("Продукты"), 0, 10.33},
    {kWallet, {2026, 4, 10}, QString(), 0, 200},
    {kWallet, {2026, 5, 1}, QStringLiteral("Перевод на счет: Карта"), 0, 5000},
    {kCard, {2026, 5, 1}, QStringLiteral("Перевод со счета: Кошелек"), 5000, 0},
    {kWallet, {2026, 6, 1}, QStringLiteral("Отдано в долг, Иван"), 0, 3000},
    {kCard, {2026, 6, 15}, QStringLiteral("Транспорт"), 0, 120},
    {kDollars, {2026, 11, 15}, QStringLiteral("Транспорт"), 0, 2.5},
    {kWallet, {2025, 12, 31}, QStringLiteral("Продукты"), 0, 777},
    {kWallet, {2026, 7, 7}, QStringLiteral("Зарплата"), 50000, 0},
    {kDollars, {2026, 8, 8}, QStringLiteral("Зарплата"), 100, 0},
    {kWallet, {2026, 9, 9}, QStringLiteral("Возврат долга от 01.06.2026, Иван"), 1500, 0},
    {kDollars, {2026, 9, 10}, QStringLiteral("Взято в долг, Петр"), 40, 0},
};

// A transfer between the household's own accounts. expected() never counts one, and the test
// checks that no report row carries such a name.
bool isTransfer(const QString& d)
{
    return d.startsWith(QStringLiteral("Перевод на счет:")) || d.startsWith(QStringLiteral("Перевод со счета:"));
}

// Debt postings and repayments, which count only when a case asks for debts.
bool isDebt(const QString& d)
{
    return d.startsWith(QStringLiteral("Взято в долг")) || d.startsWith(QStringLiteral("Отдано в долг"))
           || d.startsWith(QStringLiteral("Возврат долга"));
}

class KindReports : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        const qint64 usd = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), kDollarRate);
        addAccount(kWallet, rub(0));
        addAccount(kCard, rub(0));
        addAccount(kDollars, rub(0), usd);
        for (const Row& r : kRows)
            addMoney(r.account, r.date, r.what, rub(r.in), rub(r.out));
    }

    // Kopecks by kind and month, summed here from kRows: each account's sum of a month converted
    // and rounded, as the reports promise.
    static std::map<QString, std::map<int, qint64>> expected(bool income, bool debts, bool inDollars, int month)
    {
        // Keyed by kind, month and account, so that each account's month is converted and rounded
        // on its own before the accounts are added together.
        std::map<std::tuple<QString, int, QString>, qint64> perAccount;
        for (const Row& r : kRows) {
            const double amount = income ? r.in : r.out;
            // Dropped here: other years, entries with nothing on this side, transfers, and debt
            // entries unless debts are asked for. A month of 0 keeps the whole year.
            if (r.date.year() != 2026 || amount == 0 || isTransfer(r.what) || (!debts && isDebt(r.what)))
                continue;
            if (month != 0 && r.date.month() != month)
                continue;
            perAccount[{r.what.isEmpty() ? kWithoutKind : r.what, r.date.month(), r.account}] += std::llround(amount * 100);
        }
        std::map<QString, std::map<int, qint64>> out;
        for (const auto& [key, kopecks] : perAccount) {
            const auto& [kind, m, account] = key;
            const double from = account == kDollars ? kDollarRate : 1.0;
            const double to = inDollars ? kDollarRate : 1.0;
            // Example: the April Продукты of 10.33 dollars is 1033 kopecks. Times 90.37 that is
            // 93352.21, counted as 93352 rouble kopecks.
            out[kind][m] += std::llround(static_cast<long double>(kopecks) * from / to);
        }
        return out;
    }

    static qint64 kopecksOf(const QString& shown)
    {
        // Reads the number before the first space, so "1500.50 руб." gives 150050.
        return std::llround(shown.section(QLatin1Char(' '), 0, 0).toDouble() * 100);
    }
};
} // namespace

TEST_F(KindReports, SumsSharesAndMonthTableMatchTheEntries)
{
    struct Case {
        ReportId id;
        bool debts;
        bool inDollars;
        int month; // 0: the year
    } cases[] = {
        {ReportId::ExpenseKinds, false, false, 0}, {ReportId::ExpenseKinds, true, false, 0},
        {ReportId::ExpenseKinds, false, true, 0},  {ReportId::IncomeKinds, false, false, 0},
        {ReportId::IncomeKinds, true, true, 0},    {ReportId::ExpenseKinds, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("report %1 debts %2 dollars %3 month %4")
                         .arg(int(c.id)).arg(c.debts).arg(c.inDollars).arg(c.month).toStdString());
        const bool income = c.id == ReportId::IncomeKinds;
        ReportParams p;
        p.id = c.id;
        p.year = 2026;
        p.byMonths = c.month == 0;
        p.month = c.month == 0 ? 1 : c.month;
        p.debts = c.debts;
        p.currency = c.inDollars ? QStringLiteral("Доллар") : QStringLiteral("Рубль");
        p.today = QDate(2026, 12, 13);
        const auto report = buildReport(*m_db, p);
        ASSERT_TRUE(report.has_value());

        const auto want = expected(income, c.debts, c.inDollars, c.month);
        std::map<QString, qint64> wantKinds;
        qint64 wantTotal = 0;
        for (const auto& [kind, months] : want)
            for (const auto& [m, k] : months) {
                wantKinds[kind] += k;
                wantTotal += k;
            }
        std::map<QString, qint64> gotKinds;
        int shares = 0;
        qint64 previous = std::numeric_limits<qint64>::max();
        // Rows must come largest first. Each share is a percentage with one decimal, so the shares
        // added in tenths must come to exactly 1000.
        for (const QStringList& row : report->rows) {
            const qint64 k = kopecksOf(row.at(1));
            EXPECT_LE(k, previous) << "rows are not largest first";
            previous = k;
            gotKinds[row.at(0)] = k;
            shares += std::lround(row.at(2).toDouble() * 10);
            // Each shown share may differ from the exact share of the modelled total by at most
            // 0.1, the rounding of one decimal.
            EXPECT_NEAR(row.at(2).toDouble(), 100.0 * double(k) / double(wantTotal), 0.1) << row.at(0).toStdString();
        }
        EXPECT_EQ(gotKinds, wantKinds);
        EXPECT_EQ(shares, 1000);
        EXPECT_EQ(kopecksOf(report->total.at(1)), wantTotal);
        EXPECT_EQ(report->rowKinds.size(), qsizetype(report->rows.size()));
        EXPECT_EQ(report->total.at(1).endsWith(c.inDollars ? QStringLiteral("$") : QStringLiteral("руб.")), true);
        if (!income)
            EXPECT_EQ(gotKinds.count(kWithoutKind), c.month == 0 ? 1u : 0u);
        for (const auto& [kind, k] : gotKinds) {
            EXPECT_FALSE(isTransfer(kind)) << kind.toStdString();
            // This holds for any kind that is not a debt. A debt kind fails it unless the case
            // includes debts.
            EXPECT_EQ(isDebt(kind), isDebt(kind) && c.debts) << kind.toStdString();
        }
        // The pie holds every kind here (fewer than eleven), largest first.
        EXPECT_EQ(report->chart.rowCount(), int(report->rows.size()));
        EXPECT_EQ(report->chart.kind, ChartKind::Pie2D);

        if (c.month != 0) {
            EXPECT_TRUE(report->moreTables.empty());
            continue;
        }
        // The kinds by months: every cell as summed here, rows and columns adding up.
        ASSERT_EQ(report->moreTables.size(), 1u);
        const ReportTable& t = report->moreTables.front();
        // The kind name, twelve month columns and a yearly total.
        ASSERT_EQ(t.columns.size(), 14);
        ASSERT_EQ(t.rows.size(), report->rows.size());
        // Index 0 stays unused so that month numbers index the vector directly.
        std::vector<qint64> columnSums(13, 0);
        for (size_t r = 0; r < t.rows.size(); ++r) {
            const QStringList& row = t.rows[r];
            EXPECT_EQ(row.at(0), report->rows[r].at(0));
            qint64 rowSum = 0;
            for (int m = 1; m <= 12; ++m) {
                const qint64 k = kopecksOf(row.at(m));
                const auto months = want.find(row.at(0));
                // A month with no entries of that kind must show zero.
                const qint64 wanted = months == want.end() || !months->second.count(m) ? 0 : months->second.at(m);
                EXPECT_EQ(k, wanted) << row.at(0).toStdString() << " month " << m;
                rowSum += k;
                columnSums[size_t(m)] += k;
            }
            EXPECT_EQ(kopecksOf(row.at(13)), rowSum);
            // The yearly cell must equal both the sum of its months and the kind's amount in the
            // main table.
            EXPECT_EQ(kopecksOf(row.at(13)), kopecksOf(report->rows[r].at(1)));
        }
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(kopecksOf(t.total.at(m)), columnSums[size_t(m)]) << "month " << m;
        EXPECT_EQ(kopecksOf(t.total.at(13)), wantTotal);
        // The months' table follows in the CSV, its currency after the last amount.
        EXPECT_TRUE(report->csv().contains((t.columns.join(QLatin1Char(';')) + QStringLiteral(";Валюта\r\n")).toUtf8()));
    }
}

TEST_F(KindReports, PieKeepsTenKindsAndTheRestAsOthersAndEscapesKinds)
{
    // Thirteen extra card kinds in February, costing 1 to 13 roubles. Their names carry markup and
    // two-digit numbers.
    for (int i = 1; i <= 13; ++i)
        addMoney(kCard, {2026, 2, i}, QStringLiteral("<b>Вид %1</b>").arg(i, 2, 10, QLatin1Char('0')), rub(0), rub(i));
    ReportParams p;
    p.id = ReportId::ExpenseKinds;
    p.year = 2026;
    p.month = 2;
    // Limited to the card: kRows has no card entries in February, so only these thirteen kinds are
    // reported.
    p.account = kCard;
    p.today = QDate(2026, 12, 13);
    const auto report = buildReport(*m_db, p);
    ASSERT_TRUE(report.has_value());
    // The ten largest kinds (13 down to 4) plus one slice for the rest.
    ASSERT_EQ(report->chart.rowCount(), 11);
    EXPECT_EQ(report->chart.rowLabels.first(), QStringLiteral("<b>Вид 13</b>"));
    EXPECT_EQ(report->chart.rowLabels.last(), QStringLiteral("Прочие"));
    // The rest is the three smallest kinds, 1 + 2 + 3 = 6.
    EXPECT_DOUBLE_EQ(report->chart.values.back()[0], 1 + 2 + 3);
    // This pattern would also match kinds 10 to 13, so its absence shows that no kind name is
    // written as raw markup.
    EXPECT_FALSE(report->html.contains(QStringLiteral("<b>Вид 1")));
    EXPECT_TRUE(report->html.contains(QStringLiteral("&lt;b&gt;Вид 13")));
}

TEST_F(KindReports, NothingToShowWithoutEntriesOfTheSide)
{
    ReportParams p;
    p.id = ReportId::IncomeKinds;
    p.year = 2026;
    p.month = 3;
    p.today = QDate(2026, 12, 13);
    // kRows has no income in March 2026, so the report has no value.
    EXPECT_FALSE(buildReport(*m_db, p).has_value());
}
