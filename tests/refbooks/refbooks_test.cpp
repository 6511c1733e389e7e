/*
 * Qt Test cases that drive the reference-book dialogs for currencies, income kinds and expense
 * kinds the way a user would, with key presses and mouse clicks, and then check the grid, the
 * keyboard focus, the editor panel, the texts recorded by the fixture's prompter and the rows
 * stored in the file. Each test builds its own household file with WidgetFixture, seeds rows with
 * exec, and only then calls start. The helpers in the anonymous namespace read the grid and send
 * input to whichever widget holds the focus. ModalScript handles dialogs that the window opens
 * modally: a timer takes one scripted step per dialog. Answers for prompter questions are queued
 * before the key or click that asks. allUsed then confirms that every queued answer was consumed.
 */
#include "controls/text_line.h"
#include "file/database.h"
#include "frame/main_window.h"
#include "refbooks/book_dialog.h"
#include "refbooks/books.h"
#include "store/currencies.h"
#include "store/kinds.h"
#include "store/limits.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <deque>

using namespace vx;
using refbooks::Book;
using refbooks::BookDialog;
using test::child;
using test::exec;
using test::WidgetFixture;

namespace {
// Title of warning messages. The prompter records each message as title and text joined by '|', so
// expected messages are built as kAttention + "|...".
const QString kAttention = QStringLiteral("Внимание!");
const QString kDeleteQuestion = QStringLiteral("Подтверждение|Желаете удалить запись?");

// Writes a currency row straight into the file. The rate is bound as text and cast to REAL in SQL,
// so "28.6543" is stored as a number. Rows get IDs after the base currency the household already
// holds.
void addCurrency(const QString& path, const char* name, const char* sign, const char* rate)
{
    exec(path, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES (?, ?, CAST(? AS REAL)))",
         {name, sign, rate});
}

// The opening balance is fixed at 0. The currency ID is bound as text and cast to INTEGER, so
// callers pass "1", "2" and so on.
void addAccount(const QString& path, const char* name, const char* currencyId)
{
    exec(path,
         R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, 0, CAST(? AS INTEGER)))",
         {name, currencyId});
}

// Opened as the menu would, but without a nested event loop, so the test drives it directly.
std::unique_ptr<BookDialog> openBook(frame::MainWindow& w, Book book)
{
    // The main window is both the dialog's owner and its parent. The unique_ptr still destroys the
    // dialog when a test scope ends, so a second book can be opened in the same window.
    auto d = refbooks::makeBookDialog(w, book, &w);
    d->show();
    d->activateWindow();
    // A dialog counts as active with its parent window: wait for the dialog itself.
    if (!QTest::qWaitFor([&d] { return d->isActiveWindow(); }))
        qWarning("the dialog did not become active");
    // On a timeout only a warning is printed; the focus checks that follow in the tests are what
    // fail.
    return d;
}

// Looked up afresh by object name on each call, so the result stays right after the dialog
// rebuilds or resizes its parts.
QTableView* grid(QWidget* d)
{
    return child<QTableView>(d, "Grid");
}

