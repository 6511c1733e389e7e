#include "file/schema.h"

#include "file/database.h"
#include "file/household.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>

using namespace vx::store;
using vx::test::StoreFixture;

namespace {
// Reads sqlite_master ordered by rowid, the order its schema rows were stored in, so the
// comparison also pins the order the tables are made in. SQLite's own sqlite_ tables are left out.
QStringList tableNames(SQLite::Database& db)
{
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    return names;
}
} // namespace

using Schema = StoreFixture;

// A fresh household from the fixture must hold every table in order, the seeded rows, the header
// stamps and the money indexes.
TEST_F(Schema, NewFileHasTheTablesAndColumnsInTheirOrder)
{
    Database& db = makeHousehold();
    // money_search is followed by the tables named after it, then the share_ tables. Any table
    // added, dropped or reordered in the schema fails this list.
    EXPECT_EQ(tableNames(db.sql()), QStringList({"accounts", "valutes", "money", "loans", "loans_T", "plan",
                                                 "spr_prih", "spr_rash", "pass", "budget",
                                                 "account_totals", "money_search", "money_search_data",
                                                 "money_search_idx", "money_search_config", "share_state",
                                                 "share_out", "share_in", "share_rows", "share_ids",
                                                 "share_renames", "share_conflicts"}));
    // Only the tables of the first layout are listed here, each with its column names in stored
    // order, so a renamed or moved column fails the check.
    const struct { const char* table; QStringList columns; } expected[] = {
        {"accounts", {"ID", "Название", "Начальный баланс", "Валюта_ID"}},
        {"valutes", {"ID", "Наименование", "Обозначение", "Курс"}},
        {"money", {"ID", "Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий"}},
        {"loans", {"ID", "Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID", "Описание", "Сумма", "Возвращено",
                   "Долг", "Осталось"}},
        {"loans_T", {"ID", "Счет_ID", "ID_loan", "Дата", "Сумма"}},
        {"plan", {"ID", "Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param"}},
        {"spr_prih", {"ID", "Вид"}},
        {"spr_rash", {"ID", "Вид"}},
    };
    for (const auto& t : expected)
        EXPECT_EQ(columnNames(db.sql(), QString::fromUtf8(t.table)), t.columns) << t.table;
    // application_id marks the file as this program's. user_version carries the schema version,
    // which schemaVersion reads back.
    EXPECT_EQ(db.sql().execAndGet("PRAGMA application_id").getInt(), kApplicationId);
    EXPECT_EQ(schemaVersion(db.sql()), kSchemaVersion);
    // Shifting user_version right by kVersionBits drops the version bits. What remains must be
    // nonzero, so a new file carries a stamp above its version.
    EXPECT_NE(db.sql().execAndGet("PRAGMA user_version").getInt() >> kVersionBits, 0); // stamped
    // "-" is what a file without a password stores in pass.
    EXPECT_EQ(db.storedPassword(), QStringLiteral("-"));
    // The first currency row, by ID, has a rate of exactly 1.0.
    EXPECT_EQ(db.sql().execAndGet("SELECT \"Курс\" FROM valutes ORDER BY ID LIMIT 1").getDouble(), 1.0);
    // Both category tables come pre-filled in a new file.
    EXPECT_GT(db.sql().execAndGet("SELECT count(*) FROM spr_prih").getInt(), 0);
    EXPECT_GT(db.sql().execAndGet("SELECT count(*) FROM spr_rash").getInt(), 0);
    // The register reads money by account and date through an index; renames find transfers by theirs.
    EXPECT_EQ(db.sql().execAndGet("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='money'").getInt(), 3);
    // temp is the reports' scratch table, made only when they need it.
    EXPECT_EQ(createTableSql(tableDef("temp")), QStringLiteral("CREATE TABLE \"temp\" (\"Вид\" TEXT NOT NULL DEFAULT '')"));
}

// A first-version file opens, needs an upgrade, gains Комментарий as the last column of money and
// keeps its entry. A second open finds nothing to do.
TEST_F(Schema, OlderFileGainsTheCommentColumnOnceAndKeepsItsRows)
{
    // A file of the first version: money without Комментарий, no indexes, user_version 1.
    const QString path = pathOf(QStringLiteral("old.vxl"));
    {
        // The old file is written through a raw SQLite connection, so none of Database's own
        // set-up runs on it.
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Only tables flagged inNewFiles are created, so scratch tables such as temp stay out, as
        // they would in a real file.
        for (const TableDef& t : tableDefs()) {
            if (!t.inNewFiles)
                continue;
            TableDef copy = t;
            // qstrcmp compares the C string names. money loses its last column, Комментарий, which
            // is how the first version laid it out.
            if (qstrcmp(t.name, "money") == 0)
                copy.columns.pop_back();
            raw.exec(createTableSql(copy).toStdString());
        }
        // "-" is the no-password row that storedPassword expects.
        raw.exec("INSERT INTO pass VALUES ('-')");
        raw.exec("INSERT INTO money (\"Счет\", \"Дата\", \"Описание\", \"Приход\", \"Расход\") VALUES ('Кошелек', '2004-03-05', 'Продукты', 0, 1250)");
        // Without this application_id, open would treat the file as someone else's. user_version 1
        // marks the first schema version.
        raw.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        raw.exec("PRAGMA user_version = 1");
    }
    QStringList layoutAfterFirst;
    // Round 0 finds an upgrade due. Round 1 reopens the upgraded file, finds none due, and calls
    // upgrade again to show a repeat changes nothing.
    for (int round = 0; round < 2; ++round) {
        auto db = Database::open(path);
        EXPECT_EQ(db->needsUpgrade(), round == 0);
        db->upgrade();
        const QStringList cols = columnNames(db->sql(), QStringLiteral("money"));
        // The new column is appended at the end, not inserted among the existing ones.
        EXPECT_EQ(cols.last(), QStringLiteral("Комментарий"));
        if (round == 0)
            layoutAfterFirst = cols;
        else
            EXPECT_EQ(cols, layoutAfterFirst);
        // With the row kept and the new column filled with an empty string, '' || '|' || 1250
        // gives "|1250". A lost row or a changed amount would not give this value.
        EXPECT_EQ(db->sql().execAndGet("SELECT \"Комментарий\" || '|' || \"Расход\" FROM money").getString(), "|1250");
        EXPECT_EQ(schemaVersion(db->sql()), kSchemaVersion);
    }
}

// Opening a household and reading from it must leave the file byte for byte as it was until
// upgrade is called.
TEST_F(Schema, OpeningDoesNotWriteBeforeTheUpgradeIsAskedFor)
{
    makeHousehold();
    // Closing the fixture's connection leaves the file at rest, so the byte snapshot that follows
    // is the state an open starts from.
    m_db.reset();
    const QByteArray before = vx::test::readBytes(pathOf(QStringLiteral("h.vxl")));
    {
        // Reading storedPassword forces the open to read the file, not just map it.
        auto db = Database::open(pathOf(QStringLiteral("h.vxl")));
        EXPECT_EQ(db->storedPassword(), QStringLiteral("-"));
    }
    // Comparing the bytes after the connection is closed also catches anything written when it
    // closes.
    EXPECT_EQ(vx::test::readBytes(pathOf(QStringLiteral("h.vxl"))), before);
}
