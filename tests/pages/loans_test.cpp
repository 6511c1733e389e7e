/*
 * Qt widget tests for the debt pages: the overview of both kinds, the register with its editor and
 * repayments panel, the documents they write, and the export command line. The anonymous-namespace
 * helpers build one household through the store, then drive a fresh WidgetFixture window with
 * simulated keys and clicks. Each test checks three things: what the model and labels show, the
 * rows read back from the database with plain SQL through Book, and the HTML and CSV files written
 * to disk. Dialog answers and save paths are queued on f.prompter before the action that asks for
 * them, and allUsed() checks that every queued item was consumed.
 */
#include "cli/export_command.h"
#include "controls/grid.h"
#include "controls/text_line.h"
#include "documents/html.h"
#include "documents/output_folder.h"
#include "file/database.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/notices.h"
#include "frame/preview_window.h"
#include "pages/debts/debt_editor.h"
#include "pages/debts/debt_model.h"
#include "pages/debts/loans_page.h"
#include "pages/debts/loans_show_page.h"
#include "pages/debts/repayments_panel.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/loans.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx;
using pages::DebtModel;
using pages::LoansShowPage;
using store::DebtKind;
using store::Money;
using test::kTestToday;
using test::child;
using test::labelText;
using test::typeText;
using test::readAll;
using test::WidgetFixture;
using vx::test::kWallet;
using vx::test::kDollars;

