/*
 * Runs the program's import subcommand as a child process against a household that already holds
 * two imported expenses, and checks it against a four-transaction OFX statement. The tests cover
 * the dry-run listing in each output format, the refusals, and what a real import writes. SetUp
 * fills the store through the fixture, writes the statement and then drops the fixture's handle.
 * import() starts the binary with a config directory of its own, optionally under script(1) so its
 * output is a terminal. entries() opens the file afresh to count money rows, so every check reads
 * what the child left on disk.
 */
#include "store/amounts.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

namespace {

// Result of one run: status is -1 when the child did not finish within the timeout or did not exit
// normally; err stays empty on a terminal run, where only standard output is read.
struct Ran {
    int status = -1;
    QString out, err;
};

class ImportCli : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // The card starts at zero, so the money rows added below are its only entries and
        // entries() begins at 2.
        addAccount(QStringLiteral("Карта"), rub(0));
        // Imported before: the kind, and the bank's text as the comment.
        imported(QDate(2026, 3, 2), QStringLiteral("Продукты"), QStringLiteral("ПЯТЁРОЧКА 4512"), 1234.5);
        // The statement's row 2 matches the 2 March entry in amount and text, and the dry run
        // expects it marked as a duplicate. Its "ТЕАТР ЛЕНКОМ 12" differs from this comment only
        // in the trailing number and is expected to get this kind with the reason "history".
        imported(QDate(2026, 2, 20), QStringLiteral("Развлечения"), QStringLiteral("ТЕАТР ЛЕНКОМ 7"), 2000);
        // Everything above goes through m_db; releasing it here leaves h.vxl to the child
        // processes and to entries(), which opens its own handle.
        m_db.reset();
        // Each STMTTRN sits on its own line after one header line, so the program's statement row
        // numbers come out as 2 to 5, as the expected listings show.
        test::writeBytes(pathOf(QStringLiteral("s.ofx")),
                         QStringLiteral("<OFX><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>\n"
                                        "<STMTTRN><DTPOSTED>20260304<TRNAMT>-1234.50<NAME>ПЯТЁРОЧКА 4512</STMTTRN>\n"
                                        "<STMTTRN><DTPOSTED>20260305<TRNAMT>-800.00<NAME>ТЕАТР ЛЕНКОМ 12</STMTTRN>\n"
                                        "<STMTTRN><DTPOSTED>20260306<TRNAMT>50000.00<NAME>ЗАРПЛАТА</STMTTRN>\n"
                                        "<STMTTRN><DTPOSTED>20260307<TRNAMT>-77.00<NAME>ИП СИДОРОВ</STMTTRN>\n"
                                        "</BANKTRANLIST></OFX>\n")
                             .toUtf8());
    }
    // Adds an expense of the given roubles on the card, then sets the comment column straight in
    // the money row found by the returned ID.
    void imported(const QDate& date, const QString& kind, const QString& comment, double roubles)
    {
        const qint64 id = addMoney(QStringLiteral("Карта"), date, kind, rub(0), rub(roubles));
        SQLite::Statement q(m_db->sql(), R"(UPDATE money SET "Комментарий" = ? WHERE ID = ?)");
        q.bind(1, comment.toStdString());
        // The cast selects SQLiteCpp's 64-bit bind overload for the qint64 ID.
        q.bind(2, static_cast<std::int64_t>(id));
        q.exec();
    }
    // The program with settings of its own (no rules kept: the starter rules).
    // On a terminal (script(1)) when asked, its CR LF line ends read back as LF.
    Ran import(QStringList arguments, bool terminal = false)
    {
        // The subcommand goes first, ahead of the caller's options and files.
        arguments.prepend(QStringLiteral("import"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings are looked up under the fixture's directory, so no rules from the user's own
        // configuration affect the kinds the tests expect.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), pathOf(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        if (terminal) {
            // script -c takes a single command line, so the binary and each argument are wrapped
            // in single quotes to keep blanks and Cyrillic names whole.
            QString command = QStringLiteral("'%1'").arg(QStringLiteral(VEXALOR_BINARY));
            for (const QString& a : arguments)
                command += QStringLiteral(" '%1'").arg(a);
            // -q silences script's own messages, -e makes its exit status the child's, and
            // /dev/null discards the typescript file.
            p.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
            // Closing stdin gives the child end of input at once instead of leaving it waiting for
            // a line.
            p.closeWriteChannel();
            // After 30 seconds without an end, the status reported is -1.
            const bool ended = p.waitForFinished(30000);
            return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                    QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char('\r')), {}};
        }
        // Without a terminal the binary runs directly, so stdout is a pipe and stderr is kept
        // apart.
        p.start(QStringLiteral(VEXALOR_BINARY), arguments);
        p.closeWriteChannel();
        const bool ended = p.waitForFinished(30000);
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Counts every money row in h.vxl through a fresh handle, because m_db was released in SetUp.
    qint64 entries()
    {
        auto db = store::Database::open(pathOf(QStringLiteral("h.vxl")));
        SQLite::Statement q(db->sql(), "SELECT count(*) FROM money");
        q.executeStep();
        return q.getColumn(0).getInt64();
    }
};

} // namespace

