/*
 * Runs the report subcommand, along with the top-level help, manual and completion, as child
 * processes through runVexalor. It checks HTML, CSV, text tables and chart images against a
 * password-protected household: a wallet opened at 10 with incomes of 100 and 20 in March 2025.
 * The password is given to each run as a line on standard input. Some tests add entries through
 * m_db before running, and the child reads the same h.vxl. Checks that need a terminal run the
 * binary under script(1) and are skipped when it is absent.
 */
#include "cli/cli_process.h"
#include "documents/reports.h"
#include "file/database.h"
#include "store/amounts.h"
#include "store/budget.h"
#include "support/store_fixture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {
using test::Outcome;

// Puts "report" in front of the arguments and passes input as the child's stdin, which the tests
// fill with the password line.
Outcome vexalor(const QStringList& arguments, const QByteArray& input = {})
{
    return test::runVexalor(QStringList{QStringLiteral("report")} + arguments, input);
}

class ReportCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        addAccount(QStringLiteral("Кошелек"), rub(10));
        addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
        addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 9), QStringLiteral("Премия"), rub(20), rub(0));
        // From here on every run must supply this password on stdin.
        m_db->setPassword(QStringLiteral("секрет"));
    }
};
} // namespace

TEST_F(ReportCli, WritesHtmlAndCsv)
{
    const QString out = pathOf(QStringLiteral("r.htm"));
    // Without --format the finances report is HTML. Its bytes must match buildReport for today
    // with default parameters, so the command adds nothing of its own to the document.
    Outcome r = vexalor({"finances", "--output", out, pathOf("h.vxl")}, QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    documents::ReportParams p;
    p.today = QDate::currentDate();
    EXPECT_EQ(test::readBytes(out), documents::buildReport(*m_db, p)->bytes());

    // Income for March 2025 as CSV: one row per entry, then the total 100 + 20 = 120.
    r = vexalor({"income", "--year", "2025", "--month", "3", "--format", "csv", pathOf("h.vxl")},
                QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("Дата;Сумма;Валюта\r\n03.03.2025;100.00;руб.\r\n09.03.2025;20.00;руб.\r\nИтог:;120.00;руб.\r\n"));

    // Shares are of the 120 total: 100/120 = 83.3 % and 20/120 = 16.7 %.
    r = vexalor({"income-kinds", "--year", "2025", "--month", "3", "--debts", "--format", "csv", pathOf("h.vxl")},
                QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("Вид;Сумма;Валюта;Доля, %\r\nЗарплата;100.00;руб.;83.3\r\n"
                                                       "Премия;20.00;руб.;16.7\r\nИтог:;120.00;руб.;100.0\r\n"));
}

TEST_F(ReportCli, RefusesBadPasswordsAndParameters)
{
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const struct {
        QStringList arguments;
        QByteArray input;
        const char* message;
    } cases[] = {
        {{"finances", pathOf("h.vxl")}, "wrong\n", "Неверный пароль"},
        {{"finances", pathOf("h.vxl")}, {}, "Неверный пароль"},
        {{"nonesuch", pathOf("h.vxl")}, password, "нет отчета"},
        {{"income", "--month", "13", pathOf("h.vxl")}, password, "Неверный месяц"},
        {{"income", "--account", "Сейф", pathOf("h.vxl")}, password, "Нет счета"},
        {{"income", "--year", "2024", pathOf("h.vxl")}, password, "Невозможно вывести отчет"},
        {{"income", "--debts", pathOf("h.vxl")}, password, "только для отчетов по видам"},
        {{"expense-kinds", "--transfers", pathOf("h.vxl")}, password, "не относятся к отчетам по видам"},
        {{"finances", pathOf("missing.vxl")}, password, "не найден"},
    };
    // Every bad case must fail with its message on stderr and write nothing to stdout. The cases
    // cover a wrong password, no password at all, a year without data and options that do not fit
    // the report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome r = vexalor(c.arguments, c.input);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(ReportCli, DrawsTheChartIntoAFile)
{
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const QString png = pathOf(QStringLiteral("chart.png"));
    // The chart goes to the named file as a 640×360 bar3d picture of March's income.
    Outcome r = vexalor({"income", "--year", "2025", "--month", "3", "--chart", png, "--kind", "bar3d", "--size",
                         "640x360", pathOf("h.vxl")},
                        password);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()); // the picture alone, without --output
    QImageReader reader(png);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 360));
    // Not a blank page: the bars are drawn in colour.
    int coloured = 0;
    // Sampling every fourth pixel gives 160 × 90 = 14400 samples, and more than 50 must have a
    // saturation above 60.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            coloured += QColor(image.pixel(x, y)).hsvSaturation() > 60;
    EXPECT_GT(coloured, 50);

    const struct {
        QStringList arguments;
        const char* message;
    } bad[] = {
        {{"income", "--chart", pathOf("k.png"), "--kind", "spiral", pathOf("h.vxl")}, "неизвестный вид графика"},
        {{"income", "--year", "2025", "--month", "3", "--chart", pathOf("k.png"), "--kind", "pie", pathOf("h.vxl")},
         "недоступен"},
        {{"income", "--chart", pathOf("k.png"), "--size", "10x10", pathOf("h.vxl")}, "размер графика"},
        {{"income", "--chart", pathOf("k.gif"), pathOf("h.vxl")}, ".png или .bmp"},
    };
    // Each bad chart request exits with status 1 and leaves no k.png behind; the .gif case names a
    // different file, so for it the check shows that no earlier case left one.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        r = vexalor(c.arguments, password);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pathOf("k.png")));
    }
}