namespace {
// Kind labels as the window shows them; the register is opened by passing one of these strings to
// navigate, and the command line accepts kYouOwe as a kind.
const QString kOwedToYou = QStringLiteral("Вам должны");
const QString kYouOwe = QStringLiteral("Вы должны");

// Only turns a double into Money; the currency comes from the debt's account, so rub(10) on the
// Доллары account shows as "10.00 $".
Money rub(double v)
{
    return Money::fromDouble(v);
}

// A household written through the store, read back with plain statements.
class Book {
public:
    // Opens a second handle on the household file, so rows written by the page are read back
    // independently of the page's own model.
    explicit Book(const QString& path) : m_db(store::Database::open(path)) {}
    // Writes one debt straight through the store and returns the ID that createDebt gives back;
    // back is std::nullopt for a debt without a term.
    qint64 debt(DebtKind kind, const QString& account, Money amount, const QDate& lent, std::optional<QDate> back,
                const QString& what)
    {
        store::Debt d;
        d.kind = kind;
        d.account = account;
        d.amount = amount;
        d.lent = lent;
        d.returnDate = back;
        d.description = what;
        return store::createDebt(*m_db, d);
    }
    // "description|Сумма/Возвращено/Долг|Осталось" of every debt in ID order.
    QStringList debts()
    {
        // Amounts come back as integer kopecks and are formatted with Money::text; the remaining
        // column is read as text because it may hold a day count, "Погашен" or nothing.
        SQLite::Statement q(m_db->sql(),
                            R"(SELECT "Описание", "Сумма", "Возвращено", "Долг", "Осталось" FROM loans ORDER BY ID)");
        QStringList out;
        while (q.executeStep())
            out << QStringLiteral("%1|%2/%3/%4|%5")
                       .arg(QString::fromStdString(q.getColumn(0).getString()),
                            Money::fromKopecks(q.getColumn(1).getInt64()).text(),
                            Money::fromKopecks(q.getColumn(2).getInt64()).text(),
                            Money::fromKopecks(q.getColumn(3).getInt64()).text(),
                            QString::fromStdString(q.getColumn(4).getString()));
        return out;
    }
    // Used to check that a delete removes exactly one row from a table, comparing counts taken
    // before and after.
    int count(const char* table)
    {
        SQLite::Statement q(m_db->sql(), std::string("SELECT COUNT(*) FROM ") + table);
        q.executeStep();
        return q.getColumn(0).getInt();
    }
    store::Database& db() { return *m_db; }

private:
    std::unique_ptr<store::Database> m_db;
};

// Кошелек (руб.) and Доллары ($ at 28.6543) with two debts owed to the user and one the user owes.
QString household(WidgetFixture& f)
{
    // Each call makes a new file in the fixture's folder; the path is returned so a test can open
    // both the window and a Book on it.
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    Book b(path);
    // At this rate 10 $ converts to 286.54 руб. (10 × 28.6543 = 286.543), and 1000 руб. converts
    // to 34.90 $ (1000 / 28.6543 ≈ 34.899).
    const qint64 usd =
        store::createCurrency(b.db(), {QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("28.6543")});
    store::createAccount(b.db(), {kWallet, QStringLiteral("0"), 1});
    store::createAccount(b.db(), {kDollars, QStringLiteral("0"), usd});
    // Lent ten days ago and due today, so its status is "0 д." and its kind is marked red on the
    // overview.
    b.debt(DebtKind::OwedToYou, kWallet, rub(1000), kTestToday.addDays(-10), kTestToday, QStringLiteral("Соседу"));
    // No return date, which the register shows as "Бессрочный" with status "-".
    b.debt(DebtKind::OwedToYou, kDollars, rub(10), kTestToday.addDays(-5), std::nullopt, QStringLiteral("Брату"));
    // The only debt the user owes: due in five days, so its status is "5 д.".
    b.debt(DebtKind::YouOwe, kWallet, rub(300), kTestToday.addDays(-3), kTestToday.addDays(5),
           QStringLiteral("У мамы"));
    return path;
}

void press(QWidget* page, Qt::Key key)
{
    // Keys go to whichever widget has focus, such as an editor field or the grid, so Enter and Esc
    // reach the control a user would be typing in. The page is used only when nothing in the
    // application has focus.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : page, key);
}

// Cyrillic keys are sent with their text.
void typeAmount(QWidget* page, const char* name, const QString& typed)
{
    // selectAll before typing makes the new text replace the old value: typing "0" over "500"
    // leaves 0, not 5000.
    auto* field = child<controls::TextLineDecimal>(page, QString::fromLatin1(name));
    field->textBox()->setFocus();
    field->textBox()->selectAll();
    QTest::keyClicks(field->textBox(), typed);
}

void choose(QComboBox* combo, const QString& wanted)
{
    combo->setFocus();
    // A missing entry fails the test with the wanted text as the message; QVERIFY2 returns from
    // this void helper before the loop runs.
    const int target = combo->findText(wanted, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(wanted));
    // Moves one row per key press, as a keyboard user would, so reaching an entry two rows down
    // takes two Down presses.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void click(QWidget* page, const char* name)
{
    QTest::mouseClick(child<QWidget>(page, QString::fromLatin1(name)), Qt::LeftButton);
}

QStringList column(const DebtModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

qint64 selectedId(LoansShowPage* page)
{
    // Returns 0 unless exactly one row is selected; otherwise it maps the view row to the model's
    // stored debt ID.
    const QModelIndexList rows = page->grid()->selectionModel()->selectedRows(DebtModel::Lent);
    return rows.size() == 1 ? page->model()->row(rows.front().row()).id : 0;
}

// A written document's lines, back from Windows-1251.
QStringList documentLines(const QString& path)
{
    // The pages write their documents in Windows-1251 with CRLF line ends, so lines are decoded
    // and split on "\r\n".
    QStringDecoder decode("windows-1251");
    return QString(decode(readAll(path))).split(QStringLiteral("\r\n"));
}

// The register's value cells of a document, in order (the bold total line aside).
QStringList valueCells(const QStringList& lines)
{
    QStringList out;
    // Value cells are the lines that open with the plain font tag; lines that also contain "<b>"
    // carry the bold total and are left out.
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("<FONT FACE=Arial SIZE=2>")) && !line.contains(QLatin1String("<b>")))
            out << line;
    return out;
}

LoansShowPage* openRegister(WidgetFixture& f, const QString& path, const QString& kind)
{
    auto& w = f.start(path);
    // An inactive window only logs a warning here, because press falls back to the page when
    // nothing has focus.
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    // The kind string chooses which register opens, for example kOwedToYou.
    w.navigate(QStringLiteral("loansshow"), kind);
    f.settle();
    // Null if navigation landed on another page; every caller checks the result with QVERIFY.
    return qobject_cast<LoansShowPage*>(w.currentPage());
}
} // namespace

// Qt runs the private slots in declaration order, each building its own fixture and household, so
// no test depends on another's data.
class LoansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode points Qt's standard locations at test directories for the whole run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void overviewOpensFromEveryRoadAndOpensAKind();
    void registerShowsDaysTermsAndTotals();
    void createChangeAndDeleteThroughThePanel();
    void repayThroughThePanel();
    void switchingKindShowsTheOtherDebts();
    void currencyViewComesBackAfterAnEditor();
    void sortSwitchKeepsTheSameDebt();
    void documentsFollowTheShownRegister();
    void overviewDocumentsAndExportCommand();
};