// Reads the display text of one column for every model row, in model order. In these tests column
// 1 holds names, 2 currency signs and 3 rates.
QStringList column(QWidget* d, int col)
{
    QStringList out;
    const QAbstractItemModel* m = grid(d)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// Returns -1 when there is no current index, which is the case for an empty book.
int currentRow(QWidget* d)
{
    const QModelIndex i = grid(d)->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Name of the current row, taken from column 1. Returns an empty string when no row is current.
QString currentText(QWidget* d)
{
    const int row = currentRow(d);
    return row < 0 ? QString() : grid(d)->model()->index(row, 1).data().toString();
}

// The named part holds the keyboard focus (a field through its text box).
bool focusIn(QWidget* d, const char* name)
{
    // Composite fields put the focus on an inner widget, so the focus counts if it is on the named
    // part or on any of its descendants.
    QWidget* w = child(d, name);
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

QString text(QWidget* d, const char* name)
{
    return child<controls::TextLine>(d, name)->text();
}

void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Keys go where a real key press would land. When nothing has the focus, they go to the active
    // window instead, so Escape and Return still reach the dialog.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(target, key, mods);
}

// Typed key by key; letters outside ASCII come as keys with their text, as a Russian layout sends them.
void type(const QString& text)
{
    // ASCII goes through keyClick with the character, so the key code matches the letter. Any
    // other character, for example Cyrillic or '€', is sent as Key_unknown carrying its text, so
    // editors that read the event text still receive it.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// visualRect is in viewport coordinates, so the click goes to the viewport at the centre of the
// row's name cell.
void clickRow(QWidget* d, int row)
{
    QTableView* g = grid(d);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
}

// As the system sends it: press and release, then the double click and its release.
void doubleClickRow(QWidget* d, int row)
{
    // A single mouseDClick would skip the first press and release that the view sees from a real
    // double click; the full sequence is sent here.
    QTableView* g = grid(d);
    const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
}

// Browsing mode: the editor panel Picture3 is hidden, Button2 is shown, and the grid is enabled at
// its full height of 219. The editor shrinks the grid to 85 for currencies and 125 for kinds.
bool browsing(QWidget* d)
{
    return !child(d, "Picture3")->isVisible() && child(d, "Button2")->isVisible() && grid(d)->isEnabled() &&
           grid(d)->height() == 219;
}

// Steps for the modal dialogs as they appear, one step per dialog. A dialog still open after its
// step, or one with no step left, is recorded and closed, so a failing test cannot hang.
class ModalScript : public QObject {
public:
    using Step = std::function<void(BookDialog*)>;
    // The timer starts in the constructor, so the script must exist before the action that runs a
    // dialog modally. It polls every 5 ms, and those ticks run inside the dialog's own event loop.
    explicit ModalScript(std::vector<Step> steps) : m_steps(steps.begin(), steps.end())
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::tick);
        m_timer.start(5);
    }
    // Object names of the dialogs that received a step, in order. leftOpen holds the names of
    // those closed by force.
    QStringList seen;
    QStringList leftOpen;
    bool finished() const { return m_steps.empty(); }

private:
    void tick()
    {
        // Only visible BookDialogs are handled. A new dialog is left alone until it is active, so
        // its step's key presses reach it. The previous dialog needs no activation, because it is
        // only closed.
        auto* d = qobject_cast<BookDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || (d != m_last && !d->isActiveWindow()))
            return;
        // The same dialog seen again means its step ended without closing it. A new dialog with no
        // step left is also closed. Rejecting ends its exec loop, so the test cannot hang.
        if (d == m_last || m_steps.empty()) {
            leftOpen << d->objectName();
            d->done(QDialog::Rejected);
            return;
        }
        // m_last is set before the step runs, so a later tick that still finds this dialog treats
        // it as left open. QPointer nulls itself when the dialog is destroyed.
        m_last = d;
        seen << d->objectName();
        // The step is taken off the queue before it is called. A tick that runs during the step's
        // own events then sees the next step, not this one again.
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(d);
    }
    std::deque<Step> m_steps;
    QPointer<BookDialog> m_last;
    QTimer m_timer;
};
} // namespace

// Each slot builds its own fixture and household file, so no test depends on another's data.
class RefbooksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currencyEditorChecksWithFocusOnTheField();
    void rateKeptToSixDecimalsAndQuotedNameReadBack();
    void baseCurrencyAndCurrencyInUse();
    void deleteAsksAndSelectsTheRowThatFollows();
    void emptyBookShowsNorec();
    void kindsStaySortedWithTheNewKindSelected();
    void openedFromMenuAndLinksAndSwitched();
    void longKindSurvivesAnEditInTheBook();
    void renamingAKindOffersToRenameItsEntriesAndPlans();
};

