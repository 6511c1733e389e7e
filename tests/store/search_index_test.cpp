// The search index: the indexed search finds exactly what the scan finds, every write keeps the
// index, an older file gains it by the upgrade, and the schema check knows its objects.
#include "file/database.h"
#include "file/schema.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "store/search.h"
#include "store/undo_check.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {

const QString kWallet = QStringLiteral("Кошелек");

// Descriptions and comments that fold in every way the search folds: case of Latin and Cyrillic
// letters, ё and Ё, the letters Ѐ–Џ, digits, punctuation, LIKE's wildcards, quotes and spaces.
const char* const kTexts[][2] = {
    {"Продукты", "ЁЛКА на праздник"},
    {"ПРОДУКТЫ к чаю", "ёжик"},
    {"Цветы", "для Алёны"},
    {"Alpha Store", "Coffee & TEA"},
    {"100% скидка", "цена_1 999,99"},
    {"Скидка 100 %", "цена 1999"},
    {"\"Кавычки\" и 'апостроф'", "a\"b\"c"},
    {"Ѐлень Ѓ Ќ", "ѐлень"},
    {"Ёжик в тумане", "ЕЖИК"},
    {"", "без описания"},
    {"Ремонт машины", "СТО №5, т.2"},
    {"   пробелы   ", "таб\tтаб"},
};

// Searched texts: three letters or more (the index), fewer (the scan), found and not found.
const char* const kNeedles[] = {
    "продукт", "ПРОДУКТЫ", "дукты", "елка", "ЁЛК", "алены", "АЛЁНЫ", "ежик", "ёжик", "coffee", "TEA",
    "% с", "100%", "100 %", "_1", "цена_1", "цен_", "1999", "999,", "\"ка", "a\"b", "'ап", "ѐле", "ЀЛЕНЬ",
    "Ѓ Ќ", "№5,", "т.2", "   п", "б\tт", "ы  ", "нет такого", "еж", "ё", "%", "_", "xyz",
};

class SearchIndex : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(kWallet, rub(0));
        int day = 0;
        for (const auto& t : kTexts)
            setComment(addMoney(kWallet, QDate(2026, 1, 1).addDays(day++ * 7 % 40), QString::fromUtf8(t[0]), rub(0), rub(10)),
                       QString::fromUtf8(t[1]));
    }

    void setComment(qint64 id, const QString& comment)
    {
        SQLite::Statement q(m_db->sql(), R"(UPDATE money SET "Комментарий" = ? WHERE ID = ?)");
        q.bind(1, comment.toStdString());
        q.bind(2, static_cast<int64_t>(id));
        q.exec();
    }

    static std::vector<qint64> ids(const store::SearchResult& r)
    {
        std::vector<qint64> out;
        for (const store::FoundEntry& e : r.rows)
            out.push_back(e.id);
        return out;
    }

    std::vector<qint64> found(const QString& text, bool wholeKind = false)
    {
        store::SearchQuery q;
        q.text = text;
        q.wholeKind = wholeKind;
        return ids(store::searchEntries(*m_db, q));
    }

    // What a reader finds comparing through Qt's lower case with ё read as е, in the search's order.
    std::vector<qint64> readerFinds(const QString& text)
    {
        const auto norm = [](QString s) { return s.toLower().replace(QChar(u'ё'), QChar(u'е')); };
        std::vector<qint64> out;
        SQLite::Statement q(m_db->sql(), R"(SELECT ID, "Описание", "Комментарий" FROM money ORDER BY "Дата", ID)");
        while (q.executeStep())
            if (norm(QString::fromStdString(q.getColumn(1).getString())).contains(norm(text))
                || norm(QString::fromStdString(q.getColumn(2).getString())).contains(norm(text)))
                out.push_back(q.getColumn(0).getInt64());
        return out;
    }

    // Every needle found as the reader finds it.
    void expectEveryNeedleAsTheReader()
    {
        for (const char* needle : kNeedles) {
            SCOPED_TRACE(needle);
            EXPECT_EQ(found(QString::fromUtf8(needle)), readerFinds(QString::fromUtf8(needle)));
        }
    }
};

} // namespace

TEST_F(SearchIndex, FindsWhatTheScanFinds)
{
    ASSERT_TRUE(store::searchIndexKept(m_db->sql()));
    std::map<std::string, std::vector<qint64>> indexed;
    for (const char* needle : kNeedles) {
        SCOPED_TRACE(needle);
        indexed[needle] = found(QString::fromUtf8(needle));
        EXPECT_EQ(indexed[needle], readerFinds(QString::fromUtf8(needle)));
    }
    EXPECT_FALSE(indexed["продукт"].empty());
    EXPECT_FALSE(indexed["цена_1"].empty());
    EXPECT_TRUE(indexed["цен_"].empty()); // _ is no wildcard ("цена" would be found)
    EXPECT_EQ(indexed["100%"].size(), 1u); // nor is %

    // The whole kind through the index: the description alone, trimmed, equal to the text.
    EXPECT_EQ(found(QStringLiteral("ПРОДУКТЫ"), true).size(), 1u);
    EXPECT_EQ(found(QStringLiteral("пробелы"), true).size(), 1u);
    EXPECT_TRUE(found(QStringLiteral("ежик"), true).empty());
    EXPECT_EQ(found(QStringLiteral("ежик в тумане"), true).size(), 1u);

    // The same searches without the index (the scan) find the same rows.
    store::dropSearchIndex(m_db->sql());
    for (const char* needle : kNeedles)
        EXPECT_EQ(found(QString::fromUtf8(needle)), indexed[needle]) << needle;
}

