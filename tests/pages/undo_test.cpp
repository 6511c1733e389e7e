/*
 * Checks undo and redo of a register entry through the main window's Edit menu, reading the money
 * table straight from the file to see what each step wrote or took back. `createIncome` enters an
 * income of 250.50 through the register's editor panel. `moneyRows` then lists the table as
 * "id|account|description|income" strings in id order. Each test opens a household whose single
 * account has an opening balance of 100.00. The undo and redo action texts and enabled states are
 * checked after each step, including after closing or reopening the file and after a conflicting
 * outside change.
 */
#include "controls/grid.h"
#include "controls/text_line.h"
#include "frame/main_window.h"
#include "pages/accounts/money_editor.h"
#include "pages/accounts/money_show_page.h"
#include "pages/accounts/register_model.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"
#include "support/store_constants.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace vx;
using pages::MoneyShowPage;
using test::child;
using test::typeText;
using test::WidgetFixture;
using vx::test::kWallet;

namespace {

QStringList moneyRows(const QString& path)
{
    // The file is opened read-only, beside the window's own connection, so what is read is what
    // was written to disk.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, R"(SELECT ID, "Счет", "Описание", "Приход" FROM money ORDER BY ID)");
    QStringList rows;
    while (q.executeStep())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(q.getColumn(0).getInt64())
                    .arg(QString::fromStdString(q.getColumn(1).getString()),
                         QString::fromStdString(q.getColumn(2).getString()))
                    .arg(q.getColumn(3).getInt64());
    return rows;
}

QLabel* label(frame::MainWindow& w, const char* name)
{
    // The label is looked up by object name on whichever page is current, so it follows rebuilt
    // pages.
    return w.currentPage()->findChild<QLabel*>(QString::fromLatin1(name));
}

// The "Правка" menu stands right after "Файл".
QStringList menuTitles(frame::MainWindow& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text().remove(u'&'); // the accelerator's mark
    return titles;
}

// Types a Cyrillic text key by key, as the user would.
// An income of 250.50 written through the register's editor panel.
void createIncome(MoneyShowPage* page)
{
    // Insert on the grid opens the editor panel for a new entry.
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    // An account without entries starts with an expense: income is chosen.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("Option1")), Qt::LeftButton);
    auto* kind = page->findChild<QComboBox*>(QStringLiteral("Combo2"));
    kind->setFocus();
    kind->lineEdit()->selectAll();
    typeText(kind->lineEdit(), QStringLiteral("Зарплата"));
    auto* amount = page->findChild<controls::TextLineDecimal*>(QStringLiteral("TextLineDecimal1"));
    amount->textBox()->setFocus();
    amount->textBox()->selectAll();
    QTest::keyClicks(amount->textBox(), QStringLiteral("250.5"));
    // Return in the amount field saves the entry. 250.5 is stored as 25050.
    QTest::keyClick(amount->textBox(), Qt::Key_Return);
}
} // namespace

class UndoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ctrlZTakesBackAnEntryFromTheRegister();
    void aConflictIsSaidAndTheFileForgetsItsHistory();
};

void UndoTest::ctrlZTakesBackAnEntryFromTheRegister()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    // The opening balance of 10000 is shown as 100.00.
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, 10000, 1))",
               {kWallet.toStdString()});
    auto& w = f.start(path);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(menuTitles(w).mid(0, 2), (QStringList{QStringLiteral("Файл"), QStringLiteral("Правка")}));
    QCOMPARE(w.undoAction()->text().remove(u'&'), QStringLiteral("Отменить"));
    // A freshly opened file has nothing to undo or redo.
    QVERIFY(!w.undoAction()->isEnabled());
    QVERIFY(!w.redoAction()->isEnabled());

    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    createIncome(qobject_cast<MoneyShowPage*>(w.currentPage()));
    const QStringList written = moneyRows(path);
    QCOMPARE(written.size(), 1);
    QVERIFY2(written[0].endsWith(QStringLiteral("|Кошелек|Зарплата|25050")), qPrintable(written[0]));
    QCOMPARE(w.undoAction()->text().remove(u'&'), QStringLiteral("Отменить: создание записи"));
    QVERIFY(w.undoAction()->isEnabled());

    // Ctrl+Z from the register's grid: the entry is gone and the page is built afresh.
    auto* page = qobject_cast<MoneyShowPage*>(w.currentPage());
    // The page is rebuilt after the undo, so the pointer is fetched again below instead of reusing
    // this one.
    QTest::keyClick(page->grid(), Qt::Key_Z, Qt::ControlModifier);
    f.settle();
    QVERIFY(moneyRows(path).isEmpty());
    page = qobject_cast<MoneyShowPage*>(w.currentPage());
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 0);
    QVERIFY(page->noRecords()->isVisible());
    QVERIFY(!w.undoAction()->isEnabled());
    QCOMPARE(w.redoAction()->text().remove(u'&'), QStringLiteral("Повторить: создание записи"));

    // Ctrl+Y writes the same row again; the home page counts it.
    QTest::keyClick(page->grid(), Qt::Key_Y, Qt::ControlModifier);
    // Redo writes back the same row with the same id, so the listings compare equal.
    QCOMPARE(moneyRows(path), written);
    QCOMPARE(w.undoAction()->text().remove(u'&'), QStringLiteral("Отменить: создание записи"));
    QVERIFY(!w.redoAction()->isEnabled());
    w.goHome();
    f.settle();
    // 100.00 opening + 250.50 income = 350.50.
    QCOMPARE(label(w, "balance(0)")->text(), QStringLiteral("350.50 руб."));

    // Undone on the home page, which is rebuilt with the old balance.
    w.undo();
    f.settle();
    QCOMPARE(label(w, "balance(0)")->text(), QStringLiteral("100.00 руб."));
    // A successful undo shows no message.
    QVERIFY(f.prompter.messages.isEmpty());

    // Closing the file forgets what could be redone.
    w.closeFile();
    QVERIFY(!w.redoAction()->isEnabled());
    QCOMPARE(w.redoAction()->text().remove(u'&'), QStringLiteral("Повторить"));
}

void UndoTest::aConflictIsSaidAndTheFileForgetsItsHistory()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, 10000, 1))",
               {kWallet.toStdString()});
    auto& w = f.start(path);
    w.navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    createIncome(qobject_cast<MoneyShowPage*>(w.currentPage()));
    QVERIFY(w.undoAction()->isEnabled());

    // Another copy of the program changes the entry in the meantime.
    test::exec(path, R"(UPDATE money SET "Приход" = 100)");
    const QStringList changed = moneyRows(path);
    w.undo();
    f.settle();
    // The refused undo leaves the changed row untouched.
    QCOMPARE(moneyRows(path), changed);
    QCOMPARE(f.prompter.messages.size(), 1);
    QVERIFY2(f.prompter.messages[0].contains(QStringLiteral("«создание записи» отменить нельзя")),
             qPrintable(f.prompter.messages[0]));
    // After the conflict the history is dropped, so undo is disabled rather than offering the same
    // step again.
    QVERIFY(!w.undoAction()->isEnabled());
    // The rebuilt register shows the outside value: 100.00 + 1.00 = 101.00.
    QCOMPARE(label(w, "Label2")->text(), QStringLiteral("Конечный остаток: 101.00 руб. "));

    // Opening the file again starts with an empty history.
    createIncome(qobject_cast<MoneyShowPage*>(w.currentPage()));
    QVERIFY(w.undoAction()->isEnabled());
    w.openPath(path);
    // Reopening even the same path clears the history.
    QVERIFY(!w.undoAction()->isEnabled());
}

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
