#include "store/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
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
    "money_account", "money_date", "accounts_name", "loans_kind", "loans_account", "loans_T_loan", "plan_date", "plan_account",
};

const char* const kIndexes[] = {
    // Covers the register's order and the balance sums, so a balance never reads the table.
    "CREATE INDEX IF NOT EXISTS money_account ON money(\"Счет\", \"Дата\", ID, \"Приход\", \"Расход\")",
    "CREATE INDEX IF NOT EXISTS money_date ON money(\"Дата\", ID)",
    "CREATE INDEX IF NOT EXISTS accounts_name ON accounts(\"Название\")",
    "CREATE INDEX IF NOT EXISTS loans_kind ON loans(\"Тип\")",
    "CREATE INDEX IF NOT EXISTS loans_account ON loans(\"Счет\")",
    "CREATE INDEX IF NOT EXISTS loans_T_loan ON loans_T(ID_loan)",
    "CREATE INDEX IF NOT EXISTS plan_date ON plan(\"Дата по плану\")",
    "CREATE INDEX IF NOT EXISTS plan_account ON plan(\"Счет\")",
};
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
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

bool schemaIsOurs(SQLite::Database& db)
{
    SQLite::Statement q(db, "SELECT type, name, IFNULL(sql, '') FROM sqlite_master");
    std::vector<std::string> tables;
    while (q.executeStep()) {
        const std::string type = q.getColumn(0).getString();
        const std::string name = q.getColumn(1).getString();
        const std::string sql = q.getColumn(2).getString();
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
