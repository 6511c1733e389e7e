// Names are one line: every write of a name refuses a line break or another control character,
// and a file holding one (written by something else) is found by the check.
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "file/error.h"
#include "store/import/statement.h"
#include "store/import/statement_import.h"
#include "store/kinds.h"
#include "store/limits.h"
#include "store/name_check.h"
#include "store/plans.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <functional>
#include <gtest/gtest.h>

using namespace vx;
using test::rub;

class Names : public test::StoreFixture {};

TEST_F(Names, EveryWriteOfANameRefusesControlCharacters)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(10));
    // Each bad name puts one control character between letters, so that character is its only
    // fault: line feed, carriage return, tab, 0x7F, 0x85, U+2028, and a leading 0x01.
    const QString bad[] = {QStringLiteral("А\nБ"), QStringLiteral("А\rБ"), QStringLiteral("А\tБ"),
                           QStringLiteral("А") + QChar(0x7F) + QStringLiteral("Б"),
                           QStringLiteral("А") + QChar(0x85) + QStringLiteral("Б"),
                           QStringLiteral("А") + QChar(0x2028) + QStringLiteral("Б"), QStringLiteral("\x01Б")};
    // Each entry is a different store function that writes a name, so every path is checked
    // against every bad name.
    const struct {
        const char* what;
        std::function<void(const QString&)> write;
    } writes[] = {
        {"account", [&](const QString& n) { store::createAccount(*m_db, {n, QStringLiteral("0"), 1}); }},
        {"currency name", [&](const QString& n) { store::createCurrency(*m_db, {n, QStringLiteral("$"), QStringLiteral("90")}); }},
        {"currency sign", [&](const QString& n) { store::createCurrency(*m_db, {QStringLiteral("Доллар"), n, QStringLiteral("90")}); }},
        {"base sign", [&](const QString& n) { store::changeCurrency(*m_db, 1, {QStringLiteral("Рубль"), n, QStringLiteral("1")}); }},
        {"income kind", [&](const QString& n) { store::createKind(*m_db, store::KindBook::Income, n); }},
        {"expense kind", [&](const QString& n) { store::createKind(*m_db, store::KindBook::Expense, n); }},
        {"entry kind",
         [&](const QString& n) {
             // The account and the amount are valid and the account exists, so only the kind can
             // cause the refusal.
             store::Entry e;
             e.type = store::EntryType::Expense;
             e.date = QDate(2026, 1, 1);
             e.kind = n;
             e.amount = rub(5);
             store::createEntry(*m_db, QStringLiteral("Кошелек"), e);
         }},
        {"plan kind",
         [&](const QString& n) {
             // As with the entry, only the kind is faulty here.
             store::PlanEntry p;
             p.date = QDate(2026, 1, 1);
             p.account = QStringLiteral("Кошелек");
             p.kind = n;
             p.amount = rub(5);
             store::createPlan(*m_db, p);
         }},
    };
    // The snapshot is taken before any attempt, so the comparison after the loop shows that a
    // refused write left no partial row behind.
    const auto before = snapshot();
    for (const auto& w : writes)
        for (const QString& name : bad) {
            // A write that returns normally is a failure. A StoreError must name control
            // characters, so a refusal for another reason does not count.
            try {
                w.write(name);
                ADD_FAILURE() << w.what << " took " << name.toStdString();
            } catch (const store::StoreError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("управляющие символы"))) << e.message().toStdString();
            }
        }
    EXPECT_EQ(snapshot(), before);

    // The same texts with the control character made a blank are taken.
    store::createAccount(*m_db, {QStringLiteral("А Б"), QStringLiteral("0"), 1});
    store::createKind(*m_db, store::KindBook::Income, QStringLiteral("А Б"));
    // The scan of stored names finds nothing, so plain blanks are not reported.
    EXPECT_TRUE(store::namesWithControlCharacters(*m_db).isEmpty());
}

TEST_F(Names, TheCheckFindsEachTableThatHoldsOne)
{
    makeHousehold();
    addAccount(QStringLiteral("Кошелек"), rub(10));
    // One money row gives the money table an ID 1 that a case below can corrupt.
    addMoney(QStringLiteral("Кошелек"), QDate(2026, 1, 1), QStringLiteral("Продукты"), rub(0), rub(5));
    // The household starts clean, so every line found later comes from the SQL run in the loop.
    EXPECT_TRUE(store::namesWithControlCharacters(*m_db).isEmpty());
    // Each case stores a control character through raw SQL, bypassing the store's checks. It pairs
    // that SQL with the line the check must report for that table: the label, the count of names
    // and their IDs.
    const struct {
        const char* sql;
        const char* line;
    } cases[] = {
        {R"(UPDATE valutes SET "Обозначение" = 'руб.' || char(10) || 'include /etc/passwd')",
         "Обозначения валют: 1 с переводом строки или управляющими символами (ID 1)"},
        {R"(UPDATE money SET "Описание" = 'a' || char(0) || 'b')",
         "Виды записей: 1 с переводом строки или управляющими символами (ID 1)"},
        {R"(INSERT INTO accounts ("Название") VALUES ('a' || char(133)), ('b' || char(8232)), ('c' || char(9)))",
         "Названия счетов: 3 с переводом строки или управляющими символами (ID 2, 3, 4)"},
        {R"(INSERT INTO spr_rash (ID, "Вид") VALUES (1000, 'x' || char(127)))",
         "Виды расходов: 1 с переводом строки или управляющими символами (ID 1000)"},
    };
    // The corruptions pile up across cases, so after the n-th case the check must report all n
    // tables at once.
    QStringList expected;
    for (const auto& c : cases) {
        m_db->sql().exec(c.sql);
        expected << QString::fromUtf8(c.line);
        QStringList found = store::namesWithControlCharacters(*m_db);
        // Both lists are sorted, so the test does not depend on the order in which tables are
        // reported.
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << c.sql;
    }
}
