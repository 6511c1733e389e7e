/*
 * Tests the store's two kind books, income and expense, on a household whose kind tables are
 * emptied before each case. The cases cover listing order, refusal of empty names, renames and
 * deletes that leave entries alone, duplicate names, the spradd helper that adds only a missing
 * name, and a rename that also carries matching entries and plans. Every test calls the store
 * functions directly on the fixture's database. Results are read back through listKinds, tableRows
 * or kindUses.
 */
#include "file/database.h"
#include "file/error.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "store/kinds.h"
#include "store/undo_check.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>

using namespace vx::store;
using vx::test::StoreFixture;

namespace {
// kBooks and kTables are parallel arrays: index 0 is Income with table spr_prih, index 1 is
// Expense with spr_rash. TwoKindsMayShareANameAndEachBookIsItsOwn relies on this pairing when it
// counts rows per table.
const KindBook kBooks[] = {KindBook::Income, KindBook::Expense};
const char* const kTables[] = {"spr_prih", "spr_rash"};

// Keeps the names in the order listKinds returned them, so comparing against a QStringList checks
// the order as well as the content.
QStringList names(const std::vector<Kind>& kinds)
{
    QStringList out;
    for (const Kind& k : kinds)
        out << k.name;
    return out;
}
} // namespace

// Each test starts from a household made by the fixture, with no kinds in either book.
class Kinds : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeHousehold();
        // Emptying both kind tables lets each test assert an exact list, whatever makeHousehold
        // put in them.
        m_db->sql().exec("DELETE FROM spr_prih; DELETE FROM spr_rash");
    }
};

TEST_F(Kinds, ListedInRussianOrderCaseIgnoredYoBesideYe)
{
    for (KindBook book : kBooks) {
        // The names mix letter case with Ё and Е. The expected order shows that case is ignored
        // (аренда before Банк) and that Ё sorts as Е: елец, Ёлка, ель differ at their third
        // letters е, к, ь.
        for (const char* name : {"яблоко", "Ёлка", "ель", "Жилье", "елец", "аренда", "Банк"})
            createKind(*m_db, book, QString::fromUtf8(name));
        EXPECT_EQ(names(listKinds(*m_db, book)),
                  QStringList({"аренда", "Банк", "елец", "Ёлка", "ель", "Жилье", "яблоко"}));
    }
}

TEST_F(Kinds, EmptyNameRefusedWithTheBooksMessage)
{
    const QString messages[] = {QStringLiteral("Необходимо ввести вид прихода."),
                                QStringLiteral("Необходимо ввести вид расхода.")};
    for (int i = 0; i < 2; ++i) {
        // A named kind gives changeKind a real id to refuse. The final list then proves that none
        // of the failed calls added or renamed anything.
        const qint64 id = createKind(*m_db, kBooks[i], QStringLiteral("Зарплата"));
        // A null string and a string of blanks both count as empty, so the name is trimmed before
        // it is checked.
        for (const QString& empty : {QString(), QStringLiteral("   ")}) {
            try {
                createKind(*m_db, kBooks[i], empty);
                // Reached only when createKind returned instead of throwing.
                ADD_FAILURE();
            } catch (const StoreError& e) {
                EXPECT_EQ(e.message(), messages[i]);
                EXPECT_EQ(e.title(), QStringLiteral("Внимание!"));
            }
            // changeKind refuses the same empty names with a StoreError; its text is not compared
            // here.
            EXPECT_THROW(changeKind(*m_db, kBooks[i], id, empty), StoreError);
        }
        // emptyKindMessage returns the same per-book text that the thrown error carried.
        EXPECT_EQ(emptyKindMessage(kBooks[i]), messages[i]);
        EXPECT_EQ(names(listKinds(*m_db, kBooks[i])), QStringList({"Зарплата"}));
    }
}

