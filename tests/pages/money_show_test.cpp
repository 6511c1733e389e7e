/*
 * Drives the account register page through its widgets the way a user would, with keys, clicks and
 * typed text, and checks both what it shows and what it writes to the household file. The Book
 * helper writes the starting data straight through the store and reads the money table back as one
 * pipe-separated string per row, so each check compares against what is stored rather than against
 * the page's own model. Most tests build a fresh fixture, fill a household (usually the three
 * accounts from threeAccounts), let the Book go out of scope, then open the register for one
 * account. Messages and questions go to the fixture's prompter, which records them as "title|text"
 * and answers questions from a queued list.
 */
#include "controls/grid.h"
#include "controls/text_line.h"
#include "file/database.h"
#include "file/household.h"
#include "frame/hint.h"
#include "frame/main_window.h"
#include "frame/navigation_bar.h"
#include "frame/notices.h"
#include "pages/accounts/money_editor.h"
#include "pages/accounts/money_show_page.h"
#include "pages/accounts/register_model.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/budget.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/kinds.h"
#include "store/limits.h"
#include "support/entry_builders.h"
#include "support/statement_counter.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>
#include <functional>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using namespace vx;
using pages::MoneyShowPage;
using pages::RegisterModel;
using store::Money;
using test::child;
using test::labelText;
using test::typeText;
using test::WidgetFixture;
using vx::test::kWallet;
using vx::test::kCard;
using vx::test::kDollars;

namespace {
// Default date for entries written by the tests; later days are reached with addDays. The editor
// itself starts on test::kTestToday, which is 2026-12-13 as the stored rows show, so entries typed
// in the panel sort after those dated kDay.
const QDate kDay(2026, 12, 1);

Money rub(double v)
{
    return Money::fromDouble(v);
}

// A household written through the store, read back row by row.
class Book {
public:
    // The Book owns its own open database. Tests wrap it in a block or use a temporary so that its
    // connection ends before the window opens the same file.
    explicit Book(const QString& path) : m_db(store::Database::open(path)) {}

    // Returns the new currency's ID for use as an account's currencyId. The rate is in rubles per
    // unit: at "28.65", 100 руб. shows as 3.49 $ and 10 $ pays 286.50 руб.
    qint64 currency(const QString& name, const QString& sign, const QString& rate)
    {
        return store::createCurrency(*m_db, {name, sign, rate});
    }
    // Accounts left at currency 1 show their amounts in руб. throughout these tests.
    void account(const QString& name, const QString& start, qint64 currencyId = 1)
    {
        store::createAccount(*m_db, {name, start, currencyId});
    }
    // Returns the stored row's ID, which selectId and selectedId use to find the entry in the
    // grid.
    qint64 entry(const QString& account, store::EntryType type, const QString& kind, Money amount,
                 const QDate& date = kDay, const QString& comment = QString())
    {
        return store::createEntry(*m_db, account, test::moneyEntry(type, date, kind, amount, comment));
    }
    // Writes both halves through one call on the source account. The returned ID is that of the
    // paying half; the receiving half is written after it, as deleteAnsweredBothWays relies on.
    qint64 transfer(const QString& source, const QString& target, Money amount, const QDate& date = kDay)
    {
        return store::createEntry(*m_db, source, test::transferEntry(date, source, target, amount));
    }
    // A row the debt pages write: its description is reserved, so no editor may write it.
    qint64 debtRow(const QString& account, const QString& description, Money income, Money expense, const QDate& date)
    {
        // Goes around the store with a raw INSERT because the store's writers refuse reserved
        // descriptions. The columns are account, date, description, income and expense, and
        // amounts are bound in kopecks; an empty Money() leaves that side at zero.
        SQLite::Statement q(m_db->sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход")
                                            VALUES (?, ?, ?, ?, ?))");
        q.bind(1, account.toStdString());
        q.bind(2, store::isoDate(date).toStdString());
        q.bind(3, description.toStdString());
        q.bind(4, static_cast<int64_t>(income.kopecks()));
        q.bind(5, static_cast<int64_t>(expense.kopecks()));
        q.exec();
        // The last insert's rowid is the ID column, so the caller can select the row later.
        return m_db->sql().getLastInsertRowid();
    }
    // "ID|account|date|description|income/expense|comment" in ID order.
    QStringList rows()
    {
        // COALESCE turns a missing comment into an empty string, so every row ends with "|" plus
        // its comment. For example, a 250.5 income with comment "за декабрь" reads
        // "…|250.50/0.00|за декабрь".
        SQLite::Statement q(m_db->sql(), R"(SELECT ID, "Счет", "Дата", "Описание", "Приход", "Расход",
                                            COALESCE("Комментарий", '') FROM money ORDER BY ID)");
        QStringList out;
        while (q.executeStep())
            out << QStringLiteral("%1|%2|%3|%4|%5/%6|%7")
                       .arg(q.getColumn(0).getInt64())
                       .arg(QString::fromStdString(q.getColumn(1).getString()),
                            QString::fromStdString(q.getColumn(2).getString()),
                            QString::fromStdString(q.getColumn(3).getString()),
                            Money::fromKopecks(q.getColumn(4).getInt64()).text(),
                            Money::fromKopecks(q.getColumn(5).getInt64()).text(),
                            QString::fromStdString(q.getColumn(6).getString()));
        return out;
    }
    bool hasKind(store::KindBook book, const QString& kind) { return store::bookHasKind(*m_db, book, kind); }
    store::Database& db() { return *m_db; }

private:
    // Owns the connection; it closes when the Book is destroyed.
    std::unique_ptr<store::Database> m_db;
};

// Кошелек (руб., 100.00), Карта (руб.), Доллары ($ at 28.65).
QString threeAccounts(WidgetFixture& f)
{
    // The household starts empty: the dollar currency is created before the dollar account that
    // refers to its ID.
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    Book b(path);
    const qint64 usd = b.currency(QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("28.65"));
    b.account(kWallet, QStringLiteral("100"));
    b.account(kCard, QStringLiteral("0"));
    b.account(kDollars, QStringLiteral("10"), usd);
    return path;
}

// Waits for the window to become active because many checks read keyboard focus. A window that
// does not activate only logs a warning. The result is null if the navigation did not land on a
// register page.
MoneyShowPage* openRegister(WidgetFixture& f, const QString& path, const QString& account)
{
    auto& w = f.start(path);
    // An inactive window is not treated as a failure here; later focus checks would show it.
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    // The account's name is passed as the page's parameter; an unknown name still opens the page,
    // as emptyAndMissingAccounts shows.
    w.navigate(QStringLiteral("moneyshow"), account);
    f.settle();
    return qobject_cast<MoneyShowPage*>(w.currentPage());
}

controls::TextLineDecimal* amount(QWidget* page, const char* name)
{
    // Looks up an amount field by its object name; the register's amount fields are
    // TextLineDecimal1, 3 and 4.
    return child<controls::TextLineDecimal>(page, name);
}

// Enters the field as the user would (everything selected) and types over it.
void typeAmount(QWidget* page, const char* name, const QString& typed)
{
    auto* field = amount(page, name);
    // The click comes first so the field gets its own mouse handling; the explicit focus and
    // selectAll then make the typed text replace "0.00" instead of being appended to it.
    QTest::mouseClick(field->textBox(), Qt::LeftButton);
    field->textBox()->setFocus();
    field->textBox()->selectAll();
    QTest::keyClicks(field->textBox(), typed);
}

// Walks a drop-down list with the arrow keys until it shows the text.
void choose(QComboBox* combo, const QString& wanted)
{
    // Arrow keys, unlike setCurrentIndex, send each step through the combo's own key handling, so
    // the page reacts as it would for a user. A missing text fails QVERIFY2, which returns from
    // this helper only and leaves the combo untouched.
    combo->setFocus();
    const int target = combo->findText(wanted, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(wanted));
    // Steps one entry at a time towards the target, e.g. from index 0 to 2 with two Down presses.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// keyClicks takes Latin letters only: Cyrillic keys are sent with their text.
void typeKind(QWidget* page, const QString& kind)
{
    // Combo2 is the editable kind box; its line edit receives the text.
    auto* combo = child<QComboBox>(page, "Combo2");
    combo->setFocus();
    // Selecting first makes the new kind replace whatever the box held.
    combo->lineEdit()->selectAll();
    typeText(combo->lineEdit(), kind);
}

void press(QWidget* page, Qt::Key key)
{
    // With the window not active there may be no focus widget; the page then takes the key.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : page, key);
}

QStringList column(const RegisterModel* m, int c)
{
    // Returns the display text of one column in model row order; an empty cell comes back as an
    // empty string, which is how the tests check blank income or expense cells.
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

bool redRow(const RegisterModel* m, int row)
{
    // Every column from Date through Comment must carry the negative colour; a cell with no
    // foreground role gives an invalid colour, which does not match, so such a row counts as not
    // red.
    for (int c = RegisterModel::Date; c <= RegisterModel::Comment; ++c)
        if (m->index(row, c).data(Qt::ForegroundRole).value<QColor>() != RegisterModel::kNegative)
            return false;
    return true;
}

int selectedRow(MoneyShowPage* page)
{
    // selectedRows only lists rows whose every column is selected, so a partly selected row does
    // not count.
    const QModelIndexList rows = page->grid()->selectionModel()->selectedRows(RegisterModel::Date);
    // Returns -1 unless exactly one whole row is selected.
    return rows.size() == 1 ? rows.front().row() : -1;
}

// The whole row of the entry with that ID is selected.
qint64 selectedId(MoneyShowPage* page)
{
    const int row = selectedRow(page);
    // Maps the grid row to the entry's ID through the model's register; 0 stands for no single
    // selected row, so QVERIFY(id) catches an empty selection.
    return row < 0 ? 0 : page->model()->reg().id(size_t(row));
}

void selectId(MoneyShowPage* page, qint64 id)
{
    // indexOf gives an optional row; an ID that is not in this account's register fails the
    // QVERIFY below.
    const auto row = page->model()->reg().indexOf(id);
    QVERIFY(row);
    // The grid gets the focus first so that the keys the tests send next (Return, Delete) reach
    // it.
    page->grid()->setFocus();
    page->selectRow(int(*row));
}
} // namespace

// Each private slot is one test case; QTEST_MAIN at the end runs them in the order declared.
class MoneyShowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerLinesRedRowsAndEmptyCells();
    void emptyAndMissingAccounts();
    void currencyViewConvertsAndEditorShowsOwnCurrency();
    void sortAndCommentsSurviveARestart();
    void descendingKeepsTheSelectedRowInView();
    void columnWidthsAreTheUsersAndRemembered();
    void theDescriptionFillsTheRoomAndScrollsSidewaysWhenNarrow();
    void futureEntriesAreLighter();
    void anotherAccountIsChosenInThePanel();
    void createIncomeAndExpense();
    void anExpenseOverItsLimitSaysSoOnTheStatusLine();
    void newKindIsOfferedToItsBook();
    void transferConvertsBothWays();
    void transferChecksInTheirOrder();
    void transferOnlyWithTwoAccounts();
    void changeEachType();
    void deleteAnsweredBothWays();
    void debtRowsAreRefused();
    void editorRefusesHugeAmountsAndReservedKinds();
    void hintsExplainTheFields();
    void keyboardWalksTheEditor();
    void secondTransferClickKeepsWhatWasTyped();
    void typedDatesInTheEditor();
    void focusComesBackAfterRealMessagesAndHints();
    void descriptionKeepsAReadableWidth();
    void largeAmountsAreShownWhole();
    void modelPassesTheTester();
    void largeRegisterBuildsNothingPerRow();
    void switchesReadNothingAndWritesMatchAFreshRead();
    void largeAccountIsReadInTheBackground();
};

void MoneyShowTest::registerLinesRedRowsAndEmptyCells()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        // The balance walks from the 100.00 start: 100 - 150 = -50, then -50 + 30 = -20, then -20
        // + 80 = 60, which the Balance column and the end label both show.
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Продукты"), rub(150), kDay,
                QStringLiteral("рынок"));
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(30), kDay.addDays(1));
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Премия"), rub(80), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("money_show"));
    QCOMPARE(page->windowTitle(), kWallet);
    // The navigation bar's Label2 carries the account's name.
    QCOMPARE(f.window().bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), kWallet);
    // Both balance labels end with a space after the currency sign, so the comparisons carry it
    // too.
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Начальный остаток: 100.00 руб. "));
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 60.00 руб. "));
    QVERIFY(!page->noRecords()->isVisible());

    const RegisterModel* m = page->model();
    QCOMPARE(column(m, RegisterModel::Description),
             QStringList({QStringLiteral("Продукты"), QStringLiteral("Зарплата"), QStringLiteral("Премия")}));
    QCOMPARE(column(m, RegisterModel::Income),
             QStringList({QString(), QStringLiteral("30.00 руб."), QStringLiteral("80.00 руб.")}));
    QCOMPARE(column(m, RegisterModel::Expense), QStringList({QStringLiteral("150.00 руб."), QString(), QString()}));
    QCOMPARE(column(m, RegisterModel::Balance),
             QStringList({QStringLiteral("-50.00 руб."), QStringLiteral("-20.00 руб."), QStringLiteral("60.00 руб.")}));
    QCOMPARE(column(m, RegisterModel::Comment), QStringList({QStringLiteral("рынок"), QString(), QString()}));
    // Red while the balance is below zero, back to normal once it is not.
    QVERIFY(redRow(m, 0));
    QVERIFY(redRow(m, 1));
    QVERIFY(!redRow(m, 2));
    // A non-negative row has no foreground colour at all rather than an explicit default one.
    QVERIFY(!m->index(2, RegisterModel::Balance).data(Qt::ForegroundRole).isValid());
    // The balance column has a caption of its own in the header.
    QCOMPARE(m->headerData(RegisterModel::Balance, Qt::Horizontal).toString(), QStringLiteral("Остаток"));

    // The newest entry selected, the grid in front; ID and account hidden, 315-twip rows.
    QCOMPARE(selectedRow(page), 2);
    QVERIFY(page->grid()->hasFocus());
    QVERIFY(page->grid()->isColumnHidden(RegisterModel::Id));
    QVERIFY(page->grid()->isColumnHidden(RegisterModel::Account));
    QVERIFY(!page->grid()->isColumnHidden(RegisterModel::Comment));
    // The date column must be at least as wide as a full date in the grid's own font.
    QVERIFY(page->grid()->columnWidth(RegisterModel::Date) >=
            page->grid()->fontMetrics().horizontalAdvance(QStringLiteral("13.12.2026")));
    // 315 twips at 15 twips per pixel (96 dpi) is 21 pixels.
    QCOMPARE(page->grid()->rowHeight(0), 21);
    QVERIFY(!page->editor()->isVisible());
    QVERIFY(child<QWidget>(page, "Command1")->isVisible());
    // On this page GoHome is available while SaveBmp is not.
    QVERIFY(f.window().action(frame::Command::GoHome)->isEnabled());
    QVERIFY(!f.window().action(frame::Command::SaveBmp)->isEnabled());
    // No question was asked and none was expected.
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::emptyAndMissingAccounts()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kDollars);
    // An existing account without entries shows the no-records label, and its start balance keeps
    // the $ sign.
    QVERIFY(page->noRecords()->isVisible());
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Начальный остаток: 10.00 $ "));
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 10.00 ")); // no sign
    QCOMPARE(page->model()->rowCount(), 0);

    // A name from an old history entry: an empty grid and no panel.
    f.window().navigate(QStringLiteral("moneyshow"), QStringLiteral("Сейф"));
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    // The no-records label stays hidden here, unlike for an existing empty account, and the
    // account box has no current entry.
    QVERIFY(!page->noRecords()->isVisible());
    QCOMPARE(page->model()->rowCount(), 0);
    QCOMPARE(labelText(page, "Label1"), QString());
    QCOMPARE(child<QComboBox>(page, "Combo5")->currentIndex(), -1);
    // Nothing can be written for it.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(!page->editor()->isVisible());
}

