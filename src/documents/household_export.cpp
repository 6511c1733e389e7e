#include "documents/household_export.h"

#include "documents/page_csv.h"
#include "file/error.h"
#include "store/entries.h"
#include "store/limits.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <deque>
#include <map>
#include <tuple>

namespace vx::documents {

namespace {

const QString kEol = QStringLiteral("\n");

QDate entryDate(const store::BooksEntry& e)
{
    const QDate d = QDate::fromString(e.date, Qt::ISODate);
    if (!d.isValid())
        throw store::StoreError(QStringLiteral("Запись %1 счета \"%2\": дата \"%3\" не читается, выгрузка не сделана.")
                                    .arg(e.id)
                                    .arg(e.account, e.date));
    return d;
}

// One line of text: no line breaks, blanks collapsed.
QString oneLine(const QString& text)
{
    return text.simplified();
}

// An account name the journal readers take whole: no ":" (a level), no two blanks (the amount
// follows them), no ";" (a note), no bracket first (a virtual posting).
QString ledgerName(const QString& text)
{
    QString s = oneLine(text);
    s.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char(';'), QLatin1Char(','));
    while (!s.isEmpty() && QStringLiteral("([").contains(s.front()))
        s.remove(0, 1);
    return s.isEmpty() ? QStringLiteral("Без названия") : s;
}

// A commodity of letters alone (or a currency sign) stands bare; any other is quoted.
QString commodity(const store::BooksAccount* account)
{
    QString c = account ? account->sign.trimmed() : QString();
    if (c.isEmpty() && account)
        c = account->currencyName.trimmed();
    if (c.isEmpty())
        c = QStringLiteral("ВАЛ");
    bool bare = true;
    for (QChar ch : c)
        if (!ch.isLetter() && !QStringLiteral("$€£¥₽").contains(ch))
            bare = false;
    if (bare)
        return c;
    c.remove(QLatin1Char('"'));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

QString posting(const QString& account, store::Money amount, const QString& commodityText, const QString& price = {})
{
    QString line = QStringLiteral("    ") + account + QStringLiteral("  ") + amount.text() + QLatin1Char(' ') + commodityText;
    if (!price.isEmpty())
        line += QStringLiteral(" @@ ") + price;
    return line + kEol;
}

QString header(const QDate& date, const QString& description, const QString& comment)
{
    QString description1 = oneLine(description);
    description1.replace(QLatin1Char(';'), QLatin1Char(','));
    QString out = date.toString(Qt::ISODate) + QLatin1Char(' ')
        + (description1.isEmpty() ? QStringLiteral("(без описания)") : description1) + kEol;
    for (const QString& line : comment.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        out += QStringLiteral("    ; ") + line.trimmed() + kEol;
    return out;
}

// Text after a prefix such as "Отдано в долг, ", the kind of a debt row.
QString kindName(const QString& description)
{
    const QString k = ledgerName(description);
    return description.trimmed().isEmpty() ? QStringLiteral("Без вида") : k;
}

class Accounts {
public:
    explicit Accounts(const store::HouseholdBooks& books)
    {
        for (const auto& a : books.accounts)
            if (!m_byName.contains(a.name)) // an older file's second account of a name: the first stands
                m_byName.insert(a.name, &a);
    }
    const store::BooksAccount* find(const QString& name) const { return m_byName.value(name); }
    QString commodityOf(const QString& name) const { return commodity(find(name)); }

private:
    QHash<QString, const store::BooksAccount*> m_byName;
};

// Lent or repaid to you: "Вам должны"; borrowed or repaid by you: "Вы должны".
QString debtAccount(const store::BooksEntry& e, store::EntryRole role)
{
    const bool owedToYou = role == store::EntryRole::DebtPosting ? e.description.startsWith(QStringLiteral("Отдано в долг"))
                                                                 : e.income.kopecks() != 0;
    return owedToYou ? QStringLiteral("Долги:Вам должны") : QStringLiteral("Долги:Вы должны");
}

QString assets(const QString& name)
{
    return QStringLiteral("Активы:") + ledgerName(name);
}

// Transfer halves paired by day and the two accounts, in the order they were written.
std::vector<int> pairTransfers(const std::vector<store::BooksEntry>& entries)
{
    std::vector<int> partner(entries.size(), -1);
    using Key = std::tuple<QString, QString, QString>; // date, paying account, receiving account
    std::map<Key, std::deque<int>> waitingOut, waitingIn;
    for (int i = 0; i < int(entries.size()); ++i) {
        const auto& e = entries[size_t(i)];
        const store::EntryRole role = store::entryRole(e.description);
        if (role != store::EntryRole::TransferOut && role != store::EntryRole::TransferIn)
            continue;
        const QString other = store::transferCounterpart(e.description);
        const bool out = role == store::EntryRole::TransferOut;
        const Key key = out ? Key{e.date, e.account, other} : Key{e.date, other, e.account};
        auto& mine = out ? waitingOut[key] : waitingIn[key];
        auto& theirs = out ? waitingIn[key] : waitingOut[key];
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

} // namespace

QString householdJournal(const store::HouseholdBooks& books)
{
    const Accounts accounts(books);
    QString out = QStringLiteral("; Vexalor: вся база данных журналом с двойной записью\n\n");

    // Declared, so a reader checking names knows them all.
    QSet<QString> declared;
    for (const auto& a : books.accounts)
        if (!declared.contains(a.name)) {
            declared.insert(a.name);
            out += QStringLiteral("account ") + assets(a.name) + kEol;
        }
    out += kEol;

    QDate first = books.entries.empty() ? QDate::currentDate() : QDate();
    for (const auto& e : books.entries) {
        const QDate d = entryDate(e);
        if (!first.isValid() || d < first)
            first = d;
    }
    QString opening;
    declared.clear();
    for (const auto& a : books.accounts)
        if (!declared.contains(a.name)) {
            declared.insert(a.name);
            if (a.start.kopecks() != 0)
                opening += posting(assets(a.name), a.start, commodity(&a));
        }
    if (!opening.isEmpty())
        out += header(first, QStringLiteral("Начальные остатки"), QString()) + opening
            + QStringLiteral("    Капитал:Начальные остатки\n\n");

    const std::vector<int> partner = pairTransfers(books.entries);
    for (int i = 0; i < int(books.entries.size()); ++i) {
        const auto& e = books.entries[size_t(i)];
        const int p = partner[size_t(i)];
        if (p >= 0 && p < i)
            continue; // written with its other half
        const QDate date = entryDate(e);
        const QString own = accounts.commodityOf(e.account);
        const store::Money net = e.income - e.expense;
        if (p >= 0) {
            const auto& other = books.entries[size_t(p)];
            const auto& payer = e.expense.kopecks() != 0 || other.income.kopecks() == 0 ? e : other;
            const auto& payee = &payer == &e ? other : e;
            const QString paid = accounts.commodityOf(payer.account);
            const QString received = accounts.commodityOf(payee.account);
            const store::Money out1 = payer.expense - payer.income;
            const store::Money in1 = payee.income - payee.expense;
            out += header(date, payer.description, payer.comment);
            if (paid == received) {
                out += posting(assets(payee.account), in1, received);
                out += posting(assets(payer.account), -out1, paid);
                if (in1 != out1) // the same currency, two amounts: the difference said, so it balances
                    out += posting(QStringLiteral("Доходы:Разница перевода"), out1 - in1, paid);
            } else {
                out += posting(assets(payee.account), in1, received, out1.text() + QLatin1Char(' ') + paid);
                out += posting(assets(payer.account), -out1, paid);
            }
            out += kEol;
            continue;
        }
        out += header(date, e.description, e.comment);
        out += posting(assets(e.account), net, own);
        const store::EntryRole role = store::entryRole(e.description);
        if (role == store::EntryRole::DebtPosting || role == store::EntryRole::DebtRepayment) {
            out += posting(debtAccount(e, role), -net, own);
        } else if (role == store::EntryRole::TransferOut || role == store::EntryRole::TransferIn) {
            out += posting(QStringLiteral("Капитал:Перевод без второй половины"), -net, own);
        } else {
            if (e.income.kopecks() != 0)
                out += posting(QStringLiteral("Доходы:") + kindName(e.description), -e.income, own);
            if (e.expense.kopecks() != 0)
                out += posting(QStringLiteral("Расходы:") + kindName(e.description), e.expense, own);
            if (e.income.kopecks() == 0 && e.expense.kopecks() == 0)
                out += posting(QStringLiteral("Расходы:") + kindName(e.description), store::Money(), own);
        }
        out += kEol;
    }
    return out;
}

QString householdQif(const store::HouseholdBooks& books)
{
    QString out;
    QHash<QString, std::vector<const store::BooksEntry*>> byAccount;
    for (const auto& e : books.entries) {
        entryDate(e);
        byAccount[e.account].push_back(&e);
    }
    QSet<QString> done;
    auto line = [&out](QChar code, const QString& value) { out += code + oneLine(value) + QStringLiteral("\r\n"); };
    for (const auto& a : books.accounts) {
        if (done.contains(a.name))
            continue;
        done.insert(a.name);
        out += QStringLiteral("!Account\r\n");
        line(u'N', a.name);
        line(u'T', QStringLiteral("Bank"));
        if (!a.currencyName.isEmpty() || !a.sign.isEmpty())
            line(u'D', a.currencyName + QStringLiteral(" (") + a.sign + QLatin1Char(')'));
        out += QStringLiteral("^\r\n!Type:Bank\r\n");
        const auto& entries = byAccount[a.name];
        const QString first = entries.empty() ? QDate::currentDate().toString(Qt::ISODate) : entries.front()->date;
        if (a.start.kopecks() != 0) {
            line(u'D', QDate::fromString(first, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")));
            line(u'T', a.start.text());
            line(u'P', QStringLiteral("Opening Balance"));
            line(u'L', QLatin1Char('[') + a.name + QLatin1Char(']'));
            out += QStringLiteral("^\r\n");
        }
        for (const store::BooksEntry* e : entries) {
            line(u'D', QDate::fromString(e->date, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")));
            line(u'T', (e->income - e->expense).text());
            line(u'P', e->description);
            if (!e->comment.trimmed().isEmpty())
                line(u'M', e->comment);
            // The category: the other account of a transfer, the debts by their side, else the kind;
            // the program's own texts ("---Перевод...") are no kind.
            const store::EntryRole role = store::entryRole(e->description);
            const QString other = store::transferCounterpart(e->description);
            if (!other.isEmpty())
                line(u'L', QLatin1Char('[') + other + QLatin1Char(']'));
            else if (role == store::EntryRole::DebtPosting || role == store::EntryRole::DebtRepayment)
                line(u'L', debtAccount(*e, role));
            else if (!e->description.trimmed().isEmpty() && !store::isReservedDescription(e->description))
                line(u'L', e->description);
            out += QStringLiteral("^\r\n");
        }
    }
    return out;
}

QString householdCsv(const store::HouseholdBooks& books)
{
    const Accounts accounts(books);
    QString out = csvRecord(QStringList{QStringLiteral("Дата"), QStringLiteral("Счет"), QStringLiteral("Описание"),
                                        QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Валюта"),
                                        QStringLiteral("Комментарий")});
    for (const auto& e : books.entries) {
        const store::BooksAccount* a = accounts.find(e.account);
        out += csvRecord(QList<CsvField>{{entryDate(e).toString(QStringLiteral("dd.MM.yyyy"))},
                                         {e.account},
                                         {e.description},
                                         {e.income.text(), true},
                                         {e.expense.text(), true},
                                         {a ? a->sign : QString()},
                                         {e.comment}});
    }
    return out;
}

} // namespace vx::documents
