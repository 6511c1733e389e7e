#pragma once

#include "store/accounts.h" // the transfer descriptions

#include "store/money.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Money entries of one account: the register with its running balance, income, expense and
// transfers written and changed, and entries deleted with the other half of their transfer.
namespace vx::store {

class Database;

// What a money row is, judged by the start of its description.
enum class EntryRole {
    Ordinary,      // income or expense ("Долг потрачен, " and the "---Перевод" texts included)
    TransferOut,   // "Перевод на счет:" — the paying half
    TransferIn,    // "Перевод со счета:" — the receiving half
    DebtPosting,   // "Взято в долг", "Отдано в долг": belongs to the debt pages
    DebtRepayment, // "Возврат долга": belongs to the debt pages
};
EntryRole entryRole(QStringView description);
// The other account a transfer half names; empty for any other row.
QString transferCounterpart(QStringView description);

// ---- The register -------------------------------------------------------------------------

enum class SortOrder { Ascending, Descending }; // by date, then by ID

class Register;
// A currency the register can be shown in, as listCurrencies gives it.
struct ShownCurrency {
    QString sign;
    double rate = 0.0;
};
// Reads the register in at most four statements whatever the number of entries. currencyId: show the
// amounts in that currency (rates at full precision); nothing, or a currency or rate that cannot
// be found, shows the account's own currency.
Register loadRegister(const Database& db, const QString& account, SortOrder order = SortOrder::Ascending,
                      std::optional<qint64> currencyId = std::nullopt);

// The entries of one account with their running balance. Rows are kept compact and the texts
// of the grid are made only when asked for, so a page can show any number of rows.
// Index i counts rows in the chosen order.
class Register {
public:
    const QString& account() const { return m_account; }
    // False when no account has that name: no rows, no balance lines worth showing.
    bool accountFound() const { return m_found; }
    // Amounts are shown converted into another currency.
    bool converted() const { return m_converted; }
    // The account's own currency sign (the editor shows it beside its amounts).
    const QString& accountSign() const { return m_accountSign; }
    // The sign shown after every amount: the account's or the chosen currency's.
    const QString& sign() const { return m_sign; }

    // Start balance as shown: converted and rounded to the kopeck in a converted view.
    Money start() const { return m_start; }
    // The balance after the newest entry (the start balance when there are none).
    Money end() const;
    // "Начальный остаток: 100.00 руб. "
    QString startLine() const;
    // "Конечный остаток: 120.50 руб. "; without a sign when there are no entries.
    QString endLine() const;

    SortOrder order() const { return m_order; }
    // Turns the rows round without reading them again; balances stay those of the oldest-first walk.
    void setOrder(SortOrder order) { m_order = order; }
    // Shows the amounts in that currency, or in the account's own with nothing, reading nothing:
    // the same view loadRegister gives for that currency. A rate of 0, or an account whose own
    // rate was not found, shows the account's own currency.
    void showIn(const std::optional<ShownCurrency>& currency);

    // Brings the rows up to date after a write that touched the rows with these IDs (what
    // createEntry, changeEntry and deleteEntry report): each is read again by ID, so the cost
    // follows the rows written, not the account. Rows gone or now on another account leave, new
    // and changed rows of this account take their place in date and ID order, and the balances
    // are walked again from the first place changed. The result is what loadRegister would read.
    // False when that cannot be done here (the account was not found, a row without a readable
    // date, a sum out of range): the rows are then unreliable and the account must be read again.
    bool applyWritten(const Database& db, const std::vector<qint64>& ids);

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }

    qint64 id(std::size_t i) const { return row(i).id; }
    QDate date(std::size_t i) const;
    QString description(std::size_t i) const { return m_texts[row(i).description]; }
    QString comment(std::size_t i) const { return m_texts[row(i).comment]; }
    // In the shown currency, rounded to the kopeck.
    Money income(std::size_t i) const { return shown(row(i).income); }
    Money expense(std::size_t i) const { return shown(row(i).expense); }
    // Running balance after this row, counted from the oldest entry in either order. In a
    // converted view: the rounded converted start plus the converted amounts at full precision.
    Money balance(std::size_t i) const;
    // The balance is below zero: the row is drawn red.
    bool negative(std::size_t i) const { return balance(i).isNegative(); }

    // Grid texts: "dd.MM.yyyy"; amount, a blank and the sign; a zero income or expense is empty.
    QString dateText(std::size_t i) const;
    QString incomeText(std::size_t i) const;
    QString expenseText(std::size_t i) const;
    QString balanceText(std::size_t i) const;

    std::optional<std::size_t> indexOf(qint64 id) const;
    // The newest entry: the last row ascending, the first descending. Only when not empty.
    std::size_t newestIndex() const { return m_order == SortOrder::Ascending ? m_rows.size() - 1 : 0; }

    // Bytes held: the rows and the shared texts.
    std::size_t memoryBytes() const;
    // Bytes of one row, texts aside.
    static constexpr std::size_t rowBytes();

private:
    friend Register loadRegister(const Database&, const QString&, SortOrder, std::optional<qint64>);