void MoneyShowTest::currencyViewConvertsAndEditorShowsOwnCurrency()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(100));
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Еда"), rub(50), kDay.addDays(1));
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Кафе"), rub(20), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    auto* view = child<QComboBox>(page, "Combo1");
    // Combo1 is the view currency: entry 0 is the default, and the dollar currency stands at entry
    // 2.
    QCOMPARE(view->itemText(0), QStringLiteral("По умолчанию"));
    QCOMPARE(view->itemText(2), QStringLiteral("Доллар"));
    // Row 1 is selected before the switch to show that a currency change keeps the selected row
    // number.
    page->selectRow(1);
    choose(view, QStringLiteral("Доллар"));
    // 100.00 руб. / 28.65 = 3.4904, shown as 3.49 $. The 100.00 start balance converts the same
    // way.
    QCOMPARE(page->model()->index(0, RegisterModel::Income).data().toString(), QStringLiteral("3.49 $"));
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Начальный остаток: 3.49 $ "));
    QCOMPARE(selectedRow(page), 1); // the same row number

    // The editor works on the account's own currency and gives the view back when it closes.
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(page->editor()->isVisible());
    // Opening the editor forces the view back to entry 0 and locks the view box and the grid, so
    // the panel always edits in the account's own currency.
    QCOMPARE(view->currentIndex(), 0);
    QVERIFY(!view->isEnabled());
    QVERIFY(!page->grid()->isEnabled());
    QVERIFY(!child<QWidget>(page, "Command1")->isVisible());
    // The grid shows rubles again while the editor is open, and the panel's currency label
    // matches.
    QCOMPARE(page->model()->index(0, RegisterModel::Income).data().toString(), QStringLiteral("100.00 руб."));
    QCOMPARE(child<QLabel>(page, "valuta")->text(), QStringLiteral("руб."));
    QVERIFY(child<QDateEdit>(page, "DTPicker1")->hasFocus());
    // Esc closes the panel without writing, restores view entry 2, re-enables the grid, gives it
    // the focus and keeps row 1 selected.
    press(page, Qt::Key_Escape);
    QVERIFY(!page->editor()->isVisible());
    QCOMPARE(view->currentIndex(), 2);
    QVERIFY(view->isEnabled());
    QVERIFY(page->grid()->isEnabled());
    QVERIFY(page->grid()->hasFocus());
    QCOMPARE(selectedRow(page), 1);
    QCOMPARE(page->model()->index(0, RegisterModel::Income).data().toString(), QStringLiteral("3.49 $"));
}

