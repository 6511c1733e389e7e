#include "file/schema.h"
#include "file/sqlite_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace vx::store {

namespace {
constexpr const char* kKey = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char* kText = "TEXT NOT NULL DEFAULT ''";
constexpr const char* kAmount = "INTEGER NOT NULL DEFAULT 0"; // kopecks
constexpr const char* kDate = "TEXT";                          // yyyy-MM-dd
constexpr const char* kRef = "INTEGER";

const char* const kIndexes[] = {
    // Covers the register's order and the balance sums, so a balance never reads the table.
    "CREATE INDEX IF NOT EXISTS money_account ON money(\"Счет\", \"Дата\", ID, \"Приход\", \"Расход\")",
    "CREATE INDEX IF NOT EXISTS money_date ON money(\"Дата\", ID)",
    // Renaming or deleting an account rewrites its transfers' descriptions on the other accounts;
    // only transfer halves are indexed, so the index stays small and ordinary entries pay nothing.
    "CREATE INDEX IF NOT EXISTS money_transfer ON money(\"Описание\") WHERE substr(\"Описание\", 1, 8) = 'Перевод '",
    "CREATE INDEX IF NOT EXISTS accounts_name ON accounts(\"Название\")",
    "CREATE INDEX IF NOT EXISTS loans_kind ON loans(\"Тип\")",
    "CREATE INDEX IF NOT EXISTS loans_account ON loans(\"Счет\")",
    "CREATE INDEX IF NOT EXISTS loans_T_loan ON loans_T(ID_loan)",
    "CREATE INDEX IF NOT EXISTS plan_date ON plan(\"Дата по плану\")",
    "CREATE INDEX IF NOT EXISTS plan_account ON plan(\"Счет\")",
    // One limit per month, side and kind; the budget page reads a month through it.
    "CREATE UNIQUE INDEX IF NOT EXISTS budget_month ON budget(\"Месяц\", \"Тип\", \"Вид\")",
};
// Per-account sums of money, kept by the triggers below in the same statement as every write to
// money (whoever writes it), so balances cost one row per account whatever the number of entries.
// Keyed by the account's name, as money is; an account without entries has no row or a row of
// zeros. An amount that is not a whole number (only in damaged files) makes a total inexact, and
// readers then sum the account's entries instead.
// A name with entries always has a row. An entry moving to another name is moved between the two
// rows, unless its old name has none: renaming an account moves the whole row first and then
// renames its entries, so a rename of many entries pays one look-up each, not two writes.
struct SchemaObject {
    const char* type;
    const char* name;
    const char* sql; // compared word for word with the file's
};

const SchemaObject kTotalsObjects[] = {
    {"table", "account_totals",
     "CREATE TABLE account_totals (account TEXT PRIMARY KEY, income INTEGER NOT NULL, expense INTEGER NOT NULL, "
     "entries INTEGER NOT NULL) WITHOUT ROWID"},
    {"trigger", "money_totals_insert",
     "CREATE TRIGGER money_totals_insert AFTER INSERT ON money BEGIN "
     "INSERT INTO account_totals (account, income, expense, entries) "
     "VALUES (IFNULL(NEW.\"Счет\", ''), IFNULL(NEW.\"Приход\", 0), IFNULL(NEW.\"Расход\", 0), 1) "
     "ON CONFLICT (account) DO UPDATE SET income = income + excluded.income, expense = expense + excluded.expense, "
     "entries = entries + 1; END"},
    {"trigger", "money_totals_delete",
     "CREATE TRIGGER money_totals_delete AFTER DELETE ON money BEGIN "
     "UPDATE account_totals SET income = income - IFNULL(OLD.\"Приход\", 0), "
     "expense = expense - IFNULL(OLD.\"Расход\", 0), entries = entries - 1 WHERE account = IFNULL(OLD.\"Счет\", ''); END"},
    {"trigger", "money_totals_update",
     "CREATE TRIGGER money_totals_update AFTER UPDATE OF \"Счет\", \"Приход\", \"Расход\" ON money "
     "WHEN (OLD.\"Счет\" IS NOT NEW.\"Счет\" "
     "AND EXISTS (SELECT 1 FROM account_totals WHERE account = IFNULL(OLD.\"Счет\", ''))) "
     "OR (OLD.\"Счет\" IS NEW.\"Счет\" AND (OLD.\"Приход\" IS NOT NEW.\"Приход\" "
     "OR OLD.\"Расход\" IS NOT NEW.\"Расход\")) BEGIN "
     "UPDATE account_totals SET income = income - IFNULL(OLD.\"Приход\", 0), "
     "expense = expense - IFNULL(OLD.\"Расход\", 0), entries = entries - 1 WHERE account = IFNULL(OLD.\"Счет\", ''); "
     "INSERT INTO account_totals (account, income, expense, entries) "
     "VALUES (IFNULL(NEW.\"Счет\", ''), IFNULL(NEW.\"Приход\", 0), IFNULL(NEW.\"Расход\", 0), 1) "
     "ON CONFLICT (account) DO UPDATE SET income = income + excluded.income, expense = expense + excluded.expense, "
     "entries = entries + 1; END"},
};

// The search index. Contentless and without positions: a search asks for entries holding every
// three letters of its text and checks each candidate with its own folding, so the index only
// has to name a superset, at the size of the texts' distinct letter triples.
#define VX_FOLD_E(column) "replace(replace(" column ", 'Ё', 'е'), 'ё', 'е')"
#define VX_SEARCH_VALUES(row) VX_FOLD_E(row ".\"Описание\"") ", " VX_FOLD_E(row ".\"Комментарий\"")
const SchemaObject kSearchObjects[] = {
    {"table", "money_search",
     "CREATE VIRTUAL TABLE money_search USING fts5(\"Описание\", \"Комментарий\", tokenize='trigram', "
     "content='', detail='none', columnsize=0)"},
    {"trigger", "money_search_insert",
     "CREATE TRIGGER money_search_insert AFTER INSERT ON money BEGIN "
     "INSERT INTO money_search (rowid, \"Описание\", \"Комментарий\") VALUES (NEW.ID, " VX_SEARCH_VALUES("NEW") "); END"},
    {"trigger", "money_search_delete",
     "CREATE TRIGGER money_search_delete AFTER DELETE ON money BEGIN "
     "INSERT INTO money_search (money_search, rowid, \"Описание\", \"Комментарий\") "
     "VALUES ('delete', OLD.ID, " VX_SEARCH_VALUES("OLD") "); END"},
    {"trigger", "money_search_update",
     "CREATE TRIGGER money_search_update AFTER UPDATE OF ID, \"Описание\", \"Комментарий\" ON money "
     "WHEN OLD.ID IS NOT NEW.ID OR OLD.\"Описание\" IS NOT NEW.\"Описание\" "
     "OR OLD.\"Комментарий\" IS NOT NEW.\"Комментарий\" BEGIN "
     "INSERT INTO money_search (money_search, rowid, \"Описание\", \"Комментарий\") "
     "VALUES ('delete', OLD.ID, " VX_SEARCH_VALUES("OLD") "); "
     "INSERT INTO money_search (rowid, \"Описание\", \"Комментарий\") VALUES (NEW.ID, " VX_SEARCH_VALUES("NEW") "); END"},
};
// What a household shared with other computers keeps of the sharing (share/): its place in the
// folder, its own changes until they are written there, how far it has taken in every other
// computer's, the clock that ordered each row's last change, the IDs it gave, the renames that new
// rows still naming the old name follow, and the versions a later change overwrote. Empty in a
// household not shared.
const SchemaObject kShareObjects[] = {
    {"table", "share_state",
     "CREATE TABLE share_state (id INTEGER PRIMARY KEY CHECK (id = 1), household TEXT NOT NULL, "
     "device INTEGER NOT NULL, folder TEXT NOT NULL, secret BLOB, clock INTEGER NOT NULL DEFAULT 0)"},
    {"table", "share_out",
     "CREATE TABLE share_out (seq INTEGER PRIMARY KEY, hlc INTEGER NOT NULL, body BLOB NOT NULL, "
     "written INTEGER NOT NULL DEFAULT 0)"},
    {"table", "share_in", "CREATE TABLE share_in (device INTEGER PRIMARY KEY, seq INTEGER NOT NULL)"},
    {"table", "share_rows",
     "CREATE TABLE share_rows (tbl TEXT NOT NULL, id INTEGER NOT NULL, hlc INTEGER NOT NULL, "
     "device INTEGER NOT NULL, cols BLOB, PRIMARY KEY (tbl, id)) WITHOUT ROWID"},
    {"table", "share_ids", "CREATE TABLE share_ids (tbl TEXT PRIMARY KEY, next INTEGER NOT NULL) WITHOUT ROWID"},
    {"table", "share_renames",
     "CREATE TABLE share_renames (device INTEGER NOT NULL, seq INTEGER NOT NULL, what TEXT NOT NULL, "
     "old TEXT NOT NULL, new TEXT NOT NULL, hlc INTEGER NOT NULL, PRIMARY KEY (device, seq, what, old)) WITHOUT ROWID"},
    {"table", "share_conflicts",
     "CREATE TABLE share_conflicts (ID INTEGER PRIMARY KEY, hlc INTEGER NOT NULL, device INTEGER NOT NULL, "
     "tbl TEXT NOT NULL, row_id INTEGER NOT NULL, what TEXT NOT NULL, lost BLOB NOT NULL, "
     "taken INTEGER NOT NULL DEFAULT 0)"},
};

void createShareTables(SQLite::Database& db)
{
    for (const SchemaObject& o : kShareObjects)
        if (!tableExists(db, QString::fromUtf8(o.name)))
            db.exec(o.sql);
}

// The same texts for a slice of the entries, while the index is built.
const char* const kFillSearch = "INSERT INTO money_search (rowid, \"Описание\", \"Комментарий\") SELECT ID, "
    VX_FOLD_E("\"Описание\"") ", " VX_FOLD_E("\"Комментарий\"") " FROM money WHERE ID BETWEEN ? AND ?";
#undef VX_SEARCH_VALUES
#undef VX_FOLD_E

template <size_t N>
bool allIn(const SQLite::Database& db, const SchemaObject (&objects)[N])
{
    SQLite::Statement q(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'trigger')");
    std::size_t found = 0;
    while (q.executeStep())
        for (const SchemaObject& o : objects)
            if (q.getColumn(0).getString() == o.type && q.getColumn(1).getString() == o.name)
                ++found;
    return found == N;
}

void createTotals(SQLite::Database& db)
{
    for (const SchemaObject& o : kTotalsObjects)
        if (std::strcmp(o.type, "table") == 0)
            db.exec(o.sql);
    // Filled before the triggers exist; a sum past the 64-bit counter is kept inexact (REAL) so
    // the file still opens, and its readers report the overflow as they did before.
    withEntrySums([&](const std::string& select) { db.exec("INSERT INTO account_totals " + select); });
    for (const SchemaObject& o : kTotalsObjects)
        if (std::strcmp(o.type, "trigger") == 0)
            db.exec(o.sql);
}

// An object of sqlite_master: type, name and its SQL as SQLite stores it (none for the indexes
// SQLite makes itself).
using StoredObject = std::tuple<std::string, std::string, std::optional<std::string>>;

std::optional<std::string> storedSql(SQLite::Statement& q, int column)
{
    return q.getColumn(column).isNull() ? std::nullopt : std::optional<std::string>(q.getColumn(column).getString());
}

void readObjects(SQLite::Database& db, std::set<StoredObject>& into)
{
    SQLite::Statement q(db, "SELECT type, name, sql FROM sqlite_master");
    while (q.executeStep())
        into.insert({q.getColumn(0).getString(), q.getColumn(1).getString(), storedSql(q, 2)});
}

struct Reference {
    std::set<StoredObject> accepted;               // what a file of ours may hold
    std::map<std::string, std::string> indexes;    // our indexes as this version makes them
};

// Our objects as SQLite stores them, taken from schemas made in memory, so the comparison sees
// SQLite's own form of every statement: the current layout with temp and what ANALYZE adds,
// and what older versions of the file had that their upgrade replaces.
const Reference& reference()
{
    static const Reference ref = [] {
        Reference r;
        SQLite::Database current(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const TableDef& t : tableDefs())
            current.exec(createTableSql(t).toStdString());
        for (const char* sql : kIndexes)
            current.exec(sql);
        for (const SchemaObject& o : kTotalsObjects)
            current.exec(o.sql);
        for (const SchemaObject& o : kSearchObjects)
            current.exec(o.sql); // with the index's own tables, as this SQLite makes them
        for (const SchemaObject& o : kShareObjects)
            current.exec(o.sql);
        current.exec("ANALYZE");
        readObjects(current, r.accepted);
        SQLite::Statement q(current, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        while (q.executeStep())
            r.indexes[q.getColumn(0).getString()] = q.getColumn(1).getString();

        // Version 1: money without Комментарий, and the register's index without the amounts.
        SQLite::Database older(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        TableDef money = tableDef("money");
        money.columns.pop_back();
        older.exec(createTableSql(money).toStdString());
        older.exec(R"(CREATE INDEX money_account ON money("Счет", "Дата", ID))");
        readObjects(older, r.accepted);
        return r;
    }();
    return ref;
}
} // namespace

const std::vector<TableDef>& tableDefs()
{
    static const std::vector<TableDef> defs = {
        {"accounts", {{"ID", kKey}, {"Название", kText}, {"Начальный баланс", kAmount}, {"Валюта_ID", kRef}}},
        {"valutes", {{"ID", kKey}, {"Наименование", kText}, {"Обозначение", kText}, {"Курс", "REAL NOT NULL DEFAULT 1"}}},
        {"money",
         {{"ID", kKey}, {"Счет", kText}, {"Дата", kDate}, {"Описание", kText}, {"Приход", kAmount},
          {"Расход", kAmount}, {"Комментарий", kText}}},
        {"loans",
         {{"ID", kKey}, {"Тип", kText}, {"Дата займа", kDate}, {"Дата возврата", kDate}, {"Счет", kText},
          {"Счет_ID", kRef}, {"Описание", kText}, {"Сумма", kAmount}, {"Возвращено", kAmount}, {"Долг", kAmount},
          {"Осталось", kText}}},
        {"loans_T", {{"ID", kKey}, {"Счет_ID", kRef}, {"ID_loan", kRef}, {"Дата", kDate}, {"Сумма", kAmount}}},
        {"plan",
         {{"ID", kKey}, {"Дата по плану", kDate}, {"Счет", kText}, {"Описание", kText}, {"Приход", kAmount},
          {"Расход", kAmount}, {"Param", kText}}},
        {"spr_prih", {{"ID", kKey}, {"Вид", kText}}},
        {"spr_rash", {{"ID", kKey}, {"Вид", kText}}},
        {"pass", {{"Пароль", "TEXT NOT NULL"}}},
        // Месяц "yyyy-MM"; Тип "Приход" for a kind of income, "Расход" for one of expense.
        {"budget",
         {{"ID", kKey}, {"Месяц", kText}, {"Тип", kText}, {"Вид", kText}, {"Сумма", kAmount}, {"Валюта_ID", kRef}}},
        {"temp", {{"Вид", kText}}, false},
    };
    return defs;
}

const TableDef& tableDef(const char* name)
{
    for (const TableDef& t : tableDefs())
        if (qstrcmp(t.name, name) == 0)
            return t;
    throw std::logic_error(std::string("unknown table ") + name);
}

QString createTableSql(const TableDef& table)
{
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << QStringLiteral("\"%1\" %2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.type));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QString::fromUtf8(table.name), cols.join(QStringLiteral(", ")));
}

void createSchema(SQLite::Database& db)
{
    for (const TableDef& t : tableDefs())
        if (t.inNewFiles)
            db.exec(createTableSql(t).toStdString());
    for (const char* sql : kIndexes)
        db.exec(sql);
    createTotals(db);
    rebuildSearchIndex(db);
    createShareTables(db);
    db.exec("INSERT INTO pass VALUES ('-')");
    db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    setSchemaVersion(db, kSchemaVersion);
}

void upgradeSchema(SQLite::Database& db, const std::function<void(int percent)>& progress, bool searchIndex)
{
    if (!columnNames(db, QStringLiteral("money")).contains(QStringLiteral("Комментарий")))
        db.exec("ALTER TABLE money ADD COLUMN \"Комментарий\" TEXT NOT NULL DEFAULT ''");
    // Version 4 adds the budget; its index is made with the others below.
    if (!tableExists(db, QStringLiteral("budget")))
        db.exec(createTableSql(tableDef("budget")).toStdString());
    // An index of an older form (the register's index before it covered the amounts) is made anew.
    std::vector<std::string> outdated;
    {
        SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        while (q.executeStep()) {
            const auto ours = reference().indexes.find(q.getColumn(0).getString());
            if (ours != reference().indexes.end() && ours->second != q.getColumn(1).getString())
                outdated.push_back(ours->first);
        }
    }
    for (const std::string& name : outdated)
        db.exec("DROP INDEX \"" + name + "\"");
    for (const char* sql : kIndexes)
        db.exec(sql);
    rebuildTotals(db);
    // Version 5 adds the search index.
    if (searchIndex && !searchIndexKept(db))
        rebuildSearchIndex(db, progress);
    // Version 6 adds the sharing's tables.
    createShareTables(db);
    setSchemaVersion(db, kSchemaVersion);
}

int schemaVersion(SQLite::Database& db)
{
    return db.execAndGet("PRAGMA user_version").getInt() & ((1 << kVersionBits) - 1);
}

void setSchemaVersion(SQLite::Database& db, int version)
{
    const int stored = db.execAndGet("PRAGMA user_version").getInt();
    const int mask = (1 << kVersionBits) - 1;
    db.exec("PRAGMA user_version = " + std::to_string((stored & 0x7fffffff & ~mask) | (version & mask)));
}

void setStamp(SQLite::Database& db, std::uint32_t stamp)
{
    const int stored = db.execAndGet("PRAGMA user_version").getInt();
    const int mask = (1 << kVersionBits) - 1;
    const std::uint32_t value = ((stamp << kVersionBits) & 0x7fffffffu) | std::uint32_t(stored & mask);
    db.exec("PRAGMA user_version = " + std::to_string(value));
}

void withEntrySums(const std::function<void(const std::string& select)>& run)
{
    const auto select = [](const char* sum) {
        return std::string(R"(SELECT IFNULL("Счет", ''), )") + sum + R"((IFNULL("Приход", 0)), )" + sum
            + R"((IFNULL("Расход", 0)), count(*) FROM money GROUP BY 1)";
    };
    try {
        run(select("SUM"));
        return;
    } catch (const SQLite::Exception& e) {
        if (!sql::isSumOverflow(e))
            throw;
    }
    run(select("TOTAL"));
}

bool totalsAreKept(const SQLite::Database& db)
{
    return allIn(db, kTotalsObjects);
}

void dropTotals(SQLite::Database& db)
{
    for (const SchemaObject& o : kTotalsObjects)
        if (std::strcmp(o.type, "trigger") == 0)
            db.exec(std::string("DROP TRIGGER IF EXISTS ") + o.name);
    db.exec("DROP TABLE IF EXISTS account_totals");
}

void rebuildTotals(SQLite::Database& db)
{
    dropTotals(db);
    createTotals(db);
}

bool shareTablesKept(const SQLite::Database& db)
{
    return allIn(db, kShareObjects);
}

bool searchIndexKept(const SQLite::Database& db)
{
    return allIn(db, kSearchObjects);
}

void dropSearchIndex(SQLite::Database& db)
{
    for (const SchemaObject& o : kSearchObjects)
        if (std::strcmp(o.type, "trigger") == 0)
            db.exec(std::string("DROP TRIGGER IF EXISTS ") + o.name);
    db.exec("DROP TABLE IF EXISTS money_search");
}

void rebuildSearchIndex(SQLite::Database& db, const std::function<void(int percent)>& progress)
{
    dropSearchIndex(db);
    for (const SchemaObject& o : kSearchObjects)
        if (std::strcmp(o.type, "table") == 0)
            db.exec(o.sql);
    // Filled before the triggers exist, in slices of IDs so the progress can be told.
    qint64 first = 0, last = -1;
    {
        SQLite::Statement q(db, "SELECT min(ID), max(ID) FROM money");
        if (q.executeStep() && !q.getColumn(0).isNull()) {
            first = q.getColumn(0).getInt64();
            last = q.getColumn(1).getInt64();
        }
    }
    constexpr qint64 kSlice = 50000;
    SQLite::Statement fill(db, kFillSearch);
    for (qint64 from = first; from <= last; from += kSlice) {
        fill.bind(1, static_cast<int64_t>(from));
        fill.bind(2, static_cast<int64_t>(std::min(last, from + kSlice - 1)));
        fill.exec();
        fill.reset();
        if (progress)
            progress(int((std::min(last, from + kSlice - 1) - first + 1) * 99 / (last - first + 1)));
    }
    // One segment instead of the many the bulk insert left: a search reads one list per triple.
    db.exec("INSERT INTO money_search (money_search) VALUES ('optimize')");
    for (const SchemaObject& o : kSearchObjects)
        if (std::strcmp(o.type, "trigger") == 0)
            db.exec(o.sql);
    if (progress)
        progress(100);
}

bool schemaIsOurs(SQLite::Database& db)
{
    const std::set<StoredObject>& accepted = reference().accepted;
    SQLite::Statement q(db, "SELECT type, name, sql FROM sqlite_master");
    while (q.executeStep())
        if (!accepted.count({q.getColumn(0).getString(), q.getColumn(1).getString(), storedSql(q, 2)}))
            return false;
    return true;
}

bool indexesAreCurrent(SQLite::Database& db)
{
    std::size_t current = 0;
    SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    while (q.executeStep()) {
        const auto ours = reference().indexes.find(q.getColumn(0).getString());
        if (ours != reference().indexes.end() && ours->second == q.getColumn(1).getString())
            ++current;
    }
    return current == reference().indexes.size();
}

QStringList columnNames(SQLite::Database& db, const QString& table)
{
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    q.bind(1, table.toStdString());
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    return names;
}

bool tableExists(const SQLite::Database& db, const QString& table)
{
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, table.toStdString());
    return q.executeStep();
}

} // namespace vx::store
