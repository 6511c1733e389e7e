/*
 * Drives the search page through the main window against a small household file whose accounts and
 * entries are written by raw SQL. The tests cover three paths: a search whose results open an
 * entry's register and come back unchanged; an expense-kind row of a yearly report that opens a
 * prefilled search; and rows delivered in paced batches. Each test builds its own fixture and
 * window, and waits on `settle` after every navigation before reading `currentPage`. The batch
 * test takes a one-shot `store::searchEntries` result as the expected order for the rows the page
 * shows.
 */
#include "controls/grid.h"
#include "file/database.h"
#include "frame/main_window.h"
#include "pages/accounts/money_show_page.h"
#include "pages/reports/report_show_page.h"
#include "pages/reports/reports_page.h"
#include "pages/search/search_model.h"
#include "pages/search/search_page.h"
#include "store/amounts.h"
#include "store/search.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>

using namespace vx;
using test::child;
using test::WidgetFixture;

namespace {
// Tea bought twice (once with a capital letter and ё in the comment), wages, a tree.
QString household(WidgetFixture& f)
{
    // The file gets two accounts and five entries. The text "чай" matches two of them, once in the
    // description and once, in other letter case, in the comment. The two "Продукты" entries are
    // the only expenses of that kind.
    const QString path = f.makeHousehold(QStringLiteral("s.vxl"));
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Кошелек', 0, 1))");
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES ('Карта', 0, 1))");
    const char* rows[] = {
        R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий") VALUES ('Кошелек', '2026-01-03', 'Чай', 0, 15000, ''))",
        R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий") VALUES ('Кошелек', '2026-01-04', 'Зарплата', 4000000, 0, ''))",
        R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий") VALUES ('Карта', '2026-02-05', 'Продукты', 0, 90000, 'ЧАЙ и ёлка'))",
        R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий") VALUES ('Карта', '2026-02-06', 'Продукты', 0, 1000, ''))",
        R"(INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий") VALUES ('Кошелек', '2026-03-07', 'Цветы', 0, 5000, ''))",
    };
    for (const char* sql : rows)
        test::exec(path, sql);
    return path;
}
} // namespace

class SearchPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void findsOpensTheEntryAndComesBack();
    void kindRowOfAReportOpensTheSearch();
    void rowsComeInBatchesAndOvertakenOnesAreDropped();
};

void SearchPagesTest::findsOpensTheEntryAndComesBack()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    // The action should already be enabled once a file is open, before any page asks for it.
    QVERIFY(w.searchAction()->isEnabled());
    w.searchAction()->trigger();
    f.settle();
    auto* page = qobject_cast<pages::SearchPage*>(w.currentPage());
    QVERIFY(page);
    auto* text = child<QLineEdit>(page, "Text1");
    test::typeText(text, QStringLiteral("чай"));
    // Runs the search at once, so the counts below can be read without waiting.
    page->searchNow();
    QCOMPARE(page->model()->rowCount(), 2);
    QCOMPARE(page->model()->entryAt(0)->description, QStringLiteral("Чай"));
    QCOMPARE(page->model()->entryAt(1)->comment, QStringLiteral("ЧАЙ и ёлка"));
    QCOMPARE(child<QLabel>(page, "Label1")->text(), QStringLiteral("Найдено записей: 2"));
    // The expenses of the two matches add up: 15000 + 90000 = 105000 kopecks, shown as 1 050.00,
    // with `kGroupSpace` as the thousands separator.
    QCOMPARE(child<QLabel>(page, "Label2")->text(), QStringLiteral("Приход: 0.00 руб.   Расход: 1") + QChar(store::kGroupSpace) + QStringLiteral("050.00 руб."));
    // The document handed to the file menu carries the comment text as well as the descriptions.
    QVERIFY(page->document(frame::DocumentUse::FileMenu)->contains(QStringLiteral("ЧАЙ и ёлка")));

    // Sorted by expense, largest first: the card's entry comes first.
    page->grid()->sortByColumn(4, Qt::DescendingOrder);
    QCOMPARE(page->model()->entryAt(0)->account, QStringLiteral("Карта"));
    // The id is kept to check that the register lands on this same entry, and that the order
    // survives the trip back.
    const qint64 id = page->model()->entryAt(0)->id;

    // Enter opens the card's register on that entry.
    page->grid()->setFocus();
    // The grid needs focus and a selected row for Return to act on that row.
    page->grid()->selectRow(0);
    QTest::keyClick(page->grid(), Qt::Key_Return);
    f.settle();
    auto* reg = qobject_cast<pages::MoneyShowPage*>(w.currentPage());
    QVERIFY(reg);
    QCOMPARE(reg->account(), QStringLiteral("Карта"));
    // The register opens scrolled to the chosen entry, not to its first or last row.
    QCOMPARE(reg->rowId(reg->currentRow()), std::optional<qint64>(id));

    // Back finds the results as they were.
    w.goBack();
    f.settle();
    // Going back returns the same page object, with its text, rows and sort order as they were.
    QCOMPARE(w.currentPage(), page);
    QCOMPARE(text->text(), QStringLiteral("чай"));
    QCOMPARE(page->model()->rowCount(), 2);
    QCOMPARE(page->model()->entryAt(0)->id, id);

    // The amount bounds narrow it; a bound that is no amount is marked and asks nothing.
    child<QLineEdit>(page, "Text2")->setText(QStringLiteral("200"));
    // The matches cost 150.00 and 900.00, so a bound of 200 leaves one of them.
    page->searchNow();
    QCOMPARE(page->model()->rowCount(), 1);
    child<QLineEdit>(page, "Text2")->setText(QStringLiteral("много"));
    page->searchNow();
    // A bound that does not parse is ignored, so both matches come back. Its field gets a style
    // sheet as the mark.
    QCOMPARE(page->model()->rowCount(), 2);
    QVERIFY(!child<QLineEdit>(page, "Text2")->styleSheet().isEmpty());
}