// Opens the overview by each route it offers, checks its totals and due marking, then opens one
// kind from the keyboard.
void LoansTest::overviewOpensFromEveryRoadAndOpensAKind()
{
    WidgetFixture f;
    const QString path = household(f);
    auto& w = f.start(path);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Home page link, F6 and the bar link all show the overview.
    QTest::mouseClick(child<QWidget>(&w, QStringLiteral("go(1)")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("loans"));
    QWidget* page = w.currentPage();
    // The owed-to-you total lists one amount per currency, with kGroupSpace as the thousands
    // separator: 10 $ and 1000 руб.
    QCOMPARE(labelText(page, "balance(0)"), QStringLiteral("10.00 $, 1") + QChar(store::kGroupSpace) + QStringLiteral("000.00 руб."));
    QCOMPARE(labelText(page, "balance(1)"), QStringLiteral("300.00 руб."));
    // The debt due today marks its kind; the one without a term does not mark the other.
    QCOMPARE(child<QLabel>(page, QStringLiteral("balance(0)"))->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // The owed-by-you debt is due in five days, so its total keeps the normal text colour.
    QVERIFY(child<QLabel>(page, QStringLiteral("balance(1)"))->palette().color(QPalette::WindowText) !=
            QColor(255, 0, 0));
    w.navigate(QStringLiteral("main"));
    f.settle();
    QTest::keyClick(&w, Qt::Key_F6);
    f.settle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("loans"));
    w.navigate(QStringLiteral("main"));
    f.settle();
    QTest::mouseClick(child<QWidget>(&w, QStringLiteral("Label7")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("loans"));

    // Up on the first row stays; Down then Enter opens "Вы должны".
    auto* overview = qobject_cast<pages::LoansPage*>(w.currentPage());
    QVERIFY(overview);
    // The list has two kinds. Up on row 0 stays at 0, and the second Down stays on row 1, the last
    // row.
    press(overview, Qt::Key_Up);
    QCOMPARE(overview->selected(), 0);
    press(overview, Qt::Key_Down);
    press(overview, Qt::Key_Down);
    QCOMPARE(overview->selected(), 1);
    press(overview, Qt::Key_Return);
    f.settle();
    auto* reg = qobject_cast<LoansShowPage*>(w.currentPage());
    QVERIFY(reg);
    QCOMPARE(reg->kind(), DebtKind::YouOwe);
    QCOMPARE(labelText(&w, "Label2"), kYouOwe);
    // Nothing in this test was meant to ask a question; allUsed confirms that no queued answer or
    // path is left over.
    QVERIFY(f.prompter.allUsed());
}

// The register for debts owed to the user: columns, colours, totals, currency conversion and the
// empty state.
void LoansTest::registerShowsDaysTermsAndTotals()
{
    WidgetFixture f;
    LoansShowPage* page = openRegister(f, household(f), kOwedToYou);
    QVERIFY(page);
    // The tester checks the model's consistency as long as it lives, and reports any breach as a
    // QtTest failure.
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const DebtModel* m = page->model();
    QCOMPARE(column(m, DebtModel::Description), QStringList({"Соседу", "Брату"}));
    QCOMPARE(column(m, DebtModel::Return), QStringList({store::shortDate(kTestToday), "Бессрочный"}));
    // "0 д." is the day count for a debt due today; a debt without a term shows "-" and gets no
    // foreground colour.
    QCOMPARE(column(m, DebtModel::Status), QStringList({"0 д.", "-"}));
    QCOMPARE(m->index(0, DebtModel::Status).data(Qt::ForegroundRole).value<QColor>(), DebtModel::kDue);
    QVERIFY(!m->index(1, DebtModel::Status).data(Qt::ForegroundRole).isValid());
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Сумма долгов: 10.00 $, 1") + QChar(store::kGroupSpace) + QStringLiteral("000.00 руб."));
    // With the default ascending order, the newest debt is the last row, and it is selected when
    // the register opens.
    QCOMPARE(selectedId(page), m->row(1).id); // the newest debt

    // One account in another currency: full-precision rate, one total.
    choose(child<QComboBox>(page, QStringLiteral("Combo1")), kWallet);
    choose(child<QComboBox>(page, QStringLiteral("Combo3")), QStringLiteral("Доллар"));
    // Filtering to Кошелек leaves only Соседу's 1000 руб., shown in dollars as 1000 / 28.6543 =
    // 34.90 $.
    QCOMPARE(column(m, DebtModel::Sum), QStringList({"34.90 $"}));
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Сумма долгов: 34.90 $"));
    // An account without debts of the kind.
    choose(child<QComboBox>(page, QStringLiteral("Combo1")), kDollars);
    choose(child<QComboBox>(page, QStringLiteral("Combo3")), QStringLiteral("По умолчанию"));
    // Доллары has no debt the user owes, since У мамы is on Кошелек. The grid empties, the
    // noRecords widget appears, and the total has no currency suffix.
    page->switchKind(DebtKind::YouOwe);
    QCOMPARE(m->rowCount(), 0);
    QVERIFY(page->noRecords()->isVisible());
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Сумма долгов: 0.00 "));
}

// Creates a debt through the editor, changes it, then deletes it, checking the prompts and the
// stored rows at each step.
void LoansTest::createChangeAndDeleteThroughThePanel()
{
    WidgetFixture f;
    const QString path = household(f);
    LoansShowPage* page = openRegister(f, path, kOwedToYou);
    QVERIFY(page);
    auto* editor = page->editor();

    // Insert opens the create editor and disables the grid until the editor closes.
    press(page, Qt::Key_Insert);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->title(), QStringLiteral("Создать запись - Вам должны"));
    QVERIFY(!child<QCheckBox>(page, QStringLiteral("Check3"))->isVisible()); // only for "Вы должны"
    QVERIFY(!page->grid()->isEnabled());
    // Saving is refused in order: first for a missing account, then, once one is chosen, for a
    // missing amount. Each refusal is a message taken from the prompter.
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeFirst(), QStringLiteral("Внимание!|Выберите счет."));
    choose(child<QComboBox>(page, QStringLiteral("Combo2")), kWallet);
    QCOMPARE(labelText(page, "valuta"), QStringLiteral("руб."));
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeFirst(), QStringLiteral("Внимание!|Необходимо указать сумма."));
    auto* description = child<controls::TextLine>(page, QStringLiteral("Text1"));
    description->textBox()->setFocus();
    typeText(description->textBox(), QStringLiteral("Другу"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("500"));
    // Check2 means no term. The date picker hides and Label27 shows in its place, and the stored
    // remaining column is empty.
    click(page, "Check2"); // without a term
    QVERIFY(!child<QDateEdit>(page, QStringLiteral("DTPicker2"))->isVisible());
    QVERIFY(child<QLabel>(page, QStringLiteral("Label27"))->isVisible());
    press(page, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QVERIFY(page->grid()->isEnabled());
    Book b(path);
    QCOMPARE(b.debts().last(), QStringLiteral("Другу|500.00/0.00/500.00|"));
    const qint64 id = selectedId(page);
    // reg().indexOf maps the selected ID back to a model row, which shows that the new debt is
    // selected after saving.
    QCOMPARE(page->model()->row(page->model()->reg().indexOf(id).value()).description, QStringLiteral("Другу"));

    // Change: Enter on the grid opens the debt as stored.
    press(page, Qt::Key_Return);
    QCOMPARE(editor->title(), QStringLiteral("Изменить запись - Вам должны"));
    QVERIFY(child<QCheckBox>(page, QStringLiteral("Check2"))->isChecked());
    // An amount of zero is refused on change, just as an empty amount is on create.
    typeAmount(page, "TextLineDecimal1", QStringLiteral("0"));
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeFirst(), QStringLiteral("Внимание!|Необходимо указать сумму"));
    typeAmount(page, "TextLineDecimal1", QStringLiteral("600"));
    // Check1 marks the debt repaid. The stored owed amount becomes 0.00 and the remaining column
    // "Погашен", though nothing was returned.
    click(page, "Check1"); // repaid
    press(page, Qt::Key_Return);
    QCOMPARE(b.debts().last(), QStringLiteral("Другу|600.00/0.00/0.00|Погашен"));
    QCOMPARE(selectedId(page), id);

    // Delete: No keeps it, Yes removes the debt and its posting.
    const int debtsBefore = b.count("loans"), moneyBefore = b.count("money");
    // Answers are used in order: the first Delete is refused with No, the second confirmed with
    // Yes.
    f.prompter.answers = {false, true};
    press(page, Qt::Key_Delete);
    QCOMPARE(b.count("loans"), debtsBefore);
    press(page, Qt::Key_Delete);
    QCOMPARE(b.count("loans"), debtsBefore - 1);
    // Creating the debt also wrote a row to money, so deleting it removes exactly one row from
    // each table.
    QCOMPARE(b.count("money"), moneyBefore - 1);
    QCOMPARE(f.prompter.questions.first(),
             QStringLiteral("Подтверждение|При удалении этой записи, также удалятся все возвраты по этому долгу.\n\n"
                            "Желаете удалить запись?"));
    QVERIFY(f.prompter.allUsed());
}

