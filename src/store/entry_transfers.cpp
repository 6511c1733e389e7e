#include "store/entries.h"

#include "file/database.h"
#include "store/amounts.h"
#include "store/entry_rows.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdlib>

// What makes a row a transfer half, how the two halves find each other, and how they are written.
namespace vx::store {

using namespace entry_rows;

namespace {

// A transfer half is known by its prefix without the trailing blank.
constexpr qsizetype kTransferToMark = 16;   // "Перевод на счет:"
constexpr qsizetype kTransferFromMark = 17; // "Перевод со счета:"

bool isTransferHalf(EntryRole role)
{
    return role == EntryRole::TransferOut || role == EntryRole::TransferIn;
}

struct HalfRow {
    qint64 id;
    Money amount; // paid by a paying half, received by a receiving one
};

// Rows of the account, date and description that have a transfer half's shape: a paying half
// holds only an expense, a receiving half only an income.
std::vector<HalfRow> halfRows(const SQLite::Database& sql, const QString& account, const std::string& date,
                              const QString& description, bool paying)
{
    SQLite::Statement q(sql, R"(SELECT ID, "Приход", "Расход" FROM money
                                WHERE "Счет" = ? AND "Дата" = ? AND "Описание" = ? ORDER BY ID)");
    q.bind(1, utf8(account));
    q.bind(2, date);
    q.bind(3, utf8(description));
    std::vector<HalfRow> rows;
    while (q.executeStep()) {
        const qint64 income = q.getColumn(1).getInt64();
        const qint64 expense = q.getColumn(2).getInt64();
        if (paying ? income == 0 : expense == 0)
            rows.push_back({q.getColumn(0).getInt64(), Money::fromKopecks(paying ? expense : income)});
    }
    return rows;
}

} // namespace

EntryRole entryRole(QStringView d)
{
    if (d.startsWith(u"Взято в долг") || d.startsWith(u"Отдано в долг"))
        return EntryRole::DebtPosting;
    if (d.startsWith(u"Возврат долга"))
        return EntryRole::DebtRepayment;
    if (d.startsWith(QStringView(kTransferToPrefix).first(kTransferToMark)))
        return EntryRole::TransferOut;
    if (d.startsWith(QStringView(kTransferFromPrefix).first(kTransferFromMark)))
        return EntryRole::TransferIn;
    return EntryRole::Ordinary;
}

QString transferCounterpart(QStringView d)
{
    qsizetype skip = 0;
    switch (entryRole(d)) {
    case EntryRole::TransferOut:
        skip = kTransferToPrefix.size();
        break;
    case EntryRole::TransferIn:
        skip = kTransferFromPrefix.size();
        break;
    default:
        return QString();
    }
    return d.size() > skip ? d.sliced(skip).toString() : QString();
}

namespace entry_rows {

// The other half of a transfer: a row on the other account, of the same date, whose
// description names this half's account. A row is a transfer half only when it has such a
// partner: an ordinary entry whose kind merely reads "Перевод на счет: ..." must never take a
// real transfer's half with it. So the rows of both sides are paired off: first the ones whose
// amounts pair (the row written right beside first), then the rest in ID order (from the
// first or the last); a row left over has no partner.
std::optional<qint64> otherHalf(const SQLite::Database& sql, const StoredEntry& half, Fallback fallback)
{
    const EntryRole role = entryRole(half.description);
    if (!isTransferHalf(role))
        return std::nullopt;
    const bool paying = role == EntryRole::TransferOut;
    const QString other = transferCounterpart(half.description);
    const QString otherDescription = (paying ? kTransferFromPrefix : kTransferToPrefix) + half.account;

    std::vector<HalfRow> mineRows = halfRows(sql, half.account, half.date, half.description, paying);
    std::vector<HalfRow> theirRows = halfRows(sql, other, half.date, otherDescription, !paying);
    std::erase_if(theirRows, [&](const HalfRow& r) { return r.id == half.id; });
    if (theirRows.empty() || std::none_of(mineRows.begin(), mineRows.end(), [&](const HalfRow& r) { return r.id == half.id; }))
        return std::nullopt;
    if (theirRows.size() == 1 && mineRows.size() == 1)
        return theirRows.front().id;

    const AccountInfo mine = accountInfo(sql, half.account);
    const AccountInfo theirs = accountInfo(sql, other);
    const AccountInfo& source = paying ? mine : theirs;
    const AccountInfo& target = paying ? theirs : mine;
    const auto pairs = [&](Money paid, Money received) {
        if (source.found && target.found && source.currencyId == target.currencyId && paid == received)
            return true;
        return source.rate > 0 && target.rate > 0 && convert(paid, source.rate, target.rate) == received;
    };

    std::vector<std::optional<qint64>> partner(mineRows.size());
    std::vector<bool> taken(theirRows.size(), false);
    for (std::size_t m = 0; m < mineRows.size(); ++m) {
        const HalfRow& row = mineRows[m];
        const qint64 beside = paying ? row.id + 1 : row.id - 1; // the halves are written one after the other
        std::optional<std::size_t> best;
        for (std::size_t t = 0; t < theirRows.size(); ++t) {
            if (taken[t])
                continue;
            const HalfRow& c = theirRows[t];
            const bool match = paying ? pairs(row.amount, c.amount) : pairs(c.amount, row.amount);
            if (match && (!best || std::llabs(c.id - beside) < std::llabs(theirRows[*best].id - beside)))
                best = t;
        }
        if (best) {
            taken[*best] = true;
            partner[m] = theirRows[*best].id;
        }
    }
    // What no amount pairs (rates changed since) is paired by order.
    std::vector<std::size_t> loneMine, loneTheirs;
    for (std::size_t m = 0; m < mineRows.size(); ++m)
        if (!partner[m])
            loneMine.push_back(m);
    for (std::size_t t = 0; t < theirRows.size(); ++t)
        if (!taken[t])
            loneTheirs.push_back(t);
    if (fallback == Fallback::Last) {
        std::reverse(loneMine.begin(), loneMine.end());
        std::reverse(loneTheirs.begin(), loneTheirs.end());
    }
    for (std::size_t i = 0; i < loneMine.size() && i < loneTheirs.size(); ++i)
        partner[loneMine[i]] = theirRows[loneTheirs[i]].id;

    for (std::size_t m = 0; m < mineRows.size(); ++m)
        if (mineRows[m].id == half.id)
            return partner[m];
    return std::nullopt;
}

qint64 writeTransfer(SQLite::Database& sql, const Entry& e, const QString& account, std::vector<qint64>* written)
{
    const AccountInfo source = accountInfo(sql, e.source);
    const AccountInfo target = accountInfo(sql, e.target);
    const Money received = convert(e.amount, source.rate, target.rate);
    const qint64 paidId = insertRow(sql, e.source, e.date, kTransferToPrefix + e.target, Money(), e.amount, QString());
    const qint64 receivedId =
        insertRow(sql, e.target, e.date, kTransferFromPrefix + e.source, received, Money(), QString());
    if (written)
        written->insert(written->end(), {paidId, receivedId});
    return e.source == account ? paidId : (e.target == account ? receivedId : 0);
}

} // namespace entry_rows

TransferCurrencies transferCurrencies(const Database& db, const QString& source, const QString& target)
{
    const AccountInfo s = accountInfo(db.sql(), source);
    const AccountInfo t = accountInfo(db.sql(), target);
    TransferCurrencies c;
    c.sourceSign = s.sign;
    c.targetSign = t.sign;
    c.sourceRate = s.rate != 0.0 ? s.rate : 1.0;
    c.targetRate = t.rate != 0.0 ? t.rate : 1.0;
    return c;
}

Money transferTargetAmount(Money source, const TransferCurrencies& c)
{
    return convert(source, c.sourceRate, c.targetRate);
}

Money transferSourceAmount(Money target, const TransferCurrencies& c)
{
    return convert(target, c.targetRate, c.sourceRate);
}

} // namespace vx::store