void MoneyShowTest::sortAndCommentsSurviveARestart()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    qint64 middle = 0;
    {
        Book b(path);
        // Three incomes of 1, 2 and 3 on successive days; middle is the ID of "b".
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("a"), rub(1), kDay);
        middle = b.entry(kWallet, store::EntryType::Income, QStringLiteral("b"), rub(2), kDay.addDays(1));
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("c"), rub(3), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    // Option4 (ascending) and Check1 (comments shown) are the page's starting state.
    QVERIFY(child<QRadioButton>(page, "Option4")->isChecked());
    QVERIFY(child<QCheckBox>(page, "Check1")->isChecked());
    selectId(page, middle);
    // Option5 turns the order to descending; the selected entry follows its row to its new place.
    QTest::mouseClick(child<QRadioButton>(page, "Option5"), Qt::LeftButton);
    QCOMPARE(column(page->model(), RegisterModel::Description),
             QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(selectedId(page), middle);
    // Descending still counts the balance from the oldest entry.
    QCOMPARE(page->model()->index(0, RegisterModel::Balance).data().toString(), QStringLiteral("106.00 руб."));

    // A click on the caption toggles the box; the amounts take some of the comments' room.
    const int narrow = page->grid()->columnWidth(RegisterModel::Income);
    QTest::mouseClick(child<QLabel>(page, "Label15"), Qt::LeftButton);
    QVERIFY(!child<QCheckBox>(page, "Check1")->isChecked());
    QVERIFY(page->grid()->isColumnHidden(RegisterModel::Comment));
    QVERIFY(page->grid()->columnWidth(RegisterModel::Income) > narrow);

    // Restarting the fixture checks that the order and the comments box are read back from the
    // settings.
    f.restart();
    QCOMPARE(
        QSettings(QStringLiteral("Vexalor5"), QStringLiteral("Vexalor5")).value(QStringLiteral("View/Sort")).toString(),
        QStringLiteral("0"));
    f.window().navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    QVERIFY(child<QRadioButton>(page, "Option5")->isChecked());
    QVERIFY(!child<QCheckBox>(page, "Check1")->isChecked());
    QVERIFY(page->grid()->isColumnHidden(RegisterModel::Comment));
    QCOMPARE(page->model()->index(0, RegisterModel::Description).data().toString(), QStringLiteral("c"));
    // After the restart the newest entry is selected again, now at row 0.
    QCOMPARE(selectedRow(page), 0); // the newest entry, first in descending order

    // The box and the order are put back and restarted once more, to show the ascending choice is
    // stored too.
    QTest::mouseClick(child<QCheckBox>(page, "Check1"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(page, "Option4"), Qt::LeftButton);
    f.restart();
    f.window().navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    QVERIFY(child<QRadioButton>(page, "Option4")->isChecked());
    QVERIFY(child<QCheckBox>(page, "Check1")->isChecked());
}

void MoneyShowTest::descendingKeepsTheSelectedRowInView()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        // 120 entries dated kDay back to 119 days before it, so the grid is taller than its
        // viewport and the selected row has to be scrolled to.
        for (int i = 0; i < 120; ++i)
            b.entry(kWallet, store::EntryType::Income, QStringLiteral("Запись %1").arg(i), rub(1), kDay.addDays(-i));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    auto* grid = page->grid();
    // True when the current cell lies wholly within the visible area of the grid.
    const auto inView = [grid] {
        return grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()));
    };
    // Each way round: the newest row, selected, moves to the other end and stays in sight.
    for (const char* option : {"Option5", "Option4"}) {
        // On each pass the page's selection going in is the newest entry; after the click it must
        // be the same entry and still visible.
        const qint64 id = selectedId(page);
        QVERIFY(id);
        QTest::mouseClick(child<QRadioButton>(page, option), Qt::LeftButton);
        f.settle();
        QCOMPARE(selectedId(page), id);
        QVERIFY2(inView(), option);
    }
}

void MoneyShowTest::columnWidthsAreTheUsersAndRemembered()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    // The temporary Book closes at the end of this statement, before the page opens.
    Book(path).entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(123456.78), kDay,
                     QStringLiteral("за ноябрь и декабрь"));
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QHeaderView* header = page->grid()->horizontalHeader();
    // The amount columns can be resized by the user.
    QCOMPARE(header->sectionResizeMode(RegisterModel::Income), QHeaderView::Interactive);
    const QModelIndex income = page->model()->index(0, RegisterModel::Income);
    // cutText is empty while the cell shows its whole text; the page widened the column to fit 123
    // 456.78 руб.
    QVERIFY(page->grid()->cutText(income).isEmpty()); // widened to show the amount whole

    // The user narrows the amount: the cut cell shows its whole text as a tooltip.
    header->resizeSection(RegisterModel::Income, 30);
    QCOMPARE(page->grid()->cutText(income), QStringLiteral("123") + QChar(store::kGroupSpace) + QStringLiteral("456.78 руб."));
    const QRect cell = page->grid()->visualRect(income);
    // Sends the tooltip request straight to the viewport at the cell's centre; QTRY waits because
    // the tooltip is shown asynchronously.
    QHelpEvent help(QEvent::ToolTip, cell.center(), page->grid()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(page->grid()->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("123") + QChar(store::kGroupSpace) + QStringLiteral("456.78 руб."));

    // The width is kept for the page and wins over the page's own after a restart.
    header->resizeSection(RegisterModel::Date, 140);
    f.restart();
    f.window().navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    QCOMPARE(page->grid()->columnWidth(RegisterModel::Income), 30);
    QCOMPARE(page->grid()->columnWidth(RegisterModel::Date), 140);
    // Another page keeps widths of its own.
    f.window().navigate(QStringLiteral("plan"));
    f.settle();
    // The plans page's grid must not have taken the register's 140 width, since each page keeps
    // widths of its own.
    auto* plans = f.window().currentPage()->findChild<controls::Grid*>();
    QVERIFY(plans);
    QVERIFY(plans->columnWidth(1) != 140);
}

void MoneyShowTest::theDescriptionFillsTheRoomAndScrollsSidewaysWhenNarrow()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    Book(path).entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(123456.78), kDay);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    controls::Grid* grid = page->grid();
    QHeaderView* header = grid->horizontalHeader();
    // Adds up the widths of the columns the grid shows; hidden ones such as ID and account are
    // skipped.
    const auto columnsWidth = [&] {
        int sum = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!grid->isColumnHidden(c))
                sum += header->sectionSize(c);
        return sum;
    };
    auto& w = f.window();
    // Leaves any maximized state so the resize below takes effect.
    w.showNormal();
    w.resize(1300, 700);
    f.settle();
    // Room to spare: the description takes what the other columns leave, also after a drag.
    QCOMPARE(columnsWidth(), grid->viewport()->width());
    const int description = header->sectionSize(RegisterModel::Description);
    // Widening the date by 50 takes the same 50 from the description, so the total still equals
    // the viewport width.
    header->resizeSection(RegisterModel::Date, header->sectionSize(RegisterModel::Date) + 50);
    QCOMPARE(header->sectionSize(RegisterModel::Description), description - 50);
    QCOMPARE(columnsWidth(), grid->viewport()->width());
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

    // A narrow window: the page stays within it, the description stays readable and the grid
    // scrolls sideways instead.
    w.resize(560, 600);
    f.settle();
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    QVERIFY2(header->sectionSize(RegisterModel::Description) >= 140,
             qPrintable(QString::number(header->sectionSize(RegisterModel::Description))));
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    QVERIFY(grid->isVisibleTo(page) && grid->width() < 560);

    // Wide again: everything in sight.
    w.resize(1300, 700);
    f.settle();
    QCOMPARE(columnsWidth(), grid->viewport()->width());
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void MoneyShowTest::futureEntriesAreLighter()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        // Balances: 100 + 5 = 105 today, 105 - 500 = -395 tomorrow, -395 + 1000 = 605 a month on.
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Сегодня"), rub(5), test::kTestToday);
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Завтра"), rub(500), test::kTestToday.addDays(1));
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Через месяц"), rub(1000), test::kTestToday.addMonths(1));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    const RegisterModel* m = page->model();
    const auto colour = [m](int row) { return m->index(row, RegisterModel::Description).data(Qt::ForegroundRole); };
    // An entry dated today is drawn like any past one, with no colour and no tooltip.
    QVERIFY(!colour(0).isValid()); // today's entry as any other
    QVERIFY(m->index(0, RegisterModel::Description).data(Qt::ToolTipRole).isNull());
    // Tomorrow's row is both negative and in the future, which gives it the red-later colour.
    QCOMPARE(colour(1).value<QColor>(), pages::RegisterTableModel::kRedLater); // below zero and yet to come
    QCOMPARE(colour(2).value<QColor>(), pages::RegisterTableModel::kLater);
    // A future row's date tooltip says it is already counted in the balance.
    QVERIFY(m->index(2, RegisterModel::Date).data(Qt::ToolTipRole).toString().contains(QStringLiteral("учтена в остатке")));
    // The balance on the accounts page counts them all, which the lighter rows explain.
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 605.00 руб. "));
}