void RefbooksTest::currencyEditorChecksWithFocusOnTheField()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // The household already holds the base currency Рубль, so Доллар becomes row 1.
    addCurrency(path, "Доллар", "$", "28.6543");
    auto& w = f.start(path);
    auto d = openBook(w, Book::Currencies);

    QCOMPARE(child<QLabel>(d.get(), "Label4")->text(), QStringLiteral("Валюта"));
    QVERIFY(child<QPushButton>(d.get(), "Option1")->isChecked());
    QCOMPARE(column(d.get(), 1), QStringList({"Рубль", "Доллар"}));
    // The base currency lists "По умолчанию" in place of a rate.
    QCOMPARE(column(d.get(), 3), QStringList({"По умолчанию", "28.6543"}));
    QCOMPARE(currentRow(d.get()), 1); // the last row
    QVERIFY(focusIn(d.get(), "Grid"));
    QVERIFY(!child(d.get(), "norec")->isVisible());
    QVERIFY(browsing(d.get()));

    // Insert opens the add editor: the panel shows, Button2 hides and the grid is disabled and
    // shrunk to 85. The rate field starts at 0.00, and the base-currency note Label5 is hidden.
    press(Qt::Key_Insert);
    QVERIFY(child(d.get(), "Picture3")->isVisible());
    QCOMPARE(child<QLabel>(d.get(), "Label1")->text(), QStringLiteral("Добавить валюту"));
    QVERIFY(!child(d.get(), "Button2")->isVisible());
    QVERIFY(!grid(d.get())->isEnabled());
    QCOMPARE(grid(d.get())->height(), 85);
    QVERIFY(focusIn(d.get(), "TextLine1"));
    QCOMPARE(text(d.get(), "TextLineDecimal1"), QStringLiteral("0.00"));
    QVERIFY(child(d.get(), "TextLineDecimal1")->isVisible());
    QVERIFY(!child(d.get(), "Label5")->isVisible());

    // Each refusal keeps the editor and puts the focus where the fault is.
    type(QStringLiteral("Евро"));
    // takeLast removes each checked message, so the isEmpty check at the end proves no other
    // message appeared.
    press(Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeLast(), kAttention + QStringLiteral("|Необходимо ввести обозначение валюты."));
    QVERIFY(focusIn(d.get(), "Combo2"));
    type(QStringLiteral("€"));
    press(Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeLast(), kAttention + QStringLiteral("|Курс не может быть нулевой."));
    QVERIFY(focusIn(d.get(), "TextLineDecimal1"));
    QVERIFY(child(d.get(), "Picture3")->isVisible());
    type(QStringLiteral("31.5"));
    press(Qt::Key_Return);
    QVERIFY(browsing(d.get()));
    QCOMPARE(column(d.get(), 1), QStringList({"Рубль", "Доллар", "Евро"}));
    // A rate typed as 31.5 is listed as 31.50, while 28.6543 keeps its four decimals.
    QCOMPARE(column(d.get(), 3).last(), QStringLiteral("31.50"));
    QCOMPARE(currentText(d.get()), QStringLiteral("Евро"));
    QVERIFY(focusIn(d.get(), "Grid"));

    // Edit by Enter on the grid; a sign taken by another currency sends the focus to the name.
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    QCOMPARE(child<QLabel>(d.get(), "Label1")->text(), QStringLiteral("Изменить валюту"));
    QCOMPARE(text(d.get(), "TextLine1"), QStringLiteral("Доллар"));
    QCOMPARE(text(d.get(), "Combo2"), QStringLiteral("$"));
    QCOMPARE(text(d.get(), "TextLineDecimal1"), QStringLiteral("28.6543"));
    press(Qt::Key_Tab);
    QVERIFY(focusIn(d.get(), "Combo2"));
    type(QStringLiteral("€"));
    // € already belongs to Евро, so the save is refused and the focus goes to the name field, not
    // the sign.
    press(Qt::Key_Return);
    QCOMPARE(f.prompter.messages.takeLast(),
             kAttention + QStringLiteral("|Валюта с таким обозначением уже есть в списке валют"));
    QVERIFY(focusIn(d.get(), "TextLine1"));

    // Enter on a button with the focus is that button's: "Отмена" cancels. Esc then closes.
    for (const char* next : {"Combo2", "TextLineDecimal1", "Command5", "Command4"}) {
        press(Qt::Key_Tab);
        QVERIFY2(focusIn(d.get(), next), next);
    }
    press(Qt::Key_Return);
    QVERIFY(browsing(d.get()));
    QVERIFY(focusIn(d.get(), "Grid"));
    QCOMPARE(currentText(d.get()), QStringLiteral("Доллар"));
    // The refused € was never stored: Доллар keeps $.
    QCOMPARE(column(d.get(), 2), QStringList({"руб.", "$", "€"}));
    QVERIFY(d->isVisible());
    press(Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    // A dialog closed by Escape reports no book to switch to.
    QVERIFY(!d->switchTo());
    QVERIFY(f.prompter.messages.isEmpty());
    // Every queued answer was consumed and no message was left unchecked.
    QVERIFY(f.prompter.allUsed());
}

void RefbooksTest::rateKeptToSixDecimalsAndQuotedNameReadBack()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    addCurrency(path, "Йена", "¥", "0.27345678"); // more digits than the field shows
    auto& w = f.start(path);
    auto d = openBook(w, Book::Currencies);
    // 0.27345678 is shown rounded to six decimals: the seventh digit is 7, so 0.2734567 rounds up
    // to 0.273457.
    QCOMPARE(column(d.get(), 3).last(), QStringLiteral("0.273457"));

    press(Qt::Key_Insert);
    // The double quotes in the name check that it is stored and read back unchanged.
    type(QStringLiteral("Доллар \"США\""));
    press(Qt::Key_Tab);
    type(QStringLiteral("$"));
    press(Qt::Key_Tab);
    type(QStringLiteral("0.0067"));
    press(Qt::Key_Return);
    QVERIFY(browsing(d.get()));
    QCOMPARE(currentText(d.get()), QStringLiteral("Доллар \"США\""));
    QCOMPARE(column(d.get(), 3).last(), QStringLiteral("0.0067"));

    // Opens a separate connection to the file on each call, so it sees only what the dialog
    // committed. It returns a default Currency when no name matches.
    const auto readBack = [&path](const QString& name) {
        for (const store::Currency& c : store::listCurrencies(*store::Database::open(path)))
            if (c.name == name)
                return c;
        return store::Currency{};
    };
    store::Currency usd = readBack(QStringLiteral("Доллар \"США\""));
    QCOMPARE(usd.sign, QStringLiteral("$"));
    QCOMPARE(usd.rate, 0.0067);

    // Renaming keeps the stored rate, also one with more digits than the field shows.
    clickRow(d.get(), 1);
    // Row 1 is Йена. The editor shows the rounded 0.273457, yet saving the new name below must
    // keep the stored 0.27345678.
    press(Qt::Key_Return);
    QCOMPARE(text(d.get(), "TextLineDecimal1"), QStringLiteral("0.273457"));
    type(QStringLiteral("Иена"));
    press(Qt::Key_Return);
    QVERIFY(browsing(d.get()));
    QCOMPARE(readBack(QStringLiteral("Иена")).rate, 0.27345678);

    // Row 2 is the quoted Доллар. After a sign-only change, the rate read back must still be
    // 0.0067.
    doubleClickRow(d.get(), 2);
    QCOMPARE(text(d.get(), "TextLineDecimal1"), QStringLiteral("0.0067"));
    press(Qt::Key_Tab);
    type(QStringLiteral("US$"));
    press(Qt::Key_Return);
    usd = readBack(QStringLiteral("Доллар \"США\""));
    QCOMPARE(usd.sign, QStringLiteral("US$"));
    QCOMPARE(usd.rate, 0.0067);

    // Six decimals are the most the field takes.
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    type(QStringLiteral("1.12345678"));
    // The two digits past the sixth decimal are not accepted, so 1.12345678 ends as 1.123456.
    QCOMPARE(text(d.get(), "TextLineDecimal1"), QStringLiteral("1.123456"));
    press(Qt::Key_Return);
    QCOMPARE(readBack(QStringLiteral("Доллар \"США\"")).rate, 1.123456);
    QCOMPARE(column(d.get(), 3).last(), QStringLiteral("1.123456"));
    QVERIFY(f.prompter.messages.isEmpty());
}

