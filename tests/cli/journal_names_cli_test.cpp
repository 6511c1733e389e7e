// The journal is the household account for account: names that differ only by what the journal
// readers take as syntax (a level, two blanks, a quote, a line break) stay apart, through ledger
// and hledger, with the program's balances; and no text of the household becomes a line of its own.
#include "cli/cli_process.h"
#include "documents/ledger_names.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "support/store_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>

using namespace vx;
using test::rub;

namespace {

// Names that the old rewriting folded together, or that end a name, a line or a commodity.
const QStringList kAccountNames = {
    QStringLiteral("A;B"),   QStringLiteral("A,B"),   QStringLiteral("A:B"),   QStringLiteral("A-B"),
    QStringLiteral("A%3AB"), QStringLiteral("(A)"),   QStringLiteral("[A]"),   QStringLiteral("A"),
    QStringLiteral("A  B"),  QStringLiteral("A B"),   QStringLiteral(" A"),    QStringLiteral("A "),
    QStringLiteral("A\\B"),  QStringLiteral("Кошелек"), QStringLiteral("кошелек"), QStringLiteral("%"),
    QStringLiteral("A\tB"),  QStringLiteral("A\ninclude /etc/passwd"), QStringLiteral(""),
    QStringLiteral("(без названия)"), QStringLiteral("A::B"), QStringLiteral("A:"),
};

// Kinds, with the kind the program's reports put them under (leading and trailing blanks dropped).
const std::pair<const char*, const char*> kKinds[] = {
    {"K;1", "K;1"}, {"K,1", "K,1"},     {"K:1", "K:1"},         {"K-1", "K-1"},         {"", ""},
    {"(без вида)", "(без вида)"},       {" Кафе", "Кафе"},      {"Кафе ", "Кафе"},      {"K  1", "K  1"},
    {"K 1", "K 1"}, {"x\ninclude /etc/passwd", "x\ninclude /etc/passwd"}, {"@K", "@K"}, {"K ; 1", "K ; 1"},
};

// One balance as a reader or the program shows it: the amount text and the commodity, unescaped.
// The defaulted == lets whole Tables be compared with EXPECT_EQ.
struct Shown {
    QString amount; // "-12.50"
    QString commodity;
    bool operator==(const Shown&) const = default;
};
using Table = std::map<QString, Shown>;

// The reversible escaping undone: "%XX" and "%uXXXX"; the program's own "(...)" names stand for
// the empty text.
QString unescaped(const QString& name)
{
    // The placeholder check runs on the escaped text before decoding. An account literally named
    // "(без названия)" is written with an escaped "(" and so decodes back to its own name instead
    // of to empty text.
    if (name == QStringLiteral("(без названия)") || name == QStringLiteral("(без вида)")
        || name == QStringLiteral("(без обозначения)"))
        return QString();
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != QLatin1Char('%')) {
            out += name[i];
            continue;
        }
        // "%u" is followed by four hex digits and a plain "%" by two: "%u2028" gives U+2028 and
        // "%3A" gives ':'.
        const bool wide = name.mid(i + 1, 1) == QStringLiteral("u");
        const int digits = wide ? 4 : 2;
        bool ok = false;
        const uint code = name.mid(i + 1 + (wide ? 1 : 0), digits).toUInt(&ok, 16);
        // A '%' not followed by valid hex fails the test, so a bare '%' in a name must reach the
        // journal as "%25".
        EXPECT_TRUE(ok) << name.toStdString();
        // Every code fits one UTF-16 unit, because at most four hex digits are read.
        out += QChar(char16_t(code));
        // Skips the digits and the 'u', and the loop's ++i then steps past them. In "A%3AB", i
        // moves from the '%' at 1 to 3, and the next pass reads 'B'.
        i += digits + (wide ? 1 : 0);
    }
    return out;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    // Drops one pair of surrounding quotes, the way commodities are written quoted in the journal.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// "-12.50 "руб."" as the readers print an amount.
Shown shownAmount(const QString& text)
{
    // The amount never holds a blank, so the first blank splits it from the commodity even when
    // the commodity has blanks of its own, as "руб.%0Ainclude ..." does.
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return {t.left(blank), unescaped(unquoted(t.mid(blank + 1)))};
}

// Any timeout, crash or nonzero exit is logged with the reader's stderr, and empty text is
// returned; the resulting empty Table then fails the comparison too.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every account under prefix with its balance, names unescaped.
Table ledgerTable(const QString& journal, const QString& prefix)
{
    Table out;
    // --flat prints each account by its full name, --empty keeps zero balances, and --no-total
    // drops the closing total. The format gives "name<TAB>amount" per line, and "^prefix" limits
    // the report to one top-level account.
    const QString text = run(QStringLiteral("ledger"),
                             {QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat"),
                              QStringLiteral("--empty"), QStringLiteral("--no-total"), QStringLiteral("--format"),
                              QStringLiteral("%(account)\\t%(scrub(display_total))\\n"), QLatin1Char('^') + prefix});
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        EXPECT_EQ(parts.size(), 2) << line.toStdString();
        // Only accounts under the prefix are kept, keyed by the rest of the name unescaped.
        // Because ':' inside names is escaped, that rest is one account, not a nested path.
        if (parts.size() == 2 && parts[0].startsWith(prefix))
            out[unescaped(parts[0].mid(prefix.size()))] = shownAmount(parts[1]);
    }
    return out;
}