    struct Row {
        qint64 id;
        qint64 income; // kopecks, own currency
        qint64 expense;
        qint64 balance;      // running balance in kopecks, own currency
        qint32 day;          // Julian day; 0 for a missing date
        quint32 description; // index into m_texts
        quint32 comment;
    };

    const Row& row(std::size_t i) const { return m_rows[m_order == SortOrder::Ascending ? i : m_rows.size() - 1 - i]; }
    Money shown(qint64 kopecks) const;
    QString cellText(Money amount) const;

    bool walkBalances(std::size_t from);

    QString m_account;
    bool m_found = false;
    bool m_undatedRows = false; // rows whose date is no yyyy-MM-dd: their place follows the stored text
    double m_accountRate = 0.0; // 0 when the account's currency was not found
    bool m_converted = false;
    double m_rateFrom = 1.0;
    double m_rateTo = 1.0;
    QString m_accountSign;
    QString m_sign;
    Money m_ownStart;
    Money m_start;
    SortOrder m_order = SortOrder::Ascending;
    std::vector<Row> m_rows;      // oldest first
    std::vector<QString> m_texts; // descriptions and comments, each distinct text once; 0 is ""
};

constexpr std::size_t Register::rowBytes()
{
    return sizeof(Row);
}

// ---- Writing entries ----------------------------------------------------------------------

enum class EntryType { Income, Expense, Transfer };

// What the editor panel holds.
struct Entry {
    EntryType type = EntryType::Income;
    QDate date;
    QString kind;    // income or expense: the description (may be empty)
    Money amount;    // income or expense amount; for a transfer the amount paid by the source
    QString comment; // income or expense only; transfers carry none
    QString source;  // transfer: the paying account
    QString target;  // transfer: the receiving account
    // Transfer: the amount received, as the editor shows it. Never written: the receiving half
    // is always computed from amount with the rates in force when it is written.
    Money targetAmount;
};

// The field a refused entry puts the focus on.
enum class EntryField { Amount, Source, Target, TransferAmount, Kind };
struct EntryProblem {
    EntryField field;
    QString message; // shown with the title "Внимание!"
};

// The editor's checks in their order; nothing when the entry can be written. Amounts (paid and
// received) beyond kMaxAmount are refused (maxAmountMessage), and so is an income or expense
// kind that begins with a description the program writes for its own rows (reservedKindMessage,
// field Kind), unless editingId names the row being changed and it already has that kind.
[[nodiscard]] std::optional<EntryProblem> checkEntry(const Database& db, const Entry& entry, bool changing, qint64 editingId = 0);

// Writes a new entry on account (one row, or the two halves of a transfer in one transaction).
// Returns the ID of the row that stands on account; 0 when a transfer touches neither half of it.
// Throws StoreError with the message of checkEntry when the entry is refused.
// written, when given, receives the IDs of every row written (both halves of a transfer).
qint64 createEntry(Database& db, const QString& account, const Entry& entry,
                   std::vector<qint64>* written = nullptr);

// Changes the entry with that ID, in one transaction. Income and expense are edited in place
// (same ID); a transfer, and an entry that becomes or stops being one, has its old rows removed
// with the other half and the new rows written. Returns as createEntry, the account being the
// changed row's. Debt rows are refused (StoreError, title "Долги").
// written, when given, receives the IDs of every row changed, removed or written.
qint64 changeEntry(Database& db, qint64 id, const Entry& entry, std::vector<qint64>* written = nullptr);

// The type of the entry last written on the account (highest ID): what a new entry there starts
// as. A transfer half counts as a transfer. Nothing while the account has no entry. Reads the
// account's index entries, not its rows.
std::optional<EntryType> lastEntryType(const Database& db, const QString& account);

// The entry as the editor panel opens it. Nothing when the row is gone or carries no amount.
// Debt rows are refused with StoreError (title "Долги").
std::optional<Entry> loadEntryForEdit(const Database& db, qint64 id);

// The two currencies of a transfer, for the editor's two amount fields.
struct TransferCurrencies {
    QString sourceSign;
    QString targetSign;
    double sourceRate = 1.0;
    double targetRate = 1.0;
    // One amount field is enough.
    bool sameSign() const { return sourceSign == targetSign; }
};
// Unknown accounts or currencies leave an empty sign and the rate 1.
TransferCurrencies transferCurrencies(const Database& db, const QString& source, const QString& target);
// The editor's two-way conversion, rates at full precision, rounded to the kopeck.
Money transferTargetAmount(Money source, const TransferCurrencies& c);
Money transferSourceAmount(Money target, const TransferCurrencies& c);

// ---- Deleting entries ---------------------------------------------------------------------

struct DeletionQuestion {
    qint64 id = 0;
    QString otherAccount; // the other account of a transfer half; empty for other rows
    QString text;         // ask with Yes/No, the question icon and the title "Подтверждение"
};
// What to ask before deleting; nothing when the row is gone. Debt rows are refused with
// StoreError (title "Долги").
std::optional<DeletionQuestion> deletionQuestion(const Database& db, qint64 id);

// Deletes the entry and, for a transfer half, the other half, in one transaction. Returns the
// IDs removed (none when the row is gone). Debt rows are refused as above.
std::vector<qint64> deleteEntry(Database& db, qint64 id);

} // namespace vx::store
