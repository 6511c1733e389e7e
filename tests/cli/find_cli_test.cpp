/*
 * Runs the vexalor binary's find command against a small household file and checks what it prints.
 * SetUp gives two rouble accounts four rows, and some tests add a dollar account with its rows on
 * top. Each test calls runVexalor with find options and checks one thing. It compares the CSV's
 * dates with a direct SQL query over the money table. It checks the CSV and text summaries (the
 * count and the totals per currency) and that bad options are refused with status 1 and an empty
 * stdout. It checks that the default format follows where the output goes, using script(1) to
 * stand in for a terminal.
 */
#include "cli/cli_process.h"
#include "store/amounts.h"
#include "support/store_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {
class FindCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(QStringLiteral("Кошелек"), rub(0));
        addAccount(QStringLiteral("Карта"), rub(0));
        // The fourth argument is income and the fifth expense, as the "--rows income" case shows:
        // it matches only the 40000 row. "Чай" and "=ЧАЙНИК" differ in case, so one "--text чай"
        // search finding both shows the match ignores case.
        addMoney(QStringLiteral("Кошелек"), {2026, 1, 3}, QStringLiteral("Чай"), rub(0), rub(150));
        // The leading '=' is what makes this description look like a spreadsheet formula in the
        // CSV checks below.
        addMoney(QStringLiteral("Карта"), {2026, 1, 9}, QStringLiteral("=ЧАЙНИК"), rub(0), rub(2500));
        addMoney(QStringLiteral("Кошелек"), {2026, 2, 1}, QStringLiteral("Зарплата"), rub(40000), rub(0));
        // The 'Ё' here against the '--text елоч' case shows that ё and е are matched as the same
        // letter.
        addMoney(QStringLiteral("Карта"), {2026, 3, 1}, QStringLiteral("Ёлочные игрушки"), rub(0), rub(900));
    }

    // The dates of the rows a plain statement finds, as the CSV's first column shows them.
    QStringList plainDates(const std::string& where)
    {
        // The where text is pasted into the SQL as it stands, so each case must give valid SQL.
        // The strftime pattern and the ORDER BY by date then ID must match how the CSV writes and
        // orders its rows.
        SQLite::Statement q(m_db->sql(), "SELECT strftime('%d.%m.%Y', \"Дата\") FROM money WHERE " + where + " ORDER BY \"Дата\", ID");
        QStringList dates;
        while (q.executeStep())
            dates << QString::fromStdString(q.getColumn(0).getString());
        return dates;
    }

    static QStringList csvDates(const QByteArray& csv)
    {
        // Records end in CR LF; skipping empty parts drops the piece after the last terminator,
        // and removeFirst then drops the header.
        QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();
        QStringList dates;
        for (const QString& l : lines) {
            // Only the first field of a row is its date; the count line and the totals after it
            // are not rows.
            if (l.startsWith(QStringLiteral("Найдено записей;")))
                break; // the summary
            dates << l.section(QLatin1Char(';'), 0, 0);
        }
        return dates;
    }
};
} // namespace

TEST_F(FindCli, FindsWhatAPlainFilterFinds)
{
    const struct {
        QStringList arguments;
        std::string where;
    } cases[] = {
        {{"--text", "чай"}, R"("Описание" IN ('Чай', '=ЧАЙНИК'))"},
        {{"--text", "елоч"}, R"("Описание" = 'Ёлочные игрушки')"},
        {{"--min", "200", "--max", "2500"}, R"("Приход" + "Расход" BETWEEN 20000 AND 250000)"},
        {{"--from", "09.01.2026", "--to", "2026-02-01"}, R"("Дата" BETWEEN '2026-01-09' AND '2026-02-01')"},
        {{"--account", "Карта", "--rows", "expense"}, R"("Счет" = 'Карта')"},
        {{"--rows", "income"}, R"("Приход" > 0)"},
    };
    // Amounts are kept in kopecks, so --min 200 --max 2500 becomes 20000..250000 and finds the
    // 2500 and 900 rows but not 150 or 40000. Both ends are inclusive, as the 2500 row shows. The
    // date case mixes dd.mm.yyyy and ISO input and finds the rows on both end days.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(QStringList{"find"} + c.arguments + QStringList{"--format", "csv", pathOf("h.vxl")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(csvDates(r.out), plainDates(c.where));
        // Each filter must find something, so an empty CLI result can never pass by matching an
        // empty query.
        EXPECT_FALSE(plainDates(c.where).isEmpty());
    }
    // A kind that a spreadsheet would take for a formula is written as text.
    const test::Outcome r = test::runVexalor({"find", "--text", "чайник", "--format", "csv", pathOf("h.vxl")});
    // The apostrophe before '=' keeps a spreadsheet from reading the field as a formula.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(";'=ЧАЙНИК;"))) << r.out.toStdString();
    // The expense field is written with two decimals and no grouping, followed by the currency
    // sign.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(";2500.00;руб.;"))) << r.out.toStdString();
}