void MoneyShowTest::anotherAccountIsChosenInThePanel()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        b.entry(kCard, store::EntryType::Income, QStringLiteral("Кэшбэк"), rub(5));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    auto* accounts = child<QComboBox>(page, "Combo5");
    // The account box lists all three accounts in Russian alphabetical order: Доллары, Карта,
    // Кошелек.
    QCOMPARE(accounts->count(), 3);
    QCOMPARE(accounts->itemText(0), kDollars); // Russian order
    QCOMPARE(accounts->currentText(), kWallet);
    // Switching accounts in the panel must not add a history entry, so the size is taken first.
    const int historySize = f.window().history().size();
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(page->editor()->isVisible());
    // Choosing another account while the editor is open closes it and reloads the page for that
    // account in place.
    choose(accounts, kCard);
    QVERIFY(!page->editor()->isVisible());
    QCOMPARE(page->account(), kCard);
    QCOMPARE(f.window().bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), kCard);
    QCOMPARE(column(page->model(), RegisterModel::Description), QStringList{QStringLiteral("Кэшбэк")});
    // Карта starts at 0, so its one 5.00 cashback income gives an end balance of 5.00.
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 5.00 руб. "));
    QCOMPARE(selectedRow(page), 0);
    QCOMPARE(f.window().history().size(), historySize);
}

void MoneyShowTest::createIncomeAndExpense()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // An account without entries starts with an expense, the commonest entry.
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Расход"));
    // Option1 is income, Option2 expense and Option3 transfer.
    QTest::mouseClick(child<QPushButton>(page, "Option1"), Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Приход"));
    QCOMPARE(child<QDateEdit>(page, "DTPicker1")->date(), test::kTestToday);
    QCOMPARE(amount(page, "TextLineDecimal1")->text(), QStringLiteral("0.00"));

    // A zero amount is refused and the panel stays.
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Внимание!|Сумма не может быть нулевой.")});
    QVERIFY(page->editor()->isVisible());
    QVERIFY(amount(page, "TextLineDecimal1")->textBox()->hasFocus());

    // The new household's income book already knows "Зарплата", so no question about adding it is
    // asked.
    typeKind(page, QStringLiteral("Зарплата")); // in the new household's book: nothing asked
    typeAmount(page, "TextLineDecimal1", QStringLiteral("250.5"));
    auto* comment = child<QLineEdit>(page, "Text1");
    comment->setFocus();
    typeText(comment, QStringLiteral("за декабрь"));
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());
    QVERIFY(f.prompter.questions.isEmpty());
    Book b(path);
    QStringList rows = b.rows();
    QCOMPARE(rows.size(), 1);
    // The date is kTestToday, the editor's default; 100.00 + 250.50 = 350.50 is the new end
    // balance.
    QVERIFY2(rows[0].endsWith(QStringLiteral("|Кошелек|2026-12-13|Зарплата|250.50/0.00|за декабрь")),
             qPrintable(rows[0]));
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 350.50 руб. "));
    // The written entry becomes the selected row and the grid gets the focus back.
    QCOMPARE(selectedId(page), rows[0].section(u'|', 0, 0).toLongLong());
    QVERIFY(page->grid()->hasFocus());

    // The next entry starts as the last one written here; the expense has its own book.
    QTest::mouseClick(child<QPushButton>(page, "Command1"), Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Приход"));
    QTest::mouseClick(child<QPushButton>(page, "Option2"), Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Расход"));
    // The kind box changes to the expense book, which holds "Продукты".
    QVERIFY(child<QComboBox>(page, "Combo2")->findText(QStringLiteral("Продукты")) >= 0);
    auto* date = child<QDateEdit>(page, "DTPicker1");
    date->setDate(QDate(2026, 11, 30));
    typeKind(page, QStringLiteral("Продукты"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("300"));
    // Command5 saves like Return does.
    QTest::mouseClick(child<QPushButton>(page, "Command5"), Qt::LeftButton);
    rows = b.rows();
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[1].endsWith(QStringLiteral("|Кошелек|2026-11-30|Продукты|0.00/300.00|")), qPrintable(rows[1]));
    // The older date comes first; the balance turns red there and back after the income.
    QCOMPARE(selectedRow(page), 0);
    QVERIFY(redRow(page->model(), 0));
    QVERIFY(!redRow(page->model(), 1));

    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // The last type written is now expense, and the kind box starts empty.
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Расход"));
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QString());
    // Command4 closes the panel without writing, so the table still holds two rows.
    QTest::mouseClick(child<QPushButton>(page, "Command4"), Qt::LeftButton);
    QVERIFY(!page->editor()->isVisible());
    QCOMPARE(b.rows().size(), 2);
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::anExpenseOverItsLimitSaysSoOnTheStatusLine()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        // A 1000.00 limit on "Продукты" expenses for December 2026.
        store::setLimit(b.db(), QDate(2026, 12, 1), store::MoneySide::Expense, QStringLiteral("Продукты"), rub(1000), 1);
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    // Writes one December expense on "Продукты" through the panel and checks the panel closed.
    const auto spend = [&](const QString& amountText) {
        QTest::keyClick(page->grid(), Qt::Key_Insert);
        QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Расход"));
        typeKind(page, QStringLiteral("Продукты"));
        typeAmount(page, "TextLineDecimal1", amountText);
        press(page, Qt::Key_Return);
        QVERIFY(!page->editor()->isVisible());
    };
    // 800 stays within 1000, so the status line stays empty.
    spend(QStringLiteral("800"));
    QCOMPARE(frame::statusText(page), QString()); // within the limit: nothing said
    // 800 + 1700 = 2500 spent against 1000, so the status line reports 1 500.00 over.
    spend(QStringLiteral("1700"));
    QCOMPARE(frame::statusText(page),
             QStringLiteral("Продукты: превышен бюджет декабря на 1") + QChar(store::kGroupSpace) + QStringLiteral("500.00 руб."));
    QVERIFY(f.prompter.messages.isEmpty()); // no box to close
}

void MoneyShowTest::newKindIsOfferedToItsBook()
{
    // One case for each book: the type button, the book to look in, the answer given and the exact
    // question expected.
    const struct {
        const char* option;
        store::KindBook book;
        bool answer;
        const char* question;
    } cases[] = {
        {"Option1", store::KindBook::Income, true,
         "Справочник прихода|Введенный Вами вид прихода отсутсвует в справочнике видов прихода.\n"
         "Желаете добавить его в справочник?"},
        {"Option2", store::KindBook::Expense, false,
         "Справочник расхода|Введенный Вами вид расхода отсутсвует в справочнике видов расхода.\n"
         "Желаете добавить его в справочник?"},
    };
    // Each case builds its own household, so the kind added in one case is not there in the other.
    for (const auto& c : cases) {
        WidgetFixture f;
        const QString path = threeAccounts(f);
        MoneyShowPage* page = openRegister(f, path, kWallet);
        QTest::keyClick(page->grid(), Qt::Key_Insert);
        QTest::mouseClick(child<QPushButton>(page, c.option), Qt::LeftButton);
        typeKind(page, QStringLiteral("Лотерея"));
        typeAmount(page, "TextLineDecimal1", QStringLiteral("7"));
        // The queued answer decides whether the unknown kind joins the book.
        f.prompter.answers = {c.answer};
        press(page, Qt::Key_Return);
        QCOMPARE(f.prompter.questions, QStringList{QString::fromUtf8(c.question)});
        Book b(path);
        QCOMPARE(b.hasKind(c.book, QStringLiteral("Лотерея")), c.answer);
        // The entry is written either way.
        QCOMPARE(b.rows().size(), 1);
        QVERIFY(b.rows()[0].contains(QStringLiteral("|Лотерея|")));
        QVERIFY(!page->editor()->isVisible());

        // Known now, or still declined: asked again only while the book lacks it.
        QTest::keyClick(page->grid(), Qt::Key_Insert);
        typeKind(page, QStringLiteral("Лотерея"));
        typeAmount(page, "TextLineDecimal1", QStringLiteral("1"));
        f.prompter.answers = {false};
        press(page, Qt::Key_Return);
        QCOMPARE(f.prompter.questions.size(), c.answer ? 1 : 2);
        f.prompter.answers.clear();
        QVERIFY(f.prompter.unexpected.isEmpty());
    }
}