void SearchPagesTest::kindRowOfAReportOpensTheSearch()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    // F8 opens the report catalogue.
    QTest::keyClick(&w, Qt::Key_F8);
    f.settle();
    auto* catalogue = qobject_cast<pages::ReportsPage*>(w.currentPage());
    QVERIFY(catalogue);
    catalogue->selectReport(int(documents::ReportId::ExpenseKinds));
    child<QComboBox>(catalogue, "Combo1")->setCurrentIndex(1); // the year
    child<QLineEdit>(catalogue, "Text1")->setText(QStringLiteral("2026"));
    catalogue->showReport();
    f.settle();
    auto* report = qobject_cast<pages::ReportShowPage*>(w.currentPage());
    QVERIFY(report && report->report());
    // "Продукты" heads the report, with 900.00 + 10.00 = 910.00, the largest expense kind in 2026.
    QCOMPARE(report->report()->rows.front().front(), QStringLiteral("Продукты"));

    auto* browser = child<QTextBrowser>(report, "WebBrowser1");
    QTextCursor at = browser->document()->find(QStringLiteral("Продукты"));
    QVERIFY(!at.isNull());
    // `kindAt` maps a position in the rendered report back to the expense kind in that row.
    QCOMPARE(report->kindAt(at), std::optional<QString>(QStringLiteral("Продукты")));
    // The cursor is collapsed to a plain position inside the kind's text before Return is pressed.
    at.clearSelection();
    browser->setTextCursor(at);
    QTest::keyClick(browser, Qt::Key_Return);
    f.settle();
    auto* search = qobject_cast<pages::SearchPage*>(w.currentPage());
    QVERIFY(search);
    search->searchNow();
    QVERIFY(child<QCheckBox>(search, "Check5")->isChecked());
    // The search inherits the report's period: the year 2026 starts its date range on 1 January.
    QCOMPARE(search->query().from, std::optional<QDate>(QDate(2026, 1, 1)));
    // Only expenses are asked for, because the report row was an expense kind.
    QVERIFY(!search->query().income && search->query().expense);
    QCOMPARE(search->model()->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(search->model()->entryAt(r)->description, QStringLiteral("Продукты"));
}

