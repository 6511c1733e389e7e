/*
 * Checks, writes, changes, opens for editing and deletes money rows; a transfer is stored as two
 * linked rows found through otherHalf. createEntry and changeEntry run checkEntry inside a
 * WriteTransaction and write through the entry_rows helpers. They then call requireTotalsWithin on
 * each touched account before committing, and hand back the IDs they touched. Rows that entryRole
 * marks as debt rows are refused by changeEntry, loadEntryForEdit, deletionQuestion and
 * deleteEntry before they write or return anything.
 */
#include "store/entries.h"

#include "file/database.h"
#include "file/error.h"
#include "file/transaction.h"
#include "store/amounts.h"
#include "store/entry_rows.h"
#include "store/limits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Income, expense and transfers checked, written, changed, opened for editing and deleted.
namespace vx::store {

using namespace entry_rows;

namespace {

// The title goes with every debt-row refusal; the zero-amount message serves both income or
// expense and transfer checks.
const QString kDebtsTitle = QStringLiteral("Долги");
const QString kZeroAmount = QStringLiteral("Сумма не может быть нулевой.");

enum class Refusal { Change, Delete };

// Rows written by the debt pages are changed and deleted there only.
void refuseDebtRow(QStringView description, Refusal action)
{
    // Only the two debt roles throw; the same verb fills both %1 places, e.g. "изменить" for a
    // change.
    const EntryRole role = entryRole(description);
    if (role != EntryRole::DebtPosting && role != EntryRole::DebtRepayment)
        return;
    const QString verb = action == Refusal::Change ? QStringLiteral("изменить") : QStringLiteral("удалить");
    const QString what =
        role == EntryRole::DebtPosting ? QStringLiteral("Запись долга") : QStringLiteral("Возврат долга");
    throw StoreError(
        QStringLiteral("Вы не можете %1 эту запись. %2 можно %1 только из раздела 'Долги'").arg(verb, what),
        kDebtsTitle);
}

// Gives the amount only for Income and zero otherwise; together with expenseOf it fills exactly
// one of the two amount columns of an income or expense row.
Money incomeOf(const Entry& e)
{
    return e.type == EntryType::Income ? e.amount : Money();
}

Money expenseOf(const Entry& e)
{
    return e.type == EntryType::Expense ? e.amount : Money();
}

// Only the problem's message is thrown; its field is dropped.
void throwIfRefused(Database& db, const Entry& e, bool changing, qint64 editingId = 0)
{
    if (const auto problem = checkEntry(db, e, changing, editingId))
        throw StoreError(problem->message, kAttentionTitle);
}

} // namespace

// ---- Writing entries ----------------------------------------------------------------------

std::optional<EntryProblem> checkEntry(const Database& db, const Entry& e, bool changing, qint64 editingId)
{
    // Income and expense are checked only for amount and kind; the account fields matter only for
    // transfers.
    if (e.type != EntryType::Transfer) {
        if (e.amount.isZero())
            return EntryProblem{EntryField::Amount, kZeroAmount};
        if (exceedsMaxAmount(e.amount))
            return EntryProblem{EntryField::Amount, maxAmountMessage()};
        if (const auto prefix = reservedPrefixOf(e.kind)) {
            // A row an older version wrote with such a kind may keep it.
            const std::optional<StoredEntry> old =
                changing && editingId ? readEntry(db.sql(), editingId) : std::optional<StoredEntry>();
            // The old row is read only when changing with a nonzero editingId, and its description
            // must equal the kind exactly.
            if (!old || old->description != e.kind)
                return EntryProblem{EntryField::Kind, reservedKindMessage(*prefix)};
        }
        return std::nullopt;
    }
    if (e.source.isEmpty())
        return EntryProblem{EntryField::Source,
                            QStringLiteral("Выберите счет с которого вы хотите произвести перевод.")};
    if (e.target.isEmpty())
        return EntryProblem{EntryField::Target,
                            QStringLiteral("Выберите счет на который вы хотите произвести перевод.")};
    // A same-account transfer puts the focus on the source field when changing and on the target
    // field for a new entry.
    if (e.source == e.target)
        return EntryProblem{changing ? EntryField::Source : EntryField::Target,
                            QStringLiteral("Нельзя перевести деньги на один и тот же счет.")};
    if (e.amount.isZero())
        return EntryProblem{EntryField::TransferAmount, kZeroAmount};
    if (exceedsMaxAmount(e.amount))
        return EntryProblem{EntryField::TransferAmount, maxAmountMessage()};

    // Both accounts and their rates must be there, or the receiving half cannot be computed.
    const AccountInfo source = accountInfo(db.sql(), e.source);
    const AccountInfo target = accountInfo(db.sql(), e.target);
    // The sides are checked source first, and the first failure is reported.
    const struct {
        const AccountInfo& info;
        const QString& name;
        EntryField field;
    } sides[] = {{source, e.source, EntryField::Source}, {target, e.target, EntryField::Target}};
    for (const auto& side : sides) {
        if (!side.info.found)
            return EntryProblem{side.field, QStringLiteral("Счет \"%1\" не найден.").arg(side.name)};
        // A rate of 0 is taken to mean the account's currency was not found.
        if (side.info.rate == 0.0)
            return EntryProblem{side.field, QStringLiteral("Не найдена валюта счета \"%1\".").arg(side.name)};
    }
    // A small amount into a much dearer currency can round to nothing.
    const Money received = convert(e.amount, source.rate, target.rate);
    if (received.isZero())
        return EntryProblem{EntryField::TransferAmount, kZeroAmount};
    // Nor may a cheap currency make the received amount larger than any amount may be.
    if (exceedsMaxAmount(received))
        return EntryProblem{EntryField::TransferAmount, maxAmountMessage()};
    return std::nullopt;
}

qint64 createEntry(Database& db, const QString& account, const Entry& e, std::vector<qint64>* written)
{
    SQLite::Database& sql = db.sql();
    // The transaction opens before the check, so the check and the write see the same rows;
    // requireTotalsWithin runs after the rows are written and before commit.
    WriteTransaction tx(sql);
    throwIfRefused(db, e, false);
    std::vector<qint64> ids;
    qint64 id = 0;
    if (e.type == EntryType::Transfer) {
        // writeTransfer writes both halves and gives back the ID of the half on account; ids
        // receives every row it wrote.
        id = writeTransfer(sql, e, account, &ids);
        requireTotalsWithin(db, {e.source, e.target});
    } else {
        requireAccount(db, account);
        id = insertRow(sql, account, e.date, e.kind, incomeOf(e), expenseOf(e), e.comment);
        ids.push_back(id);
        requireTotalsWithin(db, {account});
    }
    tx.commit();
    // written is filled only after commit, so a throw leaves the caller's vector as it was.
    if (written)
        *written = std::move(ids);
    return id;
}

qint64 changeEntry(Database& db, qint64 id, const Entry& e, std::vector<qint64>* written)
{
    SQLite::Database& sql = db.sql();
    // The changed ID is always reported, even when it is deleted and replaced below.
    std::vector<qint64> ids{id};
    WriteTransaction tx(sql);
    const std::optional<StoredEntry> old = readEntry(sql, id);
    if (!old)
        throw missingRecordError();
    refuseDebtRow(old->description, Refusal::Change);
    // Debt rows are refused before checkEntry runs, so their refusal carries the debts title.
    throwIfRefused(db, e, true, id);

    // An entry that stops being a transfer takes its other half with it.
    const std::optional<qint64> other = otherHalf(sql, *old, Fallback::Last);
    // The other half is removed whatever the new type, so a transfer that stays a transfer is
    // rewritten whole.
    if (other) {
        deleteRow(sql, *other);
        ids.push_back(*other);
    }
    qint64 result = id;
    if (e.type == EntryType::Transfer) {
        // The old row is removed too, and writeTransfer writes fresh rows on the old row's
        // account, so the returned ID can differ from id.
        deleteRow(sql, id);
        result = writeTransfer(sql, e, old->account, &ids);
        requireTotalsWithin(db, {e.source, e.target});
    } else {
        // Income and expense stay on their old account and keep their ID; Entry carries no account
        // to move them to.
        requireAccount(db, old->account);
        SQLite::Statement q(sql, R"(UPDATE money SET "Дата" = ?, "Описание" = ?, "Приход" = ?, "Расход" = ?,
                                    "Комментарий" = ? WHERE ID = ?)");
        q.bind(1, utf8(isoDate(e.date)));
        q.bind(2, utf8(e.kind));
        q.bind(3, static_cast<std::int64_t>(incomeOf(e).kopecks()));
        q.bind(4, static_cast<std::int64_t>(expenseOf(e).kopecks()));
        q.bind(5, utf8(e.comment));
        q.bind(6, static_cast<std::int64_t>(id));
        q.exec();
        requireTotalsWithin(db, {old->account});
    }
    tx.commit();
    if (written)
        *written = std::move(ids);
    return result;
}

std::optional<Entry> loadEntryForEdit(const Database& db, qint64 id)
{
    const SQLite::Database& sql = db.sql();
    const std::optional<StoredEntry> row = readEntry(sql, id);
    if (!row)
        return std::nullopt;
    // Debt rows throw here rather than giving nothing.
    refuseDebtRow(row->description, Refusal::Change);

    Entry e;
    e.date = fromIsoDate(QString::fromStdString(row->date));
    switch (entryRole(row->description)) {
    case EntryRole::TransferOut: {
        e.type = EntryType::Transfer;
        e.source = row->account;
        e.target = transferCounterpart(row->description);
        e.amount = row->expense;
        // The received amount is computed from the current rates, not read from the receiving
        // half.
        e.targetAmount = transferTargetAmount(e.amount, transferCurrencies(db, e.source, e.target));
        return e;
    }
    case EntryRole::TransferIn: {
        e.type = EntryType::Transfer;
        e.source = transferCounterpart(row->description);
        e.target = row->account;
        e.targetAmount = row->income;
        // The paid amount is taken from the other half's expense while that half exists.
        if (const auto other = otherHalf(sql, *row, Fallback::First))
            e.amount = readEntry(sql, *other)->expense;
        else // the paying half is gone: what the received amount was worth
            e.amount = transferSourceAmount(e.targetAmount, transferCurrencies(db, e.source, e.target));
        return e;
    }
    default:
        break;
    }
    // Income wins when both columns are nonzero; a row with neither gives nothing.
    if (!row->income.isZero()) {
        e.type = EntryType::Income;
        e.amount = row->income;
    } else if (!row->expense.isZero()) {
        e.type = EntryType::Expense;
        e.amount = row->expense;
    } else {
        return std::nullopt;
    }
    // Kind and comment are filled only for income and expense; a transfer opened for editing
    // leaves them empty.
    e.kind = row->description;
    e.comment = row->comment;
    return e;
}

// ---- Deleting entries ---------------------------------------------------------------------

std::optional<DeletionQuestion> deletionQuestion(const Database& db, qint64 id)
{
    const std::optional<StoredEntry> row = readEntry(db.sql(), id);
    if (!row)
        return std::nullopt;
    refuseDebtRow(row->description, Refusal::Delete);
    DeletionQuestion q;
    q.id = id;
    // The entry named on a line of its own, so the user sees which row goes.
    const QDate date = QDate::fromString(QString::fromStdString(row->date), Qt::ISODate);
    // An account whose sign is empty shows the bare amount.
    const QString sign = accountInfo(db.sql(), row->account).sign;
    const bool income = !row->income.isZero();
    const Money amount = income ? row->income : row->expense;
    const QString ask = QStringLiteral("Желаете удалить запись?\n") +
                        (date.isValid() ? shortDate(date) : QString::fromStdString(row->date)) + QStringLiteral(", ") +
                        row->description + QStringLiteral(", ") +
                        (income ? QStringLiteral("приход ") : QStringLiteral("расход ")) +
                        (sign.isEmpty() ? amount.text() : amount.withSign(sign));
    // For a transfer half, the warning naming the other account comes before the question.
    if (otherHalf(db.sql(), *row, Fallback::Last)) {
        q.otherAccount = transferCounterpart(row->description);
        q.text = QStringLiteral("При удалении этой записи, также удалится запись перевода на счете \"") +
                 q.otherAccount + QStringLiteral("\".\n\n") + ask;
    } else {
        q.text = ask;
    }
    return q;
}

std::vector<qint64> deleteEntry(Database& db, qint64 id)
{
    SQLite::Database& sql = db.sql();
    WriteTransaction tx(sql);
    const std::optional<StoredEntry> row = readEntry(sql, id);
    // A missing row gives no IDs instead of throwing, unlike changeEntry.
    if (!row)
        return {};
    refuseDebtRow(row->description, Refusal::Delete);
    // Both IDs are gathered before any row is deleted, and all deletes share the one transaction.
    std::vector<qint64> removed{id};
    if (const auto other = otherHalf(sql, *row, Fallback::Last))
        removed.push_back(*other);
    for (const qint64 r : removed)
        deleteRow(sql, r);
    tx.commit();
    return removed;
}

} // namespace vx::store