void MoneyShowTest::transferConvertsBothWays()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // The amount typed as income or expense is carried into the transfer's first amount field when
    // the type changes.
    typeAmount(page, "TextLineDecimal1", QStringLiteral("5"));
    QTest::mouseClick(child<QPushButton>(page, "Option3"), Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Перевод"));
    QVERIFY(child<QWidget>(page, "Picture3")->isVisible());
    QVERIFY(!child<QWidget>(page, "Picture4")->isVisible());
    // The source starts as the page's account; the target box starts empty.
    QCOMPARE(child<QComboBox>(page, "Combo4")->currentText(), kWallet);         // the source is this account
    QCOMPARE(amount(page, "TextLineDecimal3")->text(), QStringLiteral("5.00")); // carried over
    QCOMPARE(labelText(page, "valuta1"), QStringLiteral("руб."));
    QVERIFY(!amount(page, "TextLineDecimal4")->isVisible());

    // Same currency: one amount field.
    choose(child<QComboBox>(page, "Combo3"), kCard);
    QVERIFY(!amount(page, "TextLineDecimal4")->isVisible());
    QVERIFY(!child<QLabel>(page, "ravno")->isVisible());

    choose(child<QComboBox>(page, "Combo3"), kDollars);
    QVERIFY(amount(page, "TextLineDecimal4")->isVisible());
    QCOMPARE(labelText(page, "valuta2"), QStringLiteral("$"));
    // Typing in either field converts into the other: 100 / 28.65 = 3.49 $, and 10 × 28.65 =
    // 286.50 руб.
    typeAmount(page, "TextLineDecimal3", QStringLiteral("100"));
    QCOMPARE(amount(page, "TextLineDecimal4")->text(), QStringLiteral("3.49"));
    typeAmount(page, "TextLineDecimal4", QStringLiteral("10"));
    QCOMPARE(amount(page, "TextLineDecimal3")->text(), QStringLiteral("286.50"));
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());

    Book b(path);
    const QStringList rows = b.rows();
    QCOMPARE(rows.size(), 2);
    // Two rows are written: an expense on the source with "Перевод на счет: Доллары" and an income
    // on the target with "Перевод со счета: Кошелек". Each row's amount is in its own account's
    // currency.
    QVERIFY2(rows[0].endsWith(QStringLiteral("|Кошелек|2026-12-13|Перевод на счет: Доллары|0.00/286.50|")),
             qPrintable(rows[0]));
    QVERIFY2(rows[1].endsWith(QStringLiteral("|Доллары|2026-12-13|Перевод со счета: Кошелек|10.00/0.00|")),
             qPrintable(rows[1]));
    QCOMPARE(selectedId(page), rows[0].section(u'|', 0, 0).toLongLong());
    // 100.00 - 286.50 = -186.50 on the wallet.
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: -186.50 руб. "));

    // The next entry starts as a transfer, the type last written here, with nothing chosen.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Перевод"));
    // A new transfer starts with the type last written, but not with the last target.
    QCOMPARE(child<QComboBox>(page, "Combo3")->currentIndex(), -1);
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::transferChecksInTheirOrder()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QTest::mouseClick(child<QPushButton>(page, "Option3"), Qt::LeftButton);
    auto* source = child<QComboBox>(page, "Combo4");
    auto* target = child<QComboBox>(page, "Combo3");

    // The checks run in a fixed order and stop at the first that fails: target missing, target
    // equal to source, then a zero amount.
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.last(),
             QStringLiteral("Внимание!|Выберите счет на который вы хотите произвести перевод."));
    QVERIFY(target->hasFocus());
    choose(target, kWallet);
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.last(), QStringLiteral("Внимание!|Нельзя перевести деньги на один и тот же счет."));
    // In create mode a same-account transfer puts the focus on the target; in change mode it goes
    // to the source, as changeEachType shows.
    QVERIFY(target->hasFocus()); // create mode
    choose(target, kCard);
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.last(), QStringLiteral("Внимание!|Сумма не может быть нулевой."));
    QVERIFY(amount(page, "TextLineDecimal3")->textBox()->hasFocus());
    // Exactly three messages, one per check, and nothing written to the table.
    QCOMPARE(f.prompter.messages.size(), 3);
    QVERIFY(page->editor()->isVisible());
    QCOMPARE(source->currentText(), kWallet);
    QVERIFY(Book(path).rows().isEmpty());
}

void MoneyShowTest::transferOnlyWithTwoAccounts()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("one.vxl"));
    // A household with a single account.
    Book(path).account(kWallet, QStringLiteral("0"));
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(page->editor()->isVisible());
    // A transfer needs a second account, so its button is disabled while expense stays available.
    QVERIFY(!child<QPushButton>(page, "Option3")->isEnabled());
    QVERIFY(child<QPushButton>(page, "Option2")->isEnabled());
    press(page, Qt::Key_Escape);

    // The page is opened again so it reads the account list with the new Карта.
    Book(path).account(kCard, QStringLiteral("0"));
    f.window().navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(child<QPushButton>(page, "Option3")->isEnabled());
}