void RefbooksTest::baseCurrencyAndCurrencyInUse()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    addCurrency(path, "Доллар", "$", "28.6543");
    addCurrency(path, "Евро", "€", "31.5");
    // ID 2 is the first currency added after the base, Доллар, so this account ties Доллар to row
    // 1.
    addAccount(path, "Долларовый", "2");
    auto& w = f.start(path);
    auto d = openBook(w, Book::Currencies);

    // The base currency is refused at once, before any question, even though no account uses it.
    clickRow(d.get(), 0);
    // Deleting the base is refused with a message before any question is asked.
    press(Qt::Key_Delete);
    QCOMPARE(f.prompter.messages.takeLast(),
             QStringLiteral("Нельзя удалить эту запись|Вы не можете удалить эту запись,\n"
                            "т.к. основная валюта не может быть удалена.\n"
                            "Вы можете изменить эту запись нажав кнопку 'Изменить'"));
    QVERIFY(focusIn(d.get(), "Grid"));

    clickRow(d.get(), 1);
    // Button4 deletes just as the Delete key does. The account check also refuses before any
    // question, and all three rows remain.
    QTest::mouseClick(child(d.get(), "Button4"), Qt::LeftButton);
    QCOMPARE(f.prompter.messages.takeLast(),
             kAttention + QStringLiteral("|Учет одного из счетов ведется в этой валюте.\n"
                                         "Чтобы удалить валюту, Вам необходимо сначала\n"
                                         "удалить все счета, учет которых ведется в этой валюте."));
    QVERIFY(focusIn(d.get(), "Grid"));
    QVERIFY(f.prompter.questions.isEmpty());
    QCOMPARE(column(d.get(), 1).size(), 3);

    // Editing the base: the note stands where the rate would be.
    clickRow(d.get(), 0);
    // Button3 opens the selected row for editing. For the base, the rate field is replaced by the
    // note in Label5.
    QTest::mouseClick(child(d.get(), "Button3"), Qt::LeftButton);
    QVERIFY(!child(d.get(), "TextLineDecimal1")->isVisible());
    QVERIFY(child(d.get(), "Label5")->isVisible());
    QCOMPARE(child<QLabel>(d.get(), "Label5")->text(), QStringLiteral("У основной валюты, курс не изменяется"));
    type(QStringLiteral("Российский рубль"));
    // Command5 saves the edit. The base stays at row 0 and keeps "По умолчанию" as its rate.
    QTest::mouseClick(child(d.get(), "Command5"), Qt::LeftButton);
    QVERIFY(browsing(d.get()));
    QCOMPARE(currentRow(d.get()), 0);
    QCOMPARE(column(d.get(), 1).first(), QStringLiteral("Российский рубль"));
    QCOMPARE(column(d.get(), 3).first(), QStringLiteral("По умолчанию"));

    // Editing another currency afterwards shows its rate field again.
    clickRow(d.get(), 2);
    press(Qt::Key_Return);
    QVERIFY(child(d.get(), "TextLineDecimal1")->isVisible());
    QVERIFY(!child(d.get(), "Label5")->isVisible());
    // Escape in the editor cancels the edit and keeps Евро, row 2, current.
    press(Qt::Key_Escape);
    QVERIFY(browsing(d.get()));
    QCOMPARE(currentRow(d.get()), 2);
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(f.prompter.allUsed());
}

