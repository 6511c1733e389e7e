/*
 * Drives the planning page through the main window the way a user would, and checks what it shows
 * and what it writes. Each test seeds a household file with `twoAccounts` and `Book`, starts the
 * window with `WidgetFixture`, and opens the page by F7, by the reminder link or by `navigate`. It
 * then works the grid, the editor panel and the posting button with keys and clicks. Outcomes are
 * checked in three places: the `PlanModel` columns, the prompter's recorded questions and
 * messages, and the raw `plan` and `money` rows read back through `Book`. Answers must be queued
 * on the prompter before the click that asks, and `allUsed` confirms that each queued answer was
 * consumed.
 */
#include "controls/grid.h"
#include "controls/text_line.h"
#include "file/database.h"
#include "frame/hint.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/navigation_bar.h"
#include "frame/notices.h"
#include "pages/planning/plan_editor.h"
#include "pages/planning/plan_model.h"
#include "pages/planning/plan_show_page.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/kinds.h"
#include "store/plans.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx;
using pages::PlanModel;
using pages::PlanShowPage;
using store::Money;
using test::kTestToday;
using test::child;
using test::labelText;
using test::typeText;
using test::WidgetFixture;
using vx::test::kWallet;
using vx::test::kDollars;

namespace {

// Builds Money from a double such as 12.5; the currency shown is the one of the account the entry
// is planned on, as `rub(10)` on the dollar account displays "10.00 $".
Money rub(double v)
{
    return Money::fromDouble(v);
}

// A household written through the store, read back row by row.
class Book {
public:
    // The unique_ptr owns the connection, which closes with the Book; tests keep a Book inside a
    // block or use a temporary, so it does not outlive the seeding or reading step.
    explicit Book(const QString& path) : m_db(store::Database::open(path)) {}