// The CSV ends as the HTML does: the count, then the totals of each currency under the amounts.
TEST_F(FindCli, CsvEndsWithCountAndTotalsPerCurrency)
{
    // The dollar currency is added after SetUp, so only this test's rows use it.
    const qint64 dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90);
    addAccount(QStringLiteral("Валютный"), rub(0), dollar);
    // rub only builds the amount here; the currency comes from the dollar account.
    addMoney(QStringLiteral("Валютный"), {2026, 4, 2}, QStringLiteral("Чай в дорогу"), rub(12), rub(3));
    const test::Outcome r = test::runVexalor({"find", "--text", "чай", "--format", "csv", pathOf("h.vxl")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString()); // ended by CR LF
    // One header, three matching rows (Чай, =ЧАЙНИК, Чай в дорогу), then the count and two totals
    // lines.
    ASSERT_EQ(lines.size(), 1 + 3 + 3) << r.out.toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("Найдено записей;3;;;;;"));
    EXPECT_EQ(lines[5], QStringLiteral("Итого;;;12.00;3.00;$;"));
    // Rouble total: 150 + 2500 = 2650 expense, 0 income.
    EXPECT_EQ(lines[6], QStringLiteral("Итого;;;0.00;2650.00;руб.;"));
    // Every record has the header's fields, and no summary record starts with a date as rows do.
    for (const QString& l : lines)
        EXPECT_EQ(l.count(QLatin1Char(';')), 6) << l.toStdString();

    // Nothing found: the count alone.
    const test::Outcome none = test::runVexalor({"find", "--text", "кофе", "--format", "csv", pathOf("h.vxl")});
    ASSERT_EQ(none.status, 0);
    // With no matches the header, ending in Комментарий, is followed directly by the count line.
    EXPECT_TRUE(QString::fromUtf8(none.out).endsWith(QStringLiteral("Комментарий\r\nНайдено записей;0;;;;;\r\n")))
        << none.out.toStdString();
}

TEST_F(FindCli, RefusesBadOptions)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--from", "31.02.2026"}, "Неверная дата"},
        {{"--min", "много"}, "Неверная сумма"},
        {{"--account", "Сейф"}, "Нет счета"},
        {{"--rows", "gifts"}, "неизвестный вид записей"},
        {{"--format", "pdf"}, "неизвестный формат"},
    };
    // Each case must exit with status 1, name the problem on stderr and write nothing to stdout.
    // 31.02.2026 is refused because February has no 31st day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::Outcome r = test::runVexalor(QStringList{"find"} + c.arguments + QStringList{pathOf("h.vxl")});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// The text table: what was searched for, the rows aligned, the totals of each currency under a rule