void RefbooksTest::deleteAsksAndSelectsTheRowThatFollows()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    addCurrency(path, "Доллар", "$", "28.6543");
    addCurrency(path, "Евро", "€", "31.5");
    auto& w = f.start(path);
    {
        auto d = openBook(w, Book::Currencies);
        // The tester checks every change signal the grid's model sends during the deletes below
        // and fails the test on a broken one.
        QAbstractItemModelTester tester(grid(d.get())->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Declining the question leaves every row and keeps Евро, the last row, current.
        f.prompter.answers = {false};
        press(Qt::Key_Delete);
        QCOMPARE(f.prompter.questions.takeLast(), kDeleteQuestion);
        QCOMPARE(column(d.get(), 1), QStringList({"Рубль", "Доллар", "Евро"}));
        QCOMPARE(currentText(d.get()), QStringLiteral("Евро"));
        QVERIFY(focusIn(d.get(), "Grid"));

        // The last row deleted: the new last row is selected, down to the base alone.
        f.prompter.answers = {true, true};
        press(Qt::Key_Delete);
        QCOMPARE(column(d.get(), 1), QStringList({"Рубль", "Доллар"}));
        QCOMPARE(currentRow(d.get()), 1);
        press(Qt::Key_Delete);
        QCOMPARE(column(d.get(), 1), QStringList({"Рубль"}));
        QCOMPARE(currentRow(d.get()), 0);
        QVERIFY(focusIn(d.get(), "Grid"));
        // The deletes reached the file: only the base is stored.
        QCOMPARE(store::listCurrencies(*store::Database::open(path)).size(), 1u);
    }

    // The currency dialog was destroyed when its scope closed; the expense kinds open in the same
    // window.
    auto d = openBook(w, Book::ExpenseKinds);
    QAbstractItemModelTester tester(grid(d.get())->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = column(d.get(), 1);
    // The household starts with eight expense kinds.
    QCOMPARE(before.size(), 8);
    QCOMPARE(currentRow(d.get()), 0); // the first kind in name order

    // A middle row deleted: the row that took its place is selected.
    clickRow(d.get(), 2);
    // The first answer declines the delete made through Button4. The second confirms the Delete
    // key that follows.
    f.prompter.answers = {false, true};
    QTest::mouseClick(child(d.get(), "Button4"), Qt::LeftButton);
    QCOMPARE(column(d.get(), 1), before);
    QCOMPARE(currentRow(d.get()), 2);
    press(Qt::Key_Delete);
    QStringList after = before;
    after.removeAt(2);
    QCOMPARE(column(d.get(), 1), after);
    // Row 3 moved up to row 2 and is now current.
    QCOMPARE(currentText(d.get()), before.at(3));

    // Row 6 is the last of seven. Deleting it makes the new last row, 5, current.
    clickRow(d.get(), 6);
    f.prompter.answers = {true};
    press(Qt::Key_Delete);
    QCOMPARE(column(d.get(), 1).size(), 6);
    QCOMPARE(currentRow(d.get()), 5);
    QVERIFY(focusIn(d.get(), "Grid"));
    QCOMPARE(f.prompter.questions.size(), 5); // three on the currencies, three here, one taken
    QVERIFY(f.prompter.allUsed());
}

void RefbooksTest::emptyBookShowsNorec()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // Both books are emptied before the window opens.
    exec(path, "DELETE FROM spr_rash");
    exec(path, "DELETE FROM valutes");
    auto& w = f.start(path);
    {
        auto d = openBook(w, Book::ExpenseKinds);
        QVERIFY(child(d.get(), "norec")->isVisible());
        QCOMPARE(currentRow(d.get()), -1);
        QVERIFY(focusIn(d.get(), "Grid"));
        press(Qt::Key_Return); // nothing to edit
        QVERIFY(browsing(d.get()));
        press(Qt::Key_Delete); // nothing to delete, nothing asked
        QVERIFY(f.prompter.questions.isEmpty());

        press(Qt::Key_Insert);
        QCOMPARE(child<QLabel>(d.get(), "Label1")->text(), QStringLiteral("Добавить вид расхода"));
        // The kinds editor shrinks the grid to 125, against 85 for currencies.
        QCOMPARE(grid(d.get())->height(), 125);
        press(Qt::Key_Return);
        QCOMPARE(f.prompter.messages.takeLast(), kAttention + QStringLiteral("|Необходимо ввести вид расхода."));
        QVERIFY(focusIn(d.get(), "TextLine1"));
        // A kind that reads like one of the program's own rows is refused as well.
        type(QStringLiteral("Возврат долга соседу"));
        press(Qt::Key_Return);
        QCOMPARE(f.prompter.messages.takeLast(),
                 kAttention + QLatin1Char('|') + store::reservedKindMessage(QStringLiteral("Возврат долга")));
        QVERIFY(focusIn(d.get(), "TextLine1"));
        // The "no records" mark stays while the editor is open, because nothing has been saved
        // yet.
        QVERIFY(child(d.get(), "norec")->isVisible());
        // The refused text stays in the field, so it is selected with Ctrl+A and removed before
        // typing again.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        type(QStringLiteral("Бензин"));
        press(Qt::Key_Return);
        QVERIFY(browsing(d.get()));
        QVERIFY(!child(d.get(), "norec")->isVisible());
        QCOMPARE(currentText(d.get()), QStringLiteral("Бензин"));

        // One confirmation for the only row, which empties the book again.
        f.prompter.answers = {true};
        press(Qt::Key_Delete);
        QVERIFY(child(d.get(), "norec")->isVisible());
        QCOMPARE(currentRow(d.get()), -1);
        QVERIFY(focusIn(d.get(), "Grid"));
    }

    // The first currency of an empty book becomes the base: no rate is asked for.
    auto d = openBook(w, Book::Currencies);
    QVERIFY(child(d.get(), "norec")->isVisible());
    press(Qt::Key_Insert);
    // The rate field is hidden and the note Label5 is shown, just as when editing the base.
    QVERIFY(!child(d.get(), "TextLineDecimal1")->isVisible());
    QVERIFY(child(d.get(), "Label5")->isVisible());
    type(QStringLiteral("Гривна"));
    press(Qt::Key_Tab);
    type(QStringLiteral("грн"));
    press(Qt::Key_Return);
    QVERIFY(!child(d.get(), "norec")->isVisible());
    QCOMPARE(column(d.get(), 3), QStringList({"По умолчанию"}));
    QCOMPARE(currentRow(d.get()), 0);
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(f.prompter.allUsed());
}

