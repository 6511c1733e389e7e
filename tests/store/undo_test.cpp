#include "file/error.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/file_check.h"
#include "store/import/statement_import.h"
#include "store/kinds.h"
#include "store/loans.h"
#include "store/plans.h"
#include "store/undo_check.h"
#include "support/entry_builders.h"
#include "support/store_constants.h"
#include "support/store_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <stdexcept>

using namespace vx::store;
using vx::test::rub;
using vx::test::StoreFixture;

namespace {
using vx::test::kDay;
using vx::test::kWallet;
using vx::test::kCard;

Entry income(const QString& kind, Money amount)
{
    return vx::test::moneyEntry(EntryType::Income, kDay, kind, amount);
}

Entry transfer(const QString& source, const QString& target, Money amount)
{
    return vx::test::transferEntry(kDay, source, target, amount);
}

// Lent from the card, with its money posting.
Debt debtOnCard()
{
    Debt d;
    d.lent = kDay;
    d.returnDate = kDay.addDays(30);
    d.account = kCard;
    d.description = QStringLiteral("Иванов");
    d.amount = rub(200);
    return d;
}

// Two bank statement lines, one of them with a kind the books lack.
std::vector<ImportRow> statementRows()
{
    return {{{kDay, rub(-40), QStringLiteral("МАГАЗИН 24"), QString(), 1}, QStringLiteral("Продукты")},
            {{kDay, rub(900), QStringLiteral("АВАНС"), QString(), 2}, QStringLiteral("Аванс")}};
}

using Snapshot = std::map<QString, QStringList>;

class UndoTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        fill(QStringLiteral("h.vxl"));
    }

    // Two accounts with an entry, a debt with a repayment, a plan, a second currency and a kind.
    void fill(const QString& name)
    {
        makeHousehold(name);
        addCurrency(QStringLiteral("Доллар"), QStringLiteral("$"), 92.345678);
        addAccount(kWallet, rub(1000));
        addAccount(kCard, rub(50));
        addMoney(kWallet, kDay.addDays(-3), QStringLiteral("Продукты"), rub(0), rub(12.5));
        const qint64 loan = addLoan(QStringLiteral("Вам должны"), kWallet, rub(300), kDay.addDays(20));
        addRepayment(loan, kDay, rub(100));
        addPlan(kWallet, kDay.addDays(10), QStringLiteral("Аренда"), rub(0), rub(400));
        createKind(*m_db, KindBook::Income, QStringLiteral("Зарплата"));
    }

    // As the frame's action runner does it: recorded, in one transaction, kept when committed.
    bool act(const QString& name, const std::function<void()>& action)
    {
        UndoHistory::Recording recording(*m_db);
        WriteTransaction tx(m_db->sql());
        action();
        tx.commit();
        return recording.keep(name);
    }

    UndoHistory& history() { return m_db->undoHistory(); }
    qint64 accountId(const QString& name)
    {
        for (const AccountBalance& a : accountBalances(*m_db))
            if (a.name == name)
                return a.id;
        throw std::logic_error("no such account");
    }
    // A second connection to the file, as another copy of the program has.
    void execElsewhere(const char* sql)
    {
        SQLite::Database other(m_db->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec(sql);
    }
};