// Adds, changes and deletes repayments of Соседу's 1000 руб. debt in the repayments panel, and
// checks the debt's totals after each step.
void LoansTest::repayThroughThePanel()
{
    WidgetFixture f;
    const QString path = household(f);
    LoansShowPage* page = openRegister(f, path, kOwedToYou);
    QVERIFY(page);
    page->selectRow(0); // "Соседу", 1000.00 руб.
    // Command6 opens the repayments panel for the selected debt; norec2 shows while it has no
    // repayments.
    click(page, "Command6");
    auto* panel = page->repayments();
    QVERIFY(panel->isVisible());
    QVERIFY(child<QWidget>(page, QStringLiteral("norec2"))->isVisible());
    QCOMPARE(labelText(page, "Label15"), QStringLiteral("Сумма возвратов: 0.00 ,Долг: 1") + QChar(store::kGroupSpace) + QStringLiteral("000.00 "));

    press(page, Qt::Key_Insert);
    QVERIFY(panel->isEditing());
    QCOMPARE(panel->title(), QStringLiteral("Создать запись"));
    QCOMPARE(labelText(page, "valuta1"), QStringLiteral("руб."));
    press(page, Qt::Key_Return);
    // A zero amount is refused with a message and leaves the panel in editing mode.
    QCOMPARE(f.prompter.messages.takeFirst(), QStringLiteral("Внимание!|Сумма не может быть нулевой."));
    // The first pass types into the editor left open by the refused save; later passes reopen it
    // with Insert only once a save has closed it. The two amounts add up to 300 + 200 = 500
    // returned, leaving 500 owed.
    for (const char* amount : {"300", "200"}) {
        if (!panel->isEditing())
            press(page, Qt::Key_Insert);
        typeAmount(page, "TextLineDecimal2", QString::fromLatin1(amount));
        press(page, Qt::Key_Return);
    }
    QCOMPARE(labelText(page, "Label15"), QStringLiteral("Сумма возвратов: 500.00 ,Долг: 500.00 "));
    // The register row of the debt is refreshed from the repayments, not only the panel's label.
    QCOMPARE(page->model()->row(0).owedText(), QStringLiteral("500.00 руб.")); // the debt's row follows
    Book b(path);
    QCOMPARE(b.debts().first(), QStringLiteral("Соседу|1000.00/500.00/500.00|"));

    // Change the last one (Enter on Grid2), then delete it.
    press(page, Qt::Key_Return);
    QCOMPARE(panel->title(), QStringLiteral("Изменить запись"));
    // Changing the 200 repayment to 900 gives 300 + 900 = 1200 returned, which is 200 over the
    // 1000 debt, so a confirmation is asked first.
    typeAmount(page, "TextLineDecimal2", QStringLiteral("900"));
    // Past the debt: asked first; No leaves the editor open with nothing written.
    f.prompter.answers = {false, true};
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.questions.takeFirst(),
             QStringLiteral("Подтверждение|Сумма возвратов превысит сумму долга на 200.00 руб. Записать возврат?"));
    QVERIFY(panel->isEditing());
    QCOMPARE(b.debts().first(), QStringLiteral("Соседу|1000.00/500.00/500.00|"));
    press(page, Qt::Key_Return);
    f.prompter.questions.takeFirst();
    // With Yes the overpayment is written as-is: the owed amount becomes −200.00 and the status
    // shows "-".
    QCOMPARE(b.debts().first(), QStringLiteral("Соседу|1000.00/1200.00/-200.00|"));
    QCOMPARE(page->model()->row(0).statusText(), QStringLiteral("-"));
    f.prompter.answers = {true};
    // Deleting the 900 repayment leaves only 300 returned, so 1000 − 300 = 700 is owed.
    press(page, Qt::Key_Delete);
    QCOMPARE(f.prompter.questions.takeFirst(), QStringLiteral("Подтверждение|Желаете удалить запись?"));
    QCOMPARE(b.debts().first(), QStringLiteral("Соседу|1000.00/300.00/700.00|"));

    // Esc closes the panel; the grid is back.
    press(page, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(page->grid()->isEnabled());
    QVERIFY(f.prompter.allUsed());
}