    // The type comes from which amount is zero: a zero `in` makes an expense of `out`, otherwise
    // an income of `in` with `out` ignored. The date is `days` after kTestToday, so `plan(kWallet,
    // -3, ..., Money(), rub(50), Weekly)` is a weekly 50 expense three days overdue. Returns the
    // id that createPlan assigns.
    qint64 plan(const QString& account, int days, const QString& kind, Money in, Money out,
                store::Periodicity p = store::Periodicity::Once)
    {
        store::PlanEntry e;
        e.type = in.isZero() ? store::PlanType::Expense : store::PlanType::Income;
        e.amount = in.isZero() ? out : in;
        e.account = account;
        e.kind = kind;
        e.date = kTestToday.addDays(days);
        e.periodicity = p;
        return store::createPlan(*m_db, e);
    }
    // "ID|date|account|kind|income|expense|Param" or "ID|account|date|kind|income|expense|comment".
    QStringList rows(const char* table)
    {
        // Only literal table names are passed in. Every column is read as text and joined with
        // '|', so amounts appear as stored in hundredths: 300 typed in the editor reads back as
        // 30000. Ordering by ID keeps creation order.
        SQLite::Statement q(m_db->sql(), std::string("SELECT * FROM ") + table + " ORDER BY ID");
        QStringList out;
        while (q.executeStep()) {
            QStringList values;
            for (int i = 0; i < q.getColumnCount(); ++i)
                values << QString::fromStdString(q.getColumn(i).getString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    bool hasKind(store::KindBook book, const QString& kind) { return store::bookHasKind(*m_db, book, kind); }

private:
    std::unique_ptr<store::Database> m_db;
};

// Кошелек (руб., 100.00) and Доллары ($ at 28.6543, 10.00).
QString twoAccounts(WidgetFixture& f)
{
    // The currency is created first so that its returned id can be given to the dollar account,
    // while the wallet uses currency id 1. The rate is passed as the string "28.6543", and the
    // views below convert at that full rate: 10 $ × 28.6543 = 286.543, shown as 286.54 руб.
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    auto db = store::Database::open(path);
    const qint64 usd = store::createCurrency(*db, {QStringLiteral("Доллар"), QStringLiteral("$"), QStringLiteral("28.6543")});
    store::createAccount(*db, {kWallet, QStringLiteral("100"), 1});
    store::createAccount(*db, {kDollars, QStringLiteral("10"), usd});
    return path;
}

// F7 opens the planning page. A window that fails to become active only warns, because the key
// click is sent to the window object directly. Returns null if the current page is not a
// PlanShowPage.
PlanShowPage* openPlans(WidgetFixture& f, const QString& path)
{
    auto& w = f.start(path);
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    QTest::keyClick(&w, Qt::Key_F7);
    f.settle();
    return qobject_cast<PlanShowPage*>(w.currentPage());
}

// Display text of column `c` for every row, in the model's current order, so sorting and filtering
// can be compared as one list.
QStringList column(const PlanModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// A row counts as due only when all four of Date, Account, Kind and DaysLeft have the kDue
// foreground; one differing column makes it false.
bool red(const PlanModel* m, int row)
{
    for (int c : {PlanModel::Date, PlanModel::Account, PlanModel::Kind, PlanModel::DaysLeft})
        if (m->index(row, c).data(Qt::ForegroundRole).value<QColor>() != PlanModel::kDue)
            return false;
    return true;
}

// Returns 0 unless exactly one row is selected. It maps the selected grid row through
// `reg().rows`, so it relies on model rows standing in the same order as that register.
qint64 selectedId(PlanShowPage* page)
{
    const QModelIndexList rows = page->grid()->selectionModel()->selectedRows(PlanModel::Date);
    return rows.size() == 1 ? page->model()->reg().rows[size_t(rows.front().row())].id : 0;
}

void selectId(PlanShowPage* page, qint64 id)
{
    // `indexOf` yields an optional row and fails the check when the id is not in the register. The
    // grid takes focus before the row is selected.
    const auto row = page->model()->reg().indexOf(id);
    QVERIFY(row);
    page->grid()->setFocus();
    page->selectRow(int(*row));
}

void choose(QComboBox* combo, const QString& wanted)
{
    combo->setFocus();
    // Steps with arrow keys rather than setCurrentIndex so that the combo's keyboard handling runs
    // as it would for a user. The loop ends when the index reaches the exact match; a missing text
    // fails with the wanted text as the message.
    const int target = combo->findText(wanted, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(wanted));
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void typeKind(QWidget* page, const QString& kind)
{
    // Select-all first so that the typed kind replaces whatever the editable combo already holds.
    auto* combo = child<QComboBox>(page, "Combo2");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    typeText(combo->lineEdit(), kind);
}

void typeAmount(QWidget* page, const QString& typed)
{
    // The decimal control wraps a text box; focus and select-all make the typed digits replace the
    // old amount rather than append to it.
    auto* field = child<controls::TextLineDecimal>(page, "TextLineDecimal1");
    field->textBox()->setFocus();
    field->textBox()->selectAll();
    QTest::keyClicks(field->textBox(), typed);
}

void press(QWidget* page, Qt::Key key)
{
    // Return and Escape go to whichever widget has focus, as keyboard input would; the page is the
    // fallback when nothing is focused.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : page, key);
}

// Prompts are recorded as "title|text". kEarly is asked when posting before the planned date, and
// kDelete is the delete confirmation.
const QString kEarly = QStringLiteral("Внимание!|Срок занесения еще не подошел.\nВы все равно желаете занести эту запись?");
const QString kDelete = QStringLiteral("Подтверждение|Желаете удалить запись?");
} // namespace

// Each slot builds its own fixture and household file, so the tests share no state.
class PlanShowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reminderOpensTheRegisterInEachView();
    void withoutAccountsNoGrid();
    void createAndChangeWithParam();
    void checksKeepThePanelOpen();
    void currencyViewComesBackAfterOkAndCancel();
    void sortSwitchKeepsTheEntry();
    void postingOnTimeAndEarly();
    void periodicPostedEarlyMovesOnWhenAsked();
    void deleteAnsweredBothWays();
    void hintsExplainTheFields();
};

// Seeds three entries: a monthly income due today, a one-off dollar income tomorrow and a weekly
// expense three days overdue. It then opens the register from the home page reminder and checks
// the default and converted views.
void PlanShowTest::reminderOpensTheRegisterInEachView()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    qint64 bonus = 0;
    {
        Book b(path);
        // Param codes follow periodicity as the grid shows: weekly "03", monthly "04", one-off
        // "01".
        b.plan(kWallet, 0, QStringLiteral("Зарплата"), rub(100), Money(), store::Periodicity::Monthly);
        bonus = b.plan(kDollars, 1, QStringLiteral("Премия"), rub(10), Money());
        b.plan(kWallet, -3, QStringLiteral("Аренда гаража"), Money(), rub(50), store::Periodicity::Weekly);
    }
    auto& w = f.start(path);
    // The reminder link is found by object name and is visible because entries at or before today
    // exist.
    auto* remind = w.findChild<frame::LinkLabel*>(QStringLiteral("remind(2)"));
    QVERIFY(remind->isVisible());
    QCOMPARE(remind->text(), QStringLiteral("Вы не отметили запланированный приход/расход"));
    QTest::mouseClick(remind, Qt::LeftButton);
    f.settle();
    auto* page = qobject_cast<PlanShowPage*>(w.currentPage());
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("plan_show"));
    QCOMPARE(w.bar()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Планирование"));
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    const PlanModel* m = page->model();
    // Rows run by date ascending (-3, 0, +1). The two rows at zero or fewer days are drawn in the
    // due colour and the future one is not.
    QCOMPARE(column(m, PlanModel::DaysLeft),
             QStringList({QStringLiteral("-3 д."), QStringLiteral("0 д."), QStringLiteral("1 д.")}));
    QVERIFY(red(m, 0));
    QVERIFY(red(m, 1));
    QVERIFY(!red(m, 2));
    QCOMPARE(column(m, PlanModel::Income), QStringList({QString(), QStringLiteral("100.00 руб."), QStringLiteral("10.00 $")}));
    QCOMPARE(column(m, PlanModel::Expense), QStringList({QStringLiteral("50.00 руб."), QString(), QString()}));
    QCOMPARE(column(m, PlanModel::Param), QStringList({QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("01")}));
    // Totals are grouped per currency: income 10.00 $ and 100.00 руб., expense 50.00 руб.
    QCOMPARE(page->totalsBar()->text(),
             QStringLiteral("Сумма прихода: 10.00 $, 100.00 руб.      Сумма расхода: 50.00 руб."));
    // Selection starts on the entry with the latest date, which is the last row here.
    QCOMPARE(selectedId(page), bonus); // the latest planned date
    QVERIFY(page->grid()->isColumnHidden(PlanModel::Param));
    QVERIFY(page->grid()->isColumnHidden(PlanModel::Id));
    QVERIFY(child<QWidget>(page, "Command6")->isVisible());

    // Every account in roubles, the dollar's rate at full precision; then one account.
    choose(child<QComboBox>(page, "Combo3"), QStringLiteral("Рубль"));
    // In the rouble view the dollar income is 10 × 28.6543 = 286.54 руб., and the income total
    // becomes 100 + 286.54 = 386.54 руб.
    QCOMPARE(m->index(2, PlanModel::Income).data().toString(), QStringLiteral("286.54 руб."));
    QCOMPARE(page->totalsBar()->text(), QStringLiteral("Сумма прихода: 386.54 руб.      Сумма расхода: 50.00 руб."));
    // Filtering to the dollar account leaves one row, and the expense total still prints 0.00 руб.
    // when there is nothing to add.
    choose(child<QComboBox>(page, "Combo1"), kDollars);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(page->totalsBar()->text(), QStringLiteral("Сумма прихода: 286.54 руб.      Сумма расхода: 0.00 руб."));
    choose(child<QComboBox>(page, "Combo3"), QStringLiteral("По умолчанию"));
    // Back in the default view the dollar entry shows in its own currency again.
    QCOMPARE(m->index(0, PlanModel::Income).data().toString(), QStringLiteral("10.00 $"));

    // Looking writes nothing.
    QVERIFY(Book(path).rows("money").isEmpty());
    // Browsing creates no money rows and keeps all three plan rows.
    QCOMPARE(Book(path).rows("plan").size(), 3);
    QVERIFY(f.prompter.allUsed());
}

// A household with no accounts: neither the grid nor the no-records label shows, the account
// filter holds a single item, and Command1 does not open the editor.
void PlanShowTest::withoutAccountsNoGrid()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("e.vxl"));
    auto& w = f.start(path);
    w.navigate(QStringLiteral("plan"));
    f.settle();
    auto* page = qobject_cast<PlanShowPage*>(w.currentPage());
    QVERIFY(page);
    QVERIFY(!page->grid()->isVisible());
    QVERIFY(!page->noRecords()->isVisible());
    QCOMPARE(child<QComboBox>(page, "Combo1")->count(), 1);
    QTest::mouseClick(child<QWidget>(page, "Command1"), Qt::LeftButton);
    QVERIFY(!page->editor()->isVisible());
}

// Creates an expense with a new kind that the user agrees to add, then edits it into a dollar
// income whose kind the user declines to add. It checks that the same id is updated rather than a
// new row inserted.
void PlanShowTest::createAndChangeWithParam()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    PlanShowPage* page = openPlans(f, path);
    QVERIFY(page);
    QVERIFY(page->noRecords()->isVisible());