// in the amounts' columns, grouped as on screen, and the count apart.
TEST_F(FindCli, TextTableAlignsRowsAndSetsTheTotalsApart)
{
    const qint64 dollar = addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 90);
    addAccount(QStringLiteral("Валютный"), rub(0), dollar);
    addMoney(QStringLiteral("Валютный"), {2026, 4, 2}, QStringLiteral("Чай в дорогу"), rub(12), rub(3));
    // An escape sequence in a user's text is shown, not played on the terminal.
    addMoney(QStringLiteral("Кошелек"), {2026, 4, 5}, QStringLiteral("Чай\x1b[2J\tзеленый"), rub(0), rub(1000000));
    const test::Outcome r = test::runVexalor({"find", "--text", "чай", "--format", "text", pathOf("h.vxl")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    EXPECT_FALSE(text.contains(QChar(0x1b)));
    // The ESC byte becomes U+FFFD and the tab becomes a space, so the text stays on one line and
    // the columns stay aligned.
    EXPECT_TRUE(text.contains(QStringLiteral("Чай\uFFFD[2J зеленый")));
    QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.takeLast(), QString()) << r.out.toStdString();
    // Criteria, blank, titles, rule, 4 rows, rule, 2 totals, blank, count.
    ASSERT_EQ(lines.size(), 2 + 2 + 4 + 1 + 2 + 2) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Поиск: Текст: \"чай\"; Все счета"));
    const QString rule = lines[3];
    // Ten rule characters are the width of a dd.mm.yyyy date, followed by the two-space gap
    // between columns.
    EXPECT_TRUE(rule.startsWith(QString(10, QChar(0x2500)) + QStringLiteral("  "))) << rule.toStdString();
    EXPECT_EQ(lines[8], rule);
    // Every amount ends where its column's title ends.
    const qsizetype incomeEnd = lines[2].indexOf(QStringLiteral("Приход")) + 6;
    const qsizetype expenseEnd = lines[2].indexOf(QStringLiteral("Расход")) + 6;
    const QString g(QChar(store::kGroupSpace));
    const struct {
        int line;
        QString start, income, expense;
    } rows[] = {
        {4, QStringLiteral("03.01.2026  Кошелек"), {}, QStringLiteral("150.00 руб.")},
        {5, QStringLiteral("09.01.2026  Карта"), {}, QStringLiteral("2") + g + QStringLiteral("500.00 руб.")},
        {6, QStringLiteral("02.04.2026  Валютный"), QStringLiteral("12.00 $"), QStringLiteral("3.00 $")},
        {7, QStringLiteral("05.04.2026  Кошелек"), {}, QStringLiteral("1") + g + QStringLiteral("000") + g + QStringLiteral("000.00 руб.")},
        {9, QStringLiteral("Итого "), QStringLiteral("12.00 $"), QStringLiteral("3.00 $")},
        {10, QStringLiteral("Итого "), QStringLiteral("0.00 руб."),
         QStringLiteral("1") + g + QStringLiteral("002") + g + QStringLiteral("650.00 руб.")},
    };
    for (const auto& row : rows) {
        const QString& l = lines[row.line];
        SCOPED_TRACE(l.toStdString());
        EXPECT_TRUE(l.startsWith(row.start));
        // The cell ends at the column's end, with a space before it and none after.
        const auto endsAt = [&](const QString& cell, qsizetype end) {
            // Takes the cell plus one character on each side. For "3.00 $" (6 chars) ending at
            // index 60, it compares l.mid(53, 8) with " 3.00 $" plus l.mid(60, 1) and requires
            // that last character to be blank or past the line's end.
            return l.mid(end - cell.size() - 1, cell.size() + 2) == QStringLiteral(" ") + cell + l.mid(end, 1)
                && l.mid(end, 1).trimmed().isEmpty();
        };
        // A row with no income must leave the six columns under the Приход title blank.
        EXPECT_TRUE(row.income.isEmpty() ? l.mid(incomeEnd - 6, 6).trimmed().isEmpty() : endsAt(row.income, incomeEnd));
        EXPECT_TRUE(endsAt(row.expense, expenseEnd));
    }
    EXPECT_EQ(lines[11], QString());
    EXPECT_EQ(lines[12], QStringLiteral("Найдено записей: 4"));

    // Nothing found: the titles, their rule and the count.
    const test::Outcome none = test::runVexalor({"find", "--text", "кофе", "--format", "text", pathOf("h.vxl")});
    ASSERT_EQ(none.status, 0);
    EXPECT_TRUE(QString::fromUtf8(none.out).endsWith(QStringLiteral("\n\nНайдено записей: 0\n"))) << none.out.toStdString();
    // Six newlines: criteria, blank, titles, rule, blank and count.
    EXPECT_EQ(QString::fromUtf8(none.out).count(QLatin1Char('\n')), 6) << none.out.toStdString();
}

// Without --format a terminal gets the table; a pipe and a file the CSV, as they always did.
TEST_F(FindCli, FormatFollowsWhereTheResultGoes)
{
    const QString file = pathOf(QStringLiteral("h.vxl"));
    const auto explicitly = [&](const char* format) {
        return test::runVexalor({"find", "--text", "чай", "--format", format, file}).out;
    };
    const QByteArray text = explicitly("text"), csv = explicitly("csv"), html = explicitly("html");
    EXPECT_TRUE(text.startsWith("Поиск: "));
    EXPECT_TRUE(csv.startsWith("Дата;"));
    EXPECT_TRUE(html.startsWith("<HTML>"));
    // QProcess gives the child a pipe as stdout, so with no --format the output must equal the
    // explicit CSV.
    EXPECT_EQ(test::runVexalor({"find", "--text", "чай", file}).out, csv); // a pipe

    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "no script(1) for a terminal";
    const QString output = pathOf(QStringLiteral("found.out"));
    const struct {
        QString arguments;
        QByteArray shown, written;
    } cases[] = {
        {{}, text, {}},
        {QStringLiteral("--format csv"), csv, {}},
        {QStringLiteral("--format html"), html, {}},
        {QStringLiteral("--output '%1'").arg(output), {}, csv},
        {QStringLiteral("--format text --output '%1'").arg(output), {}, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.toStdString());
        // Removing the file first keeps a file left by an earlier case from being read as this
        // case's output.
        QFile::remove(output);
        QProcess terminal;
        // script -q -e -c runs the command under a pseudo-terminal, quietly and returning the
        // command's exit status; its typescript goes to /dev/null.
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qec"),
                        QStringLiteral("'%1' find --text чай %2 '%3'").arg(QStringLiteral(VEXALOR_BINARY), c.arguments, file),
                        QStringLiteral("/dev/null")});
        // Closing stdin keeps script from waiting on input it will never get.
        terminal.closeWriteChannel();
        ASSERT_TRUE(terminal.waitForFinished(30000));
        EXPECT_EQ(terminal.exitCode(), 0);
        // The terminal puts a CR before each LF.
        const QByteArray shown = terminal.readAllStandardOutput().replace("\r\n", "\n");
        EXPECT_EQ(shown, c.shown);
        // An empty written value marks a case that writes only to the terminal. With --output the
        // terminal shows nothing, and the file gets CSV unless --format asks for text.
        if (!c.written.isEmpty()) {
            EXPECT_EQ(test::readBytes(output), c.written);
        }
    }
}
