/*
 * Runs the built program's check command on a household file in the fixture's folder and reads its
 * exit status, standard output and standard error. Each test builds the file through the fixture
 * and damages it in one way: rewritten totals, broken index rows, unreadable budget rows, or a
 * zeroed first page of an encrypted file. It then checks the message the command prints and that
 * the file's bytes are left as they were. The fixture's connection m_db writes into the same file
 * the child process reads, and the tests that edit raw bytes reset m_db first.
 */
#include "cli/cli_process.h"
#include "file/database.h"
#include "support/store_fixture.h"

#include "support/damage.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

// Adds nothing to the fixture and only names the test group.
class CheckCli : public test::StoreFixture {};

TEST_F(CheckCli, ReportsDifferencesAndRepairsThem)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(10));
    addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
    // From here on the file is encrypted, so each run below feeds the password on stdin with a
    // trailing newline.
    m_db->setPassword(QStringLiteral("секрет"));
    const QByteArray password = QStringLiteral("секрет\n").toUtf8();
    const QString file = pathOf(QStringLiteral("h.vxl"));

    test::Outcome r = test::runVexalor({"check", file}, password);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Проверка целостности SQLite: ok")));
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Итоги счетов совпадают с записями.")));

    r = test::runVexalor({"check", file}, "wrong\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Неверный пароль")));

    // Written through the fixture's own connection while no command runs, so the stored count of 7
    // disagrees with the account's single entry. The expected report line shows the stored values
    // next to the account's name.
    m_db->sql().exec("UPDATE account_totals SET entries = 7");
    // The snapshot is taken after the damage, so the byte comparison below shows that the plain
    // check wrote nothing back.
    const QByteArray damaged = test::readBytes(file);
    r = test::runVexalor({"check", file}, password);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Счет «Кошелек»: хранится приход 100.00, расход 0.00, записей 7")))
        << r.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("итоги счетов расходятся")));
    EXPECT_EQ(test::readBytes(file), damaged); // checking writes nothing

    // --repair rebuilds the totals and returns 0, and the plain check that follows confirms the
    // file now passes.
    r = test::runVexalor({"check", "--repair", file}, password);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(test::runVexalor({"check", file}, password).status, 0);
}

TEST_F(CheckCli, ReportsWhatTheIntegrityCheckFinds)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(10));
    addMoney(QStringLiteral("Кошелек"), QDate(2025, 3, 3), QStringLiteral("Зарплата"), rub(100), rub(0));
    // Closes the fixture's connection before the file's bytes are edited.
    m_db.reset();
    const QString file = pathOf(QStringLiteral("h.vxl"));
    test::breakIndexRows(file);
    // No password is given because this file was never encrypted.
    const test::Outcome r = test::runVexalor({"check", file});
    EXPECT_EQ(r.status, 1);
    // The totals still match, so the status of 1 here comes from the SQLite integrity report
    // alone.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Проверка целостности SQLite: row 1 missing from index money_date")))
        << r.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("Итоги счетов совпадают с записями.")));
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("файл поврежден")));
}

// The check knows the budget: an older file without it, limits it reads, and a limit it cannot.
TEST_F(CheckCli, SaysWhatItFindsInTheBudget)
{
    makeHousehold();
    const QString file = pathOf(QStringLiteral("h.vxl"));
    m_db->sql().exec(R"(INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID")
                        VALUES ('2025-03', 'Расход', 'Продукты', 30000, 1))");
    // The cases run in turn on the same file, so each builds on the one before. The first, empty
    // case checks the one limit inserted above. The second adds an unreadable limit as number 2
    // and expects status 1. The third drops the whole table and sets user_version to 3, which the
    // check accepts with status 0.
    const struct { const char* sql; int status; QString line; } cases[] = {
        {"", 0, QStringLiteral("Бюджет: лимитов 1, все читаются.")},
        {R"(INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID") VALUES ('2025-13', 'Расход', 'Кино', 1.5, 9))",
         1, QStringLiteral("Бюджет: Лимит 2 («Кино»): месяц «2025-13», сумма «1.5», валюта 9 не найдена.")},
        {"DROP TABLE budget; PRAGMA user_version = 3", 0,
         QStringLiteral("Бюджета в файле нет: файл более ранней версии.")},
    };
    for (const auto& c : cases) {
        // exec of an empty string changes nothing, so the first case sees the file as set up.
        m_db->sql().exec(c.sql);
        const QByteArray before = test::readBytes(file);
        const test::Outcome r = test::runVexalor({"check", file});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(c.line)) << r.out.toStdString();
        EXPECT_EQ(test::readBytes(file), before);
    }
}

TEST_F(CheckCli, AnEncryptedFileWhosePageOneWasCutShortIsNotAWrongPassword)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(10));
    m_db->setPassword(QStringLiteral("секрет"));
    // The key is taken while the connection is still open and handed to writeCrashImage, which
    // builds crash.vxl from h.vxl with it.
    const store::FileKey key = m_db->key();
    m_db.reset();
    const QString file = pathOf(QStringLiteral("crash.vxl"));
    test::writeCrashImage(pathOf(QStringLiteral("h.vxl")), file, key);
    QByteArray bytes = test::readBytes(file);
    // Zeroes bytes 2048 through 4095 of the image. The expected message separates this case, where
    // the password is right but the first page cannot be read, from a wrong password.
    bytes.replace(2048, 2048, QByteArray(2048, '\0')); // page 1 torn by a power cut
    test::writeBytes(file, bytes);
    // The journal's bytes are kept so the end of the test can show that neither run changed the
    // file or its journal.
    const QByteArray journal = test::readBytes(file + QStringLiteral("-journal"));

    test::Outcome r = test::runVexalor({"check", file}, "секрет\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Пароль верный, но первая страница файла не читается")))
        << r.err.toStdString();
    // On the same torn file, a wrong password is still reported as a wrong password, not as an
    // unreadable page.
    r = test::runVexalor({"check", file}, "wrong\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Неверный пароль"))) << r.err.toStdString();
    EXPECT_EQ(test::readBytes(file), bytes);
    EXPECT_EQ(test::readBytes(file + QStringLiteral("-journal")), journal);
}