TEST(ReportCliList, NamesEveryReport)
{
    // Into a pipe, --list prints one "name<TAB>caption" line per report and needs no household
    // file.
    const Outcome r = vexalor({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.count('\n'), documents::kReportCount);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("dynamics\tДинамика остатков")));

    // On a terminal the captions start in one column, under their title.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "no script(1) for a terminal";
    QProcess terminal;
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                              QStringLiteral("'%1' report --list").arg(QStringLiteral(VEXALOR_BINARY)),
                                              QStringLiteral("/dev/null")});
    terminal.closeWriteChannel();
    ASSERT_TRUE(terminal.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(terminal.readAllStandardOutput()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // On a terminal a header and a rule line come before the kReportCount report lines.
    ASSERT_EQ(lines.size(), 2 + documents::kReportCount);
    const qsizetype column = lines[0].indexOf(QStringLiteral("Отчет"));
    EXPECT_GT(column, 0);
    EXPECT_TRUE(lines[1].startsWith(QChar(0x2500)));
    for (const documents::ReportInfo& info : documents::reportInfos())
        EXPECT_TRUE(lines.contains(info.name.leftJustified(int(column)) + info.caption)) << info.name.toStdString();
}

TEST_F(ReportCli, BudgetByMonthsAndForAMonth)
{
    // An expense of 45.50 against a March limit of 40 leaves -5.50 both in the yearly row for
    // March and in the month's row for Продукты.
    addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 4), QStringLiteral("Продукты"), rub(0), rub(45.5));
    store::setLimit(*m_db, QDate(2025, 3, 1), store::MoneySide::Expense, QStringLiteral("Продукты"), rub(40), 1);
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    // 2024 holds nothing, so that run must exit with status 2. Its empty line is found in any
    // output and checks nothing there.
    const struct { QStringList args; int status; QString line; } cases[] = {
        {{"budget", "--year", "2025", "--format", "csv"}, 0, QStringLiteral("Март;40.00;45.50;-5.50;")},
        {{"budget", "--year", "2025", "--month", "3", "--format", "csv"}, 0, QStringLiteral("Продукты;40.00;45.50;-5.50;")},
        {{"budget", "--year", "2024"}, 2, QString()},
    };
    for (const auto& c : cases) {
        const Outcome r = vexalor(c.args + QStringList{pathOf(QStringLiteral("h.vxl"))}, password);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(c.line)) << r.out.toStdString();
    }
}

TEST_F(ReportCli, NetWorthAtEachMonthEnd)
{
    // A loan given in May of 10 from the wallet: money moves from the account to what is owed.
    addMoney(QStringLiteral("Кошелек"), QDate(2025, 5, 2), QStringLiteral("Отдано в долг"), rub(0), rub(10));
    // The loan row goes straight into the table. The test expects its stored 1000 to show as 10.00
    // owed from May on.
    SQLite::Statement q(m_db->sql(), R"(INSERT INTO loans ("Тип", "Дата займа", "Дата возврата", "Счет", "Счет_ID",
        "Описание", "Сумма", "Возвращено", "Долг", "Осталось") VALUES ('Вам должны', '2025-05-02', '2025-06-01',
        'Кошелек', 0, 'соседу', 1000, 0, 1000, ''))");
    q.exec();
    const Outcome r = vexalor({"net-worth", "--year", "2025", "--format", "csv", pathOf("h.vxl")},
                              QStringLiteral("секрет\n").toUtf8());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header and one row per month of 2025.
    ASSERT_EQ(lines.size(), 13) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Конец месяца;На счетах;Вам должны;Вы должны;Чистые активы;Валюта"));
    // Start 10, +100 on 3 March, +20 on 9 March, −10 on 2 May; 10 owed from May.
    const char* accounts[] = {"10.00", "10.00", "130.00", "130.00", "120.00"};
    // Months past May reuse May's balance through min(m, 5). Net worth is balance plus what is
    // owed: 120 + 10 = 130 from May, 130 in March and April, 10 before.
    for (int m = 1; m <= 12; ++m) {
        const QString onAccounts = QString::fromLatin1(accounts[std::min(m, 5) - 1]);
        const QString owed = m >= 5 ? QStringLiteral("10.00") : QStringLiteral("0.00");
        EXPECT_EQ(lines[m], QStringLiteral("%1;%2;%3;0.00;%4;руб.").arg(store::monthName(m), onAccounts, owed,
                                                                       m >= 3 ? QStringLiteral("130.00") : QStringLiteral("10.00")))
            << m;
    }
}