void MoneyShowTest::changeEachType()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    qint64 income = 0, expense = 0, transfer = 0;
    {
        Book b(path);
        // Entries on kDay, kDay+1 and kDay+2; their IDs are kept to select them later.
        income = b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(100), kDay,
                         QStringLiteral("аванс"));
        expense = b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Долг потрачен, у брата"), rub(40),
                          kDay.addDays(1));
        transfer = b.transfer(kWallet, kDollars, rub(100), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);

    // Income: Enter opens it with its fields.
    selectId(page, income);
    // Return on a selected row opens it for change with all its fields filled, the date focused
    // first.
    QTest::keyClick(page->grid(), Qt::Key_Return);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Изменить запись - Приход"));
    QVERIFY(child<QPushButton>(page, "Option1")->isChecked());
    QCOMPARE(child<QDateEdit>(page, "DTPicker1")->date(), kDay);
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("Зарплата"));
    QCOMPARE(amount(page, "TextLineDecimal1")->text(), QStringLiteral("100.00"));
    QCOMPARE(child<QLineEdit>(page, "Text1")->text(), QStringLiteral("аванс"));
    QVERIFY(child<QDateEdit>(page, "DTPicker1")->hasFocus());
    typeAmount(page, "TextLineDecimal1", QStringLiteral("120"));
    press(page, Qt::Key_Return);
    Book b(path);
    // The change is written in place: the same ID with 120.00 instead of 100.00, the comment kept.
    QVERIFY(b.rows()[0].startsWith(QString::number(income) +
                                   QStringLiteral("|Кошелек|2026-12-01|Зарплата|120.00/0.00|аванс")));
    QCOMPARE(selectedId(page), income);

    // A debt's spent money is an ordinary expense; a double click opens it and it may become income.
    const auto expenseRow = page->model()->reg().indexOf(expense);
    const QRect cell = page->grid()->visualRect(page->model()->index(int(*expenseRow), RegisterModel::Description));
    // As the window system sends it: a click, then the double click and its release.
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(page->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(page->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Изменить запись - Расход"));
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("Долг потрачен, у брата"));
    // Switching the type keeps the kind text.
    QTest::mouseClick(child<QPushButton>(page, "Option1"), Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Изменить запись - Приход"));
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("Долг потрачен, у брата"));
    // The kind is not in the income book, so the question about adding it is answered no.
    f.prompter.answers = {false};
    QTest::mouseClick(child<QPushButton>(page, "Command5"), Qt::LeftButton);
    // The same ID now holds 40.00 as income.
    QVERIFY(b.rows()[1].startsWith(QString::number(expense) +
                                   QStringLiteral("|Кошелек|2026-12-02|Долг потрачен, у брата|40.00/0.00|")));

    // Transfer: both amounts shown, a new amount converted, both halves written anew.
    selectId(page, transfer);
    // Enter on the keypad opens a row just as Return does.
    QTest::keyClick(page->grid(), Qt::Key_Enter);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Изменить запись - Перевод"));
    QVERIFY(child<QDateEdit>(page, "DTPicker3")->hasFocus());
    QCOMPARE(child<QDateEdit>(page, "DTPicker3")->date(), kDay.addDays(2));
    QCOMPARE(child<QComboBox>(page, "Combo4")->currentText(), kWallet);
    QCOMPARE(child<QComboBox>(page, "Combo3")->currentText(), kDollars);
    QCOMPARE(amount(page, "TextLineDecimal3")->text(), QStringLiteral("100.00"));
    // The stored received half is shown as 3.49 $.
    QCOMPARE(amount(page, "TextLineDecimal4")->text(), QStringLiteral("3.49"));
    typeAmount(page, "TextLineDecimal3", QStringLiteral("200"));
    // 200 / 28.65 = 6.98, converted as it is typed.
    QCOMPARE(amount(page, "TextLineDecimal4")->text(), QStringLiteral("6.98"));
    choose(child<QComboBox>(page, "Combo4"), kDollars);
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.last(), QStringLiteral("Внимание!|Нельзя перевести деньги на один и тот же счет."));
    // In change mode the same-account check puts the focus on the source.
    QVERIFY(child<QComboBox>(page, "Combo4")->hasFocus()); // change mode
    choose(child<QComboBox>(page, "Combo4"), kWallet);
    // Changing the source back does not convert the amounts again: 6.98 is kept.
    QCOMPARE(amount(page, "TextLineDecimal4")->text(), QStringLiteral("6.98"));
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());
    QStringList rows = b.rows();
    QCOMPARE(rows.size(), 4);
    // Changing a transfer deletes the old halves and writes two new ones, so no row keeps the old
    // ID.
    for (const QString& r : rows)
        QVERIFY(!r.startsWith(QString::number(transfer) + QLatin1Char('|')));
    QVERIFY2(rows[2].endsWith(QStringLiteral("|Кошелек|2026-12-03|Перевод на счет: Доллары|0.00/200.00|")),
             qPrintable(rows[2]));
    QVERIFY2(rows[3].endsWith(QStringLiteral("|Доллары|2026-12-03|Перевод со счета: Кошелек|6.98/0.00|")),
             qPrintable(rows[3]));
    QCOMPARE(selectedId(page), rows[2].section(u'|', 0, 0).toLongLong());

    // From the receiving account: the received amount as stored, the paid one from the other half.
    f.window().navigate(QStringLiteral("moneyshow"), kDollars);
    f.settle();
    page = qobject_cast<MoneyShowPage*>(f.window().currentPage());
    QTest::keyClick(page->grid(), Qt::Key_Return);
    QCOMPARE(amount(page, "TextLineDecimal3")->text(), QStringLiteral("200.00"));
    QCOMPARE(amount(page, "TextLineDecimal4")->text(), QStringLiteral("6.98"));
    // Into an income of the receiving account.
    QTest::mouseClick(child<QPushButton>(page, "Option1"), Qt::LeftButton);
    // Turning it into income takes the 200.00 into the single amount field before 7 is typed over
    // it.
    QCOMPARE(amount(page, "TextLineDecimal1")->text(), QStringLiteral("200.00"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("7"));
    press(page, Qt::Key_Return);
    rows = b.rows();
    // The paying half on the wallet is deleted together with the transfer, leaving three rows; the
    // new income has an empty description.
    QCOMPARE(rows.size(), 3); // the paying half went with the transfer
    QVERIFY2(rows[2].endsWith(QStringLiteral("|Доллары|2026-12-03||7.00/0.00|")), qPrintable(rows[2]));
    // 10.00 start + 7.00 = 17.00 $.
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: 17.00 $ "));
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::deleteAnsweredBothWays()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    qint64 food = 0, transfer = 0;
    {
        Book b(path);
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(10), kDay);
        food = b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Еда"), rub(5), kDay.addDays(1));
        // A transfer from Карта into the wallet; the wallet shows only its receiving half.
        transfer = b.transfer(kCard, kWallet, rub(30), kDay.addDays(2)); // the receiving half stands here
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    Book b(path);

    selectId(page, food);
    // Declining the question deletes nothing and keeps both the selection and the grid's focus.
    f.prompter.answers = {false};
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    // The entry is named on a line of its own.
    QCOMPARE(f.prompter.questions,
             QStringList{QStringLiteral("Подтверждение|Желаете удалить запись?\n02.12.2026, Еда, расход 5.00 руб.")});
    QCOMPARE(b.rows().size(), 4);
    QCOMPARE(selectedId(page), food);
    QVERIFY(page->grid()->hasFocus());

    // The last row: both halves go, and the new last row is selected.
    page->selectRow(2);
    const qint64 received = selectedId(page);
    QVERIFY(received != transfer); // the receiving half is the second row written
    // The first Delete is declined; the Command3 button then asks the same question and it is
    // confirmed.
    f.prompter.answers = {false, true};
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    QCOMPARE(b.rows().size(), 4);
    QTest::mouseClick(child<QPushButton>(page, "Command3"), Qt::LeftButton);
    const QString transferQuestion = QStringLiteral("Подтверждение|При удалении этой записи, также удалится запись "
                                                    "перевода на счете \"Карта\".\n\nЖелаете удалить запись?\n"
                                                    "03.12.2026, Перевод со счета: Карта, приход 30.00 руб.");
    // The question for a transfer half warns that the other account's half goes too; it is the
    // same both times.
    QCOMPARE(f.prompter.questions.mid(1), QStringList({transferQuestion, transferQuestion}));
    const QStringList rows = b.rows();
    // 4 - 2 = 2 rows: both halves are gone, and the selection moves to the new last row, the food
    // expense.
    QCOMPARE(rows.size(), 2);
    QVERIFY(!rows.join(u'\n').contains(QStringLiteral("Перевод")));
    QCOMPARE(page->model()->rowCount(), 2);
    QCOMPARE(selectedId(page), food);

    // The left menu deletes too; the row keeps its number.
    page->selectRow(0);
    f.prompter.answers = {true};
    QTest::mouseClick(child<QLabel>(page, "menu(2)"), Qt::LeftButton);
    QCOMPARE(b.rows().size(), 1);
    QCOMPARE(selectedId(page), food);
    f.prompter.answers = {true};
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    QVERIFY(b.rows().isEmpty());
    QVERIFY(page->noRecords()->isVisible());
    // An empty register asks nothing on Delete.
    QTest::keyClick(page->grid(), Qt::Key_Delete); // nothing left: nothing asked
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::debtRowsAreRefused()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    qint64 posting = 0, repayment = 0;
    {
        Book b(path);
        // Written with reserved debt descriptions so that the register treats them as debt rows.
        posting = b.debtRow(kWallet, QStringLiteral("Взято в долг, у брата"), rub(500), Money(), kDay);
        repayment = b.debtRow(kWallet, QStringLiteral("Возврат долга от 01.12.2026, брату"), Money(), rub(100),
                              kDay.addDays(1));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    auto* view = child<QComboBox>(page, "Combo1");
    // The view is switched to dollars first to check that refusing leaves it as it was.
    choose(view, QStringLiteral("Доллар"));
    const struct {
        qint64 id;
        Qt::Key key;
        const char* message;
    } cases[] = {
        {posting, Qt::Key_Return,
         "Долги|Вы не можете изменить эту запись. Запись долга можно изменить только из раздела 'Долги'"},
        {posting, Qt::Key_Delete,
         "Долги|Вы не можете удалить эту запись. Запись долга можно удалить только из раздела 'Долги'"},
        {repayment, Qt::Key_Return,
         "Долги|Вы не можете изменить эту запись. Возврат долга можно изменить только из раздела 'Долги'"},
        {repayment, Qt::Key_Delete,
         "Долги|Вы не можете удалить эту запись. Возврат долга можно удалить только из раздела 'Долги'"},
    };
    // Changing and deleting are each refused for both kinds of debt row, with a message naming the
    // debt pages.
    for (const auto& c : cases) {
        f.prompter.messages.clear();
        selectId(page, c.id);
        QTest::keyClick(page->grid(), c.key);
        QCOMPARE(f.prompter.messages, QStringList{QString::fromUtf8(c.message)});
        QVERIFY(!page->editor()->isVisible());
        QVERIFY(page->grid()->hasFocus());
        QCOMPARE(view->currentIndex(), 2); // the view stays as it was
        QCOMPARE(selectedId(page), c.id);
    }
    // Both debt rows are still there.
    QCOMPARE(Book(path).rows().size(), 2);
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::editorRefusesHugeAmountsAndReservedKinds()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);

    typeKind(page, QStringLiteral("Зарплата"));
    // 1000000000000 exceeds the 999999999999.99 maximum by one kopeck.
    typeAmount(page, "TextLineDecimal1", QStringLiteral("1000000000000"));
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Внимание!|Сумма не может быть больше 999999999999.99.")});
    QVERIFY(page->editor()->isVisible());
    QVERIFY(amount(page, "TextLineDecimal1")->textBox()->hasFocus());

    f.prompter.messages.clear();
    // A description starting with the transfer prefix is reserved, so the editor refuses it as a
    // kind.
    typeKind(page, QStringLiteral("Перевод на счет: Карта"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("10"));
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages,
             QStringList{QStringLiteral("Внимание!|") + store::reservedKindMessage(QStringLiteral("Перевод на счет:"))});
    QVERIFY(page->editor()->isVisible());
    // The kind box gets the focus; nothing is written and the kind is not added to the income
    // book.
    QVERIFY(child<QComboBox>(page, "Combo2")->hasFocus());
    QVERIFY(f.prompter.questions.isEmpty()); // the kind is not offered to the book either
    Book b(path);
    QVERIFY(b.rows().isEmpty());
    QVERIFY(!b.hasKind(store::KindBook::Income, QStringLiteral("Перевод на счет: Карта")));
}

void MoneyShowTest::hintsExplainTheFields()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // Each hint picture's title and text.
    const struct {
        const char* picture;
        const char* title;
        const char* text;
    } cases[] = {
        {"Picture13", "Вид",
         "Здесь Вам необходимо выбрать вид прихода/расхода или ввести новый. Виды приходов/расходов Вы можете "
         "отредактировать в справочнике."},
        {"Picture19", "Комментарий", "Не обязательное поле."},
        {"Picture18", "Сумма", "Укажите сумму перевода."},
        {"Picture16", "Со счета", "Выберите счет с которого будет осуществляться перевод."},
    };
    // The transfer panel's hint pictures can be read before that panel is shown.
    for (const auto& c : cases) {
        auto* picture = child<frame::HintPicture>(page, c.picture);
        QCOMPARE(picture->title(), QString::fromUtf8(c.title));
        QCOMPARE(picture->text(), QString::fromUtf8(c.text));
    }
    // Clicking a picture opens the current hint window with the same title and text.
    QTest::mouseClick(child<QWidget>(page, "Picture14"), Qt::LeftButton);
    QVERIFY(frame::HintWindow::current());
    QCOMPARE(frame::HintWindow::current()->title(), QStringLiteral("Сумма"));
    QCOMPARE(frame::HintWindow::current()->text(), QStringLiteral("Укажите сумму прихода/расхода."));
    // The hint window is closed and events are settled before the fixture goes away.
    frame::HintWindow::current()->close();
    f.settle();
}

// Tab goes from field to field (the date picker is one stop, not three), and Enter saves from
// any field, the kind included. The date's calendar is in Russian.
void MoneyShowTest::keyboardWalksTheEditor()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    auto* date = child<QDateEdit>(page, "DTPicker1");
    auto* kind = child<QComboBox>(page, "Combo2");
    QVERIFY(date->hasFocus());
    // Its calendar speaks Russian.
    QCOMPARE(date->calendarWidget()->locale().language(), QLocale::Russian);
    press(page, Qt::Key_Tab);
    QVERIFY(kind->hasFocus());
    typeText(kind->lineEdit(), QStringLiteral("Продукты"));
    press(page, Qt::Key_Tab);
    QVERIFY(amount(page, "TextLineDecimal1")->textBox()->hasFocus());
    // Digits are Latin keys, so keyClicks can type them into whatever has the focus.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("75"));
    press(page, Qt::Key_Tab);
    QVERIFY(child<QLineEdit>(page, "Text1")->hasFocus());
    // Two Backtabs from the comment return to the kind, and Return saves from there.
    press(page, Qt::Key_Backtab);
    press(page, Qt::Key_Backtab);
    QVERIFY(kind->hasFocus());
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());
    Book b(path);
    const QStringList rows = b.rows();
    QCOMPARE(rows.size(), 1);
    // An account without entries starts with an expense.
    QVERIFY2(rows[0].endsWith(QStringLiteral("|Кошелек|2026-12-13|Продукты|0.00/75.00|")), qPrintable(rows[0]));

    // The same in the transfer fields: date, source, target, amount.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QTest::mouseClick(child<QPushButton>(page, "Option3"), Qt::LeftButton);
    // The focus is set on the transfer date directly, and Tab then walks source and target.
    child<QDateEdit>(page, "DTPicker3")->setFocus();
    press(page, Qt::Key_Tab);
    QVERIFY(child<QComboBox>(page, "Combo4")->hasFocus());
    press(page, Qt::Key_Tab);
    QVERIFY(child<QComboBox>(page, "Combo3")->hasFocus());
    press(page, Qt::Key_Escape);
    QVERIFY(!page->editor()->isVisible());
    QVERIFY(f.prompter.allUsed());
}

