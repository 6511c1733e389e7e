/*
 * Writes the whole household as a double-entry journal, a QIF file or CSV, reading and writing as
 * it goes: each writer steps through BooksEntries one entry at a time, appends text to a Blocks
 * buffer, and hands that buffer to the TextOut once it passes 128 KiB and again at the end. Dates
 * parses each entry's date only when the text changes, and throws StoreError on a date it cannot
 * read, which can happen after some blocks have already gone out. The journal path also uses
 * Accounts for escaped account names and commodities, and Kinds for income and expense names. It
 * uses JournalWriter as well, which takes one day's entries at a time so that pairTransfers can
 * join both halves of a transfer into one transaction. The string versions at the end gather every
 * block into one QString.
 */
#include "documents/household_export.h"

#include "documents/ledger_names.h"
#include "documents/page_csv.h"
#include "file/error.h"
#include "store/entries.h"
#include "store/household_books.h"
#include "store/limits.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

namespace vx::documents {

namespace {

using store::BooksAccount;
using store::BooksEntry;
using store::Money;

// Text gathered here goes to out whenever a block is full, and the rest at the end.
class Blocks {
public:
    // The TextOut is held by reference, so it must outlive this object; the extra 4 KiB of
    // capacity leaves room for the record that crosses the block size before flushIfFull sees it.
    explicit Blocks(const TextOut& out)
        : m_out(out)
    {
        m_text.reserve(kBlock + 4096);
    }
    QString& text() { return m_text; }
    // Callers call this only after a whole record has been appended, so a block never ends inside
    // a record.
    void flushIfFull()
    {
        if (m_text.size() >= kBlock)
            flush();
    }
    void flush()
    {
        // An empty buffer is never sent, so a final flush after a block of exactly full size adds
        // no empty call.
        if (!m_text.isEmpty())
            m_out(m_text);
        m_text.resize(0); // the capacity stays
    }

private:
    static constexpr qsizetype kBlock = 128 * 1024;
    const TextOut& m_out;
    QString m_text;
};

// "-1234.56", without the allocations of Money::text.
void appendAmount(QString& out, Money amount)
{
    // The magnitude is taken in unsigned arithmetic so that negating the most negative kopecks
    // value cannot overflow. Whole-part digits are collected lowest first and written back
    // reversed, and the do-while gives a 0 for amounts under 100 kopecks. Examples: -123456 gives
    // cents 56, whole 1234 and digits "4321", printed as "-1234.56"; 5 gives "0.05".
    const qint64 k = amount.kopecks();
    quint64 abs = k < 0 ? quint64(0) - quint64(k) : quint64(k);
    char digits[32];
    int n = 0;
    const quint64 cents = abs % 100;
    abs /= 100;
    do {
        digits[n++] = char('0' + abs % 10);
        abs /= 10;
    } while (abs != 0);
    if (k < 0)
        out += QLatin1Char('-');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
    out += QLatin1Char('.');
    out += QLatin1Char(char('0' + cents / 10));
    out += QLatin1Char(char('0' + cents % 10));
}

// A date read once per distinct text: entries come in date order, so it rarely changes.
class Dates {
public:
    // Throws when the entry's date cannot be read.
    const QDate& of(const BooksEntry& e)
    {
        // The validity check also forces a parse on the first call, because a default QDate is
        // invalid; after that, a parse happens only when the text differs from the last one.
        if (e.date != m_text || !m_date.isValid()) {
            m_date = QDate::fromString(e.date, Qt::ISODate);
            if (!m_date.isValid())
                throw store::StoreError(
                    QStringLiteral("Запись %1 счета \"%2\": дата \"%3\" не читается, выгрузка не сделана.")
                        .arg(e.id)
                        .arg(e.account, e.date));
            // The text is stored only after a successful parse, since a failure throws before this
            // point and leaves the cache unchanged.
            m_text = e.date;
            // Both printed forms are made once per new date and reused by every following entry
            // with the same text.
            m_iso = m_date.toString(Qt::ISODate);
            m_dotted = m_date.toString(QStringLiteral("dd.MM.yyyy"));
        }
        return m_date;
    }
    // dd.MM.yyyy of the date last read.
    const QString& dotted() const { return m_dotted; }
    const QString& iso() const { return m_iso; }

private:
    QString m_text;
    QDate m_date;
    QString m_iso;
    QString m_dotted;
};

// One line of text: no line breaks, blanks collapsed.
QString oneLine(const QString& text)
{
    // simplified() turns each run of whitespace, line breaks included, into one space and strips
    // both ends.
    return text.simplified();
}

// The kind as the program's reports group it: the description without leading or trailing spaces.
QString spaceTrimmed(const QString& text)
{
    // Only U+0020 is removed, not tabs or other whitespace as trimmed() would; when there is
    // nothing to remove, the text is returned as it came.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

// The first account of each name (an older file may hold a second one of a name: the first
// stands), with its journal name and commodity; entries of a name no account has get one too.
class Accounts {
public:
    struct Named {
        const BooksAccount* account = nullptr;
        QString ledger;    // "Активы:NAME"
        QString commodity; // quoted
    };

    // Pointers into accounts are stored, so that vector must stay alive and unchanged while this
    // object is used; a later account with an already-entered name is ignored.
    explicit Accounts(const std::vector<BooksAccount>& accounts)
    {
        for (const auto& a : accounts)
            if (!m_byName.contains(a.name))
                m_byName.insert(a.name, {&a, ledgerName(a.name), commodityOf(&a)});
    }
    // A copy: an insertion may move what the table holds.
    Named of(const QString& name)
    {
        // A name without an account is entered with a null account, its escaped ledger name and
        // the no-currency commodity, so later calls find it directly.
        auto it = m_byName.find(name);
        if (it == m_byName.end())
            it = m_byName.insert(name, {nullptr, ledgerName(name), commodityOf(nullptr)});
        return *it;
    }
    const BooksAccount* find(const QString& name) const
    {
        const auto it = m_byName.constFind(name);
        // Unlike of(), an unknown name is not added here and yields nullptr.
        return it == m_byName.cend() ? nullptr : it->account;
    }

private:
    static QString ledgerName(const QString& name)
    {
        return QStringLiteral("Активы:") + ledgerAccountPart(name, QStringLiteral("(без названия)"));
    }
    static QString commodityOf(const BooksAccount* a)
    {
        // An account whose currency was not found gets the same quoted placeholder as a missing
        // account; otherwise its sign goes through ledgerCommodity.
        if (!a || !a->currencyFound)
            return QStringLiteral("\"(нет валюты)\"");
        return ledgerCommodity(a->sign);
    }
    QHash<QString, Named> m_byName;
};

// "Доходы:KIND" and "Расходы:KIND", kept for the kinds seen; the set is let go past a few
// thousand, so a household of imported one-off descriptions does not grow it without end.
class Kinds {
public:
    QString of(bool income, const QString& description)
    {
        // Income and expense names are cached apart and keyed by the untrimmed description, so
        // descriptions differing only in outer spaces are separate keys with the same resulting
        // name.
        QHash<QString, QString>& known = m_known[income ? 1 : 0];
        const auto it = known.constFind(description);
        if (it != known.cend())
            return *it;
        // A table past 4096 names is emptied whole before the new name goes in, so it never holds
        // more than 4097.
        if (known.size() > 4096)
            known.clear();
        return *known.insert(description, (income ? QStringLiteral("Доходы:") : QStringLiteral("Расходы:"))
                                              + ledgerAccountPart(spaceTrimmed(description), QStringLiteral("(без вида)")));
    }

private:
    QHash<QString, QString> m_known[2];
};

// Lent or repaid to you: "Вам должны"; borrowed or repaid by you: "Вы должны".
QString debtAccount(const BooksEntry& e, store::EntryRole role)
{
    // For a debt posting the side comes from the description's prefix; for a repayment, a nonzero
    // income picks the owed-to-you account and otherwise the one you owe.
    const bool owedToYou = role == store::EntryRole::DebtPosting ? e.description.startsWith(QStringLiteral("Отдано в долг"))
                                                                 : e.income.kopecks() != 0;
    return owedToYou ? QStringLiteral("Долги:Вам должны") : QStringLiteral("Долги:Вы должны");
}

// A posting's line up to its commodity, without the line's end.
void postingText(QString& out, const QString& account, Money amount, const QString& commodity)
{
    // Four spaces open a posting and two spaces part the account from its amount;
    // ledgerAccountPart escapes any space that follows another, so a name cannot contain that gap.
    out += QLatin1String("    ");
    out += account;
    out += QLatin1String("  ");
    appendAmount(out, amount);
    out += QLatin1Char(' ');
    out += commodity;
}

void posting(QString& out, const QString& account, Money amount, const QString& commodity)
{
    postingText(out, account, amount, commodity);
    out += QLatin1Char('\n');
}

void pricedPosting(QString& out, const QString& account, Money amount, const QString& commodity, Money price,
                   const QString& priceCommodity)
{
    postingText(out, account, amount, commodity);
    // "@@" states the price of the whole posting, not a price per unit.
    out += QLatin1String(" @@ ");
    appendAmount(out, price);
    out += QLatin1Char(' ');
    out += priceCommodity;
    out += QLatin1Char('\n');
}

bool endsLine(char16_t c)
{
    // Line ends here are LF, CR and the Unicode line and paragraph separators.
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The date and the description on one line; the comment as note lines of its own, each line of
// it one note, other control characters made blanks.
void header(QString& out, const QString& isoDate, const QString& description, const QString& comment)
{
    // The description must stay on the header line: whitespace runs become one space, ';' becomes
    // ',' because ';' opens the note lines written below, and C0 and C1 control characters become
    // blanks.
    QString d = oneLine(description);
    d.replace(QLatin1Char(';'), QLatin1Char(','));
    for (QChar& ch : d)
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
            ch = QLatin1Char(' ');
    out += isoDate;
    out += QLatin1Char(' ');
    out += d.isEmpty() ? QStringLiteral("(без описания)") : d;
    out += QLatin1Char('\n');
    // Each stretch between line ends becomes one note and runs of line ends are skipped, so
    // "a\r\n\r\nb" gives the notes "a" and "b"; a stretch that is blank after trimming gives none.
    qsizetype i = 0;
    const qsizetype n = comment.size();
    while (i < n) {
        while (i < n && endsLine(comment[i].unicode()))
            ++i;
        qsizetype j = i;
        while (j < n && !endsLine(comment[j].unicode()))
            ++j;
        QString line = comment.mid(i, j - i);
        for (QChar& ch : line)
            if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
                ch = QLatin1Char(' ');
        line = line.trimmed();
        if (!line.isEmpty()) {
            out += QLatin1String("    ; ");
            out += line;
            out += QLatin1Char('\n');
        }
        i = j;
    }
}

// Transfer halves of one day paired by the two accounts, in the order they were written.
std::vector<int> pairTransfers(const std::vector<BooksEntry>& day)
{
    // partner[i] is the index of entry i's other half, or -1 when entry i is no transfer or found
    // no partner.
    std::vector<int> partner(day.size(), -1);
    using Key = std::tuple<QString, QString>; // paying account, receiving account
    std::map<Key, std::deque<int>> waitingOut, waitingIn;
    for (int i = 0; i < int(day.size()); ++i) {
        const auto& e = day[size_t(i)];
        const store::EntryRole role = store::entryRole(e.description);
        if (role != store::EntryRole::TransferOut && role != store::EntryRole::TransferIn)
            continue;
        const QString other = store::transferCounterpart(e.description);
        const bool out = role == store::EntryRole::TransferOut;
        // Both halves build the same key, payer account first, so an outgoing half from A to B
        // meets the incoming half at B from A.
        const Key key = out ? Key{e.account, other} : Key{other, e.account};
        auto& mine = out ? waitingOut[key] : waitingIn[key];
        auto& theirs = out ? waitingIn[key] : waitingOut[key];
        // Halves wait in the order written, and each new half takes the oldest waiting opposite
        // one. Example: out A to B at 0, out A to B at 1, in at B from A at 3; then 3 pairs with
        // 0, and 1 stays -1 unless another incoming half follows.
        if (theirs.empty()) {
            mine.push_back(i);
        } else {
            partner[size_t(i)] = theirs.front();
            partner[size_t(theirs.front())] = i;
            theirs.pop_front();
        }
    }
    return partner;
}

class JournalWriter {
public:
    JournalWriter(const std::vector<BooksAccount>& accounts, Blocks& blocks)
        : m_accounts(accounts)
        , m_blocks(blocks)
    {
    }

    // One day's entries, in the order of their IDs; isoDate is their day.
    void writeDay(const std::vector<BooksEntry>& day, const QString& isoDate)
    {
        const std::vector<int> partner = pairTransfers(day);
        for (int i = 0; i < int(day.size()); ++i) {
            const int p = partner[size_t(i)];
            if (p >= 0 && p < i)
                continue; // written with its other half
            // The lower index is passed first, but writeTransfer picks payer and payee by their
            // amounts, not by this order.
            if (p >= 0)
                writeTransfer(day[size_t(i)], day[size_t(p)], isoDate);
            else
                writeEntry(day[size_t(i)], isoDate);
            // A blank line closes each transaction, and the buffer is sent only at that point.
            m_blocks.text() += QLatin1Char('\n');
            m_blocks.flushIfFull();
        }
    }

private:
    void writeTransfer(const BooksEntry& e, const BooksEntry& other, const QString& isoDate)
    {
        QString& out = m_blocks.text();
        // The payer is e when e has an expense or the other half has no income, and otherwise the
        // other half, so the writing order does not decide the direction.
        const BooksEntry& payer = e.expense.kopecks() != 0 || other.income.kopecks() == 0 ? e : other;
        const BooksEntry& payee = &payer == &e ? other : e;
        const Accounts::Named from = m_accounts.of(payer.account);
        const Accounts::Named to = m_accounts.of(payee.account);
        // Both figures are net, so a half carrying both income and expense counts only its
        // difference.
        const Money paid = payer.expense - payer.income;
        const Money received = payee.income - payee.expense;
        header(out, isoDate, payer.description, payer.comment);
        // Example in one commodity: paid 100.00 and received 99.50 post 99.50 and -100.00, plus
        // 0.50 to the difference account, summing to zero.
        if (from.commodity == to.commodity) {
            posting(out, to.ledger, received, to.commodity);
            posting(out, from.ledger, -paid, from.commodity);
            if (received != paid) // the same currency, two amounts: the difference said, so it balances
                posting(out, QStringLiteral("Доходы:(разница перевода)"), paid - received, from.commodity);
        } else {
            // Across commodities, the received amount carries the total paid as its price, so the
            // two postings balance in the paying commodity.
            pricedPosting(out, to.ledger, received, to.commodity, paid, from.commodity);
            posting(out, from.ledger, -paid, from.commodity);
        }
    }

    void writeEntry(const BooksEntry& e, const QString& isoDate)
    {
        QString& out = m_blocks.text();
        const Accounts::Named own = m_accounts.of(e.account);
        const Money net = e.income - e.expense;
        header(out, isoDate, e.description, e.comment);
        // The account always gets the net amount; the description's role decides what the opposite
        // posting is.
        posting(out, own.ledger, net, own.commodity);
        const store::EntryRole role = store::entryRole(e.description);
        if (role == store::EntryRole::DebtPosting || role == store::EntryRole::DebtRepayment) {
            posting(out, debtAccount(e, role), -net, own.commodity);
        } else if (role == store::EntryRole::TransferOut || role == store::EntryRole::TransferIn) {
            // A transfer half that pairTransfers left unpaired is balanced against a fixed equity
            // account.
            posting(out, QStringLiteral("Капитал:(перевод без второй половины)"), -net, own.commodity);
        } else {
            // Income and expense each get their own kind posting, and net - income + expense is
            // zero. An entry with neither still gets a zero expense posting, so every transaction
            // has two postings.
            if (e.income.kopecks() != 0)
                posting(out, m_kinds.of(true, e.description), -e.income, own.commodity);
            if (e.expense.kopecks() != 0 || e.income.kopecks() == 0)
                posting(out, m_kinds.of(false, e.description), e.expense, own.commodity);
        }
    }

    Accounts m_accounts;
    Kinds m_kinds;
    Blocks& m_blocks;
};

} // namespace

void writeHouseholdJournal(const store::Database& db, const TextOut& to)
{
    Blocks blocks(to);
    QString& out = blocks.text();
    const std::vector<BooksAccount> accounts = store::loadBooksAccounts(db);
    Accounts named(accounts);
    out += QStringLiteral("; Vexalor: вся база данных журналом с двойной записью\n\n");

    // Declared, so a reader checking names knows them all.
    QSet<QString> declared;
    // An account directive is written once per name, in load order, which matches the
    // first-of-each-name rule in Accounts.
    for (const auto& a : accounts)
        if (!declared.contains(a.name)) {
            declared.insert(a.name);
            out += QLatin1String("account ") + named.of(a.name).ledger + QLatin1Char('\n');
        }
    out += QLatin1Char('\n');

    store::BooksEntries entries(db);
    Dates dates;
    // next() is called once here to learn the first date, and the day loop below starts from this
    // already-read entry.
    const bool any = entries.next();
    // The opening balances on the first entry's day.
    const QDate first = any ? dates.of(entries.entry()) : QDate::currentDate();
    QString opening;
    // The set is reused, so an account sharing a name with an earlier one adds no second balance.
    declared.clear();
    for (const auto& a : accounts)
        if (!declared.contains(a.name)) {
            declared.insert(a.name);
            if (a.start.kopecks() != 0) {
                const Accounts::Named n = named.of(a.name);
                posting(opening, n.ledger, a.start, n.commodity);
            }
        }
    if (!opening.isEmpty()) {
        header(out, first.toString(Qt::ISODate), QStringLiteral("Начальные остатки"), QString());
        out += opening;
        // This posting has no amount, so the journal reader gives it whatever balances the
        // postings above.
        out += QStringLiteral("    Капитал:Начальные остатки\n\n");
    }

    // A day at a time: a transfer's halves are written on the same day.
    JournalWriter writer(accounts, blocks);
    std::vector<BooksEntry> day;
    QString dayIso;
    // Entries are grouped by their stored date text, and a new text writes out the gathered day
    // first; day holds copies, since push_back copies each entry.
    for (bool more = any; more; more = entries.next()) {
        const BooksEntry& e = entries.entry();
        if (!day.empty() && day.front().date != e.date) {
            writer.writeDay(day, dayIso);
            day.clear();
        }
        // Each entry's date is read, so an unreadable one throws even in mid-day; dayIso comes
        // from the last read, whose text is the same for the whole day.
        dates.of(e);
        dayIso = dates.iso();
        day.push_back(e);
    }
    // The last day is written after the loop; with no entries, day is empty and nothing is
    // written.
    writer.writeDay(day, dayIso);
    blocks.flush();
}

void writeHouseholdQif(const store::Database& db, const TextOut& to)
{
    Blocks blocks(to);
    QString& out = blocks.text();
    // Every value goes through oneLine, because each QIF field is a line of its own and a line
    // break inside a value would start another field.
    auto line = [&out](char16_t code, const QString& value) {
        out += QChar(code);
        out += oneLine(value);
        out += QLatin1String("\r\n");
    };
    QSet<QString> done;
    Dates dates;
    for (const auto& a : store::loadBooksAccounts(db)) {
        // As in the journal, only the first account of a name gets a section.
        if (done.contains(a.name))
            continue;
        done.insert(a.name);
        out += QLatin1String("!Account\r\n");
        line(u'N', a.name);
        line(u'T', QStringLiteral("Bank"));
        if (!a.currencyName.isEmpty() || !a.sign.isEmpty())
            line(u'D', a.currencyName + QStringLiteral(" (") + a.sign + QLatin1Char(')'));
        out += QLatin1String("^\r\n!Type:Bank\r\n");
        store::BooksEntries entries(db, a.name);
        // next() is called once ahead to date the opening balance, and the loop then starts from
        // that entry.
        const bool any = entries.next();
        if (a.start.kopecks() != 0) {
            // On the account's first entry's day.
            const QDate first = any ? dates.of(entries.entry()) : QDate::currentDate();
            line(u'D', first.toString(QStringLiteral("dd.MM.yyyy")));
            line(u'T', a.start.text());
            line(u'P', QStringLiteral("Opening Balance"));
            // The category is the account itself in brackets, the QIF form of an opening balance.
            line(u'L', QLatin1Char('[') + a.name + QLatin1Char(']'));
            out += QLatin1String("^\r\n");
        }
        for (bool more = any; more; more = entries.next()) {
            const BooksEntry& e = entries.entry();
            dates.of(e);
            out += QLatin1Char('D');
            out += dates.dotted();
            out += QLatin1String("\r\nT");
            // One signed figure is written, income minus expense, so an entry with both shows only
            // the difference.
            appendAmount(out, e.income - e.expense);
            out += QLatin1String("\r\n");
            line(u'P', e.description);
            if (!e.comment.trimmed().isEmpty())
                line(u'M', e.comment);
            // The category: the other account of a transfer, the debts by their side, else the kind;
            // the program's own texts ("---Перевод...") are no kind.
            const store::EntryRole role = store::entryRole(e.description);
            const QString other = store::transferCounterpart(e.description);
            if (!other.isEmpty())
                line(u'L', QLatin1Char('[') + other + QLatin1Char(']'));
            else if (role == store::EntryRole::DebtPosting || role == store::EntryRole::DebtRepayment)
                line(u'L', debtAccount(e, role));
            else if (!e.description.trimmed().isEmpty() && !store::isReservedDescription(e.description))
                line(u'L', e.description);
            out += QLatin1String("^\r\n");
            blocks.flushIfFull();
        }
    }
    blocks.flush();
}

void writeHouseholdCsv(const store::Database& db, const TextOut& to)
{
    Blocks blocks(to);
    QString& out = blocks.text();
    const std::vector<BooksAccount> accounts = store::loadBooksAccounts(db);
    // named serves only to find each entry's currency sign; an entry whose account name has no
    // account leaves the currency column empty.
    Accounts named(accounts);
    out += csvRecord(QStringList{QStringLiteral("Дата"), QStringLiteral("Счет"), QStringLiteral("Описание"),
                                 QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Валюта"),
                                 QStringLiteral("Комментарий")});
    store::BooksEntries entries(db);
    Dates dates;
    // The amounts are plain numbers already; csvRecord makes the texts safe.
    QString income, expense;
    while (entries.next()) {
        const BooksEntry& e = entries.entry();
        dates.of(e);
        const BooksAccount* a = named.find(e.account);
        // The two buffers are emptied but not freed, so every row reuses their storage.
        income.resize(0);
        expense.resize(0);
        appendAmount(income, e.income);
        appendAmount(expense, e.expense);
        appendCsvRecord(out, QList<CsvField>{{dates.dotted()},
                                         {e.account},
                                         {e.description},
                                         {income, true},
                                         {expense, true},
                                         {a ? a->sign : QString()},
                                         {e.comment}});
        blocks.flushIfFull();
    }
    blocks.flush();
}

namespace {
// The writer is run with a TextOut that appends each block to one string, giving the same text as
// the streaming version; a StoreError passes through and the partial text is dropped.
QString collected(void (*write)(const store::Database&, const TextOut&), const store::Database& db)
{
    QString text;
    write(db, [&text](QStringView block) { text += block; });
    return text;
}
} // namespace

QString householdJournal(const store::Database& db)
{
    return collected(writeHouseholdJournal, db);
}

QString householdQif(const store::Database& db)
{
    return collected(writeHouseholdQif, db);
}

QString householdCsv(const store::Database& db)
{
    return collected(writeHouseholdCsv, db);
}

} // namespace vx::documents