    // Insert opens the editor for a new record. While it is open the account filter is disabled
    // and the post button is hidden, and the date defaults to today with focus on it.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QVERIFY(page->editor()->isVisible());
    QCOMPARE(page->editor()->title(), QStringLiteral("Создать запись - Планирование"));
    QVERIFY(child<QRadioButton>(page, "Option3")->isChecked());
    QVERIFY(!child<QComboBox>(page, "Combo1")->isEnabled());
    QVERIFY(!child<QWidget>(page, "Command6")->isVisible());
    QCOMPARE(child<QDateEdit>(page, "DTPicker1")->date(), kTestToday);
    QVERIFY(child<QDateEdit>(page, "DTPicker1")->hasFocus());

    // The type toggle keeps the typed kind.
    typeKind(page, QStringLiteral("Аренда гаража"));
    // Option2 switches the editor to an expense without clearing the kind typed before the switch.
    QTest::mouseClick(child<QPushButton>(page, "Option2"), Qt::LeftButton);
    QCOMPARE(page->editor()->title(), QStringLiteral("Создать запись - Расход"));
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("Аренда гаража"));
    // Option6 is the periodicity stored as "04" in the row checked below.
    child<QRadioButton>(page, "Option6")->click();
    child<QDateEdit>(page, "DTPicker1")->setDate(QDate(2027, 1, 5));
    choose(child<QComboBox>(page, "Combo4"), kWallet);
    // Choosing the wallet shows its balance and currency beside the amount.
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Остаток на счете: 100.00 руб."));
    QCOMPARE(labelText(page, "valuta1"), QStringLiteral("руб."));
    // "300" is stored as 30000 in the expense column.
    typeAmount(page, QStringLiteral("300"));
    // Queued before Return: Yes to the question about adding the unknown expense kind.
    f.prompter.answers = {true};
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.questions,
             QStringList{QStringLiteral("Справочник расхода|Введенный Вами вид расхода отсутсвует в справочнике видов "
                                        "расхода.\nЖелаете добавить его в справочник?")});
    QVERIFY(!page->editor()->isVisible());
    QStringList plans = Book(path).rows("plan");
    QCOMPARE(plans.size(), 1);
    // The first field is the id; the rest reads date|account|kind|income|expense|Param.
    const qint64 id = plans[0].section(QLatin1Char('|'), 0, 0).toLongLong();
    QCOMPARE(plans[0].section(QLatin1Char('|'), 1), QStringLiteral("2027-01-05|Кошелек|Аренда гаража|0|30000|04"));
    QVERIFY(Book(path).hasKind(store::KindBook::Expense, QStringLiteral("Аренда гаража")));
    // After saving, the new entry is selected and the grid has focus back.
    QCOMPARE(selectedId(page), id);
    QVERIFY(page->grid()->hasFocus());

    // Changed: its own amount, periodicity and balance; into an income whose kind the user
    // declines to add (a kind differing only in case counts as new).
    QTest::keyClick(page->grid(), Qt::Key_Return);
    // Return on the grid opens the selected entry for editing, with its amount, periodicity and
    // account balance loaded.
    QCOMPARE(page->editor()->title(), QStringLiteral("Изменить запись - Расход"));
    QCOMPARE(child<controls::TextLineDecimal>(page, "TextLineDecimal1")->text(), QStringLiteral("300.00"));
    QVERIFY(child<QRadioButton>(page, "Option6")->isChecked());
    QCOMPARE(labelText(page, "Label1"), QStringLiteral("Остаток на счете: 100.00 руб."));
    // Option1 makes it an income and keeps the kind.
    QTest::mouseClick(child<QPushButton>(page, "Option1"), Qt::LeftButton);
    QCOMPARE(page->editor()->title(), QStringLiteral("Изменить запись - Приход"));
    QCOMPARE(child<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("Аренда гаража"));
    choose(child<QComboBox>(page, "Combo4"), kDollars);
    QCOMPARE(labelText(page, "valuta1"), QStringLiteral("$"));
    // No to adding the income kind: the entry is still saved, under the same id, as a 30000 income
    // on the dollar account.
    f.prompter.answers = {false};
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.questions.size(), 2);
    QVERIFY(f.prompter.questions[1].startsWith(QStringLiteral("Справочник прихода|")));
    QCOMPARE(Book(path).rows("plan"),
             QStringList{QStringLiteral("%1|2027-01-05|Доллары|Аренда гаража|30000|0|04").arg(id)});
    QVERIFY(!Book(path).hasKind(store::KindBook::Income, QStringLiteral("Аренда гаража")));
    QVERIFY(f.prompter.allUsed());
}