void MoneyShowTest::secondTransferClickKeepsWhatWasTyped()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    auto* option = child<QPushButton>(page, "Option3");
    // The first click switches to transfer; the second click on the same button must not reset
    // what was entered.
    QTest::mouseClick(option, Qt::LeftButton);
    child<QDateEdit>(page, "DTPicker3")->setDate(kDay);
    choose(child<QComboBox>(page, "Combo4"), kCard);
    choose(child<QComboBox>(page, "Combo3"), kWallet);
    typeAmount(page, "TextLineDecimal3", QStringLiteral("125.50"));
    QTest::mouseClick(option, Qt::LeftButton);
    QCOMPARE(labelText(page, "Label3"), QStringLiteral("Создать запись - Перевод"));
    QCOMPARE(amount(page, "TextLineDecimal3")->text(), QStringLiteral("125.50"));
    QCOMPARE(child<QDateEdit>(page, "DTPicker3")->date(), kDay);
    QCOMPARE(child<QComboBox>(page, "Combo4")->currentText(), kCard);
    QCOMPARE(child<QComboBox>(page, "Combo3")->currentText(), kWallet);
    // Switching type still carries the amount over, as before.
    QTest::mouseClick(child<QPushButton>(page, "Option2"), Qt::LeftButton);
    // Switching the type carries 125.50 into the income/expense amount field.
    QCOMPARE(amount(page, "TextLineDecimal1")->text(), QStringLiteral("125.50"));
}

// Typed into the editor's date field with and without separators; an impossible date is
// refused through the window's prompter and the field keeps the focus.
void MoneyShowTest::typedDatesInTheEditor()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    auto* date = child<QDateEdit>(page, "DTPicker1");
    QVERIFY(date->hasFocus());
    // 29.02.2024 exists because 2024 is a leap year; Tab commits it and nothing spills into the
    // kind box.
    QTest::keyClicks(date, QStringLiteral("29.02.2024"));
    press(page, Qt::Key_Tab);
    QCOMPARE(date->date(), QDate(2024, 2, 29));
    QVERIFY(child<QComboBox>(page, "Combo2")->hasFocus()); // nothing spilled into the next field
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QString());
    date->setFocus();
    // April has 30 days, so 31042025 is refused with a message naming what was typed; the date
    // keeps the last good value and the field keeps the focus.
    QTest::keyClicks(date, QStringLiteral("31042025"));
    press(page, Qt::Key_Tab);
    QCOMPARE(f.prompter.messages.size(), 1);
    QVERIFY(f.prompter.messages[0].startsWith(QStringLiteral("Внимание!|Такой даты нет: 31042025.")));
    QVERIFY(date->hasFocus());
    QCOMPARE(date->date(), QDate(2024, 2, 29));
    // Enter with a typed date saves that date.
    for (int i = 0; i < 8; ++i)
        press(page, Qt::Key_Backspace);
    QTest::keyClicks(date, QStringLiteral("30042025"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("10"));
    date->setFocus();
    // A date typed and then saved with Return, without leaving the field, is the one written:
    // 2025-05-01.
    QTest::keyClicks(date, QStringLiteral("01052025"));
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());
    const QStringList rows = Book(path).rows();
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].contains(QStringLiteral("|2025-05-01|")), qPrintable(rows[0]));
}

// With the window's real message boxes and hint: each is centred over the window that asked,
// and afterwards the keyboard focus is on the field at fault or back where it was.
void MoneyShowTest::focusComesBackAfterRealMessagesAndHints()
{
    WidgetFixture f;
    // Real message boxes and hint windows are shown instead of going through the prompter.
    f.realDialogs = true;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QString shown;
    QWidget* owner = nullptr;
    // Records the shown box's text and its owner.
    test::answerMessageBox(shown, owner);
    press(page, Qt::Key_Return); // amount 0
    QCOMPARE(shown, QStringLiteral("Сумма не может быть нулевой."));
    // The box belongs to the page's window.
    QCOMPARE(owner, page->window());
    // QTRY waits because the focus comes back only once the box has closed.
    QTRY_VERIFY(amount(page, "TextLineDecimal1")->textBox()->hasFocus());

    // A hint closed with Esc gives the focus back to the field it was asked from.
    QTest::mouseClick(child<QWidget>(page, "Picture13"), Qt::LeftButton);
    QVERIFY(frame::HintWindow::current());
    // The hint window is active before Esc is sent to it.
    QTRY_VERIFY(frame::HintWindow::current()->isActiveWindow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!frame::HintWindow::current());
    QTRY_VERIFY(amount(page, "TextLineDecimal1")->textBox()->hasFocus());
    // Esc then reaches the editor from the keyboard alone and closes it.
    press(page, Qt::Key_Escape); // Esc reaches the editor without a click
    QVERIFY(!page->editor()->isVisible());
}

// However narrow the window, the description stays readable, and the amount titles stand over
// their right-aligned values.
void MoneyShowTest::descriptionKeepsAReadableWidth()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    MoneyShowPage* page = openRegister(f, path, kWallet);
    // 400 pixels is far below the width of all the columns together.
    f.window().resize(400, 500);
    f.settle();
    QVERIFY(page->grid()->columnWidth(RegisterModel::Description) >= 140);
    // The horizontal mask drops any vertical alignment bits before comparing.
    for (const auto c : {RegisterModel::Income, RegisterModel::Expense, RegisterModel::Balance})
        QCOMPARE(page->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
}

// A balance in the tens of millions fits its column, as do the largest income and expense.
void MoneyShowTest::largeAmountsAreShownWhole()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    {
        Book b(path);
        // Balance after the first entry: 21447606.49 + 9876543.21 = 31324149.70, the widest
        // balance shown.
        b.account(kWallet, QStringLiteral("21447606.49"));
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(9876543.21));
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Продукты"), rub(8765432.10), kDay.addDays(1));
        // The 1.50 expense is there so that the widest expense text is 8765432.10, not the last
        // one written.
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Продукты"), rub(1.5), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    f.settle();
    QHeaderView* header = page->grid()->horizontalHeader();
    const QFontMetrics metrics(page->grid()->font());
    const struct {
        int column;
        const char* text;
    } cells[] = {{RegisterModel::Income, "9876543.21 руб."},
                 {RegisterModel::Expense, "8765432.10 руб."},
                 {RegisterModel::Balance, "31324149.70 руб."}};
    for (const auto& c : cells) {
        QVERIFY(column(page->model(), c.column).contains(QString::fromUtf8(c.text)));
        // Each column must be strictly wider than the text's advance in the grid's font.
        QVERIFY2(header->sectionSize(c.column) > metrics.horizontalAdvance(QString::fromUtf8(c.text)),
                 c.text);
    }
    // The widest text is that of the largest amount; the description keeps its room.
    QCOMPARE(page->model()->widestAmountText(RegisterModel::Expense), QStringLiteral("8765432.10 руб."));
    // The wide amount columns still leave more than 100 pixels for the description.
    QVERIFY(header->sectionSize(RegisterModel::Description) > 100);
}

void MoneyShowTest::modelPassesTheTester()
{
    // The model is tested on its own, without a window; the household lives in a temporary
    // directory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.vxl"));
    store::createHousehold(path);
    Book b(path);
    b.account(kWallet, QStringLiteral("10"));
    // A four-decimal rate checks conversion beyond two decimals.
    const qint64 usd = b.currency(QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("28.6543"));
    {
        // The 3000 inserts run in one transaction and are committed together; reset lets the
        // prepared statement run again with new values.
        SQLite::Transaction tx(b.db().sql());
        SQLite::Statement q(b.db().sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход",
                                             "Комментарий") VALUES (?, ?, ?, ?, ?, ?))");
        for (int i = 0; i < 3000; ++i) {
            q.bind(1, kWallet.toStdString());
            // Dates spread over the 400 days before kDay, so many entries share a date.
            q.bind(2, store::isoDate(kDay.addDays(-(i % 400))).toStdString());
            q.bind(3, "вид " + std::to_string(i % 17));
            // Every third entry (i divisible by 3) is an income of 1000 + i kopecks; the rest are
            // expenses of 700 + i kopecks.
            q.bind(4, static_cast<int64_t>(i % 3 ? 0 : 1000 + i));
            q.bind(5, static_cast<int64_t>(i % 3 ? 700 + i : 0));
            // One entry in five has a comment.
            q.bind(6, i % 5 ? std::string() : "к " + std::to_string(i));
            q.exec();
            q.reset();
        }
        tx.commit();
    }
    RegisterModel model;
    // The tester watches the model's signals and data from here on and reports contract breaks as
    // test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRegister(store::loadRegister(b.db(), kWallet));
    QCOMPARE(model.rowCount(), 3000);
    model.setRegister(store::loadRegister(b.db(), kWallet, store::SortOrder::Descending, usd));
    QCOMPARE(model.rowCount(), 3000);
    // In dollars, row 0's income cell either ends with " $" or is empty when that row is an
    // expense.
    QVERIFY(model.index(0, RegisterModel::Income).data().toString().endsWith(QStringLiteral(" $")) ||
            model.index(0, RegisterModel::Income).data().toString().isEmpty());
    // An unknown account gives an empty register.
    model.setRegister(store::loadRegister(b.db(), QStringLiteral("нет такого")));
    QCOMPARE(model.rowCount(), 0);
}