TEST_F(Kinds, ChangeAndDeleteLeaveEntriesAsTheyAre)
{
    // An entry and a plan use the kind's text before the kind exists. Their rows are captured so
    // the rename and delete below can be shown to change neither table.
    addAccount(QStringLiteral("Кошелек"), Money());
    addMoney(QStringLiteral("Кошелек"), QDate(2024, 3, 5), QStringLiteral("Зарплата"), Money::fromKopecks(100),
             Money());
    addPlan(QStringLiteral("Кошелек"), QDate(2024, 4, 5), QStringLiteral("Зарплата"), Money::fromKopecks(100), Money());
    const qint64 id = createKind(*m_db, KindBook::Income, QStringLiteral("Зарплата"));
    const QStringList money = tableRows("money");
    const QStringList plan = tableRows("plan");

    // Without the last argument, changeKind renames only the book row.
    changeKind(*m_db, KindBook::Income, id, QStringLiteral("Оклад"));
    EXPECT_EQ(names(listKinds(*m_db, KindBook::Income)), QStringList({"Оклад"}));
    deleteKind(*m_db, KindBook::Income, id);
    EXPECT_TRUE(listKinds(*m_db, KindBook::Income).empty());
    EXPECT_EQ(tableRows("money"), money);
    EXPECT_EQ(tableRows("plan"), plan);

    // Once deleted, the id is unknown, so renaming it or deleting it again throws.
    EXPECT_THROW(changeKind(*m_db, KindBook::Income, id, QStringLiteral("Оклад")), StoreError);
    EXPECT_THROW(deleteKind(*m_db, KindBook::Income, id), StoreError);
}

TEST_F(Kinds, TwoKindsMayShareANameAndEachBookIsItsOwn)
{
    const qint64 a = createKind(*m_db, KindBook::Expense, QStringLiteral("Подарок"));
    // No uniqueness is enforced: the same name twice gives two ids and two rows in the expense
    // table.
    const qint64 b = createKind(*m_db, KindBook::Expense, QStringLiteral("Подарок"));
    EXPECT_NE(a, b);
    EXPECT_EQ(names(listKinds(*m_db, KindBook::Expense)), QStringList({"Подарок", "Подарок"}));
    EXPECT_TRUE(listKinds(*m_db, KindBook::Income).empty());
    EXPECT_EQ(tableRows(kTables[0]).size(), 0);
    EXPECT_EQ(tableRows(kTables[1]).size(), 2);
}

TEST_F(Kinds, SpraddAddsOnlyWhatTheBookLacks)
{
    createKind(*m_db, KindBook::Income, QStringLiteral("Зарплата"));
    // Steps run in order and share the database. The second "зарплата" therefore finds the row
    // that the step before it added and is not added again.
    const struct {
        KindBook book;
        const char* name;
        bool added;
    } steps[] = {
        {KindBook::Income, "", false},
        {KindBook::Income, "  ", false},
        {KindBook::Income, "Зарплата", false},
        {KindBook::Income, "зарплата", true}, // compared exactly, as the editors compare
        {KindBook::Income, "зарплата", false},
        {KindBook::Expense, "Зарплата", true}, // the other book is its own
    };
    for (const auto& s : steps) {
        const QString name = QString::fromUtf8(s.name);
        // Before the call, bookHasKind is true exactly when the step expects no add and the name
        // is not blank. Blank names are neither present nor added.
        EXPECT_EQ(bookHasKind(*m_db, s.book, name), !s.added && !name.trimmed().isEmpty()) << s.name;
        EXPECT_EQ(spradd(*m_db, s.book, name), s.added) << s.name;
        // After spradd, any non-blank name is present, whether it was added now or earlier.
        if (!name.trimmed().isEmpty()) {
            EXPECT_TRUE(bookHasKind(*m_db, s.book, name)) << s.name;
        }
    }
    EXPECT_EQ(names(listKinds(*m_db, KindBook::Income)), QStringList({"Зарплата", "зарплата"}));
    EXPECT_EQ(names(listKinds(*m_db, KindBook::Expense)), QStringList({"Зарплата"}));
}