// Validation runs in order: an account must be chosen, then the amount must be nonzero, then a
// kind starting with "Перевод на счет:" is refused. Each failure shows a message, moves focus to
// the field at fault and keeps the panel open with nothing written. Escape closes the panel.
void PlanShowTest::checksKeepThePanelOpen()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    PlanShowPage* page = openPlans(f, path);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Внимание!|Выберите счет.")});
    QVERIFY(child<QComboBox>(page, "Combo4")->hasFocus());
    choose(child<QComboBox>(page, "Combo4"), kWallet);
    press(page, Qt::Key_Return);
    QCOMPARE(f.prompter.messages.last(), QStringLiteral("Внимание!|Сумма не может быть нулевой."));
    QVERIFY(child<controls::TextLineDecimal>(page, "TextLineDecimal1")->textBox()->hasFocus());
    typeAmount(page, QStringLiteral("5"));
    typeKind(page, QStringLiteral("Перевод на счет: Сейф"));
    press(page, Qt::Key_Return);
    QVERIFY(f.prompter.messages.last().contains(QStringLiteral("Перевод на счет:")));
    QVERIFY(page->editor()->isVisible());
    QVERIFY(Book(path).rows("plan").isEmpty());
    press(page, Qt::Key_Escape);
    QVERIFY(!page->editor()->isVisible());
    QVERIFY(f.prompter.allUsed());
}