// The left menu's items 5 and 6 switch the register between the two kinds in place.
void LoansTest::switchingKindShowsTheOtherDebts()
{
    WidgetFixture f;
    LoansShowPage* page = openRegister(f, household(f), kOwedToYou);
    QVERIFY(page);
    auto* menu = child<frame::LeftMenu>(page, QString());
    QVERIFY(menu);
    QTest::mouseClick(menu->item(6), Qt::LeftButton);
    QCOMPARE(page->kind(), DebtKind::YouOwe);
    QCOMPARE(page->windowTitle(), kYouOwe);
    QCOMPARE(column(page->model(), DebtModel::Description), QStringList({"У мамы"}));
    // У мамы is due in five days, so its status counts "5 д.".
    QCOMPARE(column(page->model(), DebtModel::Status), QStringList({"5 д."}));
    press(page, Qt::Key_Insert);
    QCOMPARE(page->editor()->title(), QStringLiteral("Создать запись - Вы должны"));
    // Check3 is shown only in the editor for debts the user owes.
    QVERIFY(child<QCheckBox>(page, QStringLiteral("Check3"))->isVisible());
    // Switching with the editor open closes it.
    QTest::mouseClick(menu->item(5), Qt::LeftButton);
    QVERIFY(!page->editor()->isVisible());
    QCOMPARE(page->kind(), DebtKind::OwedToYou);
    QCOMPARE(page->model()->rowCount(), 2);
}