TEST_F(ReportCli, TextTableIsAlignedAndTheDefaultOnATerminal)
{
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    // A long name and a seven-digit balance widen the name and amount columns.
    addAccount(QStringLiteral("Сейф с длинным названием"), rub(1234567.5));
    const Outcome r = vexalor({"finances", "--format", "text", pathOf("h.vxl")}, password);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Title, header, rule, the two accounts, one more line and the total line make seven lines.
    ASSERT_EQ(lines.size(), 7) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Мои финансы от ")));
    // The amounts end in one column, the names start in one.
    const int right = int(lines[1].size());
    for (int i : {3, 4, 6})
        EXPECT_EQ(lines[i].size(), right) << lines[i].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Кошелек  ")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" 130.00 руб.")));
    // Thousands grouped as on screen, with the narrow space the window uses.
    const QString g(QChar(store::kGroupSpace));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("1") + g + QStringLiteral("234") + g + QStringLiteral("567.50 руб.")))
        << lines[4].toStdString();
    // The rule under the names is as wide as the longest name, "Сейф с длинным названием" at 24
    // characters.
    EXPECT_TRUE(lines[2].startsWith(QString(24, QChar(0x2500)) + QStringLiteral("  ")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Итог:")));

    // A pipe gets the document; a terminal the table. A household without a password, since the
    // terminal would be asked for it.
    const QString plain = pathOf(QStringLiteral("plain.vxl"));
    // Clearing the password and copying the file gives a household the terminal run can open
    // without a prompt.
    m_db->setPassword(QString());
    QFile::copy(pathOf("h.vxl"), plain);
    // Into a pipe and without --format, the finances report is the HTML document.
    const QByteArray document = vexalor({"finances", plain}).out;
    EXPECT_TRUE(document.startsWith("<HTML>"));
    EXPECT_TRUE(document.contains(">1234567.50 ")); // a document keeps the plain figures
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "no script(1) for a terminal";
    QProcess terminal;
    terminal.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                              QStringLiteral("'%1' report finances '%2'").arg(QStringLiteral(VEXALOR_BINARY), plain),
                                              QStringLiteral("/dev/null")});
    terminal.closeWriteChannel();
    ASSERT_TRUE(terminal.waitForFinished(30000));
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput()).remove(QLatin1Char('\r'));
    // On a terminal the default must equal an explicit text table sent to a pipe, once CR is
    // removed.
    EXPECT_EQ(shown, QString::fromUtf8(vexalor({"finances", "--format", "text", plain}).out));
}

TEST(ProgramHelp, ListsTheCommandsInRussianAndMakesTheManualFromTheSameTables)
{
    const Outcome help = test::runVexalor({QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    const QString text = QString::fromUtf8(help.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Использование: vexalor [файл.vxl]")));
    // Each command is listed on its own line, indented by two blanks and followed by a blank.
    for (const char* command : {"report", "export", "find", "check"})
        EXPECT_TRUE(text.contains(QStringLiteral("\n  %1 ").arg(QString::fromLatin1(command)))) << command;

    // A subcommand's help is in Russian to the last word of Qt's own.
    const Outcome report = vexalor({QStringLiteral("--help")});
    ASSERT_EQ(report.status, 0);
    const QString reportHelp = QString::fromUtf8(report.out);
    EXPECT_TRUE(reportHelp.contains(QStringLiteral("Параметры:")));
    EXPECT_TRUE(reportHelp.contains(QStringLiteral("Показать эту справку.")));
    for (const char* english : {"Usage:", "Options:", "Arguments:", "Displays"})
        EXPECT_FALSE(reportHelp.contains(QString::fromLatin1(english))) << english;
    // An unknown option is refused with a Russian message on stderr.
    EXPECT_TRUE(QString::fromUtf8(vexalor({QStringLiteral("--bogus")}).err).contains(QStringLiteral("неизвестный параметр")));

    // The manual lists every option the help lists, and the completion every command and report.
    const Outcome man = test::runVexalor({QStringLiteral("--man")});
    ASSERT_EQ(man.status, 0);
    const QString page = QString::fromUtf8(man.out);
    // The manual is roff: ".TH" opens it, "\\fB" makes the option names bold, and "\\-" writes a
    // plain hyphen.
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH VEXALOR 1 ")));
    EXPECT_TRUE(page.contains(QStringLiteral(".SH КОМАНДА REPORT")));
    for (const char* option : {"year", "month", "currency", "format", "chart", "kinds"})
        EXPECT_TRUE(page.contains(QStringLiteral("\\fB\\-\\-%1").arg(QString::fromLatin1(option)))) << option;
    EXPECT_TRUE(page.contains(QStringLiteral("net\\-worth \\- Чистые активы")));
    const QString completion = QString::fromUtf8(test::runVexalor({QStringLiteral("--bash-completion")}).out);
    // The bash completion registers its function for the vexalor command and completes file names
    // as well.
    EXPECT_TRUE(completion.contains(QStringLiteral("complete -o filenames -F _vexalor vexalor")));
    EXPECT_TRUE(completion.contains(QStringLiteral("net-worth")));
    EXPECT_TRUE(completion.contains(QStringLiteral("--year")));
}
