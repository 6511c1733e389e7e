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

const SchemaObject* totalsObject(const std::string& type, const std::string& name)
{
    for (const SchemaObject& o : kTotalsObjects)
        if (type == o.type && name == o.name)
            return &o;
    return nullptr;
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
    db.exec("INSERT INTO pass VALUES ('-')");
    db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    setSchemaVersion(db, kSchemaVersion);
}

void upgradeSchema(SQLite::Database& db)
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
    SQLite::Statement q(db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'trigger')");
    std::size_t found = 0;
    while (q.executeStep())
        if (totalsObject(q.getColumn(0).getString(), q.getColumn(1).getString()))
            ++found;
    return found == std::size(kTotalsObjects);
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