// A chosen display currency is set aside while an editor or the repayments panel is open, and
// restored when it closes.
void LoansTest::currencyViewComesBackAfterAnEditor()
{
    WidgetFixture f;
    LoansShowPage* page = openRegister(f, household(f), kOwedToYou);
    QVERIFY(page);
    auto* currencies = child<QComboBox>(page, QStringLiteral("Combo3"));
    choose(currencies, QStringLiteral("Рубль"));
    // In roubles, Брату's 10 $ shows as 10 × 28.6543 = 286.54 руб.
    QCOMPARE(page->model()->row(1).sumText(), QStringLiteral("286.54 руб."));
    page->grid()->setFocus();
    // Each case opens the editor with one key and closes it with another, covering create with Esc
    // and change with both Esc and OK.
    const struct {
        const char* name;
        Qt::Key open;
        Qt::Key close;
    } cases[] = {{"create, Esc", Qt::Key_Insert, Qt::Key_Escape},
                 {"change, Esc", Qt::Key_Return, Qt::Key_Escape},
                 {"change, OK", Qt::Key_Return, Qt::Key_Return}};
    for (const auto& c : cases) {
        press(page, c.open);
        QVERIFY2(page->editor()->isVisible(), c.name);
        // While editing, the currency combo goes back to index 0 and is disabled, as is the
        // account filter, so amounts show in each account's own currency.
        QCOMPARE(currencies->currentIndex(), 0);
        QVERIFY(!currencies->isEnabled());
        QVERIFY(!child<QComboBox>(page, QStringLiteral("Combo1"))->isEnabled());
        QCOMPARE(page->model()->row(1).sumText(), QStringLiteral("10.00 $")); // own currencies while editing
        press(page, c.close);
        QCOMPARE(currencies->currentText(), QStringLiteral("Рубль"));
        QVERIFY(currencies->isEnabled());
    }
    // The repayments panel resets the currency view in the same way, and Command8 brings the
    // chosen currency back.
    click(page, "Command6");
    QCOMPARE(currencies->currentIndex(), 0);
    click(page, "Command8");
    QCOMPARE(currencies->currentText(), QStringLiteral("Рубль"));
    QCOMPARE(page->model()->row(1).sumText(), QStringLiteral("286.54 руб."));
}

// Changing the sort order reverses the rows but keeps the same debt selected, and the chosen order
// is stored for later registers.
void LoansTest::sortSwitchKeepsTheSameDebt()
{
    WidgetFixture f;
    LoansShowPage* page = openRegister(f, household(f), kOwedToYou);
    QVERIFY(page);
    page->selectRow(0);
    const qint64 id = selectedId(page);
    // Option5 sorts newest first, so Брату comes before Соседу.
    click(page, "Option5");
    QCOMPARE(column(page->model(), DebtModel::Description), QStringList({"Брату", "Соседу"}));
    QCOMPARE(selectedId(page), id);
    QCOMPARE(pages::RegisterPage::savedSortOrder(), store::SortOrder::Descending);
    click(page, "Option4");
    QCOMPARE(selectedId(page), id);
}

