/*
 * Checks a file for damage and compares the kept per-account totals with sums taken afresh from
 * money. checkFile runs SQLite's integrity check and, when totals are kept, lists the differing
 * accounts and the balances that cannot be counted in 64 bits. A read error during that work is
 * reported only if the integrity check has already found damage, and is rethrown otherwise.
 * repairTotals rebuilds the totals inside a write transaction, and only if a one-error integrity
 * check passes. The remaining functions turn differences into the messages shown to the user.
 */
#include "store/file_check.h"

#include "file/database.h"
#include "file/error.h"
#include "file/schema.h"
#include "file/sqlite_text.h"
#include "file/transaction.h"
#include "store/accounts.h"
#include "store/money.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx::store {

namespace {

// wholeReals: a REAL holding a whole number below 2^53 is that number exactly (the sums of
// whole amounts that TOTAL gives once any account's SUM passed the counter).
EntrySums sumsOf(SQLite::Statement& q, int first, bool wholeReals = false)
{
    const auto exact = [&](const SQLite::Column& c) {
        if (c.getType() == SQLite::INTEGER)
            return true;
        const double v = c.getDouble();
        // 2^53 is the limit below which a double holds every whole number exactly, so a whole REAL
        // under it reads back as the same integer.
        return wholeReals && c.getType() == SQLite::FLOAT && std::fabs(v) < 9007199254740992.0 && std::trunc(v) == v;
    };
    EntrySums s;
    // The sums are exact only when both income and expense pass; entries is read without checking.
    s.exact = exact(q.getColumn(first)) && exact(q.getColumn(first + 1));
    s.income = q.getColumn(first).getInt64();
    s.expense = q.getColumn(first + 1).getInt64();
    s.entries = q.getColumn(first + 2).getInt64();
    return s;
}

// Every account name in money with its full sums, keyed as the totals are.
QHash<QString, EntrySums> summedEntries(const SQLite::Database& db)
{
    QHash<QString, EntrySums> sums;
    // Past the 64-bit counter the sums are REALs, which sumsOf marks inexact.
    withEntrySums([&](const std::string& select) {
        // Cleared on each call, so if withEntrySums calls this more than once, only the last
        // query's rows remain.
        sums.clear();
        SQLite::Statement q(db, select);
        while (q.executeStep())
            sums.insert(sql::text(q.getColumn(0)), sumsOf(q, 1, true));
    });
    return sums;
}

// The accounts whose balance the pages refuse to show, their sums being past the counter; and
// the accounts page's per-currency total, which adds several of them.
QStringList figuresPastCounter(const Database& db)
{
    QStringList lines;
    const QHash<QString, EntrySums> summed = summedEntries(db.sql());
    SQLite::Statement q(db.sql(), R"(SELECT "Название", "Начальный баланс" FROM accounts ORDER BY "Название" COLLATE RU, ID)");
    while (q.executeStep()) {
        const QString name = sql::text(q.getColumn(0));
        const EntrySums s = summed.value(name);
        std::int64_t balance = q.getColumn(1).getInt64();
        // Inexact sums, or a start plus income minus expense that overflows 64 bits, put the
        // account on the list; an account with no entries uses a default-constructed EntrySums.
        if (!s.exact || __builtin_add_overflow(balance, s.income, &balance)
            || __builtin_sub_overflow(balance, s.expense, &balance))
            lines << QStringLiteral("Счет «%1»: остаток выходит за пределы, которые может сосчитать программа.").arg(name);
    }
    // The combined total is tried only when no single account is already past the counter, by
    // running the same overview load and catching its StoreError.
    if (lines.isEmpty()) {
        try {
            loadAccountsOverview(db);
        } catch (const StoreError&) {
            lines << QStringLiteral("Сумма остатков счетов выходит за пределы, которые может сосчитать программа.");
        }
    }
    return lines;
}

} // namespace