// Opening the editor, whether closed by Escape or saved with Return, resets the currency view to
// its first item and disables it. The amount is shown in the account's own currency (10.00, not
// 286.54). Afterwards the rouble view and its converted figure come back.
void PlanShowTest::currencyViewComesBackAfterOkAndCancel()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    Book(path).plan(kDollars, 3, QStringLiteral("Премия"), rub(10), Money());
    PlanShowPage* page = openPlans(f, path);
    auto* view = child<QComboBox>(page, "Combo3");
    choose(view, QStringLiteral("Рубль"));
    // Escape runs first so that the unchanged row can also be saved with Return; the stored row
    // must still end in 1000|0|01.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        page->grid()->setFocus();
        QTest::keyClick(page->grid(), Qt::Key_Return);
        QVERIFY(page->editor()->isVisible());
        QCOMPARE(view->currentIndex(), 0);
        QVERIFY(!view->isEnabled());
        QCOMPARE(child<controls::TextLineDecimal>(page, "TextLineDecimal1")->text(), QStringLiteral("10.00"));
        press(page, key);
        QVERIFY(!page->editor()->isVisible());
        QCOMPARE(view->currentText(), QStringLiteral("Рубль"));
        QVERIFY(view->isEnabled());
        QCOMPARE(page->model()->index(0, PlanModel::Income).data().toString(), QStringLiteral("286.54 руб."));
    }
    QVERIFY(Book(path).rows("plan")[0].endsWith(QStringLiteral("|1000|0|01")));
    QVERIFY(f.prompter.allUsed());
}

// Three incomes one, two and three days ahead with kinds А, Б and В. The middle one is selected
// and must stay selected after the sort direction changes both ways.
void PlanShowTest::sortSwitchKeepsTheEntry()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    qint64 middle = 0;
    {
        Book b(path);
        b.plan(kWallet, 1, QStringLiteral("А"), rub(1), Money());
        middle = b.plan(kWallet, 2, QStringLiteral("Б"), rub(2), Money());
        b.plan(kWallet, 3, QStringLiteral("В"), rub(3), Money());
    }
    PlanShowPage* page = openPlans(f, path);
    selectId(page, middle);
    // Option8 reverses the order to latest date first and stores "0" under View/Sort in the
    // settings.
    child<QRadioButton>(page, "Option8")->click();
    QCOMPARE(column(page->model(), PlanModel::Kind),
             QStringList({QStringLiteral("В"), QStringLiteral("Б"), QStringLiteral("А")}));
    QCOMPARE(selectedId(page), middle);
    QCOMPARE(QSettings(QStringLiteral("Vexalor5"), QStringLiteral("Vexalor5")).value(QStringLiteral("View/Sort")).toString(), QStringLiteral("0"));
    child<QRadioButton>(page, "Option7")->click();
    QCOMPARE(selectedId(page), middle);
}