// Saved, previewed, File-menu and CSV documents must match the register as shown: sort order,
// currency and filter.
void LoansTest::documentsFollowTheShownRegister()
{
    WidgetFixture f;
    LoansShowPage* page = openRegister(f, household(f), kOwedToYou);
    QVERIFY(page);
    auto& w = f.window();
    // Newest first, in roubles: the documents show the rows as the grid does.
    click(page, "Option5");
    choose(child<QComboBox>(page, QStringLiteral("Combo3")), QStringLiteral("Рубль"));
    const DebtModel* m = page->model();
    QCOMPARE(column(m, DebtModel::Description), QStringList({"Брату", "Соседу"}));
    QStringList shown;
    // The expected cells are built from the model in the documents' column order, each with the
    // closing tags the documents use.
    for (int r = 0; r < m->rowCount(); ++r)
        for (const int c : {DebtModel::Lent, DebtModel::Return, DebtModel::Account, DebtModel::Description,
                            DebtModel::Sum, DebtModel::Returned, DebtModel::Owed, DebtModel::Status})
            shown << QStringLiteral("<FONT FACE=Arial SIZE=2>") + m->index(r, c).data().toString() +
                         QStringLiteral("</b></FONT></TD>");
    // Label1 shows grouped thousands; the documents do not, so the group space is removed before
    // comparing.
    const QString total =
        QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + labelText(page, "Label1").remove(QChar(store::kGroupSpace)) +
        QStringLiteral("</b></FONT></TD></TR>"); // the documents keep their amounts ungrouped

    // menu(3) saves the saved variant, menu(4) previews the printed one.
    const QString saved = f.pathOf(QStringLiteral("debts.htm"));
    // The save dialog's answer is queued before item 3 is clicked; item 4 previews through
    // output.htm and needs no path.
    f.prompter.saveFiles = {saved};
    QTest::mouseClick(child<frame::LeftMenu>(page, QString())->item(3), Qt::LeftButton);
    QTest::mouseClick(child<frame::LeftMenu>(page, QString())->item(4), Qt::LeftButton);
    QVERIFY(w.previewWindow() && w.previewWindow()->isVisible());
    const QStringList savedLines = documentLines(saved);
    const QStringList printedLines = documentLines(documents::outputPath(QStringLiteral("output.htm")));
    QVERIFY(savedLines.value(0).contains(QStringLiteral("Долги (Вам должны) от ")));
    QCOMPARE(valueCells(savedLines), shown);
    QCOMPARE(valueCells(printedLines), shown);
    QVERIFY(savedLines.contains(total) && printedLines.contains(total));
    // The saved and printed variants differ in layout: width 600 without the centred break when
    // saved, and width 640 with it when printed.
    QVERIFY(savedLines.contains(QStringLiteral("<TR><TD WIDTH=600 VALIGN=TOP ALIGN=RIGHT>")));
    QVERIFY(!savedLines.contains(QStringLiteral("<br><br><center>")));
    QVERIFY(printedLines.contains(QStringLiteral("<br><br><center>")));
    QVERIFY(printedLines.contains(QStringLiteral("<TR><TD WIDTH=640 VALIGN=TOP ALIGN=RIGHT>")));

    // The File menu: its own copy, and the table for a spreadsheet, same view.
    for (const frame::Command c :
         {frame::Command::Print, frame::Command::SaveHtml, frame::Command::SavePdf, frame::Command::SaveCsv})
        QVERIFY(w.action(c)->isEnabled());
    const QString fileMenu = f.pathOf(QStringLiteral("file.htm"));
    const QString csv = f.pathOf(QStringLiteral("debts.csv"));
    // The two paths are taken in trigger order, first SaveHtml and then SaveCsv.
    f.prompter.saveFiles = {fileMenu, csv};
    w.action(frame::Command::SaveHtml)->trigger();
    w.action(frame::Command::SaveCsv)->trigger();
    QVERIFY(documentLines(fileMenu).join(QString()).contains(QStringLiteral("Долги (Вам должны) от ")));
    QVERIFY(documentLines(fileMenu).join(QString()).contains(QStringLiteral("286.54 руб.")));
    const QString brother = store::shortDate(kTestToday.addDays(-5));
    const QString neighbour = store::shortDate(kTestToday.addDays(-10));
    const QString header =
        QStringLiteral("Дата займа;Дата возврата;Счет;Описание;Сумма;Возвращено;Долг;Валюта;Осталось\r\n");
    // The CSV is UTF-8 with semicolons and CRLF line ends. Amounts are in the shown currency, so
    // Брату's 10 $ is 286.54 руб. A leading apostrophe guards the "-" status.
    const QString brotherLine = brother + QStringLiteral(";Бессрочный;Доллары;Брату;286.54;0.00;286.54;руб.;'-\r\n");
    QCOMPARE(QString::fromUtf8(readAll(csv)), header + brotherLine + neighbour + u';' + store::shortDate(kTestToday) +
                                                  QStringLiteral(";Кошелек;Соседу;1000.00;0.00;1000.00;руб.;0 д.\r\n"));
    QVERIFY(f.prompter.allUsed());
    // Where the files went is said on the status line, with no box to close.
    QCOMPARE(f.prompter.messages.size(), 0);
    QVERIFY(frame::statusText(page).startsWith(QStringLiteral("Файл сохранен: ")));

    // The command line builds the same table from the file alone (its days count from the real
    // today, so the debt without a term is the one compared).
    const QString fromCli = f.pathOf(QStringLiteral("cli.csv"));
    const cli::Subcommand command = cli::exportSubcommand();
    // The arguments mirror the CSV's view: owed-to-you debts on Доллары, in roubles, newest first.
    // The exit code is 0 on success.
    QCOMPARE(command.run({QStringLiteral("debts"), QStringLiteral("given"), QStringLiteral("--account"), kDollars,
                          QStringLiteral("--currency"), QStringLiteral("руб."), QStringLiteral("--order"),
                          QStringLiteral("desc"), QStringLiteral("--format"), QStringLiteral("csv"),
                          QStringLiteral("--output"), fromCli, f.pathOf(QStringLiteral("h.vxl"))}),
             0);
    QCOMPARE(QString::fromUtf8(readAll(fromCli)), header + brotherLine);
}

