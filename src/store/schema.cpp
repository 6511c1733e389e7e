#include "store/schema.h"

#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace vx::store {

namespace {
constexpr const char* kKey = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char* kText = "TEXT NOT NULL DEFAULT ''";
constexpr const char* kAmount = "INTEGER NOT NULL DEFAULT 0"; // kopecks
constexpr const char* kDate = "TEXT";                          // yyyy-MM-dd
constexpr const char* kRef = "INTEGER";

// The names in kIndexes, in the same order.
const char* const kIndexNames[] = {
    "money_account", "money_date", "money_transfer", "accounts_name", "loans_kind", "loans_account", "loans_T_loan",
    "plan_date", "plan_account",
};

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
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

void upgradeSchema(SQLite::Database& db)
{
    if (!columnNames(db, QStringLiteral("money")).contains(QStringLiteral("Комментарий")))
        db.exec("ALTER TABLE money ADD COLUMN \"Комментарий\" TEXT NOT NULL DEFAULT ''");
    for (const char* sql : kIndexes)
        db.exec(sql);
    rebuildTotals(db);
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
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
        if (!isSumOverflow(e))
            throw;
    }
    run(select("TOTAL"));
}

bool totalsAreKept(SQLite::Database& db)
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
    SQLite::Statement q(db, "SELECT type, name, IFNULL(sql, '') FROM sqlite_master");
    std::vector<std::string> tables;
    while (q.executeStep()) {
        const std::string type = q.getColumn(0).getString();
        const std::string name = q.getColumn(1).getString();
        const std::string sql = q.getColumn(2).getString();
        if (const SchemaObject* ours = totalsObject(type, name)) {
            if (sql != ours->sql)
                return false;
            continue;
        }
        if (type == "table") {
            if (name == "sqlite_sequence" || name == "sqlite_stat1")
                continue;
            // A virtual table runs a module's code on every read; ours are plain tables.
            if (QString::fromStdString(sql).simplified().left(13).compare(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive) != 0)
                return false;
            tables.push_back(name);
        } else if (type == "index") {
            if (name.rfind("sqlite_autoindex_", 0) == 0)
                continue;
            if (std::none_of(std::begin(kIndexNames), std::end(kIndexNames), [&](const char* n) { return name == n; }))
                return false;
        } else {
            return false; // triggers and views
        }
    }
    for (const std::string& name : tables) {
        const auto def = std::find_if(tableDefs().begin(), tableDefs().end(), [&](const TableDef& t) { return name == t.name; });
        if (def == tableDefs().end())
            return false;
        // table_xinfo also lists hidden and generated columns.
        SQLite::Statement cols(db, "SELECT name, hidden FROM pragma_table_xinfo(?)");
        cols.bind(1, name);
        while (cols.executeStep()) {
            const std::string column = cols.getColumn(0).getString();
            if (cols.getColumn(1).getInt() != 0)
                return false;
            if (std::none_of(def->columns.begin(), def->columns.end(), [&](const ColumnDef& c) { return column == c.name; }))
                return false;
        }
    }
    return true;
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

bool tableExists(SQLite::Database& db, const QString& table)
{
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, table.toStdString());
    return q.executeStep();
}

} // namespace vx::store