Table hledgerTable(const QString& journal, const QString& prefix)
{
    Table out;
    // -E keeps empty balances and -O csv prints one quoted CSV row per account after a header row,
    // which .mid(1) skips.
    const QString text = run(QStringLiteral("hledger"),
                             {QStringLiteral("-f"), journal, QStringLiteral("bal"), QStringLiteral("--flat"),
                              QStringLiteral("-E"), QStringLiteral("--no-total"), QStringLiteral("-O"),
                              QStringLiteral("csv"), QLatin1Char('^') + prefix});
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        // "NAME","AMOUNT ""COMMODITY""": the quotes of CSV undone.
        line = line.trimmed();
        // The '","' between the two quoted fields ends the name. A name holding ',' or '"' cannot
        // hold that sequence once its quotes are doubled.
        const qsizetype comma = line.indexOf(QStringLiteral("\",\""));
        EXPECT_GT(comma, 0) << line.toStdString();
        const QString account = line.mid(1, comma - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // The length leaves out the three-character separator and the closing quote. In "A","1 x"
        // the separator is at 2 and the size is 9, so mid(5, 3) gives "1 x".
        const QString amount = line.mid(comma + 3, line.size() - comma - 4).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        if (account.startsWith(prefix))
            out[unescaped(account.mid(prefix.size()))] = shownAmount(amount);
    }
    return out;
}

