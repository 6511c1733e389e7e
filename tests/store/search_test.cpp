/*
 * Checks that store::searchEntries returns the same entry IDs, in the same order of date then ID,
 * as a plain SQL statement or a Qt lower-case comparison over the same rows. The fixture makes a
 * household with two accounts and ten entries that cover letter case, ё, Latin text, transfers,
 * debts and an empty description. The found, plain and plainText helpers turn every result into an
 * ID list, so each test compares two vectors. Tests cover text, amount, date and account filters,
 * kinds of rows, the row limit with its count and totals, and results delivered in batches.
 */
#include "store/search.h"
#include "support/store_fixture.h"
#include "support/store_constants.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;
using vx::test::kWallet;
using vx::test::kCard;

namespace {

class Search : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kWallet, rub(0));
        addAccount(kCard, rub(0));
        // Amounts are in roubles and become Money through rub. Descriptions starting with
        // "Перевод" or holding "долг" are the rows that the kind cases below expect as transfers
        // and debts.
        const struct {
            const QString& account;
            QDate date;
            const char* what;
            double in, out;
            const char* comment;
        } rows[] = {
            {kWallet, {2026, 1, 5}, "Продукты", 0, 1200, "ЁЛКА на праздник"},
            {kWallet, {2026, 1, 9}, "Зарплата", 50000, 0, ""},
            {kCard, {2026, 2, 1}, "ПРОДУКТЫ к чаю", 0, 350.5, "ёжик"},
            {kCard, {2026, 2, 14}, "Цветы", 0, 2000, "для Алёны"},
            {kWallet, {2026, 3, 1}, "Перевод на счет: Карта", 0, 5000, ""},
            {kCard, {2026, 3, 1}, "Перевод со счета: Кошелек", 5000, 0, ""},
            {kWallet, {2026, 3, 10}, "Отдано в долг, Иван", 0, 3000, ""},
            {kCard, {2026, 4, 2}, "", 0, 99.99, "без описания"},
            {kWallet, {2026, 4, 20}, "Alpha Store", 0, 777, "Coffee"},
            {kCard, {2026, 5, 5}, "Возврат долга от 10.03.2026, Иван", 1500, 0, ""},
        };
        for (const auto& r : rows) {
            const qint64 id = addMoney(r.account, r.date, QString::fromUtf8(r.what), rub(r.in), rub(r.out));
            // addMoney takes no comment, so the comment is written afterwards by the new row's ID.
            SQLite::Statement q(m_db->sql(), R"(UPDATE money SET "Комментарий" = ? WHERE ID = ?)");
            q.bind(1, r.comment);
            q.bind(2, static_cast<int64_t>(id));
            q.exec();
        }
    }

    std::vector<qint64> found(const store::SearchQuery& q)
    {
        std::vector<qint64> ids;
        for (const store::FoundEntry& e : store::searchEntries(*m_db, q).rows)
            ids.push_back(e.id);
        return ids;
    }

    // The IDs a plain statement finds, in the search's order.
    std::vector<qint64> plain(const std::string& where, const std::vector<std::string>& values = {})
    {
        // The where text is spliced into the statement and values bind to its ? marks from 1. The
        // ORDER BY matters because the comparison is by vector, so the same set in another order
        // would fail.
        SQLite::Statement q(m_db->sql(), "SELECT ID FROM money WHERE " + where + " ORDER BY \"Дата\", ID");
        for (size_t i = 0; i < values.size(); ++i)
            q.bind(int(i) + 1, values[i]);
        std::vector<qint64> ids;
        while (q.executeStep())
            ids.push_back(q.getColumn(0).getInt64());
        return ids;
    }

    // The IDs whose description or comment holds the text, compared as a reader would: letter
    // case ignored and ё read as е, through Qt's own lower case.
    std::vector<qint64> plainText(const QString& text)
    {
        const auto norm = [](QString s) { return s.toLower().replace(QChar(u'ё'), QChar(u'е')); };
        std::vector<qint64> ids;
        // IFNULL lets an entry with no comment compare as empty text.
        SQLite::Statement q(m_db->sql(), R"(SELECT ID, "Описание", IFNULL("Комментарий", '') FROM money ORDER BY "Дата", ID)");
        while (q.executeStep()) {
            const QString d = QString::fromStdString(q.getColumn(1).getString());
            const QString c = QString::fromStdString(q.getColumn(2).getString());
            if (norm(d).contains(norm(text)) || norm(c).contains(norm(text)))
                ids.push_back(q.getColumn(0).getInt64());
        }
        return ids;
    }
};
} // namespace

TEST_F(Search, TextIgnoresCaseAndReadsYoAsYeAnywhereInTheWord)
{
    for (const char* text : {"продукт", "ПРОДУКТЫ", "дукты", "елка", "ЕЛК", "АЛЕНЫ", "Ёж", "coffee", "STORE", "иван",
                             "перевод", "нет такого"}) {
        SCOPED_TRACE(text);
        store::SearchQuery q;
        q.text = QString::fromUtf8(text);
        const auto ids = found(q);
        EXPECT_EQ(ids, plainText(q.text));
        // Only "нет такого" may find nothing; every other text must hit at least one row.
        EXPECT_EQ(ids.empty(), std::string(text) == "нет такого");
    }
}