void SearchPagesTest::rowsComeInBatchesAndOvertakenOnesAreDropped()
{
    WidgetFixture f;
    // The extra rows are written before the window opens, so the page reads the larger file from
    // the start.
    const QString path = household(f);
    // Forty more teas in 2025, 1 to 40 roubles: the search finds 42 rows, three to a batch.
    test::exec(path, R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
        INSERT INTO money ("Счет", "Дата", "Описание", "Приход", "Расход", "Комментарий")
        SELECT 'Карта', date('2025-01-01', '+' || i || ' days'), 'чай в пакетиках', 0, i * 100, '' FROM n)");
    store::SearchQuery tea;
    tea.text = QStringLiteral("чай");
    std::vector<store::FoundEntry> oneShot = store::searchEntries(*store::Database::open(path), tea).rows;
    // The count is 42: the two household matches plus the forty new teas, since "чай" matches "чай
    // в пакетиках" as well.
    QCOMPARE(oneShot.size(), size_t(42));
    // A stable sort keeps the store's order among equal expenses, so it gives the order the grid
    // should end with.
    std::stable_sort(oneShot.begin(), oneShot.end(), [](const auto& a, const auto& b) { return a.expense > b.expense; });

    auto& w = f.start(path);
    w.searchAction()->trigger();
    f.settle();
    auto* page = qobject_cast<pages::SearchPage*>(w.currentPage());
    QVERIFY(page);
    // A one-hour value lets no timer fire during the test. Rows then arrive only in fixed-size
    // batches.
    page->setPacing({3, std::chrono::hours(1), 3, std::chrono::hours(1)});
    // Sorted by expense, largest first, while the rows come: each batch is sorted in.
    page->grid()->sortByColumn(4, Qt::DescendingOrder);
    auto* count = child<QLabel>(page, "Label1");
    struct Seen {
        int rows;
        QString count;
        qint64 firstId;
    };
    std::vector<Seen> seen;
    // Each batch records the row count, the label and the top entry at the moment it is inserted.
    connect(page->model(), &QAbstractItemModel::rowsInserted, page, [&] {
        seen.push_back({page->model()->rowCount(), count->text(), page->model()->entryAt(0)->id});
    });
    auto* text = child<QLineEdit>(page, "Text1");
    text->setText(tea.text);
    page->searchNow();

    // The first rows were shown, with the count so far, before the last came.
    QVERIFY(seen.size() >= 2);
    // The first recorded insertion already holds six rows while the label still reports three
    // found so far.
    QCOMPARE(seen.front().rows, 6);
    QCOMPARE(seen.front().count, QStringLiteral("Найдено пока: 3"));
    QCOMPARE(count->text(), QStringLiteral("Найдено записей: 42"));
    // After `searchNow` returns, the result is complete and the label shows the final count.
    QVERIFY(page->model()->result().complete());
    QCOMPARE(page->model()->rowCount(), 42);
    for (int r = 0; r < 42; ++r)
        QCOMPARE(page->model()->entryAt(r)->id, oneShot[size_t(r)].id);
    // The entry selected with the first batch stays selected as the rest is sorted in above it.
    QCOMPARE(page->model()->entryAt(page->grid()->currentIndex().row())->id, seen.front().firstId);
    // The selected entry has moved off the top row, because higher expenses were sorted in above
    // it.
    QVERIFY(page->grid()->currentIndex().row() > 0);

    // A search overtaken before its batches are taken: none of them is shown.
    text->setText(QStringLiteral("ча"));
    // The "ча" scan runs to the end, but its rows are left waiting to be taken.
    page->refr(); // starts the scan without taking its rows
    page->waitForScan();
    text->setText(QStringLiteral("цветы"));
    std::vector<QString> shown;
    const auto record = [&] {
        for (int r = 0; r < page->model()->rowCount(); ++r)
            shown.push_back(page->model()->entryAt(r)->description);
    };
    connect(page->model(), &QAbstractItemModel::rowsInserted, page, record);
    connect(page->model(), &QAbstractItemModel::modelReset, page, record);
    page->searchNow();
    // The short wait lets any queued batch from the overtaken scan arrive. None may reach the
    // model.
    QTest::qWait(10);
    // Only the flowers entry is ever shown; nothing from the "ча" scan shows up in between.
    QCOMPARE(shown, std::vector<QString>{QStringLiteral("Цветы")});
    QCOMPARE(page->model()->rowCount(), 1);
}

QTEST_MAIN(SearchPagesTest)
#include "search_test.moc"
