/*
 * Drives the accounts page of the main window with simulated keys and clicks, and checks the grid,
 * its totals, the account dialog and the locking of sections against household files built on
 * disk. Each test writes currencies and accounts straight to the store, starts a window through
 * WidgetFixture, reaches the page with F5 and then acts as a user would. Steps inside the modal
 * account dialog are queued with whenDialogOpens before the action that opens it, because that
 * action blocks until the dialog closes. Messages and questions go to the fixture's prompter,
 * whose recorded lists and scripted answers the tests read and set.
 */
#include "controls/button.h"
#include "controls/grid.h"
#include "controls/text_line.h"
#include "file/database.h"
#include "frame/hint.h"
#include "frame/left_menu.h"
#include "frame/main_window.h"
#include "frame/navigation_bar.h"
#include "pages/accounts/account_dialog.h"
#include "pages/accounts/accounts_model.h"
#include "pages/accounts/accounts_page.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <functional>

using namespace vx;
using test::child;
using test::labelText;
using test::typeText;
using test::WidgetFixture;

namespace {
// Title part of each recorded message; the prompter entries compared below are this title, a "|"
// and the text.
const QString kError = QStringLiteral("Ошибка!");

// Stands in for the pages of other sections; remembers the title it was opened with.
class StandInPage : public frame::Page {
public:
    // The history entry's key becomes the object name, so a test can tell which registered key
    // produced the page shown.
    StandInPage(frame::Frame& frame, const frame::HistoryEntry& entry) : Page(frame), title(entry.title)
    {
        setObjectName(entry.key);
    }
    void refr() override {}
    QString title;
};

void registerStandIns(frame::MainWindow& w, const QStringList& keys)
{
    for (const QString& key : keys)
        w.registerPage(key, QString(),
                       [](frame::Frame& f, const frame::HistoryEntry& e) { return new StandInPage(f, e); });
}

// A household with the accounts given as name, start amount and currency ("" = the base one;
// other currencies are added on first use).
struct AccountRow {
    const char* name;
    const char* amount;
    // An empty sign means the household's base currency.
    const char* currency = "";
};

// Creates a fresh household file, writes the rows in order and returns its path for f.start.
QString household(WidgetFixture& f, const std::vector<AccountRow>& accounts)
{
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    auto db = store::Database::open(path);
    const qint64 base = store::baseCurrencyId(*db);
    // Caches currency ids by sign, so rows sharing a sign share one currency: {"Альфа","10","$"}
    // and {"Гамма","5.25","$"} both land in a single "$" currency, which the totals test depends
    // on.
    QHash<QString, qint64> currencies;
    for (const AccountRow& a : accounts) {
        const QString sign = QString::fromUtf8(a.currency);
        qint64 currency = base;
        if (!sign.isEmpty()) {
            // A new currency is named "Валюта " plus its sign; the change test expects that name
            // in the dialog's combo.
            if (!currencies.contains(sign))
                currencies[sign] =
                    store::createCurrency(*db, {QStringLiteral("Валюта ") + sign, sign, QStringLiteral("2")});
            currency = currencies[sign];
        }
        store::createAccount(*db, {QString::fromUtf8(a.name), QString::fromUtf8(a.amount), currency});
    }
    return path;
}

// qobject_cast gives null when the current page is some other page, which the tests check with
// QVERIFY.
pages::AccountsPage* accountsPage(frame::MainWindow& w)
{
    return qobject_cast<pages::AccountsPage*>(w.currentPage());
}

// The accounts page of a started window, reached by F5 as the user does.
pages::AccountsPage* openAccountsPage(WidgetFixture& f, frame::MainWindow& w)
{
    // Key clicks reach the window only while it is active; failing to activate only warns, and the
    // later checks then fail instead.
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    QTest::keyClick(&w, Qt::Key_F5);
    // Lets the page switch finish before the current page is read.
    f.settle();
    return accountsPage(w);
}

// Null when the page has no child named "Grid".
controls::Grid* grid(QWidget* page)
{
    return page->findChild<controls::Grid*>(QStringLiteral("Grid"));
}

// Reads names in the model's row order, so the comparisons also check where a new or renamed
// account is sorted.
QStringList names(pages::AccountsPage* page)
{
    QStringList out;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        out << page->model()->account(r).name;
    return out;
}

QString selectedName(pages::AccountsPage* page)
{
    const QModelIndexList rows = grid(page)->selectionModel()->selectedRows(pages::AccountsModel::Name);
    // With anything but exactly one selected row this gives a text such as "<0 rows>", so a
    // failing comparison shows the count instead of reading an empty list.
    return rows.size() == 1 ? rows.first().data().toString() : QStringLiteral("<%1 rows>").arg(rows.size());
}

void clickRow(pages::AccountsPage* page, int row)
{
    controls::Grid* g = grid(page);
    // visualRect is in viewport coordinates, which is why the click goes to the viewport; the row
    // has to be visible for the rect to be usable.
    const QRect cell = g->visualRect(page->model()->index(row, pages::AccountsModel::Name));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

pages::AccountDialog* openAccountDialog()
{
    // Hidden dialogs left over from earlier steps are skipped; null when none is showing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<pages::AccountDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Runs steps on the account dialog once it is open and modal, then closes it if the steps left
// it open, so a failed check cannot leave the test waiting.
void whenDialogOpens(std::function<void(pages::AccountDialog&)> steps, int tries = 100)
{
    // Polls every 10 ms, at most tries more times (about a second by default); after that it gives
    // up silently and steps never run, which is why some tests set a flag inside the steps and
    // check it afterwards.
    QTimer::singleShot(10, qApp, [steps, tries] {
        pages::AccountDialog* d = openAccountDialog();
        if (!d) {
            if (tries > 0)
                whenDialogOpens(steps, tries - 1);
            return;
        }
        // A failing QCOMPARE or QVERIFY returns from steps early with the dialog still up;
        // rejecting it lets the blocked action return.
        steps(*d);
        if (d->isVisible())
            d->reject();
    });
}

QLineEdit* field(pages::AccountDialog& d, const char* name)
{
    return child<controls::TextLine>(&d, name)->textBox();
}

// Replaces a field's text by typing, as after entering it.
void retype(pages::AccountDialog& d, const char* name, const QString& typed)
{
    // Focus plus selectAll makes the first typed character replace the old text.
    QLineEdit* box = field(d, name);
    box->setFocus();
    box->selectAll();
    for (QChar c : typed) // keyClicks knows Latin letters only
        QTest::sendKeyEvent(QTest::Click, box, c.isDigit() || c == u'.' ? Qt::Key(c.unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

void pressEnter(pages::AccountDialog& d)
{
    // Sending Return to the focus widget lets the dialog treat it as pressed in that field; with
    // no focus widget it goes to the dialog itself.
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
}

// Picks a currency from the list by keys.
void chooseCurrency(pages::AccountDialog& d, int steps)
{
    // Each Down moves one item from the current index: from no choice (-1) one step picks item 0
    // and two steps pick item 1.
    auto* combo = child<QComboBox>(&d, "Combo1");
    combo->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

QWidget* focused(pages::AccountDialog& d)
{
    // The fields pass their focus on to their text box.
    QWidget* w = d.focusWidget();
    // Walks up from the focus widget to the enclosing TextLine or QComboBox, so the result can be
    // compared with child(&d, "Text1"); otherwise the focus widget itself, possibly null, is
    // returned.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<controls::TextLine*>(p) || qobject_cast<QComboBox*>(p))
            return p;
    return w;
}
} // namespace

// QtTest runs each private slot as a separate test case; keysAndClicksOpenTheSelectedAccount runs
// once per row of its _data slot.
class AccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createRefusesBadInputAndSelectsTheNewAccount();
    void changeRefusesATakenNameAndSelectsTheNewName();
    void deleteAsksAndKeepsTheRowPosition();
    void totalsPerCurrencyInFirstAppearanceOrder();
    void keysAndClicksOpenTheSelectedAccount_data();
    void keysAndClicksOpenTheSelectedAccount();
    void deletingTheOnlyAccountLocksTheSections();
    void homePageLinkCreatesTheFirstAccount();
    void enterOnAFocusedCancelWritesNothing();
    void realMessageSitsOverTheDialogAndFocusGoesToTheField();
};

void AccountsTest::createRefusesBadInputAndSelectsTheNewAccount()
{
    WidgetFixture f;
    auto& w = f.start(household(f, {{"Банк", "0"}, {"Ёлка", "0"}, {"Сейф", "0"}}));
    auto* page = openAccountsPage(f, w);
    QVERIFY(page);
    QCOMPARE(w.bar()->title(), QStringLiteral("Деньги"));
    // Sorted by name, with "Ёлка" between "Банк" and "Сейф", and the first row selected on
    // opening.
    QCOMPARE(names(page), (QStringList{"Банк", "Ёлка", "Сейф"}));
    QCOMPARE(selectedName(page), QStringLiteral("Банк"));

    // Cancelled: nothing written. Insert works on the buttons as well.
    whenDialogOpens([](pages::AccountDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Создать"));
        QCOMPARE(labelText(&d, "Label4"), QStringLiteral("Создать счет"));
        retype(d, "Text1", QStringLiteral("Лишний"));
        QTest::keyClick(field(d, "Text1"), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    });
    // Insert pressed on a button opens the create dialog; after the Escape the row count stays 3.
    QTest::keyClick(child(page, "Command2"), Qt::Key_Insert);
    QCOMPARE(names(page).size(), 3);

    whenDialogOpens([&f](pages::AccountDialog& d) {
        // A new account starts at "0.00", with no currency chosen and a name limit of 25.
        QCOMPARE(field(d, "TextLineDecimal1")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QComboBox>(&d, "Combo1")->currentIndex(), -1);
        QCOMPARE(child<controls::TextLine>(&d, "Text1")->maxLength(), 25);

        // The three hints.
        const struct {
            const char* picture;
            const char* title;
        } hints[] = {{"Picture3", "Название счета"}, {"Picture4", "Текущая сумма"}, {"Picture5", "Валюта"}};
        for (const auto& h : hints) {
            QTest::mouseClick(child(&d, h.picture), Qt::LeftButton);
            QVERIFY(frame::HintWindow::current());
            QCOMPARE(frame::HintWindow::current()->title(), QString::fromUtf8(h.title));
            frame::HintWindow::current()->close();
        }

        // Enter with an empty name gives a message and keeps the dialog open with the keyboard on
        // the name field.
        pressEnter(d);
        QCOMPARE(f.prompter.messages.takeFirst(), kError + QStringLiteral("|Введите название счета"));
        QVERIFY(d.isVisible());
        QCOMPARE(focused(d), child(&d, "Text1"));

        // Padded with spaces and spelled "елка", the name still counts as the existing "Ёлка".
        retype(d, "Text1", QStringLiteral("  елка "));
        pressEnter(d);
        QCOMPARE(f.prompter.messages.takeFirst(), kError + QStringLiteral("|Счет с таким названием уже есть"));
        QVERIFY(d.isVisible());
        QCOMPARE(focused(d), child(&d, "Text1"));

        // The name is stored trimmed, as "Карта", and "150.5" is shown below as "150.50 руб.".
        retype(d, "Text1", QStringLiteral("  Карта  "));
        retype(d, "TextLineDecimal1", QStringLiteral("150.5"));
        // Name and amount pass, so the missing currency is reported and focus moves to the combo.
        pressEnter(d);
        QCOMPARE(f.prompter.messages.takeFirst(),
                 kError + QStringLiteral("|Выберите валюту, в которой будет вестись учет этого счета"));
        QVERIFY(d.isVisible());
        QCOMPARE(focused(d), child(&d, "Combo1"));

        chooseCurrency(d, 1);
        QCOMPARE(child<QComboBox>(&d, "Combo1")->currentText(), QStringLiteral("Рубль"));
        pressEnter(d);
        QVERIFY(!d.isVisible());
    });
    // The new row is sorted to index 2, selected, and the keyboard returns to the grid.
    QTest::keyClick(grid(page), Qt::Key_Insert);
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(names(page), (QStringList{"Банк", "Ёлка", "Карта", "Сейф"}));
    QCOMPARE(selectedName(page), QStringLiteral("Карта"));
    QCOMPARE(page->model()->index(2, pages::AccountsModel::Balance).data().toString(), QStringLiteral("150.50 руб."));
    QCOMPARE(w.focusWidget(), grid(page));

    // The left menu's "Создать" opens the same dialog.
    whenDialogOpens([](pages::AccountDialog& d) {
        retype(d, "Text1", QStringLiteral("Альфа"));
        chooseCurrency(d, 1);
        QTest::mouseClick(child(&d, "Button1"), Qt::LeftButton);
    });
    // menu(0) is the left menu item that opens the create dialog.
    QTest::mouseClick(child(page, "menu(0)"), Qt::LeftButton);
    QCOMPARE(selectedName(page), QStringLiteral("Альфа"));
    QVERIFY(f.prompter.unexpected.isEmpty());
}

void AccountsTest::changeRefusesATakenNameAndSelectsTheNewName()
{
    WidgetFixture f;
    // "Карта" is in a new "$" currency with a negative amount, shown in the dialog as "-7.50".
    auto& w = f.start(household(f, {{"Банк", "10"}, {"Карта", "-7.5", "$"}, {"Сейф", "0"}}));
    auto* page = openAccountsPage(f, w);
    clickRow(page, 1);
    QCOMPARE(selectedName(page), QStringLiteral("Карта"));

    // Cancelled: nothing changes.
    whenDialogOpens([](pages::AccountDialog& d) {
        retype(d, "Text1", QStringLiteral("Другая"));
        QTest::mouseClick(child(&d, "Button2"), Qt::LeftButton);
    });
    // With a row selected, a click on Command2 opens the change dialog; Cancel leaves the names as
    // they were.
    QTest::mouseClick(child(page, "Command2"), Qt::LeftButton);
    QCOMPARE(names(page), (QStringList{"Банк", "Карта", "Сейф"}));

    whenDialogOpens([&f](pages::AccountDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Изменить"));
        QCOMPARE(labelText(&d, "Label4"), QStringLiteral("Изменить счет"));
        QCOMPARE(field(d, "Text1")->text(), QStringLiteral("Карта"));
        QCOMPARE(field(d, "TextLineDecimal1")->text(), QStringLiteral("-7.50"));
        QCOMPARE(child<QComboBox>(&d, "Combo1")->currentText(), QStringLiteral("Валюта $"));

        // "БАНК" matches "Банк" regardless of case, so the change is refused.
        retype(d, "Text1", QStringLiteral("БАНК"));
        pressEnter(d);
        QCOMPARE(f.prompter.messages.takeFirst(), kError + QStringLiteral("|Счет с таким названием уже есть"));
        QVERIFY(d.isVisible());
        QCOMPARE(focused(d), child(&d, "Text1"));

        // The renamed account moves to the end of the sort order, keeps its "$" currency and gets
        // the new amount.
        retype(d, "Text1", QStringLiteral(" Яшма"));
        retype(d, "TextLineDecimal1", QStringLiteral("20"));
        pressEnter(d);
        QVERIFY(!d.isVisible());
    });
    QTest::mouseClick(child(page, "Command2"), Qt::LeftButton);
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(names(page), (QStringList{"Банк", "Сейф", "Яшма"}));
    QCOMPARE(selectedName(page), QStringLiteral("Яшма"));
    QCOMPARE(page->model()->index(2, pages::AccountsModel::Balance).data().toString(), QStringLiteral("20.00 $"));
    QCOMPARE(w.focusWidget(), grid(page));
}

void AccountsTest::deleteAsksAndKeepsTheRowPosition()
{
    WidgetFixture f;
    auto& w = f.start(household(f, {{"Банк", "0"}, {"Карта", "0"}, {"Сейф", "0"}, {"Шкатулка", "0"}}));
    auto* page = openAccountsPage(f, w);
    clickRow(page, 3);

    // One scripted "no": the question is recorded as title|text and nothing is deleted.
    f.prompter.answers = {false};
    QTest::keyClick(grid(page), Qt::Key_Delete);
    QCOMPARE(f.prompter.questions, QStringList{QStringLiteral(
                                       "Подтверждение|Записи в таблицах \"Долги\" и \"Планирование\", связанные с этим "
                                       "счетом, также будут удалены.\n\nЖелаете удалить счет \"Шкатулка\"?")});
    QCOMPARE(names(page).size(), 4);
    QCOMPARE(selectedName(page), QStringLiteral("Шкатулка"));

    // The last row deleted: the new last row is selected.
    f.prompter.answers = {true};
    QTest::keyClick(grid(page), Qt::Key_Delete);
    QCOMPARE(names(page), (QStringList{"Банк", "Карта", "Сейф"}));
    QCOMPARE(selectedName(page), QStringLiteral("Сейф"));
    QCOMPARE(w.focusWidget(), grid(page));

    // A middle row deleted: the row that moves up into its place is selected.
    clickRow(page, 1);
    f.prompter.answers = {true};
    QTest::mouseClick(child(page, "Command3"), Qt::LeftButton);
    QCOMPARE(names(page), (QStringList{"Банк", "Сейф"}));
    QCOMPARE(selectedName(page), QStringLiteral("Сейф"));

    // Delete on a button and the left menu's "Удалить" ask the same question.
    f.prompter.answers = {false, false};
    QTest::keyClick(child(page, "Button1"), Qt::Key_Delete);
    QTest::mouseClick(child(page, "menu(2)"), Qt::LeftButton);
    QCOMPARE(f.prompter.questions.size(), 5);
    // Both scripted answers consumed shows that both the button and the menu item asked.
    QVERIFY(f.prompter.allUsed());
    QCOMPARE(names(page).size(), 2);

    // Checks the store itself, not only the model, for the two remaining accounts.
    auto db = store::Database::open(w.currentPath());
    QCOMPARE(store::accountBalances(*db).size(), size_t(2));
}

void AccountsTest::totalsPerCurrencyInFirstAppearanceOrder()
{
    WidgetFixture f;
    // Totals group by currency in order of first row: "$" 10 + 5.25 = 15.25, base -2.5 + 100 =
    // 97.50, "€" 0.00.
    auto& w = f.start(household(
        f, {{"Альфа", "10", "$"}, {"Бета", "-2.5"}, {"Вега", "0", "€"}, {"Гамма", "5.25", "$"}, {"Дельта", "100"}}));
    auto* page = openAccountsPage(f, w);
    {
        // The tester checks the model's signals during refr; its scope ends before the page is
        // rebuilt below.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page->refr();
    }

    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Сумма: 15.25 $, 97.50 руб., 0.00 €"));
    const QModelIndex minus = page->model()->index(1, pages::AccountsModel::Balance);
    QCOMPARE(minus.data().toString(), QStringLiteral("-2.50 руб."));
    // Negative balances are red; a zero balance gets no foreground role at all.
    QCOMPARE(minus.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!page->model()->index(2, pages::AccountsModel::Balance).data(Qt::ForegroundRole).isValid()); // zero
    QVERIFY(grid(page)->isColumnHidden(pages::AccountsModel::CurrencyId));
    QVERIFY(child(page, "Picture2")->isVisible());
    QVERIFY(!child(page, "Picture1")->isVisible());

    // Five rows of 245 twips; twenty stop at 4100 twips and scroll.
    const int frameWidths = 2 * grid(page)->frameWidth();
    // Height without the frame, so frame style does not change the expected value.
    QCOMPARE(grid(page)->height() - frameWidths, 82);
    {
        auto db = store::Database::open(w.currentPath());
        // Fifteen accounts of 1 in currency id 1; the base total rising from 97.50 to 112.50 shows
        // that id is the base currency here.
        for (int i = 0; i < 15; ++i)
            store::createAccount(*db, {QStringLiteral("Счет %1").arg(i), QStringLiteral("1"), 1});
    }
    // reloadPage builds a new page, so the old pointer is replaced before use.
    w.reloadPage();
    page = accountsPage(w);
    QCOMPARE(page->model()->rowCount(), 20);
    QCOMPARE(grid(page)->height() - frameWidths, 273);
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Сумма: 15.25 $, 112.50 руб., 0.00 €"));
}

void AccountsTest::keysAndClicksOpenTheSelectedAccount_data()
{
    // The three ways to open the selected account, each run as its own case.
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double click") << "dclick";
    QTest::newRow("Открыть") << "button";
}

void AccountsTest::keysAndClicksOpenTheSelectedAccount()
{
    QFETCH(QString, how);
    WidgetFixture f;
    auto& w = f.start(household(f, {{"Банк", "0"}, {"Карта VISA", "0"}, {"Сейф", "0"}}));
    registerStandIns(w, {QStringLiteral("moneyshow")});
    auto* page = openAccountsPage(f, w);
    clickRow(page, 1);
    controls::Grid* g = grid(page);
    if (how == QLatin1String("enter")) {
        QTest::keyClick(g, Qt::Key_Return);
    } else if (how == QLatin1String("dclick")) {
        // A cell of the Balance column shows that any cell of the row opens it.
        const QRect cell = g->visualRect(page->model()->index(1, pages::AccountsModel::Balance));
        // As the window system sends it: a click, then the double click and its release.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(child(page, "Button1"), Qt::LeftButton);
    }
    f.settle();
    auto* shown = dynamic_cast<StandInPage*>(w.currentPage());
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), QStringLiteral("moneyshow"));
    QCOMPARE(shown->title, QStringLiteral("Карта VISA"));
    QCOMPARE(w.bar()->title(), QStringLiteral("Карта VISA"));
    // Three history entries: the start page, the accounts page and the opened account.
    QCOMPARE(w.history().size(), 3);
    QCOMPARE(w.history().current()->title, QStringLiteral("Карта VISA"));
}

void AccountsTest::deletingTheOnlyAccountLocksTheSections()
{
    WidgetFixture f;
    auto& w = f.start(household(f, {{"Кошелек", "0"}}));
    registerStandIns(w, {QStringLiteral("loans"), QStringLiteral("plan"), QStringLiteral("reports")});
    // An empty handler is registered for "valut", so the Currencies command has a dialog behind
    // it.
    w.registerDialog(QStringLiteral("valut"), [](frame::Frame&, QWidget*) {});
    auto* page = openAccountsPage(f, w);
    QVERIFY(page);
    QVERIFY(child(page, "menu(3)")->isEnabled()); // the export items act on the page's document
    QVERIFY(child(page, "menu(4)")->isEnabled());
    using frame::Command;
    const Command locked[] = {Command::GoMoney, Command::GoLoans, Command::GoPlan, Command::GoReports,
                              Command::Currencies};
    // Collects the text of every command or bar label still enabled: five commands plus three
    // labels gives 8 when all are open, an empty list when all are locked.
    auto sectionsLocked = [&] {
        QStringList wrong;
        for (Command c : locked)
            if (w.action(c)->isEnabled())
                wrong << w.action(c)->text();
        for (const char* bar : {"Label7", "Label8", "Label9"})
            if (w.bar()->findChild<QWidget*>(QString::fromLatin1(bar))->isEnabled())
                wrong << QString::fromLatin1(bar);
        return wrong;
    };
    QCOMPARE(sectionsLocked().size(), 8); // all open while there is an account

    // Going to loans and back to money makes four history entries, so the trimming after the
    // delete can be seen.
    w.sectionLink(QStringLiteral("loans"));
    w.sectionLink(QStringLiteral("money"));
    page = accountsPage(w);
    QCOMPARE(w.history().size(), 4);
    f.prompter.answers = {true};
    // Deleting the only account shows the empty panel (Picture1), hides the grid area and locks
    // every section.
    QTest::keyClick(grid(page), Qt::Key_Delete);
    QVERIFY(child(page, "Picture1")->isVisible());
    QVERIFY(!child(page, "Picture2")->isVisible());
    QVERIFY(!child(page, "Picture3")->isVisible());
    QCOMPARE(sectionsLocked(), QStringList());
    // Only the home page and this one are left in the history.
    QCOMPARE(w.history().size(), 2);
    QCOMPARE(w.history().currentKey(), QStringLiteral("money"));
    QVERIFY(w.bar()->findChild<QWidget*>(QStringLiteral("Picture1"))->isEnabled());  // Back
    // After the trim Back is still on and Forward off.
    QVERIFY(!w.bar()->findChild<QWidget*>(QStringLiteral("Picture4"))->isEnabled()); // Forward

    // The link stays underlined; blue only while the mouse is over it.
    auto* link = child<QLabel>(page, "Label4");
    auto linkLook = [link] {
        return QStringLiteral("%1 %2").arg(link->palette().color(QPalette::WindowText).name(),
                                           link->font().underline() ? "underlined" : "plain");
    };
    // Hovering the link colours it blue; moving onto another label turns it black while the
    // underline stays.
    QTest::mouseMove(link, QPoint(3, 3));
    QCOMPARE(linkLook(), QStringLiteral("#0000ff underlined"));
    QTest::mouseMove(child(page, "Label3"), QPoint(3, 3));
    QCOMPARE(linkLook(), QStringLiteral("#000000 underlined"));

    // The panel's link creates the first account and opens the sections again.
    whenDialogOpens([](pages::AccountDialog& d) {
        // The empty panel's link opens the dialog titled "Создать счет", unlike the grid's
        // "Создать".
        QCOMPARE(d.windowTitle(), QStringLiteral("Создать счет"));
        retype(d, "Text1", QStringLiteral("Сейф"));
        chooseCurrency(d, 1);
        pressEnter(d);
    });
    QTest::mouseClick(child(page, "Label4"), Qt::LeftButton);
    QCOMPARE(names(page), QStringList{QStringLiteral("Сейф")});
    QVERIFY(child(page, "Picture2")->isVisible());
    QVERIFY(!child(page, "Picture1")->isVisible());
    QCOMPARE(sectionsLocked().size(), 8);

    // Back onto an accounts page that has lost its last account meanwhile: the history is reset
    // and stays pointing at the page shown.
    w.sectionLink(QStringLiteral("plan"));
    // The account is removed through the store behind the page's back, so Back returns to an
    // accounts page that now has no accounts.
    store::deleteAccount(*w.database(), page->model()->account(0).id);
    QTest::mouseClick(w.bar()->findChild<QWidget*>(QStringLiteral("Picture1")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    QCOMPARE(w.history().size(), 2);
    QCOMPARE(w.history().index(), 1);
    QCOMPARE(sectionsLocked(), QStringList());
}

void AccountsTest::homePageLinkCreatesTheFirstAccount()
{
    WidgetFixture f;
    // A household with one extra currency and no accounts, so the home page shows its noAccounts
    // panel.
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    {
        auto db = store::Database::open(path);
        store::createCurrency(*db, {QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("30")});
    }
    auto& w = f.start(path);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible());
    QWidget* link = w.currentPage()->findChild<QWidget*>(QStringLiteral("Label4"));
    QVERIFY(link->isEnabled());

    whenDialogOpens([&f](pages::AccountDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Создать счет"));
        auto* combo = child<QComboBox>(&d, "Combo1");
        // The list holds two currencies, with "Доллар" second, so two Down steps below pick it.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("Доллар"));
        retype(d, "Text1", QStringLiteral("Кошелек"));
        // Typed with a comma, the amount is later shown as "12.50 $".
        retype(d, "TextLineDecimal1", QStringLiteral("12,5"));
        pressEnter(d);
        QCOMPARE(f.prompter.messages.takeFirst(),
                 kError + QStringLiteral("|Выберите валюту, в которой будет вестись учет этого счета"));
        chooseCurrency(d, 2);
        pressEnter(d);
        QVERIFY(!d.isVisible());
    });
    QTest::mouseClick(link, Qt::LeftButton);
    f.settle();
    // Creating from the home page keeps the home page and lists the new account there.
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
    QCOMPARE(w.currentPage()->findChild<QLabel*>(QStringLiteral("account(0)"))->text(), QStringLiteral("Кошелек"));
    QCOMPARE(w.currentPage()->findChild<QLabel*>(QStringLiteral("balance(0)"))->text(), QStringLiteral("12.50 $"));
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible());
    QVERIFY(f.prompter.messages.isEmpty());
}

// Enter goes to the button that has the focus, as in the other dialogs.
void AccountsTest::enterOnAFocusedCancelWritesNothing()
{
    WidgetFixture f;
    auto& w = f.start(household(f, {{"Банк", "0"}}));
    auto* page = openAccountsPage(f, w);
    // Set only when the steps ran, so a dialog that never opened fails the test.
    bool checked = false;
    whenDialogOpens([&checked](pages::AccountDialog& d) {
        retype(d, "Text1", QStringLiteral("Лишний"));
        chooseCurrency(d, 1);
        QWidget* cancel = child(&d, "Button2");
        cancel->setFocus();
        QCOMPARE(d.focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        checked = true;
    });
    QTest::keyClick(grid(page), Qt::Key_Insert);
    QVERIFY(checked);
    QCOMPARE(names(page), QStringList{QStringLiteral("Банк")});
    // Counts rows with SQL to prove nothing reached the database.
    QCOMPARE(w.database()->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 1);
    QVERIFY(f.prompter.messages.isEmpty());
}

// With the window's own message boxes: the box belongs to the account dialog (centred over it),
// and once it is closed the keyboard is on the field at fault.
void AccountsTest::realMessageSitsOverTheDialogAndFocusGoesToTheField()
{
    WidgetFixture f;
    // Real message boxes instead of the prompter's records, so their owner and the focus after
    // closing can be checked.
    f.realDialogs = true;
    auto& w = f.start(household(f, {{"Банк", "0"}}));
    auto* page = openAccountsPage(f, w);
    QWidget* owner = nullptr;
    QString shown;
    bool focusBack = false;
    whenDialogOpens([&](pages::AccountDialog& d) {
        // Sets up an answer for the next message box, saving its text and owner into shown and
        // owner.
        test::answerMessageBox(shown, owner);
        QTest::keyClick(field(d, "Text1"), Qt::Key_Return); // no name
        QVERIFY(owner == &d);
        // Focus comes back only after the box closes, so this polls for it instead of checking
        // once.
        focusBack = QTest::qWaitFor([&] { return field(d, "Text1")->hasFocus(); });
    });
    QTest::keyClick(grid(page), Qt::Key_Insert);
    QCOMPARE(shown, QStringLiteral("Введите название счета"));
    QVERIFY(focusBack);
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AccountsTest)
#include "accounts_test.moc"