// The search reads the index for a text of three letters or more: an entry the index does not
// name is not found then, and is found by a shorter text, which scans.
TEST_F(SearchIndex, TextsOfThreeLettersOrMoreReadTheIndex)
{
    const qint64 hidden = addMoney(kWallet, {2026, 6, 1}, QStringLiteral("Шоколад"), rub(0), rub(5));
    SQLite::Statement forget(m_db->sql(), R"(INSERT INTO money_search (money_search, rowid, "Описание", "Комментарий")
                                            VALUES ('delete', ?, 'Шоколад', ''))");
    forget.bind(1, static_cast<int64_t>(hidden));
    forget.exec();
    EXPECT_TRUE(found(QStringLiteral("шок")).empty());
    EXPECT_EQ(found(QStringLiteral("шо")), std::vector<qint64>{hidden});
}

// Every write to money keeps the index in the same statement: a new entry, changed texts, a
// changed ID, deletions, and undo and redo of a deletion.
TEST_F(SearchIndex, EveryWriteKeepsTheIndex)
{
    const qint64 id = addMoney(kWallet, {2026, 7, 1}, QStringLiteral("Новогодняя Ёлка"), rub(0), rub(1));
    expectEveryNeedleAsTheReader();
    EXPECT_EQ(found(QStringLiteral("ЕЛКА")).size(), 2u);

    m_db->sql().exec(R"(UPDATE money SET "Описание" = 'Хвоя', "Комментарий" = 'елочный базар' WHERE "Описание" = 'Новогодняя Ёлка')");
    EXPECT_TRUE(found(QStringLiteral("новогод")).empty());
    EXPECT_EQ(found(QStringLiteral("хвоя")), std::vector<qint64>{id});
    EXPECT_EQ(found(QStringLiteral("ЁЛОЧН")), std::vector<qint64>{id});

    m_db->sql().exec("UPDATE money SET ID = 1000 WHERE ID = " + std::to_string(id));
    EXPECT_EQ(found(QStringLiteral("хвоя")), std::vector<qint64>{1000});

    // Amounts and accounts alone leave the index be, and the search still finds the entry.
    m_db->sql().exec(R"(UPDATE money SET "Расход" = 500 WHERE ID = 1000)");
    EXPECT_EQ(found(QStringLiteral("хвоя")), std::vector<qint64>{1000});

    {
        store::UndoHistory::Recording recording(*m_db);
        m_db->sql().exec(R"(DELETE FROM money WHERE "Описание" IN ('Продукты', 'ПРОДУКТЫ к чаю') OR ID = 1000)");
        recording.keep(QStringLiteral("Удаление"));
    }
    EXPECT_TRUE(found(QStringLiteral("хвоя")).empty());
    EXPECT_TRUE(found(QStringLiteral("продукт")).empty());
    expectEveryNeedleAsTheReader();
    m_db->undoHistory().undo(*m_db, store::undoRules());
    EXPECT_EQ(found(QStringLiteral("хвоя")), std::vector<qint64>{1000});
    EXPECT_EQ(found(QStringLiteral("продукт")).size(), 2u);
    expectEveryNeedleAsTheReader();
    m_db->undoHistory().redo(*m_db, store::undoRules());
    EXPECT_TRUE(found(QStringLiteral("продукт")).empty());
    expectEveryNeedleAsTheReader();
    EXPECT_EQ(m_db->sql().execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// A file of version 4 has no index: opened, it asks for the upgrade, which builds the index from
// every entry, telling its progress; until then the search scans it.
TEST_F(SearchIndex, TheUpgradeBuildsTheIndexOfAnOlderFile)
{
    {
        store::WriteTransaction tx(m_db->sql());
        for (int i = 0; i < 300; ++i)
            addMoney(kWallet, QDate(2025, 1, 1).addDays(i), QStringLiteral("Обед №%1").arg(i), rub(0), rub(3));
        tx.commit();
    }
    store::dropSearchIndex(m_db->sql());
    store::setSchemaVersion(m_db->sql(), 4);
    m_db.reset();

    m_db = store::Database::open(pathOf(QStringLiteral("h.vxl")));
    EXPECT_TRUE(m_db->needsUpgrade());
    EXPECT_EQ(found(QStringLiteral("обед №29")).size(), 11u); // 29, 290–299
    expectEveryNeedleAsTheReader();

    std::vector<int> told;
    m_db->upgrade([&](int percent) { told.push_back(percent); });
    EXPECT_FALSE(m_db->needsUpgrade());
    EXPECT_EQ(store::schemaVersion(m_db->sql()), store::kSchemaVersion);
    EXPECT_TRUE(store::searchIndexKept(m_db->sql()));
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 100);
    EXPECT_EQ(found(QStringLiteral("обед №29")).size(), 11u);
    expectEveryNeedleAsTheReader();
    EXPECT_TRUE(store::schemaIsOurs(m_db->sql()));

    // A private copy brought up to date without the index still searches, by the scan.
    store::dropSearchIndex(m_db->sql());
    m_db->upgrade({}, store::Database::SearchIndex::Skip);
    EXPECT_FALSE(store::searchIndexKept(m_db->sql()));
    expectEveryNeedleAsTheReader();
}