// Posting a due daily expense and a one-off dollar income five days ahead. Today in the tests is
// 13.12.2026, as the posted money row shows.
void PlanShowTest::postingOnTimeAndEarly()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    qint64 daily = 0, once = 0;
    {
        Book b(path);
        // 12.5 is stored as 1250 in the money row.
        daily = b.plan(kWallet, 0, QStringLiteral("Продукты"), Money(), rub(12.5), store::Periodicity::Daily);
        once = b.plan(kDollars, 5, QStringLiteral("Подарок"), rub(20), Money());
    }
    PlanShowPage* page = openPlans(f, path);
    auto* post = child<QWidget>(page, "Command6");

    // Due today: no question; the money row carries the planned date and the plan moves on.
    selectId(page, daily);
    // Due today, so there is no question. The money row keeps the planned date with an empty
    // comment, and the daily plan moves to the next day.
    QTest::mouseClick(post, Qt::LeftButton);
    QVERIFY(f.prompter.questions.isEmpty());
    QCOMPARE(Book(path).rows("money").last().section(QLatin1Char('|'), 1),
             QStringLiteral("Кошелек|2026-12-13|Продукты|0|1250|"));
    QVERIFY(Book(path).rows("plan")[0].contains(QStringLiteral("|2026-12-14|")));
    QCOMPARE(frame::statusText(page), QStringLiteral("Занесено на счет \"Кошелек\": 13.12.2026, Продукты, расход 12.50 руб.; "
                                                     "следующая дата по плану: 14.12.2026."));

    // Early: No posts nothing; Yes posts, and the once-only entry is kept or deleted as answered.
    selectId(page, once);
    // No to posting early: nothing is written and the money table still has one row.
    f.prompter.answers = {false};
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(f.prompter.questions, QStringList{kEarly});
    QCOMPARE(Book(path).rows("money").size(), 1);
    // Yes to posting, then No to deleting: the dollar income is written on its planned date (+5
    // days, 18.12.2026) and the one-off entry stays in the plan.
    f.prompter.answers = {true, false};
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(f.prompter.questions, QStringList({kEarly, kEarly, kDelete}));
    QCOMPARE(Book(path).rows("money").last().section(QLatin1Char('|'), 1),
             QStringLiteral("Доллары|2026-12-18|Подарок|2000|0|"));
    QCOMPARE(Book(path).rows("plan").size(), 2);
    // Yes and Yes: a third money row is written and the one-off entry is removed from both the
    // table and the model.
    selectId(page, once);
    f.prompter.answers = {true, true};
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(Book(path).rows("money").size(), 3);
    QCOMPARE(Book(path).rows("plan").size(), 1);
    QCOMPARE(page->model()->rowCount(), 1);
    QVERIFY(f.prompter.allUsed());

    // Nothing is due any more: the home page has no reminder.
    f.window().navigate(QStringLiteral("main"));
    // With the daily entry moved to tomorrow nothing is due, so the home page reminder hides.
    f.settle();
    QVERIFY(!f.window().findChild<QLabel*>(QStringLiteral("remind(2)"))->isVisible());
}