TEST_F(Kinds, RenameCarriesTheSidesEntriesAndPlansInOneUndoStep)
{
    using vx::test::rub;
    addAccount(QStringLiteral("Кошелек"), rub(0));
    const QString wallet = QStringLiteral("Кошелек");
    const QDate day(2024, 3, 1);
    const qint64 id = createKind(*m_db, KindBook::Expense, QStringLiteral("Интернет"));
    addMoney(wallet, day, QStringLiteral("Интернет"), rub(0), rub(650));
    addMoney(wallet, day, QStringLiteral("Интернет"), rub(0), rub(700));
    // An income entry with the same text is counted on the income side only. Expense "Интернет"
    // therefore reads 2 entries and 1 plan, and income reads 1/0.
    addMoney(wallet, day, QStringLiteral("Интернет"), rub(100), rub(0)); // an income of the same text
    // This text begins with the kind's name. Its unchanged count below shows that the carried
    // rename matches the whole text only.
    addMoney(wallet, day, QStringLiteral("Интернет дома"), rub(0), rub(1));
    addPlan(wallet, day, QStringLiteral("Интернет"), rub(0), rub(650));
    const auto uses = [&](KindBook book, const char* name) {
        const KindUses u = kindUses(*m_db, book, QString::fromUtf8(name));
        return QStringLiteral("%1/%2").arg(u.entries).arg(u.plans);
    };
    EXPECT_EQ(uses(KindBook::Expense, "Интернет"), QStringLiteral("2/1"));
    EXPECT_EQ(uses(KindBook::Income, "Интернет"), QStringLiteral("1/0"));

    // Without the uses: the book alone, as a rename always did.
    changeKind(*m_db, KindBook::Expense, id, QStringLiteral("Сеть"), false);
    // A rename with false leaves the 2 entries and 1 plan on the old text. The next call renames
    // back so the carrying rename starts from the original name.
    EXPECT_EQ(uses(KindBook::Expense, "Интернет"), QStringLiteral("2/1"));
    changeKind(*m_db, KindBook::Expense, id, QStringLiteral("Интернет"));

    {
        // The recording wraps the transaction. keep() stores the kind's rename together with its
        // carried entries and plan as one undo step under the given title. The test asserts on
        // keep() because the undo below depends on it.
        UndoHistory::Recording recording(*m_db);
        WriteTransaction tx(m_db->sql());
        changeKind(*m_db, KindBook::Expense, id, QStringLiteral("Связь"), true);
        tx.commit();
        ASSERT_TRUE(recording.keep(QStringLiteral("изменение вида расхода")));
    }
    EXPECT_EQ(kindName(*m_db, KindBook::Expense, id), QStringLiteral("Связь"));
    EXPECT_EQ(uses(KindBook::Expense, "Связь"), QStringLiteral("2/1"));
    EXPECT_EQ(uses(KindBook::Expense, "Интернет"), QStringLiteral("0/0"));
    EXPECT_EQ(uses(KindBook::Income, "Интернет"), QStringLiteral("1/0")) << "the other side keeps its text";
    EXPECT_EQ(uses(KindBook::Expense, "Интернет дома"), QStringLiteral("1/0")) << "only the whole name";

    // A single undo restores the kind's name and all three carried rows: the old text is back at
    // 2/1 and the new text drops to 0/0.
    m_db->undoHistory().undo(*m_db, undoRules());
    EXPECT_EQ(kindName(*m_db, KindBook::Expense, id), QStringLiteral("Интернет"));
    EXPECT_EQ(uses(KindBook::Expense, "Интернет"), QStringLiteral("2/1"));
    EXPECT_EQ(uses(KindBook::Expense, "Связь"), QStringLiteral("0/0"));
}