// Documents from the overview page, then the export command's refusals and a run with the Russian
// kind name.
void LoansTest::overviewDocumentsAndExportCommand()
{
    WidgetFixture f;
    const QString path = household(f);
    auto& w = f.start(path);
    w.navigate(QStringLiteral("loans"));
    f.settle();
    QWidget* page = w.currentPage();
    const QString saved = f.pathOf(QStringLiteral("overview.htm"));
    f.prompter.saveFiles = {saved};
    // Here item 2 saves and item 3 previews, one item earlier than in the register's menu; the
    // preview file must be byte-identical to the saved one.
    QTest::mouseClick(child<frame::LeftMenu>(page, QString())->item(2), Qt::LeftButton);
    const QStringList lines = documentLines(saved);
    QVERIFY(lines.value(0).contains(QStringLiteral("Состояние долгов от ")));
    QVERIFY(lines.contains(QStringLiteral("<FONT FACE=Arial SIZE=2>10.00 $, 1000.00 руб.</FONT></TD>")));
    QVERIFY(lines.contains(QStringLiteral("<FONT FACE=Arial SIZE=2>300.00 руб.</FONT></TD>")));
    QTest::mouseClick(child<frame::LeftMenu>(page, QString())->item(3), Qt::LeftButton);
    QVERIFY(w.previewWindow() && w.previewWindow()->isVisible());
    QCOMPARE(readAll(documents::outputPath(QStringLiteral("output.htm"))), readAll(saved));
    // No table for a spreadsheet here; the File menu prints its own copy.
    QVERIFY(!w.action(frame::Command::SaveCsv)->isEnabled());
    w.action(frame::Command::Print)->trigger();
    QVERIFY(QString(QStringDecoder("windows-1251")(readAll(documents::outputPath(QStringLiteral("output.htm")))))
                .contains(QStringLiteral("300.00 руб.")));
    QVERIFY(f.prompter.allUsed());

    // The command line refuses an unknown kind or account, and an account filter outside debts.
    const cli::Subcommand command = cli::exportSubcommand();
    const QString out = f.pathOf(QStringLiteral("cli.csv"));
    // Each of these must fail with exit code 1: an unknown kind, an unknown account, and --account
    // with the accounts table.
    const QStringList refused[] = {
        {QStringLiteral("debts"), QStringLiteral("lent")},
        {QStringLiteral("debts"), QStringLiteral("taken"), QStringLiteral("--account"), QStringLiteral("Нет такого")},
        {QStringLiteral("accounts"), QStringLiteral("--account"), kWallet}};
    for (const QStringList& words : refused)
        QCOMPARE(command.run(QStringList(words) << QStringLiteral("--format") << QStringLiteral("csv")
                                                << QStringLiteral("--output") << out << path),
                 1);
    // None of the refused runs may leave an output file.
    QVERIFY(!QFile::exists(out));
    // The Russian kind and one account.
    QCOMPARE(command.run({QStringLiteral("debts"), kYouOwe, QStringLiteral("--account"), kWallet,
                          QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), out, path}),
             0);
    const QStringList records = QString::fromUtf8(readAll(out)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header line plus the one debt the user owes on Кошелек; empty pieces from the trailing
    // CRLF are skipped.
    QCOMPARE(records.size(), 2);
    QVERIFY(records[1].contains(QStringLiteral(";Кошелек;У мамы;300.00;0.00;300.00;руб.;")));
}

// Creates the application object and runs LoansTest's slots; the moc output included below
// supplies the class's meta-object.
QTEST_MAIN(LoansTest)
#include "loans_test.moc"