// A monthly expense due in two days (15.12.2026) is posted early twice. It stays put the first
// time, moves on to 15.01.2027 the second time, and undo reverses the second posting.
void PlanShowTest::periodicPostedEarlyMovesOnWhenAsked()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    // 650 is stored as 65000. The next monthly date, 15.01.2027, appears in the kMove question.
    const qint64 phone =
        Book(path).plan(kWallet, 2, QStringLiteral("Связь"), Money(), rub(650), store::Periodicity::Monthly);
    PlanShowPage* page = openPlans(f, path);
    auto* post = child<QWidget>(page, "Command6");
    const QString kMove = QStringLiteral("Подтверждение|Перенести запись на следующую дату (15.01.2027)?");

    // No: posted and left on its date, as before; the status line says so.
    selectId(page, phone);
    // Yes to posting early, No to moving: one money row is written and the plan keeps 15.12.2026.
    f.prompter.answers = {true, false};
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(f.prompter.questions, QStringList({kEarly, kMove}));
    QVERIFY(Book(path).rows("plan")[0].contains(QStringLiteral("|2026-12-15|")));
    QCOMPARE(frame::statusText(page),
             QStringLiteral("Занесено на счет \"Кошелек\": 15.12.2026, Связь, расход 650.00 руб.; "
                            "запись осталась в плане на 15.12.2026."));

    // Yes: posted and moved on in one step, so the same entry cannot be written twice.
    selectId(page, phone);
    // Yes to both: a second money row is written and the plan date becomes 15.01.2027.
    f.prompter.answers = {true, true};
    QTest::mouseClick(post, Qt::LeftButton);
    QCOMPARE(Book(path).rows("money").size(), 2);
    QVERIFY(Book(path).rows("plan")[0].contains(QStringLiteral("|2027-01-15|")));
    QVERIFY(frame::statusText(page).endsWith(QStringLiteral("следующая дата по плану: 15.01.2027.")));
    QCOMPARE(page->model()->rowCount(), 1);
    QVERIFY(f.prompter.allUsed());

    // A single undo removes the second money row and restores the plan date together.
    f.window().undoAction()->trigger();
    f.settle();
    QCOMPARE(Book(path).rows("money").size(), 1);
    QVERIFY(Book(path).rows("plan")[0].contains(QStringLiteral("|2026-12-15|")));
}

// The first Delete is answered No and keeps the entry; the second is answered Yes and removes it,
// after which the no-records label shows. No money row is written either way.
void PlanShowTest::deleteAnsweredBothWays()
{
    WidgetFixture f;
    const QString path = twoAccounts(f);
    Book(path).plan(kWallet, 4, QStringLiteral("Связь"), Money(), rub(6));
    PlanShowPage* page = openPlans(f, path);
    // Both answers are queued up front and consumed in the order the two Delete presses ask.
    f.prompter.answers = {false, true};
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    QCOMPARE(Book(path).rows("plan").size(), 1);
    QTest::keyClick(page->grid(), Qt::Key_Delete);
    QCOMPARE(f.prompter.questions, QStringList({kDelete, kDelete}));
    QVERIFY(Book(path).rows("plan").isEmpty());
    QVERIFY(page->noRecords()->isVisible());
    QVERIFY(Book(path).rows("money").isEmpty());
}

// Each hint picture in the editor carries a title and text. Clicking one opens the current
// HintWindow with that title.
void PlanShowTest::hintsExplainTheFields()
{
    WidgetFixture f;
    PlanShowPage* page = openPlans(f, twoAccounts(f));
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // The strings are UTF-8 literals and are converted with fromUtf8 before comparing.
    const struct {
        const char* picture;
        const char* title;
        const char* text;
    } cases[] = {
        {"Picture3", "Дата", "Укажите дату занесения записи."},
        {"Picture9", "Счет", "Выберите счет на который необходимо заносить запись."},
        {"Picture12", "Вид",
         "Здесь Вам необходимо выбрать вид прихода/расхода или ввести новый. Виды приходов/расходов Вы можете "
         "отредактировать в справочнике."},
        {"Picture13", "Сумма", "Укажите сумму прихода/расхода."},
        {"Picture17", "Периодичность", "Выберите периодичность занесения записи."},
    };
    for (const auto& c : cases) {
        auto* picture = child<frame::HintPicture>(page, c.picture);
        QCOMPARE(picture->title(), QString::fromUtf8(c.title));
        QCOMPARE(picture->text(), QString::fromUtf8(c.text));
    }
    // The hint window is closed and the event loop settled so that it does not remain open after
    // the test.
    QTest::mouseClick(child<QWidget>(page, "Picture17"), Qt::LeftButton);
    QVERIFY(frame::HintWindow::current());
    QCOMPARE(frame::HintWindow::current()->title(), QStringLiteral("Периодичность"));
    frame::HintWindow::current()->close();
    f.settle();
}

// Creates the application and runs every private slot of PlanShowTest in declaration order.
QTEST_MAIN(PlanShowTest)
#include "plan_show_test.moc"
