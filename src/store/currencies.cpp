/*
 * Keeps the currency book in the valutes table. It lists and looks up currencies, parses rate
 * text, runs the editor's checks, and inserts, updates and deletes rows. The base currency is the
 * lowest ID: listCurrencies flags the first row of its ID-ordered list, and findCurrency compares
 * with baseCurrencyId. createCurrency and changeCurrency run checkCurrency through refuseIfProblem
 * before writing, so both can dereference parseRate for any currency that is not the base.
 * deleteCurrency runs ensureCurrencyDeletable first.
 */
#include "store/currencies.h"
#include "file/row_ids.h"

#include "file/database.h"
#include "file/error.h"
#include "file/sqlite_text.h"
#include "store/amounts.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>

namespace vx::store {

namespace {
constexpr double kRateScale = 1e6; // rates keep up to 6 decimals

// Rounds half away from zero at the sixth decimal: 2.3456789 becomes 2345678.9, then 2345679, then
// 2.345679.
double roundRate(double rate)
{
    return std::round(rate * kRateScale) / kRateScale;
}

// Column order must match the SELECT lists of listCurrencies and findCurrency: ID, name, sign,
// rate. base is left false for the caller to set.
Currency readCurrency(SQLite::Statement& q)
{
    Currency c;
    c.id = q.getColumn(0).getInt64();
    c.name = sql::text(q.getColumn(1));
    c.sign = sql::text(q.getColumn(2));
    c.rate = q.getColumn(3).getDouble();
    return c;
}

CurrencyProblem problem(CurrencyField field, const char* message)
{
    return {field, QString::fromUtf8(message), kAttentionTitle};
}

// Only the message and title are thrown; the problem's field is dropped.
void refuseIfProblem(Database& db, const CurrencyInput& input, qint64 editingId)
{
    if (const auto p = checkCurrency(db, input, editingId))
        throw StoreError(p->message, p->title);
}

// Stores trimmed texts, so stored names and signs compare directly with the trimmed input in
// checkCurrency.
void bindNameAndSign(SQLite::Statement& q, const CurrencyInput& input)
{
    q.bind(1, sql::utf8(input.name.trimmed()));
    q.bind(2, sql::utf8(input.sign.trimmed()));
}
} // namespace

std::vector<Currency> listCurrencies(const Database& db)
{
    SQLite::Statement q(db.sql(), R"(SELECT ID, "Наименование", "Обозначение", "Курс" FROM valutes ORDER BY ID)");
    std::vector<Currency> rows;
    while (q.executeStep())
        rows.push_back(readCurrency(q));
    // ORDER BY ID puts the lowest ID, the base currency, first; an empty book gives an empty
    // vector.
    if (!rows.empty())
        rows.front().base = true;
    return rows;
}

std::optional<Currency> findCurrency(const Database& db, qint64 id)
{
    SQLite::Statement q(db.sql(), R"(SELECT ID, "Наименование", "Обозначение", "Курс" FROM valutes WHERE ID = ?)");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return std::nullopt;
    Currency c = readCurrency(q);
    c.base = id == baseCurrencyId(db);
    return c;
}

qint64 baseCurrencyId(const Database& db)
{
    // IFNULL turns MIN over an empty table into 0.
    SQLite::Statement q(db.sql(), "SELECT IFNULL(MIN(ID), 0) FROM valutes");
    q.executeStep(); // an aggregate gives one row
    return q.getColumn(0).getInt64();
}

QString rateCellText(const Currency& currency)
{
    return currency.base ? QStringLiteral("По умолчанию") : rateText(currency.rate);
}

std::optional<double> parseRate(const QString& text)
{
    const QString number = Safe_Number(text.trimmed(), QStringLiteral("x"));
    if (!isPlainNumber(number))
        return std::nullopt;
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Zero and negative values are still returned; checkCurrency is what refuses rates at or below
    // zero.
    return roundRate(value);
}

std::optional<CurrencyProblem> checkCurrency(const Database& db, const CurrencyInput& input, qint64 editingId)
{
    const QString name = input.name.trimmed();
    const QString sign = input.sign.trimmed();
    const std::vector<Currency> all = listCurrencies(db);
    for (const Currency& c : all) {
        if (c.id == editingId)
            continue;
        // Duplicates are checked before emptiness, so an empty input equal to a stored empty text
        // gets the duplicate message.
        if (c.name == name)
            return problem(CurrencyField::Name, "Валюта с таким наименование уже есть в списке валют");
        if (c.sign == sign)
            return problem(CurrencyField::Name, "Валюта с таким обозначением уже есть в списке валют");
    }
    if (name.isEmpty())
        return problem(CurrencyField::Name, "Необходимо ввести наименование валюты.");
    if (sign.isEmpty())
        return problem(CurrencyField::Sign, "Необходимо ввести обозначение валюты.");
    if (const auto p = controlCharacterProblem(name, QStringLiteral("Наименование валюты")))
        return CurrencyProblem{CurrencyField::Name, *p, kAttentionTitle};
    if (const auto p = controlCharacterProblem(sign, QStringLiteral("Обозначение валюты")))
        return CurrencyProblem{CurrencyField::Sign, *p, kAttentionTitle};
    // The rate is skipped when the book is empty, since the new currency becomes the base, or when
    // the row being edited is the first one.
    const bool becomesBase = all.empty() || all.front().id == editingId;
    if (!becomesBase) {
        const std::optional<double> rate = parseRate(input.rateText);
        if (!rate || *rate <= 0.0)
            return problem(CurrencyField::Rate, "Курс не может быть нулевой.");
    }
    return std::nullopt;
}

qint64 createCurrency(Database& db, const CurrencyInput& input)
{
    refuseIfProblem(db, input, 0);
    // An empty book gives the new currency rate 1 whatever was typed; otherwise checkCurrency has
    // already required a positive parsed rate, so the dereference has a value.
    const double rate = baseCurrencyId(db) == 0 ? 1.0 : *parseRate(input.rateText);
    SQLite::Statement q(db.sql(), R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс", ID) VALUES (?, ?, ?, ?))");
    bindNameAndSign(q, input);
    q.bind(3, rate);
    bindNewRowId(q, 4, db.sql(), "valutes");
    q.exec();
    return db.sql().getLastInsertRowid();
}

void changeCurrency(Database& db, qint64 id, const CurrencyInput& input)
{
    const std::optional<Currency> old = findCurrency(db, id);
    if (!old)
        throw missingRecordError();
    refuseIfProblem(db, input, id);
    double rate = 1.0;
    if (!old->base) {
        // Example: a stored 1.23456789 shows as 1.234568; parsing that gives 1.234568, equal to
        // roundRate of the stored value, so 1.23456789 is written back unchanged.
        rate = *parseRate(input.rateText);
        // The field shows the stored rate to 6 decimals: the same text keeps every digit.
        if (rate == roundRate(old->rate))
            rate = old->rate;
    }
    SQLite::Statement q(db.sql(),
                        R"(UPDATE valutes SET "Наименование" = ?, "Обозначение" = ?, "Курс" = ? WHERE ID = ?)");
    bindNameAndSign(q, input);
    q.bind(3, rate);
    q.bind(4, static_cast<int64_t>(id));
    q.exec();
}

void ensureCurrencyDeletable(const Database& db, qint64 id)
{
    // Refusals come in this order: an unknown ID, then the base currency, then a currency still
    // named by a row of accounts.
    if (!findCurrency(db, id))
        throw missingRecordError();
    if (id == baseCurrencyId(db))
        throw StoreError(QStringLiteral("Вы не можете удалить эту запись,\n"
                                        "т.к. основная валюта не может быть удалена.\n"
                                        "Вы можете изменить эту запись нажав кнопку 'Изменить'"),
                         QStringLiteral("Нельзя удалить эту запись"));
    SQLite::Statement used(db.sql(), R"(SELECT EXISTS (SELECT 1 FROM accounts WHERE "Валюта_ID" = ?))");
    used.bind(1, static_cast<int64_t>(id));
    if (used.executeStep() && used.getColumn(0).getInt() != 0)
        throw StoreError(QStringLiteral("Учет одного из счетов ведется в этой валюте.\n"
                                        "Чтобы удалить валюту, Вам необходимо сначала\n"
                                        "удалить все счета, учет которых ведется в этой валюте."),
                         kAttentionTitle);
}

void deleteCurrency(Database& db, qint64 id)
{
    ensureCurrencyDeletable(db, id);
    SQLite::Statement q(db.sql(), "DELETE FROM valutes WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
}

} // namespace vx::store
