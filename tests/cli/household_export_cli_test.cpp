// The whole household out: the journal read by ledger against the program's own balances and
// yearly kind sums, the QIF read back into an empty household, the CSV of every entry.
#include "cli/cli_process.h"
#include "documents/household_export.h"
#include "file/error.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "store/household_books.h"
#include "store/import/statement.h"
#include "store/import/statement_import.h"
#include "store/loans.h"
#include "store/reports.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

using namespace vx;
using test::rub;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;

namespace {


using Sums = std::map<QString, qint64>; // kopecks by currency sign

// Builds a household with three accounts, a year's pattern of entries repeated for 2025 and 2026,
// a gift and two debts with partial repayments. The tests then export it and check the result
// against the store's own figures.
class HouseholdExport : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold(QStringLiteral("h.vxl"));
        m_dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90.0);
        // Opening balances: 1000 on the wallet, 0 on the card and 50 on the dollar account.
        addAccount(kWallet, rub(1000));
        addAccount(kCard, rub(0));
        addAccount(kDollars, rub(50), m_dollar);
        // The amount is in the account's own currency; rub only builds the Money value.
        auto entry = [&](const QString& account, QDate date, store::EntryType type, const QString& kind, double amount,
                         const QString& comment = {}) {
            store::Entry e;
            e.type = type;
            e.date = date;
            e.kind = kind;
            e.amount = rub(amount);
            e.comment = comment;
            store::createEntry(*m_db, account, e);
        };
        // A transfer is created through its source account, with source and target set on the
        // entry.
        auto transfer = [&](QDate date, const QString& from, const QString& to, double amount) {
            store::Entry e;
            e.type = store::EntryType::Transfer;
            e.date = date;
            e.source = from;
            e.target = to;
            e.amount = rub(amount);
            store::createEntry(*m_db, from, e);
        };
        using T = store::EntryType;
        for (int year : {2025, 2026}) {
            // The salary differs by year (52025 vs 52026), so a year filter that mixes the two
            // years gives wrong sums.
            entry(kCard, QDate(year, 1, 10), T::Income, QStringLiteral("Зарплата"), 50000 + year);
            // A semicolon and a newline in the comment test CSV quoting and the journal's
            // one-comment-line-per-line output.
            entry(kWallet, QDate(year, 2, 3), T::Expense, QStringLiteral("Продукты"), 1234.56,
                  QStringLiteral("рынок; и магазин\nвторая строка"));
            // Кафе in two currencies must come out as two separate commodities in ledger.
            entry(kDollars, QDate(year, 3, 4), T::Expense, QStringLiteral("Кафе"), 12.34);
            entry(kWallet, QDate(year, 3, 5), T::Expense, QStringLiteral("Кафе"), 700);
            transfer(QDate(year, 4, 1), kCard, kWallet, 5000);
            transfer(QDate(year, 4, 1), kCard, kWallet, 5000); // twice the same day
            // 9000.50 roubles at 90 gives 100.0055…, which is written as 100.01 dollars.
            transfer(QDate(year, 5, 2), kCard, kDollars, 9000.5); // into dollars at the book's rate
        }
        // A colon is ledger's account separator, so this kind checks how the journal escapes it.
        entry(kWallet, QDate(2026, 6, 1), T::Income, QStringLiteral("Подарок: от бабушки"), 300);
        store::Debt lent;
        lent.kind = store::DebtKind::OwedToYou;
        lent.lent = QDate(2025, 7, 1);
        lent.account = kWallet;
        lent.description = QStringLiteral("Соседу");
        lent.amount = rub(400);
        // Lent 400 from the wallet and repaid 150 leaves 250 owed to you.
        store::createRepayment(*m_db, store::createDebt(*m_db, lent), QDate(2026, 1, 15), rub(150));
        store::Debt borrowed;
        borrowed.kind = store::DebtKind::YouOwe;
        borrowed.lent = QDate(2026, 2, 1);
        borrowed.account = kDollars;
        borrowed.description = QStringLiteral("У брата");
        borrowed.amount = rub(100);
        // Borrowed 100 on the dollar account and repaid 30 leaves 70 owed.
        store::createRepayment(*m_db, store::createDebt(*m_db, borrowed), QDate(2026, 8, 1), rub(30));
    }

    // What a household-wide export writes, through the command line.
    QString exported(const QString& what, const QString& name)
    {
        const QString out = pathOf(name);
        const test::Outcome r = test::runVexalor({QStringLiteral("export"), what, QStringLiteral("--output"), out,
                                                  pathOf(QStringLiteral("h.vxl"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QString::fromUtf8(test::readBytes(out));
    }

    // Maps each account name to its balance text with currency sign, so two households can be
    // compared as a whole.
    std::map<QString, QString> balances(store::Database& db)
    {
        std::map<QString, QString> out;
        for (const auto& a : store::accountBalances(db))
            out[a.name] = a.balance.withSign(a.sign);
        return out;
    }

    qint64 m_dollar = 0;
};

QString ledgerOutput(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("ledger"), arguments);
    // On timeout or failure the error text is returned as the output, so the comparison that
    // follows fails and shows ledger's stderr.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ledger failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "-58190 "руб."" lines of `reg --format`, summed by commodity.
Sums registerSums(const QString& text)
{
    Sums sums;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        QString commodity = line.mid(blank + 1).trimmed();
        commodity.remove(QLatin1Char('"'));
        // Each line is quantity, space, commodity; quotes around the commodity are dropped.
        // "-58190 "руб."" adds -5819000 kopecks to руб.
        sums[commodity] += qRound64(line.left(blank).toDouble() * 100);
    }
    return sums;
}

} // namespace

TEST_F(HouseholdExport, LedgerReadsTheJournalWithTheProgramsFigures)
{
    // The journal is only read by the external ledger tool, so without it the test cannot run.
    if (QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty())
        GTEST_SKIP() << "ledger is not installed (scripts/setup.sh installs it)";
    exported(QStringLiteral("journal"), QStringLiteral("h.journal"));
    const QString journal = pathOf(QStringLiteral("h.journal"));

    // Each account's balance, in its own currency.
    for (const auto& a : store::accountBalances(*m_db)) {
        // Anchoring the pattern with ^ and $ keeps ledger from matching other accounts whose names
        // contain this one.
        const QString shown = ledgerOutput({QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat"),
                                            QStringLiteral("--no-total"), QStringLiteral("^Активы:") + a.name + QLatin1Char('$')});
        // simplified() collapses ledger's column padding to single spaces.
        EXPECT_EQ(shown.simplified(), (a.balance.text() + QLatin1Char(' ') + a.sign + QStringLiteral(" Активы:") + a.name))
            << a.name.toStdString();
    }

    // Each kind's yearly sum, as the income and expense reports add it up.
    const struct { store::MoneySide side; const char* kind; } kinds[] = {
        {store::MoneySide::Income, "Зарплата"},        {store::MoneySide::Expense, "Продукты"},
        {store::MoneySide::Expense, "Кафе"},           {store::MoneySide::Income, "Подарок: от бабушки"},
    };
    const auto signs = store::accountCurrencies(*m_db);
    for (int year : {2025, 2026})
        for (const auto& k : kinds) {
            const QString kind = QString::fromUtf8(k.kind);
            store::MoneySumQuery q;
            q.side = k.side;
            q.period.year = year;
            q.kinds = QStringList{kind};
            Sums program;
            for (const auto& s : store::periodSums(*m_db, q))
                program[signs.value(s.account).sign] += k.side == store::MoneySide::Income ? -s.amount.kopecks()
                                                                                          : s.amount.kopecks();
            const QString account = (k.side == store::MoneySide::Income ? QStringLiteral("Доходы:") : QStringLiteral("Расходы:"))
                + QString(kind).replace(QLatin1Char(':'), QLatin1Char('-'));
            // -b is inclusive and -e exclusive, so the range is exactly the one calendar year.
            const Sums ledger = registerSums(ledgerOutput(
                {QStringLiteral("-f"), journal, QStringLiteral("reg"), QLatin1Char('^') + account + QLatin1Char('$'),
                 QStringLiteral("-b"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("-e"),
                 QStringLiteral("%1-01-01").arg(year + 1), QStringLiteral("--format"),
                 QStringLiteral("%(quantity(amount)) %(commodity(amount))\\n")}));
            EXPECT_EQ(ledger, program) << kind.toStdString() << " " << year;
            if (kind == QLatin1String("Кафе"))
                EXPECT_EQ(program.size(), 2u); // both currencies, each its own commodity
        }

    // What is still owed each way, as the debts page totals it.
    const store::DebtsOverview debts = store::loadDebtsOverview(*m_db, QDate(2026, 12, 31));
    const QString owedToYou = ledgerOutput({QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat"),
                                            QStringLiteral("--no-total"), QStringLiteral("^Долги:Вам должны$")});
    EXPECT_EQ(owedToYou.simplified(), debts.totals[0] + QStringLiteral(" Долги:Вам должны"));
    const QString youOwe = ledgerOutput({QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat"),
                                         QStringLiteral("--no-total"), QStringLiteral("^Долги:Вы должны$")});
    // What you owe shows as a negative balance in ledger, hence the minus before the program's
    // total.
    EXPECT_EQ(youOwe.simplified(), QLatin1Char('-') + debts.totals[1] + QStringLiteral(" Долги:Вы должны"));
}

TEST_F(HouseholdExport, JournalKeepsTransfersWholeAndPricesTheConvertedHalf)
{
    // Builds the journal text in-process from the loaded books, not through the CLI.
    const QString journal = documents::householdJournal(store::loadHouseholdBooks(*m_db));
    // The same-day pair of transfers stays two transactions of two halves each.
    EXPECT_EQ(journal.count(QStringLiteral("2025-04-01 Перевод на счет: Карта")) +
                  journal.count(QStringLiteral("2025-04-01 Перевод со счета: Карта")) +
                  journal.count(QStringLiteral("2025-04-01 Перевод на счет: Кошелек")),
              2);
    // 9000.50 roubles bought 100.01 dollars at 90: the dollars priced at what was paid.
    EXPECT_TRUE(journal.contains(QStringLiteral("    Активы:Доллары  100.01 $ @@ 9000.50 \"руб.\"\n"
                                                "    Активы:Карта  -9000.50 \"руб.\"\n")))
        << journal.toStdString();
    // Each line of a multi-line comment becomes its own "; " comment line under the posting.
    EXPECT_TRUE(journal.contains(QStringLiteral("    ; рынок; и магазин\n    ; вторая строка\n")));
    EXPECT_FALSE(journal.contains(QStringLiteral("Капитал:Перевод без второй половины")));

    // A date the readers could not place refuses the export instead of misplacing the entry.
    store::HouseholdBooks books = store::loadHouseholdBooks(*m_db);
    // February 30 is no valid date; both exporters must throw rather than write the entry
    // somewhere.
    books.entries.front().date = QStringLiteral("2025-02-30");
    EXPECT_THROW(documents::householdJournal(books), store::StoreError);
    EXPECT_THROW(documents::householdQif(books), store::StoreError);
}

TEST_F(HouseholdExport, QifReadBackGivesTheSameBalances)
{
    const QString qif = exported(QStringLiteral("qif"), QStringLiteral("h.qif"));
    const auto before = balances(*m_db);
    const auto books = store::loadHouseholdBooks(*m_db);

    // Closes the original household before an empty one is created in its place.
    m_db.reset();
    makeHousehold(QStringLiteral("empty.vxl"));
    const qint64 dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90.0);
    // One section per account, each read as the import dialog reads a statement.
    const QStringList sections = qif.split(QStringLiteral("!Account\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(sections.size(), 3);
    for (const QString& section : sections) {
        // The first line of a section is "N<name>"; mid(1) drops the N.
        const QString name = section.section(QStringLiteral("\r\n"), 0, 0).mid(1);
        // Currency 1 is the one the non-dollar accounts are given here.
        addAccount(name, rub(0), name == kDollars ? dollar : 1);
        // The header removed by split is put back so readQif sees a complete account block.
        std::vector<store::ImportRow> rows = store::previewImport(*m_db, name, store::readQif((QStringLiteral("!Account\r\n") + section).toUtf8()), {});
        // Every previewed row is ticked so importRows takes all of them.
        for (auto& r : rows)
            r.ticked = true;
        store::importRows(*m_db, name, rows);
    }
    EXPECT_EQ(balances(*m_db), before);
    // The two opening balances that come back as entries account for the +2.
    EXPECT_EQ(store::loadHouseholdBooks(*m_db).entries.size(),
              books.entries.size() + 2); // and the two opening balances as entries
}

TEST_F(HouseholdExport, CsvHoldsEveryEntryWithItsAccountAndCurrency)
{
    const QString csv = exported(QStringLiteral("csv"), QStringLiteral("h.csv"));
    const auto records = store::splitCsv(csv, QLatin1Char(';'));
    const auto books = store::loadHouseholdBooks(*m_db);
    // The comment with a semicolon and a newline must stay inside one quoted field, so there is
    // one record per entry plus the header.
    ASSERT_EQ(records.size(), books.entries.size() + 1);
    EXPECT_EQ(records[0].fields.join(QLatin1Char('|')), QStringLiteral("Дата|Счет|Описание|Приход|Расход|Валюта|Комментарий"));
    // Opening amounts and the rows add up to each account's balance.
    std::map<QString, qint64> sum;
    for (const auto& a : books.accounts)
        sum[a.name] = a.start.kopecks();
    for (size_t i = 1; i < records.size(); ++i) {
        const QStringList& f = records[i].fields;
        // Each row adds its income minus its expense to its account's opening amount.
        sum[f[1]] += (*store::Money::parse(f[3]) - *store::Money::parse(f[4])).kopecks();
        // The currency column follows the row's account: $ for the dollar account, руб. for the
        // others.
        EXPECT_EQ(f[5], f[1] == kDollars ? QStringLiteral("$") : QStringLiteral("руб.")) << i;
    }
    for (const auto& a : store::accountBalances(*m_db))
        EXPECT_EQ(sum[a.name], a.balance.kopecks()) << a.name.toStdString();
}