void RefbooksTest::kindsStaySortedWithTheNewKindSelected()
{
    // One entry per kind book: the dialog to open, the store book to compare with, and the
    // captions, editor titles and switch button expected for it.
    const struct {
        Book book;
        store::KindBook kinds;
        const char* title;
        const char* caption;
        const char* createTitle;
        const char* editTitle;
        const char* option;
    } books[] = {
        {Book::IncomeKinds, store::KindBook::Income, "Виды прихода", "Вид прихода:", "Добавить вид прихода",
         "Изменить вид прихода", "Option2"},
        {Book::ExpenseKinds, store::KindBook::Expense, "Виды расхода", "Вид расхода:", "Добавить вид расхода",
         "Изменить вид расхода", "Option3"},
    };
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    auto& w = f.start(path);
    for (const auto& b : books) {
        // The kinds are read from the window's own database after each change, so the grid's order
        // is checked against the store's.
        const auto stored = [&] {
            QStringList names;
            for (const store::Kind& k : store::listKinds(*w.database(), b.kinds))
                names << k.name;
            return names;
        };
        // Both books are opened in turn in the same window and file.
        auto d = openBook(w, b.book);
        QCOMPARE(d->objectName(), refbooks::dialogKey(b.book));
        QCOMPARE(child<QLabel>(d.get(), "Label4")->text(), QString::fromUtf8(b.title));
        QCOMPARE(child<QLabel>(d.get(), "Label5")->text(), QStringLiteral("Выберите справочник:"));
        QCOMPARE(child<QLabel>(d.get(), "Label2")->text(), QString::fromUtf8(b.caption));
        QVERIFY(child<QPushButton>(d.get(), b.option)->isChecked());
        QCOMPARE(currentRow(d.get()), 0);
        QCOMPARE(column(d.get(), 1), stored());

        // New kinds land in name order, wherever that is, and are selected there.
        for (const char* name : {"Яхта", "Аванс", "Налог"}) {
            press(Qt::Key_Insert);
            QCOMPARE(child<QLabel>(d.get(), "Label1")->text(), QString::fromUtf8(b.createTitle));
            type(QString::fromUtf8(name));
            press(Qt::Key_Return);
            QCOMPARE(column(d.get(), 1), stored());
            QCOMPARE(currentText(d.get()), QString::fromUtf8(name));
        }
        // With these names, Аванс sorts first and Яхта last.
        QCOMPARE(column(d.get(), 1).first(), QStringLiteral("Аванс"));
        QCOMPARE(column(d.get(), 1).last(), QStringLiteral("Яхта"));

        // A renamed kind moves to its new place and stays selected.
        doubleClickRow(d.get(), 0);
        QCOMPARE(child<QLabel>(d.get(), "Label1")->text(), QString::fromUtf8(b.editTitle));
        QCOMPARE(text(d.get(), "TextLine1"), QStringLiteral("Аванс"));
        type(QStringLiteral("Отпускные"));
        press(Qt::Key_Return);
        QCOMPARE(column(d.get(), 1), stored());
        QCOMPARE(currentText(d.get()), QStringLiteral("Отпускные"));
        QVERIFY(currentRow(d.get()) > 0);
        QVERIFY(focusIn(d.get(), "Grid"));
    }
    QVERIFY(f.prompter.messages.isEmpty());
}