// Every kind of writing action, done one after another, is taken back step by step to the very
// rows before it and done again to the very rows after it.
TEST_F(UndoTest, EveryKindOfActionIsUndoneAndRedoneToTheSameRows)
{
    qint64 transferId = 0;
    qint64 debtId = 0;
    const struct { QString name; std::function<void()> action; } steps[] = {
        {QStringLiteral("импорт выписки"), [&] { ASSERT_EQ(importRows(*m_db, kCard, statementRows()), 2); }},
        {QStringLiteral("создание долга"), [&] { debtId = createDebt(*m_db, debtOnCard()); }},
        {QStringLiteral("создание возврата"), [&] { createRepayment(*m_db, debtId, kDay.addDays(5), rub(50)); }},
        {QStringLiteral("удаление долга"), [&] { ASSERT_TRUE(deleteDebt(*m_db, debtId)); }},
        {QStringLiteral("создание записи"), [&] { createEntry(*m_db, kWallet, income(QStringLiteral("Премия"), rub(70))); }},
        {QStringLiteral("создание перевода"),
         [&] { transferId = createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(30))); }},
        {QStringLiteral("изменение записи"),
         [&] { transferId = changeEntry(*m_db, transferId, transfer(kWallet, kCard, rub(45))); }},
        {QStringLiteral("изменение счета"), // renames through money, loans, plan and transfer texts
         [&] { changeAccount(*m_db, accountId(kWallet), {QStringLiteral("Наличные"), QStringLiteral("900.00"), 1}); }},
        {QStringLiteral("изменение валюты"),
         [&] { changeCurrency(*m_db, 2, {QStringLiteral("Доллар США"), QStringLiteral("$"), QStringLiteral("95.5")}); }},
        {QStringLiteral("добавление вида расхода"), [&] { createKind(*m_db, KindBook::Expense, QStringLiteral("Связь")); }},
        {QStringLiteral("удаление вида прихода"), [&] { deleteKind(*m_db, KindBook::Income, 1); }},
        {QStringLiteral("удаление записи"), [&] { deleteEntry(*m_db, transferId); }},
        {QStringLiteral("удаление счета"), // entries, debts with repayments, plans
         [&] { deleteAccount(*m_db, accountId(QStringLiteral("Наличные"))); }},
    };
    // The kept account totals follow every step, its undo and its redo (their triggers run again
    // when a changeset is applied; the totals themselves are not recorded).
    const auto expectTotalsKept = [&] {
        for (const TotalsDifference& d : checkFile(*m_db).totals)
            ADD_FAILURE() << differenceText(d).toStdString();
    };
    std::vector<Snapshot> states{snapshot()};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name.toStdString());
        ASSERT_TRUE(act(s.name, s.action));
        expectTotalsKept();
        states.push_back(snapshot());
        ASSERT_NE(states.back(), states[states.size() - 2]);
        EXPECT_EQ(history().undoName(), s.name);
        EXPECT_FALSE(history().canRedo());
    }
    EXPECT_TRUE(states.back().at(QStringLiteral("loans")).isEmpty()); // the cascade reached them
    for (std::size_t i = std::size(steps); i-- > 0;) {
        SCOPED_TRACE(steps[i].name.toStdString());
        EXPECT_EQ(history().undoName(), steps[i].name);
        history().undo(*m_db, undoRules());
        EXPECT_EQ(snapshot(), states[i]);
        expectTotalsKept();
        EXPECT_EQ(history().redoName(), steps[i].name);
    }
    EXPECT_FALSE(history().canUndo());
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name.toStdString());
        history().redo(*m_db, undoRules());
        EXPECT_EQ(snapshot(), states[i + 1]);
        expectTotalsKept();
    }
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(history().undoName(), steps[std::size(steps) - 1].name);
}

TEST_F(UndoTest, ANewActionClearsRedoAndWritesWithoutChangesKeepNothing)
{
    ASSERT_TRUE(act(QStringLiteral("создание записи"), [&] { createEntry(*m_db, kWallet, income(QString(), rub(1))); }));
    ASSERT_TRUE(act(QString(), [&] { createKind(*m_db, KindBook::Expense, QStringLiteral("Связь")); }));
    EXPECT_EQ(history().undoName(), genericActionName()); // a caller that gave no name
    history().undo(*m_db, undoRules());
    ASSERT_TRUE(history().canRedo());

    // Reading, the password (the file written anew) and a change undone within the action leave
    // the history as it was.
    EXPECT_FALSE(act(QStringLiteral("чтение"), [&] { accountBalances(*m_db); }));
    m_db->setPassword(QStringLiteral("секрет"));
    EXPECT_FALSE(act(QStringLiteral("туда и обратно"), [&] {
        const qint64 id = createEntry(*m_db, kWallet, income(QString(), rub(2)));
        deleteEntry(*m_db, id);
    }));
    EXPECT_TRUE(history().canRedo());
    EXPECT_EQ(history().undoName(), QStringLiteral("создание записи"));

    // A failed action keeps nothing either.
    EXPECT_THROW(act(QStringLiteral("сбой"), [&] {
        createEntry(*m_db, kWallet, income(QString(), rub(3)));
        throw StoreError(QStringLiteral("сбой"));
    }), StoreError);
    EXPECT_TRUE(history().canRedo());

    // A recording inside another one adds to it.
    ASSERT_TRUE(act(QStringLiteral("снаружи"), [&] {
        UndoHistory::Recording inner(*m_db);
        createEntry(*m_db, kWallet, income(QString(), rub(4)));
        EXPECT_FALSE(inner.keep(QStringLiteral("внутри")));
    }));
    EXPECT_EQ(history().undoName(), QStringLiteral("снаружи"));
    EXPECT_FALSE(history().canRedo());
    history().undo(*m_db, undoRules());
    history().undo(*m_db, undoRules());
    EXPECT_FALSE(history().canUndo());
}

// Rows the step touches were changed since by another copy of the program: the step is refused
// whole (none of its rows applied) and leaves the list.
// A rename keeps its entries' move as the rename itself, not row by row; an entry that is also
// rewritten as a transfer text (an older file's look-alike naming its own account) comes back
// whole, name and text.
TEST_F(UndoTest, ARenameIsTakenBackWithEveryEntry)
{
    addMoney(kWallet, kDay, QStringLiteral("Перевод на счет: Кошелек"), rub(0), rub(5));
    const Snapshot before = snapshot();
    ASSERT_TRUE(act(QStringLiteral("изменение счета"), [&] {
        changeAccount(*m_db, accountId(kWallet), {QStringLiteral("Наличные"), QStringLiteral("1000"), 1});
    }));
    const Snapshot after = snapshot();
    EXPECT_TRUE(after.at(QStringLiteral("money")).join('\n').contains(QStringLiteral("|Наличные|2024-03-05|Перевод на счет: Наличные|")));
    history().undo(*m_db, undoRules());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(checkFile(*m_db).totals.empty());
    history().redo(*m_db, undoRules());
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(checkFile(*m_db).totals.empty());
}