TEST_F(ImportCli, DryRunListsKindsWhyAndDuplicatesAndWritesNothing)
{
    const QString statement = pathOf(QStringLiteral("s.ofx"));
    const QString file = pathOf(QStringLiteral("h.vxl"));
    // With stdout a pipe and no --format, the listing comes back as tab-separated lines: row,
    // date, amount, text, kind or "-", reason, and a duplicate note when there is one.
    const Ran text = import({QStringLiteral("--account"), QStringLiteral("Карта"), QStringLiteral("--dry-run"), statement, file});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // Row 4 is expected to get "Зарплата" by "rule" from the starter rules alone, since no
    // settings are kept. Row 5 matches nothing and gets "-" and "none".
    EXPECT_EQ(text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("2\t04.03.2026\t-1234.50\tПЯТЁРОЧКА 4512\tПродукты\trule\tдубликат (Карта)"),
                           QStringLiteral("3\t05.03.2026\t-800.00\tТЕАТР ЛЕНКОМ 12\tРазвлечения\thistory"),
                           QStringLiteral("4\t06.03.2026\t50000.00\tЗАРПЛАТА\tЗарплата\trule"),
                           QStringLiteral("5\t07.03.2026\t-77.00\tИП СИДОРОВ\t-\tnone")}));
    // The CSV form has a header row, separates fields with ';' and ends each line with CR LF. It
    // leaves the kind and duplicate fields empty where the text form writes "-" or nothing, and
    // names the account in the last field.
    const Ran csv = import({QStringLiteral("--account"), QStringLiteral("Карта"), QStringLiteral("--dry-run"),
                            QStringLiteral("--format"), QStringLiteral("csv"), statement, file});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.startsWith(QStringLiteral("Строка;Дата;Сумма;Описание;Вид;Почему;Дубликат;Счет\r\n")));
    EXPECT_TRUE(csv.out.contains(QStringLiteral("5;07.03.2026;-77.00;ИП СИДОРОВ;;none;;Карта\r\n"))) << csv.out.toStdString();
    // A dry run leaves the two rows from SetUp as the only ones.
    EXPECT_EQ(entries(), 2);

    // What cannot be done is said, nothing written.
    const struct {
        QStringList arguments;
        const char* says;
    } refused[] = {
        {{QStringLiteral("--dry-run"), statement, file}, "vexalor: укажите счет"},
        {{QStringLiteral("--account"), QStringLiteral("Нет"), statement, file}, "vexalor: Нет счета \"Нет\"."},
        {{QStringLiteral("--account"), QStringLiteral("Карта"), QStringLiteral("--format"), QStringLiteral("html"),
          statement, file},
         "vexalor: неизвестный формат"},
        {{QStringLiteral("--account"), QStringLiteral("Карта"), file}, "vexalor: укажите выписку и файл"},
        {{QStringLiteral("--account"), QStringLiteral("Карта"), pathOf(QStringLiteral("нет.ofx")), file},
         "vexalor: Это не файл выписки"},
    };
    // Each refusal must exit with status 1 and start stderr with the program's prefix and message;
    // a missing statement path is reported as not a statement file.
    for (const auto& r : refused) {
        const Ran run = import(r.arguments);
        EXPECT_EQ(run.status, 1) << r.says;
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(r.says))) << run.err.toStdString();
    }
    // None of the refused runs added a row.
    EXPECT_EQ(entries(), 2);
}

