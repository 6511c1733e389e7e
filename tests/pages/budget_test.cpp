/*
 * Drives the budget feature through the main window on a generated household file: seeds
 * currencies, accounts, entries and monthly limits with SQL, then checks the home page's budget
 * line with its over-limit links, and the budget page's grid, CSV text, editing, copying from the
 * previous month and undo. The helpers build the file, fetch the current page as a BudgetPage,
 * read limits straight from the database, and fire menu actions by object name. Each test owns its
 * WidgetFixture and calls settle after any action that may rebuild a page, then fetches the page
 * again.
 */
#include "file/database.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "pages/budget/budget_page.h"
#include "store/budget.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace vx;
using test::exec;
using test::WidgetFixture;

namespace {
// Today is 13 December 2026. A rouble and a dollar account; limits for December, one of them a
// kind whose name reads like markup.
QString household(WidgetFixture& f)
{
    const QString path = f.makeHousehold(QStringLiteral("b.vxl"));
    // Карта takes currency 2, this dollar row, so its 1000 of expenses counts as 10 $ at the rate
    // 28.6543; amounts are stored in hundredths, 25000 being 250.00.
    exec(path, R"(INSERT INTO valutes ("Наименование", "Обозначение", "Курс") VALUES ('Доллар', '$', 28.6543))");
    exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Кошелек', 0, 1), ('Карта', 0, 2))");
    exec(path, R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход") VALUES
                  ('Кошелек', '2026-12-01', 'Продукты', 0, 25000), ('Карта', '2026-12-02', 'Продукты', 0, 1000),
                  ('Кошелек', '2026-12-03', 'Кино', 0, 5000), ('Кошелек', '2026-12-03', '<b>Связь</b>', 0, 2000),
                  ('Кошелек', '2026-12-04', 'Перевод на счет: Карта', 0, 90000),
                  ('Кошелек', '2026-11-04', 'Продукты', 0, 77700))");
    // The four limits add up to 91000, the 910.00 on the home line; Продукты (536.54 spent against
    // 300.00) and Связь (20.00 against 10.00) go over, Кино (50.00 against 100.00) does not, and
    // Транспорт has nothing spent.
    exec(path, R"(INSERT INTO budget ("Месяц", "Тип", "Вид", "Сумма", "Валюта_ID") VALUES
                  ('2026-12', 'Расход', 'Продукты', 30000, 1), ('2026-12', 'Расход', 'Кино', 10000, 1),
                  ('2026-12', 'Расход', '<b>Связь</b>', 1000, 1), ('2026-12', 'Расход', 'Транспорт', 50000, 1))");
    return path;
}

pages::BudgetPage* budgetPage(frame::MainWindow& w)
{
    // Null whenever the current page is another kind of page, so QVERIFY(budgetPage(w)) checks
    // where navigation ended up.
    return qobject_cast<pages::BudgetPage*>(w.currentPage());
}

QStringList limits(frame::MainWindow& w, const QDate& month)
{
    QStringList out;
    // Reads what the database holds rather than the grid, each limit as "kind amount", for example
    // "Продукты 300.00".
    for (const store::Limit& l : store::listLimits(*w.database(), month))
        out << l.kind + QLatin1Char(' ') + l.amount.text();
    return out;
}

void trigger(frame::MainWindow& w, const char* name)
{
    // Reaches the menu command by its object name among the window's children, as a user's click
    // on it would.
    w.findChild<QAction*>(QString::fromLatin1(name))->trigger();
}
} // namespace

class BudgetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void homeLineAndTheKindsOverTheirLimit();
    void thePageEditsLimitsAndUndoTakesThemBack();
};