FileCheck checkFile(const Database& db)
{
    FileCheck check;
    SQLite::Statement integrity(db.sql(), "PRAGMA integrity_check");
    while (integrity.executeStep()) {
        const QString line = sql::text(integrity.getColumn(0));
        if (line != QLatin1String("ok"))
            check.integrity << line;
    }
    check.totalsKept = totalsAreKept(db.sql());
    try {
        if (check.totalsKept) {
            check.totals = compareTotals(db);
            check.pastCounter = figuresPastCounter(db);
        }
    } catch (const SQLite::Exception& e) {
        // A clean file with unreadable totals is an unexpected error, so it is rethrown; a damaged
        // file instead keeps the message next to the integrity findings.
        if (check.integrity.isEmpty())
            throw;
        check.totalsUnreadable = QString::fromUtf8(e.what());
    }
    return check;
}

std::vector<TotalsDifference> compareTotals(const Database& db)
{
    std::vector<TotalsDifference> differences;
    QHash<QString, EntrySums> summed = summedEntries(db.sql());
    SQLite::Statement kept(db.sql(), "SELECT account, income, expense, entries FROM account_totals ORDER BY account");
    while (kept.executeStep()) {
        const QString account = sql::text(kept.getColumn(0));
        // Kept totals are read without wholeReals, so a REAL stored in account_totals always
        // counts as inexact.
        const EntrySums k = sumsOf(kept, 1);
        // take removes each matched name, so what is left in summed afterwards are accounts that
        // have entries but no kept total.
        const EntrySums s = summed.take(account);
        if (!(k == s))
            differences.push_back({account, k, s});
    }
    // Those accounts are reported against an empty kept side.
    for (auto it = summed.cbegin(); it != summed.cend(); ++it)
        differences.push_back({it.key(), EntrySums{}, it.value()});
    std::sort(differences.begin(), differences.end(),
              [](const TotalsDifference& a, const TotalsDifference& b) { return a.account < b.account; });
    return differences;
}

void repairTotals(Database& db)
{
    {
        SQLite::Statement integrity(db.sql(), "PRAGMA integrity_check(1)");
        // With the one-error limit, the first row is "ok" only for an undamaged file; a missing
        // row is treated as damage too.
        if (!integrity.executeStep() || sql::text(integrity.getColumn(0)) != QLatin1String("ok"))
            throw StoreError(damagedFileMessage());
    } // finished before the write: a statement still running would keep the commit from ending
    WriteTransaction tx(db.sql());
    rebuildTotals(db.sql());
    tx.commit();
}

QString whyNotRebuilt(const TotalsDifference& d)
{
    // The reason is chosen only by whether the summed side is exact; any other difference gets the
    // second explanation.
    const QString why = !d.summed.exact
        ? QStringLiteral("суммы записей не целые числа копеек (сумма в записи повреждена или сумма записей выходит "
                         "за пределы счетчика)")
        : QStringLiteral("имя счета хранится в записях в разных видах, которые читаются одинаково (не как текст "
                         "UTF-8), и записи не сводятся к одному итогу");
    return QStringLiteral("Итоги счета «%1» не удается построить по записям: %2.").arg(d.account, why);
}

QString damagedFileMessage()
{
    return QStringLiteral("Файл поврежден: проверка целостности SQLite нашла ошибки. Итоги счетов не построены: "
                          "запись в поврежденный файл может испортить его сильнее. Восстановите файл из резервной "
                          "копии (меню \"Файл\", \"Резервные копии...\").");
}

QString differenceText(const TotalsDifference& d)
{
    const auto figures = [](const EntrySums& s) {
        return QStringLiteral("приход %1, расход %2, записей %3%4")
            .arg(Money::fromKopecks(s.income).text(), Money::fromKopecks(s.expense).text())
            .arg(s.entries)
            .arg(s.exact ? QString() : QStringLiteral(" (суммы не целые)"));
    };
    return QStringLiteral("Счет «%1»: хранится %2; по записям %3.").arg(d.account, figures(d.kept), figures(d.summed));
}

} // namespace vx::store