void MoneyShowTest::largeRegisterBuildsNothingPerRow()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        // 100000 expenses of 1.00, twenty per day going back from kDay.
        SQLite::Transaction tx(b.db().sql());
        SQLite::Statement q(b.db().sql(), R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход")
                                             VALUES (?, ?, 'Продукты', 0, 100))");
        for (int i = 0; i < 100000; ++i) {
            q.bind(1, kWallet.toStdString());
            q.bind(2, store::isoDate(kDay.addDays(-(i / 20))).toStdString());
            q.exec();
            q.reset();
        }
        tx.commit();
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    // QTRY waits until the background read is done.
    QTRY_VERIFY(!page->isLoading()); // this many are read on another thread
    const auto widgetsOnPage = page->findChildren<QWidget*>().size();
    QCOMPARE(page->model()->rowCount(), 100000);
    // 100.00 - 100000 × 1.00 = -99 900.00.
    QCOMPARE(labelText(page, "Label2"), QStringLiteral("Конечный остаток: -99") + QChar(store::kGroupSpace) + QStringLiteral("900.00 руб. "));
    // The newest entry, the last of 100000 rows, is selected.
    QCOMPARE(selectedRow(page), 99999);
    choose(child<QComboBox>(page, "Combo1"), QStringLiteral("Доллар"));
    QTest::mouseClick(child<QRadioButton>(page, "Option5"), Qt::LeftButton);
    QCOMPARE(selectedRow(page), 0);
    // The widget count does not change with currency and order switches and stays below 200, so
    // rows are drawn by the model and get no widgets of their own.
    QCOMPARE(page->findChildren<QWidget*>().size(), widgetsOnPage);
    QVERIFY(widgetsOnPage < 200);
}

void MoneyShowTest::switchesReadNothingAndWritesMatchAFreshRead()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    qint64 paid = 0;
    {
        Book b(path);
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("Зарплата"), rub(100));
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Еда"), rub(50), kDay.addDays(1));
        // The transfer is dated the day before kDay, so it is the oldest row.
        paid = b.transfer(kWallet, kDollars, rub(30), kDay.addDays(-1));
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("Кафе"), rub(7), kDay);
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    store::Database& db = *f.window().database();
    qint64 usd = 0;
    for (const store::Currency& c : store::listCurrencies(db))
        if (c.sign == QStringLiteral("$"))
            usd = c.id;
    // The page's labels and every column from ID to comment, each joined into one string.
    const auto shown = [&] {
        QStringList rows{labelText(page, "Label1"), labelText(page, "Label2")};
        for (int c = RegisterModel::Id; c <= RegisterModel::Comment; ++c)
            rows << column(page->model(), c).join(u';');
        return rows;
    };
    // The same picture from a separate model loaded straight from the database, to compare with
    // what the page shows.
    const auto fresh = [&](store::SortOrder order, std::optional<qint64> currency) {
        RegisterModel model;
        model.setRegister(store::loadRegister(db, kWallet, order, currency));
        QStringList rows{model.reg().startLine(), model.reg().endLine()};
        for (int c = RegisterModel::Id; c <= RegisterModel::Comment; ++c)
            rows << column(&model, c).join(u';');
        return rows;
    };

    auto* view = child<QComboBox>(page, "Combo1");
    {
        // The counter counts statements run on the connection while it exists; zero means the
        // switches reuse the rows already loaded.
        test::StatementCounter counter(db.sql());
        choose(view, QStringLiteral("Доллар"));
        QTest::mouseClick(child<QRadioButton>(page, "Option5"), Qt::LeftButton);
        QCOMPARE(counter.statements(), 0);
    }
    QCOMPARE(shown(), fresh(store::SortOrder::Descending, usd));
    {
        test::StatementCounter counter(db.sql());
        choose(view, QStringLiteral("По умолчанию"));
        QCOMPARE(counter.statements(), 0);
    }
    QCOMPARE(shown(), fresh(store::SortOrder::Descending, std::nullopt));
    // The dollar view is chosen again before writing.
    choose(view, QStringLiteral("Доллар"));

    // An older expense written in the panel: placed and the balances after it walked again.
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QTest::mouseClick(child<QPushButton>(page, "Option2"), Qt::LeftButton);
    // An expense dated the day before kDay goes among the older rows, so the balances after it
    // change; the page must match a fresh read in the same view.
    child<QDateEdit>(page, "DTPicker1")->setDate(kDay.addDays(-1));
    typeKind(page, QStringLiteral("Продукты"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("12.34"));
    press(page, Qt::Key_Return);
    QVERIFY(!page->editor()->isVisible());
    QCOMPARE(view->currentText(), QStringLiteral("Доллар"));
    QCOMPARE(shown(), fresh(store::SortOrder::Descending, usd));
    QCOMPARE(page->model()->rowCount(), 5);

    // A transfer half deleted: the row here goes, the other account's half is not held.
    selectId(page, paid);
    f.prompter.answers = {true};
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    QCOMPARE(page->model()->rowCount(), 4);
    QCOMPARE(shown(), fresh(store::SortOrder::Descending, usd));
    QVERIFY(f.prompter.allUsed());
}

// An account past the size read on another thread (the limit lowered to one entry here): the
// page shows at once with a busy indicator, nothing acts on the rows meanwhile, and the rows
// that arrive are those a read on the spot gives.
void MoneyShowTest::largeAccountIsReadInTheBackground()
{
    WidgetFixture f;
    const QString path = threeAccounts(f);
    {
        Book b(path);
        b.entry(kWallet, store::EntryType::Income, QStringLiteral("a"), rub(1), kDay);
        b.entry(kWallet, store::EntryType::Expense, QStringLiteral("b"), rub(2), kDay.addDays(1));
        b.transfer(kWallet, kDollars, rub(28.65), kDay.addDays(2));
    }
    MoneyShowPage* page = openRegister(f, path, kWallet);
    // The balances from a read on the spot, kept to compare with the background read.
    const QStringList balances = column(page->model(), RegisterModel::Balance);
    QCOMPARE(balances.size(), 3);

    // The destructor puts the threshold back even when a failed check returns early, so the
    // following tests read as usual.
    struct Restore {
        ~Restore() { MoneyShowPage::setBackgroundRows(MoneyShowPage::kBackgroundRows); }
    } restore;
    // With a threshold of one entry, this three-entry account is read on another thread.
    MoneyShowPage::setBackgroundRows(1);
    auto& w = f.window();
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    // No settling here: the page is checked while the read is still running.
    page = qobject_cast<MoneyShowPage*>(w.currentPage());
    QVERIFY(page->isLoading());
    QVERIFY(page->findChild<QWidget*>(QStringLiteral("loading"))->isVisible());
    QCOMPARE(page->model()->rowCount(), 0);
    // No second click races the read: the buttons, keys, order and currency wait.
    QTest::mouseClick(child<QWidget>(page, "Command1"), Qt::LeftButton);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(!page->editor()->isVisible());
    QVERIFY(!child<QRadioButton>(page, "Option5")->isEnabled());
    QVERIFY(!child<QComboBox>(page, "Combo1")->isEnabled());
    QVERIFY(!w.action(frame::Command::SaveCsv)->isEnabled()); // no empty register saved or printed
    QVERIFY(!w.action(frame::Command::Print)->isEnabled());
    // The refresh requested during the read runs once it ends.
    page->refr(); // a refresh asked meanwhile reads again once this read is over

    QTRY_VERIFY(!page->isLoading());
    QVERIFY(!page->findChild<QWidget*>(QStringLiteral("loading"))->isVisible());
    QVERIFY(w.action(frame::Command::SaveCsv)->isEnabled());
    QVERIFY(w.action(frame::Command::Print)->isEnabled());
    QCOMPARE(column(page->model(), RegisterModel::Balance), balances);
    // As on the spot, the newest entry, row 2, is selected.
    QCOMPARE(selectedRow(page), 2); // the newest entry, as on the spot
    QVERIFY(child<QRadioButton>(page, "Option5")->isEnabled());
    QTest::mouseClick(child<QRadioButton>(page, "Option5"), Qt::LeftButton);
    // Descending puts the transfer of kDay+2 first.
    QCOMPARE(page->model()->index(0, RegisterModel::Description).data().toString(),
             QStringLiteral("Перевод на счет: Доллары"));

    // Leaving while the rows are read drops them with the page.
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    w.goHome();
    // The wait gives the read time to finish after the page is gone; the window must still show
    // the main page.
    QTest::qWait(100);
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
}

// Creates the application and runs each slot as a test case.
QTEST_MAIN(MoneyShowTest)
#include "money_show_test.moc"