void BudgetTest::homeLineAndTheKindsOverTheirLimit()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    auto* text = w.currentPage()->findChild<QLabel*>(QStringLiteral("budgetText"));
    QVERIFY(text && text->isVisible());
    // Продукты 250.00 + 10 $ × 28.6543 = 536.54, Кино 50.00, Связь 20.00, Транспорт nothing;
    // the transfer and November's entry are not counted.
    QCOMPARE(text->text(), QStringLiteral("Бюджет на декабрь: израсходовано 606.54 руб. из 910.00 руб."));
    QStringList over;
    // Only kinds spending more than their limit get a label; PlainText keeps "<b>Связь</b>"
    // literal instead of bold, and a red component above 150 checks the warning colour.
    for (auto* l : w.currentPage()->findChildren<frame::LinkLabel*>(QStringLiteral("budgetOver"))) {
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QVERIFY(l->palette().color(QPalette::WindowText).red() > 150);
        over << l->text();
    }
    QCOMPARE(over, QStringList({QStringLiteral("<b>Связь</b>"), QStringLiteral("Продукты")}));

    // The first link opens the budget page on the month shown on the home line, December.
    QTest::mouseClick(w.currentPage()->findChildren<frame::LinkLabel*>(QStringLiteral("budgetOver")).first(),
                      Qt::LeftButton);
    f.settle();
    QVERIFY(budgetPage(w));
    QCOMPARE(budgetPage(w)->month(), QDate(2026, 12, 1));

    // Without a limit this month the line is gone.
    exec(w.currentPath(), "DELETE FROM budget");
    // The row deletion goes to the file directly, so the home page must be rebuilt to read it
    // again.
    w.goHome();
    f.settle();
    QVERIFY(!w.currentPage()->findChild<QLabel*>(QStringLiteral("budgetText"))->isVisible());
}

void BudgetTest::thePageEditsLimitsAndUndoTakesThemBack()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    w.navigate(QStringLiteral("budget"));
    f.settle();
    pages::BudgetPage* page = budgetPage(w);
    QVERIFY(page);
    // Columns here are 1 kind, 2 limit, 3 spent, 4 remainder, 5 percent; "<b>Связь</b>" comes
    // first and Продукты third, after Кино. Remainder 300.00 − 536.54 = −236.54; 536.54 / 300.00 =
    // 178.8 %, shown as 179 %.
    auto* grid = page->findChild<QTableView*>(QStringLiteral("Grid"));
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("<b>Связь</b>"));
    const int food = 2;
    QCOMPARE(grid->model()->index(food, 1).data().toString(), QStringLiteral("Продукты"));
    QCOMPARE(grid->model()->index(food, 3).data().toString(), QStringLiteral("536.54"));
    QCOMPARE(grid->model()->index(food, 4).data().toString(), QStringLiteral("-236.54"));
    QCOMPARE(grid->model()->index(food, 5).data().toString(), QStringLiteral("179 %"));
    // The CSV line holds type, kind, limit, spent, remainder, percent and currency, separated by
    // semicolons.
    QVERIFY(page->csv().contains(QStringLiteral("Расход;Продукты;300.00;536.54;-236.54;179 %;руб.")));

    const QDate december(2026, 12, 1);
    // Editing the limit cell writes to the database; the page is fetched again afterwards since
    // the edit may rebuild it. Then 536.54 / 600.00 = 89.4 %, shown as 89 %.
    QVERIFY(grid->model()->setData(grid->model()->index(food, 2), QStringLiteral("600.00"), Qt::EditRole));
    f.settle();
    page = budgetPage(w);
    QVERIFY(limits(w, december).contains(QStringLiteral("Продукты 600.00")));
    QCOMPARE(page->findChild<QTableView*>(QStringLiteral("Grid"))->model()->index(food, 5).data().toString(),
             QStringLiteral("89 %"));

    // The next month filled from this one in one step, taken back in one step.
    page->showMonth(december.addMonths(1));
    page->copyPrevious();
    f.settle();
    QCOMPARE(limits(w, december.addMonths(1)).size(), 4);
    // Undo goes newest first: the first step removes the copied month, the second returns Продукты
    // from 600.00 to 300.00.
    trigger(w, "mnuUndo");
    f.settle();
    QVERIFY(limits(w, december.addMonths(1)).isEmpty());
    QCOMPARE(budgetPage(w)->month(), december.addMonths(1)); // the rebuilt page keeps its month
    trigger(w, "mnuUndo");
    f.settle();
    QVERIFY(limits(w, december).contains(QStringLiteral("Продукты 300.00")));
}

QTEST_MAIN(BudgetTest)
#include "budget_test.moc"