TEST_F(Search, AmountDateAndAccountMatchAPlainFilter)
{
    store::SearchQuery q;
    q.minAmount = rub(350.5);
    q.maxAmount = rub(2000);
    // Bounds are in kopecks and inclusive: 350.50 gives 35050 and 2000 gives 200000, so the 350.50
    // and 2000 rows both count.
    EXPECT_EQ(found(q), plain(R"("Приход" + "Расход" BETWEEN 35050 AND 200000)"));
    EXPECT_FALSE(found(q).empty());

    q = {};
    q.from = QDate(2026, 2, 1);
    q.to = QDate(2026, 3, 10);
    EXPECT_EQ(found(q), plain(R"("Дата" BETWEEN '2026-02-01' AND '2026-03-10')"));

    q.account = kCard;
    EXPECT_EQ(found(q), plain(R"("Дата" BETWEEN '2026-02-01' AND '2026-03-10' AND "Счет" = ?)", {kCard.toStdString()}));
    // The card rows of 2026-02-01, 2026-02-14 and 2026-03-01 fall in the range.
    EXPECT_EQ(found(q).size(), 3u);
}

TEST_F(Search, KindsOfRowsAndWholeKind)
{
    const struct {
        bool income, expense, transfers, debts;
        const char* where;
    } cases[] = {
        {true, false, false, false, R"("Приход" > 0 AND "Описание" NOT LIKE 'Перевод%' AND "Описание" NOT LIKE '%долг%')"},
        {false, true, false, false, R"("Расход" > 0 AND "Описание" NOT LIKE 'Перевод%' AND "Описание" NOT LIKE '%долг%')"},
        {false, false, true, false, R"("Описание" LIKE 'Перевод%')"},
        {false, false, false, true, R"("Описание" LIKE '%долг%')"},
        {true, true, false, true, R"("Описание" NOT LIKE 'Перевод%')"},
    };
    // Transfers are matched by description prefix and debts by "долг" anywhere. Income and expense
    // alone exclude both, and the last case drops only transfers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        store::SearchQuery q;
        q.income = c.income;
        q.expense = c.expense;
        q.transfers = c.transfers;
        q.debts = c.debts;
        EXPECT_EQ(found(q), plain(c.where));
    }
    store::SearchQuery q;
    q.wholeKind = true;
    q.text = QStringLiteral("продукты");
    // Case is ignored but the whole description must match, so "ПРОДУКТЫ к чаю" is not found.
    EXPECT_EQ(found(q), plain(R"("Описание" = 'Продукты')"));
    q.text.clear(); // "Без вида"
    // An empty text with wholeKind finds the entries whose description is empty.
    EXPECT_EQ(found(q), plain(R"("Описание" = '')"));
}

TEST_F(Search, CountsAndSumsRowsPastTheLimit)
{
    store::SearchQuery q;
    q.account = kWallet;
    // The limit of 2 caps the rows, while found still counts all five wallet entries. complete()
    // is therefore false, and the totals sum every matched row, not just the two returned.
    const store::SearchResult r = store::searchEntries(*m_db, q, 2);
    EXPECT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.found, qint64(plain(R"("Счет" = ?)", {kWallet.toStdString()}).size()));
    EXPECT_FALSE(r.complete());
    SQLite::Statement sums(m_db->sql(), R"(SELECT SUM("Приход"), SUM("Расход") FROM money WHERE "Счет" = ?)");
    sums.bind(1, kWallet.toStdString());
    ASSERT_TRUE(sums.executeStep());
    EXPECT_EQ(r.totals.at(kWallet).income.kopecks(), sums.getColumn(0).getInt64());
    EXPECT_EQ(r.totals.at(kWallet).expense.kopecks(), sums.getColumn(1).getInt64());
    EXPECT_EQ(r.totals.size(), 1u);
}

TEST_F(Search, BatchesAddUpToTheWholeResult)
{
    using std::chrono::hours;
    using std::chrono::milliseconds;
    // Each case runs the search once whole and once with a batch callback. The batches plus the
    // returned rest must add up to the whole result.
    const struct {
        qint64 limit;
        store::SearchPacing pacing;
        bool batches; // at least one batch goes out before the end
    } cases[] = {
        {store::kSearchRowLimit, {1, hours(1), 1, hours(1)}, true},
        {store::kSearchRowLimit, {2, hours(1), 3, hours(1)}, true},
        {store::kSearchRowLimit, {100, milliseconds(0), 100, milliseconds(0)}, true}, // by time: every row
        {store::kSearchRowLimit, {100, hours(1), 100, hours(1)}, false},
        {3, {2, hours(1), 2, milliseconds(0)}, true}, // past the limit only the count and totals move
    };
    const store::SearchQuery q; // every entry
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const store::SearchResult whole = store::searchEntries(*m_db, q, c.limit);
        std::vector<qint64> ids;
        qint64 lastFound = 0;
        int batches = 0;
        // found must grow strictly from batch to batch. The IDs gathered so far must equal
        // min(found, limit), so rows past the limit are counted but never sent. With limit 3, only
        // three IDs ever arrive.
        const store::SearchResult rest = store::searchEntries(*m_db, q, c.limit, [&](store::SearchResult&& b) {
            ++batches;
            EXPECT_GT(b.found, lastFound);
            lastFound = b.found;
            for (const store::FoundEntry& e : b.rows)
                ids.push_back(e.id);
            EXPECT_EQ(qint64(ids.size()), std::min(b.found, c.limit));
        }, c.pacing);
        // rest holds the rows not yet sent in a batch. Appending them last must reproduce the
        // whole list in its order.
        for (const store::FoundEntry& e : rest.rows)
            ids.push_back(e.id);
        EXPECT_EQ(batches > 0, c.batches);
        std::vector<qint64> wholeIds;
        for (const store::FoundEntry& e : whole.rows)
            wholeIds.push_back(e.id);
        EXPECT_EQ(ids, wholeIds);
        EXPECT_EQ(rest.found, whole.found);
        ASSERT_EQ(rest.totals.size(), whole.totals.size());
        for (const auto& [account, total] : whole.totals) {
            EXPECT_EQ(rest.totals.at(account).income, total.income);
            EXPECT_EQ(rest.totals.at(account).expense, total.expense);
        }
    }
}