void RefbooksTest::openedFromMenuAndLinksAndSwitched()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // An account in currency 1, the base. The home page shows its balance with the base currency's
    // sign.
    addAccount(path, "Кошелек", "1");
    auto& w = f.start(path);
    // Finds a label on the window's current page by object name, such as "balance(0)" or "go(5)".
    const auto homeLabel = [&w](const char* name) {
        return w.currentPage()->findChild<QLabel*>(QString::fromLatin1(name));
    };
    QCOMPARE(homeLabel("balance(0)")->text(), QStringLiteral("0.00 руб."));
    for (auto c : {frame::Command::Currencies, frame::Command::IncomeKinds, frame::Command::ExpenseKinds})
        QVERIFY(w.action(c)->isEnabled());
    for (const char* link : {"go(4)", "go(5)", "go(6)"})
        QVERIFY(homeLabel(link)->isEnabled());

    const auto click = [](BookDialog* d, const char* name) { QTest::mouseClick(child(d, name), Qt::LeftButton); };
    // Builds a step that opens the base currency, tabs to its sign, types the new one, saves and
    // then closes the dialog with Escape.
    const auto renameBaseSign = [](const QString& sign) {
        return [sign](BookDialog* d) {
            clickRow(d, 0);
            press(Qt::Key_Return);
            press(Qt::Key_Tab);
            type(sign);
            press(Qt::Key_Return);
            press(Qt::Key_Escape);
        };
    };

    // The home page's link to the income kinds, then round the three books by the switch.
    {
        // Steps in order: the income kinds opened by the link, then expense kinds, currencies, and
        // income kinds again. Button1 closes the last one.
        ModalScript script({
            [&](BookDialog* d) {
                click(d, "Option2"); // its own book: nothing happens
                QVERIFY(d->isVisible());
                click(d, "Option3");
            },
            [&](BookDialog* d) {
                QVERIFY(child<QPushButton>(d, "Option3")->isChecked());
                QVERIFY(focusIn(d, "Grid"));
                press(Qt::Key_Insert); // switching while editing drops the editor with the dialog
                click(d, "Option1");
            },
            [&](BookDialog* d) {
                QVERIFY(!d->isEditing());
                click(d, "Option2");
            },
            [&](BookDialog* d) { click(d, "Button1"); },
        });
        // The click returns only after every dialog it started has closed, so seen and leftOpen
        // are complete here.
        QTest::mouseClick(homeLabel("go(5)"), Qt::LeftButton);
        // "sprdoh", "sprrash" and "valut" are the object names of the income kinds, expense kinds
        // and currencies dialogs.
        QCOMPARE(script.seen, QStringList({"sprdoh", "sprrash", "valut", "sprdoh"}));
        QVERIFY(script.leftOpen.isEmpty());
        QVERIFY(script.finished());
    }
    f.settle();

    // The currency book from the menu and from the home page: the page is read again afterwards.
    {
        ModalScript script({renameBaseSign(QStringLiteral("RUB"))});
        w.action(frame::Command::Currencies)->trigger();
        QCOMPARE(script.seen, QStringList({"valut"}));
        QVERIFY(script.leftOpen.isEmpty());
    }
    f.settle();
    // The balance label shows the new sign, so the home page was read again after the dialog
    // closed.
    QCOMPARE(homeLabel("balance(0)")->text(), QStringLiteral("0.00 RUB"));
    {
        ModalScript script({renameBaseSign(QStringLiteral("р."))});
        // The go(4) link opens the same currency book as the menu command.
        QTest::mouseClick(homeLabel("go(4)"), Qt::LeftButton);
        QCOMPARE(script.seen, QStringList({"valut"}));
        QVERIFY(script.leftOpen.isEmpty());
    }
    f.settle();
    QCOMPARE(homeLabel("balance(0)")->text(), QStringLiteral("0.00 р."));
    {
        // Escape alone closes the expense kinds dialog, so one step is enough.
        ModalScript script({[&](BookDialog* d) {
            press(Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        }});
        w.action(frame::Command::ExpenseKinds)->trigger();
        QCOMPARE(script.seen, QStringList({"sprrash"}));
    }
    QVERIFY(f.prompter.messages.isEmpty());
    QVERIFY(f.prompter.allUsed());
}