TEST_F(UndoTest, AConflictingStepIsRefusedWithNothingApplied)
{
    const struct { const char* what; const char* elsewhere; bool undo; } cases[] = {
        {"the receiving half changed", "UPDATE money SET \"Приход\" = 99 WHERE \"Счет\" = 'Карта'", true},
        {"the receiving half deleted", "DELETE FROM money WHERE \"Счет\" = 'Карта'", true},
        {"a changed balance changed again", "UPDATE accounts SET \"Начальный баланс\" = 7 WHERE ID = 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(QString::fromLatin1(c.what) + QStringLiteral(".vxl"));
        ASSERT_TRUE(act(QStringLiteral("счет"), [&] {
            changeAccount(*m_db, 2, {QStringLiteral("Карта"), QStringLiteral("55.00"), 1});
        }));
        ASSERT_TRUE(act(QStringLiteral("создание перевода"),
                        [&] { createEntry(*m_db, kWallet, transfer(kWallet, kCard, rub(30))); }));
        if (!c.undo) {
            history().undo(*m_db, undoRules());
            history().undo(*m_db, undoRules());
        }
        execElsewhere(c.elsewhere);
        const Snapshot before = snapshot();
        try {
            c.undo ? history().undo(*m_db, undoRules()) : history().redo(*m_db, undoRules());
            ADD_FAILURE() << "not refused";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.message().contains(c.undo ? QStringLiteral("«создание перевода» отменить нельзя")
                                                    : QStringLiteral("«счет» повторить нельзя")))
                << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
        if (c.undo) {
            EXPECT_EQ(history().undoName(), QStringLiteral("счет")); // the refused step is gone
            history().undo(*m_db, undoRules());                                   // the one below it still works
            EXPECT_EQ(tableRows("accounts").at(1), QStringLiteral("2|Карта|5000|1"));
        } else {
            EXPECT_FALSE(history().canRedo());
        }
    }
}

// Another copy of the program writes, between a step and its undo or redo, rows that name the
// step's accounts. A changeset sees only its own rows; taking the step anyway would leave a
// transfer half or a plan naming an account that is gone, two accounts of one name, or entries
// carried off with a rename that never moved them. Each is refused with nothing applied.
TEST_F(UndoTest, RowsASecondCopyWroteAroundTheStepsAccountsRefuseIt)
{
    const QString renamed = QStringLiteral("Сейф2");
    const auto renameWallet = [&] {
        changeAccount(*m_db, accountId(kWallet), {renamed, QStringLiteral("1000.00"), 1});
    };
    const auto deleteWallet = [&] { deleteAccount(*m_db, accountId(kWallet)); };
    const auto deleteWalletEntry = [&] {
        deleteEntry(*m_db, m_db->sql().execAndGet("SELECT ID FROM money WHERE \"Описание\" = 'Продукты'").getInt64());
    };
    const struct {
        const char* what;
        std::function<void()> step;
        std::function<void(Database&)> elsewhere;
        bool redo; // undone first, then the other copy writes, then redone
    } cases[] = {
        {"a transfer to the new name", renameWallet,
         [&](Database& b) { createEntry(b, kCard, transfer(kCard, renamed, rub(30))); }, false},
        {"an income on the new name", renameWallet,
         [&](Database& b) { createEntry(b, renamed, income(QStringLiteral("Премия"), rub(5))); }, false},
        {"a plan on the new name", renameWallet,
         [&](Database& b) {
             createPlan(b, {PlanType::Income, kDay, renamed, QStringLiteral("Премия"), rub(5)});
         }, false},
        {"a new account under the old name", renameWallet,
         [&](Database& b) { createAccount(b, {kWallet, QString(), 1}); }, false},
        {"an income on the old name before a redo", renameWallet,
         [&](Database& b) { createEntry(b, kWallet, income(QStringLiteral("Премия"), rub(5))); }, true},
        {"a deleted account's name taken again", deleteWallet,
         [&](Database& b) { createAccount(b, {QStringLiteral("кошелек"), QString(), 1}); }, false},
        {"the account of a deleted entry deleted", deleteWalletEntry,
         [&](Database& b) { deleteAccount(b, accountId(kWallet)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(QString::fromLatin1(c.what) + QStringLiteral(".vxl"));
        ASSERT_TRUE(act(QStringLiteral("шаг"), c.step));
        if (c.redo)
            history().undo(*m_db, undoRules());
        {
            const std::unique_ptr<Database> other = Database::open(m_db->path());
            c.elsewhere(*other);
        }
        const Snapshot before = snapshot();
        try {
            c.redo ? history().redo(*m_db, undoRules()) : history().undo(*m_db, undoRules());
            ADD_FAILURE() << "not refused";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.message().contains(c.redo ? QStringLiteral("«шаг» повторить нельзя")
                                                    : QStringLiteral("«шаг» отменить нельзя")))
                << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(checkFile(*m_db).totals.empty());
    }
}

} // namespace