// A terminal gets the listing as an aligned table, a pipe the tab-separated lines it always had.
TEST_F(ImportCli, DryRunOnATerminalIsAnAlignedTable)
{
    const QStringList dryRun = {QStringLiteral("--account"), QStringLiteral("Карта"), QStringLiteral("--dry-run")};
    const QStringList files = {pathOf(QStringLiteral("s.ofx")), pathOf(QStringLiteral("h.vxl"))};
    // An explicit --format text gives the aligned table even though stdout is a pipe.
    const Ran table = import(dryRun + QStringList{QStringLiteral("--format"), QStringLiteral("text")} + files);
    ASSERT_EQ(table.status, 0) << table.err.toStdString();
    const QString g(QChar(store::kGroupSpace));
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The table is a header, a rule line and one line per statement row.
    ASSERT_EQ(lines.size(), 2 + 4) << table.out.toStdString();
    // Each column is as wide as its widest cell, with two blanks between columns: "Строка" is 6
    // letters, and "Дата" is padded to the 10 characters of "04.03.2026".
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Строка  Дата        ")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Почему   Примечание")));
    // The rule line underlines each column with as many box-drawing dashes as the column is wide:
    // 6 for the row and 10 for the date.
    EXPECT_TRUE(lines[1].startsWith(QString(6, QChar(0x2500)) + QStringLiteral("  ") + QString(10, QChar(0x2500))));
    // The amounts end in one column, grouped as on screen; the notes start in one.
    const QStringList amounts = {QStringLiteral("-1") + g + QStringLiteral("234.50"), QStringLiteral("-800.00"),
                                 QStringLiteral("50") + g + QStringLiteral("000.00"), QStringLiteral("-77.00")};
    // The first row's amount fixes where the amount column ends; every other row must end its
    // amount at the same index, so amounts are right-aligned.
    const qsizetype amountEnd = lines[2].indexOf(amounts[0]) + amounts[0].size();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[2 + i].indexOf(amounts[i]) + amounts[i].size(), amountEnd) << lines[2 + i].toStdString();
    // The 5-letter "Сумма" header is right-aligned too, so it ends on the same column.
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Сумма")) + 5, amountEnd);
    // The duplicate note of row 2 starts exactly under the "Примечание" header.
    EXPECT_EQ(lines[2].indexOf(QStringLiteral("дубликат (Карта)")), lines[0].indexOf(QStringLiteral("Примечание")));
    // The last row's empty kind is shown as "-" and padded like any other cell.
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("ИП СИДОРОВ       -            none"))) << lines[5].toStdString();

    const Ran tabs = import(dryRun + QStringList{QStringLiteral("--format"), QStringLiteral("tsv")} + files);
    // A run without --format into a pipe must give the same bytes as an explicit tsv run.
    EXPECT_EQ(import(dryRun + files).out, tabs.out); // a pipe
    EXPECT_TRUE(tabs.out.startsWith(QStringLiteral("2\t04.03.2026\t-1234.50\t")));
    // The terminal half needs script(1); without it the test ends here as skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "no script(1) for a terminal";
    const Ran shown = import(dryRun + files, true);
    EXPECT_EQ(shown.status, 0);
    // On a terminal the default is the same table that --format text gave to a pipe, once CR LF is
    // read back as LF.
    EXPECT_EQ(shown.out, table.out);
    // An explicit tsv still wins on a terminal.
    EXPECT_EQ(import(dryRun + QStringList{QStringLiteral("--format"), QStringLiteral("tsv")} + files, true).out, tabs.out);
    EXPECT_EQ(entries(), 2);
}

TEST_F(ImportCli, RowsWithAKindWrittenTheRestOnlyWhenAllowed)
{
    const QString statement = pathOf(QStringLiteral("s.ofx"));
    const QString file = pathOf(QStringLiteral("h.vxl"));
    // Without --allow-unfiled, rows 3 and 4 are written, row 2 is skipped as already present, and
    // row 5 without a kind is left out. That is reported on stderr with its row number, and the
    // run exits with status 1.
    const Ran first = import({QStringLiteral("--account"), QStringLiteral("Карта"), statement, file});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, QStringLiteral("Записано операций: 2. Уже были в базе и пропущены: 1.\n"));
    EXPECT_TRUE(first.err.startsWith(QStringLiteral("vexalor: операций без вида: 1, они не записаны (строки выписки 5)")))
        << first.err.toStdString();
    // 2 rows from SetUp plus the 2 written.
    EXPECT_EQ(entries(), 4);

    // On the second run, rows 2, 3 and 4 are all duplicates now, so 3 are skipped and only row 5
    // is written: 4 + 1 = 5 rows.
    const Ran second = import({QStringLiteral("--account"), QStringLiteral("Карта"), QStringLiteral("--allow-unfiled"),
                               statement, file});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, QStringLiteral("Записано операций: 1. Уже были в базе и пропущены: 3.\n"));
    EXPECT_EQ(entries(), 5);
}