// A kind typed in the entry editor may be longer than the book's 25 characters: editing it in
// the book neither cuts it nor lets it grow, and new kinds are still held to 25.
void RefbooksTest::longKindSurvivesAnEditInTheBook()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    const QString longKind = QStringLiteral("Аренда квартиры на Садовой, 12, кв. 3456");
    // 40 characters, beyond the 25 the book's field accepts for new kinds.
    QCOMPARE(longKind.size(), 40);
    // Inserted straight into the table, because the book's editor would not take a name this long.
    exec(path, R"(INSERT INTO spr_rash ("Вид") VALUES (?))", {longKind.toStdString()});
    auto& w = f.start(path);
    auto d = openBook(w, Book::ExpenseKinds);
    const int row = int(column(d.get(), 1).indexOf(longKind));
    QVERIFY(row >= 0);
    doubleClickRow(d.get(), row);
    QCOMPARE(text(d.get(), "TextLine1"), longKind);
    // Typing at the end adds nothing: the field holds 40 characters and grows no further.
    press(Qt::Key_End);
    type(QStringLiteral("абв"));
    QCOMPARE(text(d.get(), "TextLine1"), longKind);
    press(Qt::Key_Return);
    QVERIFY(column(d.get(), 1).contains(longKind));

    // Renamed by backspacing a word: saved whole, shorter.
    doubleClickRow(d.get(), int(column(d.get(), 1).indexOf(longKind)));
    press(Qt::Key_End);
    // Four Backspaces remove "3456", leaving the first 36 characters, which are saved in full.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Backspace);
    press(Qt::Key_Return);
    QVERIFY(column(d.get(), 1).contains(longKind.left(36)));

    press(Qt::Key_Insert);
    // A new kind is cut at 25 characters: "Очень длинный новый вид р".
    type(QStringLiteral("Очень длинный новый вид расхода"));
    QCOMPARE(text(d.get(), "TextLine1"), QStringLiteral("Очень длинный новый вид р"));
    press(Qt::Key_Escape);
    QVERIFY(f.prompter.messages.isEmpty());
}

void RefbooksTest::renamingAKindOffersToRenameItsEntriesAndPlans()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    // One expense kind Интернет. Two expense entries and one income entry share its text; Связь is
    // a separate expense.
    exec(path, R"(INSERT INTO spr_rash ("Вид") VALUES ('Интернет'))");
    for (const char* row : {"'Интернет', 0, 650", "'Интернет', 0, 700", "'Интернет', 100, 0", "'Связь', 0, 300"})
        exec(path, (std::string(R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход")
                                    VALUES ('Кошелек', '2026-12-01', )") + row + ")").c_str());
    // One planned expense under Интернет.
    exec(path, R"(INSERT INTO plan ("Дата по плану", "Счет", "Описание", "Приход", "Расход", "Param")
                  VALUES ('2026-12-20', 'Кошелек', 'Интернет', 0, 650, '00'))");
    auto& w = f.start(path);
    // Formats the entry and plan counts of an expense kind as "entries/plans".
    const auto uses = [&](const char* name) {
        const store::KindUses u = store::kindUses(*w.database(), store::KindBook::Expense, QString::fromUtf8(name));
        return QStringLiteral("%1/%2").arg(u.entries).arg(u.plans);
    };
    // Opens a fresh dialog for each rename. It double-clicks the row holding the old name, types
    // the new one and saves.
    const auto rename = [&](const QString& from, const QString& to) {
        auto d = openBook(w, Book::ExpenseKinds);
        doubleClickRow(d.get(), int(column(d.get(), 1).indexOf(from)));
        type(to);
        press(Qt::Key_Return);
        QVERIFY(column(d.get(), 1).contains(to));
    };

    // No: the book alone, as before.
    f.prompter.answers = {false};
    rename(QStringLiteral("Интернет"), QStringLiteral("Сеть"));
    QCOMPARE(f.prompter.questions.takeFirst(),
             QStringLiteral("Подтверждение|Переименовать вид и в 2 записях (и 1 запланированной)?"));
    // With no, only the book changed: two entries and one plan still read Интернет.
    QCOMPARE(uses("Интернет"), QStringLiteral("2/1"));
    // Yes: the expense entries and plans follow; the income of the same text stays.
    rename(QStringLiteral("Сеть"), QStringLiteral("Интернет"));
    // Nothing uses Сеть, so renaming it back asks no question.
    QVERIFY(f.prompter.questions.isEmpty()); // nothing holds the name Сеть
    f.prompter.answers = {true};
    rename(QStringLiteral("Интернет"), QStringLiteral("Связь дома"));
    f.prompter.questions.takeFirst();
    QCOMPARE(uses("Связь дома"), QStringLiteral("2/1"));
    QCOMPARE(uses("Интернет"), QStringLiteral("0/0"));
    // The income entry with the same text keeps Интернет, because only the expense kind was
    // renamed.
    QCOMPARE(store::kindUses(*w.database(), store::KindBook::Income, QStringLiteral("Интернет")).entries, 1);

    // One step: undo takes back the book and the entries together.
    QCOMPARE(w.undoAction()->text().remove(u'&'), QStringLiteral("Отменить: изменение вида расхода"));
    w.undo();
    // A single undo restores the counts and the book's old name together.
    QCOMPARE(uses("Интернет"), QStringLiteral("2/1"));
    QVERIFY(store::bookHasKind(*w.database(), store::KindBook::Expense, QStringLiteral("Интернет")));
    QVERIFY(!store::bookHasKind(*w.database(), store::KindBook::Expense, QStringLiteral("Связь дома")));
    QVERIFY(f.prompter.allUsed());
}

QTEST_MAIN(RefbooksTest)
#include "refbooks_test.moc"