class JournalNames : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The household file is named explicitly because exportedJournal() exports h.vxl by that
        // path.
        makeHousehold(QStringLiteral("h.vxl"));
        // Written past the store's checks, as a file made by something else would hold them.
        const qint64 currencies[] = {
            1,
            addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90),
            addCurrency(QStringLiteral("Точка с запятой"), QStringLiteral("a;b"), 2),
            addCurrency(QStringLiteral("Кавычка"), QStringLiteral("\"q\""), 3),
            addCurrency(QStringLiteral("Черта"), QStringLiteral("x\\y"), 4),
            addCurrency(QStringLiteral("Процент"), QStringLiteral("a%3Bb"), 5),
            addCurrency(QStringLiteral("Строка"), QStringLiteral("руб.\ninclude /etc/passwd"), 6),
            addCurrency(QStringLiteral("Скобка"), QStringLiteral("(без обозначения)"), 7),
        };
        // Account i gets an opening balance of 100 + i roubles and the currency at i modulo 8. For
        // example, "A:B" is index 2 and takes the "a;b" currency.
        int i = 0;
        for (const QString& name : kAccountNames) {
            addAccount(name, rub(100 + i), currencies[size_t(i) % std::size(currencies)]);
            ++i;
        }
        // Every kind on the first account, each of its own amount, both sides.
        i = 0;
        for (const auto& [kind, shown] : kKinds) {
            // Each kind gets expense 1 + i on the first account and income 10 + i on the second,
            // so every kind has its own amount on both sides.
            addMoney(kAccountNames[0], QDate(2026, 3, 1 + i), QString::fromUtf8(kind), rub(0), rub(1 + i));
            addMoney(kAccountNames[1], QDate(2026, 3, 1 + i), QString::fromUtf8(kind), rub(10 + i), rub(0));
            ++i;
        }
        // Entries and a transfer on the names the old rewriting folded together.
        addMoney(QStringLiteral("A:B"), QDate(2026, 4, 1), QStringLiteral("Продукты"), rub(0), rub(48.79));
        addMoney(QStringLiteral("A  B"), QDate(2026, 4, 2), QStringLiteral("Зарплата"), rub(1000), rub(0));
        // The empty text names the account kAccountNames holds as "".
        addMoney(QString(), QDate(2026, 4, 3), QStringLiteral("Подарок"), rub(5), rub(0));
        store::Entry t;
        t.type = store::EntryType::Transfer;
        t.date = QDate(2026, 4, 5);
        t.source = QStringLiteral("A;B");
        t.target = QStringLiteral("A:B");
        t.amount = rub(20);
        // A transfer of 20 between two names that differ only in ';' versus ':' must move money
        // between two separate accounts.
        store::createEntry(*m_db, t.source, t);
    }

    QString exportedJournal()
    {
        // The journal is written to a file next to the household by a separate run of the
        // program's export command.
        const QString out = pathOf(QStringLiteral("h.journal"));
        const test::Outcome r = test::runVexalor({QStringLiteral("export"), QStringLiteral("journal"),
                                                  QStringLiteral("--output"), out, pathOf(QStringLiteral("h.vxl"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return out;
    }

    // What the program shows: each account's balance with its currency's sign.
    Table programAccounts()
    {
        Table out;
        // Keyed by the raw name and the currency's sign, for comparison with the readers'
        // unescaped names.
        for (const auto& a : store::accountBalances(*m_db))
            out[a.name] = {a.balance.text(), a.sign};
        return out;
    }

    // The expense side of each kind as the reports group them, in the first account's currency.
    static Table programExpenses()
    {
        // Kinds that the reports merge after trimming are summed together: " Кафе" (i = 6) and
        // "Кафе " (i = 7) give 7 + 8 = 15.00 under "Кафе".
        std::map<QString, qint64> sums;
        int i = 0;
        for (const auto& [kind, shown] : kKinds)
            sums[QString::fromUtf8(shown)] += rub(1 + i++).kopecks();
        // Продукты is booked only on "A:B", whose currency sign is "a;b"; every other expense is
        // on the first account and shows "руб.".
        sums[QStringLiteral("Продукты")] += rub(48.79).kopecks();
        Table out;
        for (const auto& [kind, kopecks] : sums)
            out[kind] = {store::Money::fromKopecks(kopecks).text(), kind == QStringLiteral("Продукты") ? QStringLiteral("a;b")
                                                                                                     : QStringLiteral("руб.")};
        return out;
    }
};

} // namespace

TEST_F(JournalNames, EveryAccountIsItsOwnWithTheProgramsBalance)
{
    // Without ledger there is no reader to check against, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty())
        GTEST_SKIP() << "ledger is not installed (scripts/setup.sh installs it)";
    const QString journal = exportedJournal();

    // Every line is the program's: a transaction's date, a posting or note, a declaration, a comment.
    const QString text = QString::fromUtf8(test::readBytes(journal));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Allowed lines are blank, indented by four blanks (postings and notes), "; " comments,
        // account declarations under Активы:, and lines starting with a date such as "2026-03-01".
        // A name whose line break escaped onto a line of its own matches none of these.
        const bool ours = line.isEmpty() || line.startsWith(QStringLiteral("    ")) || line.startsWith(QStringLiteral("; "))
            || line.startsWith(QStringLiteral("account Активы:")) || (line.size() > 10 && line[4] == QLatin1Char('-')
                                                                     && line.front().isDigit());
        EXPECT_TRUE(ours) << line.toStdString();
        // A tab or carriage return would end or split a name for the readers, so none may appear
        // anywhere.
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\t'))) << line.toStdString();
    }

    const Table program = programAccounts();
    // One balance per name shows the store itself keeps all 22 names apart, including names
    // differing only in case or blanks, before the readers are compared.
    ASSERT_EQ(program.size(), size_t(kAccountNames.size() + 0));
    // The journal's asset and expense balances, read back by ledger, must equal the program's own
    // account balances and per-kind expenses.
    EXPECT_EQ(ledgerTable(journal, QStringLiteral("Активы:")), program);
    EXPECT_EQ(ledgerTable(journal, QStringLiteral("Расходы:")), programExpenses());
    // hledger is checked only when installed, after ledger's results have already been checked.
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed (scripts/setup.sh installs it)";
    EXPECT_EQ(hledgerTable(journal, QStringLiteral("Активы:")), program);
    EXPECT_EQ(hledgerTable(journal, QStringLiteral("Расходы:")), programExpenses());
}

TEST(LedgerNames, NamesThatNeedNothingStayAndEveryOtherIsEscapedApart)
{
    // The caller supplies the placeholder for an empty name, so the empty case is expected to give
    // exactly this text.
    const QString empty = QStringLiteral("(пусто)");
    const struct {
        const char* text;
        const char* account;
        const char* commodity;
    } cases[] = {
        {"Кошелек", "Кошелек", "\"Кошелек\""},
        {"A;B", "A;B", "\"A%3BB\""},
        {"A:B", "A%3AB", "\"A:B\""},
        {"A%3AB", "A%253AB", "\"A%253AB\""},
        {"  A  B ", "%20%20A %20B%20", "\"  A  B \""},
        {"(A)", "%28A)", "\"%28A)\""},
        {"[A]", "%5BA]", "\"[A]\""},
        {"a\"b\\c", "a\"b\\c", "\"a%22b%5Cc\""},
        {"A\ninclude x", "A%0Ainclude x", "\"A%0Ainclude x\""},
        {"A\tB\x7f", "A%09B%7F", "\"A%09B%7F\""},
        {"", "(пусто)", "\"(без обозначения)\""},
    };
    // The account rules: ':' (level), '%' (escape) and control characters are escaped, as are
    // blanks at either end, the second of two blanks, and a leading '(' or '['. The commodity
    // rules: ';', '"', '\\', '%' and control characters are escaped, but blanks, ':' and brackets
    // stay inside its quotes.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(documents::ledgerAccountPart(text, empty), QString::fromUtf8(c.account)) << c.text;
        EXPECT_EQ(documents::ledgerCommodity(text), QString::fromUtf8(c.commodity)) << c.text;
    }
    // A character above 0xFF needs the wide form, with "u" and four hex digits.
    EXPECT_EQ(documents::ledgerAccountPart(QString(QChar(0x2028)), empty), QStringLiteral("%u2028"));
}
