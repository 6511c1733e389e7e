#include "controls/grid.h"
#include "controls/text_line.h"
#include "file/database.h"
#include "file/transaction.h"
#include "frame/main_window.h"
#include "frame/notices.h"
#include "frame/sync_conflicts_dialog.h"
#include "pages/accounts/money_show_page.h"
#include "pages/accounts/register_model.h"
#include "share/folder.h"
#include "share/sharing.h"
#include "store/entries.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Two windows standing for two computers, sharing one household through a real folder.
using namespace vx;
using pages::MoneyShowPage;
using test::kWallet;
using test::typeText;
using test::WidgetFixture;

namespace {

const QString kPassword = QStringLiteral("общий секрет");

QAction* menuItem(frame::MainWindow& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// ID and income of every entry, read through the window's own connection.
QStringList entries(frame::MainWindow& w)
{
    SQLite::Statement q(w.database()->sql(), R"(SELECT ID, "Счет", "Приход" FROM money ORDER BY ID)");
    QStringList rows;
    while (q.executeStep())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(q.getColumn(0).getInt64())
                    .arg(QString::fromStdString(q.getColumn(1).getString()))
                    .arg(q.getColumn(2).getInt64());
    return rows;
}

qint64 firstEntryId(frame::MainWindow& w)
{
    return w.database()->sql().execAndGet("SELECT min(ID) FROM money").getInt64();
}

// An income of 250.50 written through the register's editor panel, as the user types it.
void createIncome(MoneyShowPage* page)
{
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("Option1")), Qt::LeftButton);
    auto* kind = page->findChild<QComboBox*>(QStringLiteral("Combo2"));
    kind->setFocus();
    kind->lineEdit()->selectAll();
    typeText(kind->lineEdit(), QStringLiteral("Зарплата"));
    auto* amount = page->findChild<controls::TextLineDecimal*>(QStringLiteral("TextLineDecimal1"));
    amount->textBox()->setFocus();
    amount->textBox()->selectAll();
    QTest::keyClicks(amount->textBox(), QStringLiteral("250.5"));
    QTest::keyClick(amount->textBox(), Qt::Key_Return);
    page->grid()->setFocus();
}

// The entry's income changed as one action of the window, as the register's editor writes it.
bool setIncome(frame::MainWindow& w, qint64 id, qint64 cents)
{
    store::Database& db = *w.database();
    auto entry = store::loadEntryForEdit(db, id);
    if (!entry)
        return false;
    entry->amount = store::Money::fromKopecks(cents);
    return w.actions().run(&db, QStringLiteral("изменение записи"), [&] { store::changeEntry(db, id, *entry); });
}

// Keys go to the active window: the computer the user sits at.
void activate(frame::MainWindow& w)
{
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("the window did not become active");
}

MoneyShowPage* showWallet(WidgetFixture& f)
{
    activate(f.window());
    f.window().navigate(QStringLiteral("moneyshow"), kWallet);
    f.settle();
    return qobject_cast<MoneyShowPage*>(f.window().currentPage());
}

// Computer A shares its household with a wallet account; computer B joins through the menu.
struct TwoComputers {
    WidgetFixture a, b;
    QString folder;

    bool setUp(bool encrypted = false)
    {
        const QString path = a.makeHousehold(QStringLiteral("a.vxl"));
        test::exec(path, R"(INSERT INTO accounts ("Название", "Начальный баланс", "Валюта_ID") VALUES (?, 10000, 1))",
                   {kWallet.toStdString()});
        if (encrypted) {
            store::Database::open(path)->setPassword(kPassword);
            a.prompter.passwords = {kPassword};
        }
        a.start(path);
        folder = a.pathOf(QStringLiteral("Общая папка"));
        QDir().mkpath(folder);
        a.prompter.folders = {folder};
        menuItem(a.window(), "mnuShare")->trigger();
        a.settle();
        if (!a.window().sharing())
            return false;

        b.start();
        b.prompter.folders = {folder};
        b.prompter.saveFiles = {b.pathOf(QStringLiteral("b.vxl"))};
        if (encrypted)
            b.prompter.passwords = {kPassword}; // asked once: the new household opens with it
        menuItem(b.window(), "mnuJoin")->trigger();
        b.settle();
        return b.window().sharing() != nullptr;
    }

    // F12 on both, A first, then A again for what B's round brought.
    void syncBoth()
    {
        for (WidgetFixture* f : {&a, &b, &a}) {
            activate(f->window());
            QTest::keyClick(&f->window(), Qt::Key_F12);
            f->settle();
        }
    }
};

} // namespace

class ShareWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shareJoinSyncAndTakeBackAVersion();
    void anEncryptedHouseholdJoinsWithOnePasswordPrompt();
    void undoOfAStepTheOthersChangedIsRefused();
    void aPlainSharedHouseholdTakesNoPassword();
    void othersChangesWaitWhileTheUserTypes();
    void aFolderGoneIsSaidOnTheStatusLineOnly();
};

void ShareWindowTest::shareJoinSyncAndTakeBackAVersion()
{
    TwoComputers c;
    frame::MainWindow::Options o;
    o.prompter = &c.a.prompter;
    frame::MainWindow& before = *new frame::MainWindow(o);
    // A window without a household offers only joining.
    QVERIFY(!menuItem(before, "mnuShare")->isEnabled());
    QVERIFY(menuItem(before, "mnuJoin")->isEnabled());
    QVERIFY(!menuItem(before, "mnuSync")->isEnabled());
    QVERIFY(!menuItem(before, "mnuSyncConflicts")->isEnabled());
    delete &before;

    QVERIFY(c.setUp());
    frame::MainWindow& a = c.a.window();
    frame::MainWindow& b = c.b.window();
    QVERIFY2(frame::statusText(&a).contains(QDir::toNativeSeparators(c.folder)), qPrintable(frame::statusText(&a)));
    QVERIFY(!share::startingCopies(c.folder).isEmpty());
    QVERIFY(!menuItem(a, "mnuShare")->isEnabled());
    QVERIFY(menuItem(a, "mnuSync")->isEnabled());
    QVERIFY(menuItem(a, "mnuSyncConflicts")->isEnabled());
    QCOMPARE(a.syncAction()->shortcut(), QKeySequence(Qt::Key_F12));
    // B proposed a name in the documents folder and now works on its own file, never the folder's.
    QVERIFY2(c.b.prompter.savePresets.value(0).endsWith(QStringLiteral("/Семейный бюджет.vxl")),
             qPrintable(c.b.prompter.savePresets.value(0)));
    QCOMPARE(b.currentPath(), c.b.pathOf(QStringLiteral("b.vxl")));
    QVERIFY(a.sharing()->state().device != b.sharing()->state().device);
    QVERIFY(c.a.prompter.allUsed());
    QVERIFY(c.b.prompter.allUsed());
    QCOMPARE(c.a.prompter.messages, QStringList());
    QCOMPARE(c.b.prompter.messages, QStringList());

    // An entry typed in A reaches the folder after its commit, and B's register after the folder's
    // notice, without anything asked of B.
    MoneyShowPage* registerB = showWallet(c.b);
    QCOMPARE(registerB->model()->rowCount(), 0);
    createIncome(showWallet(c.a));
    c.a.settle();
    QCOMPARE(entries(a).size(), 1);
    QVERIFY(QFileInfo::exists(share::changePath(c.folder, a.sharing()->state().device, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(entries(b), entries(a), 5000);
    QTRY_COMPARE(qobject_cast<MoneyShowPage*>(b.currentPage())->model()->rowCount(), 1);
    QVERIFY2(frame::statusText(&b).contains(QStringLiteral("Получены изменения")), qPrintable(frame::statusText(&b)));

    // Both change the same entry before seeing the other's change: B's later change wins on both,
    // and A's version is kept in the list.
    const qint64 id = firstEntryId(a);
    QVERIFY(setIncome(a, id, 10000));
    QTest::qWait(5); // B's change is the later one by any clock
    QVERIFY(setIncome(b, id, 20000));
    // B's change goes out at once, though A's sync meanwhile gives B's folder watch news to wait for.
    activate(a);
    QTest::keyClick(&a, Qt::Key_F12);
    c.b.settle();
    QVERIFY(QFileInfo::exists(share::changePath(c.folder, b.sharing()->state().device, 1)));
    c.syncBoth();
    QVERIFY2(frame::statusText(&a).startsWith(QStringLiteral("Синхронизация выполнена")), qPrintable(frame::statusText(&a)));
    const QString winning = QStringLiteral("%1|%2|20000").arg(id).arg(kWallet);
    QCOMPARE(entries(a), QStringList{winning});
    QCOMPARE(entries(b), QStringList{winning});

    // The list in A: its own version, newest first; "Вернуть" takes it back as A's next action.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frame::SyncConflictsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        QTreeWidgetItem* top = dialog->list()->topLevelItem(0);
        QVERIFY(top);
        QCOMPARE(top->text(1), QStringLiteral("этот компьютер"));
        QVERIFY2(top->text(2).startsWith(QStringLiteral("Запись (")) && top->text(2).contains(QStringLiteral("10000")),
                 qPrintable(top->text(2)));
        QVERIFY(dialog->takeBackButton()->isEnabled());
        dialog->takeBackButton()->click();
        QCOMPARE(dialog->list()->currentItem()->text(3), QStringLiteral("возвращена"));
        QVERIFY(!dialog->takeBackButton()->isEnabled());
        dialog->reject();
    });
    menuItem(a, "mnuSyncConflicts")->trigger();
    QVERIFY(shown);
    const QString takenBack = QStringLiteral("%1|%2|10000").arg(id).arg(kWallet);
    QCOMPARE(entries(a), QStringList{takenBack});
    QVERIFY2(a.undoAction()->text().contains(QStringLiteral("возврат версии")), qPrintable(a.undoAction()->text()));
    c.syncBoth();
    QCOMPARE(entries(b), QStringList{takenBack});
    QCOMPARE(qobject_cast<MoneyShowPage*>(b.currentPage())->model()->rowCount(), 1);
    QCOMPARE(c.a.prompter.messages, QStringList());
    QCOMPARE(c.b.prompter.messages, QStringList());
}

void ShareWindowTest::anEncryptedHouseholdJoinsWithOnePasswordPrompt()
{
    TwoComputers c;
    QVERIFY(c.setUp(true));
    QVERIFY(c.b.window().database()->key().encrypts());
    QVERIFY(c.b.prompter.allUsed()); // one password, not asked again to open the new household
    QCOMPARE(c.b.prompter.messages, QStringList());
    // The change files carry nothing readable of the household.
    c.a.window().actions().run(c.a.window().database(), [&] {
        store::Entry e;
        e.date = test::kTestToday;
        e.kind = QStringLiteral("Премия Кошелек");
        e.amount = store::Money::fromKopecks(777);
        store::createEntry(*c.a.window().database(), kWallet, e);
    });
    c.a.settle();
    const QByteArray file = test::readAll(share::changePath(c.folder, c.a.window().sharing()->state().device, 1));
    QVERIFY(!file.isEmpty());
    QVERIFY(!file.contains(QStringLiteral("Премия").toUtf8()));
    c.syncBoth();
    QCOMPARE(entries(c.b.window()), entries(c.a.window()));

    // A new password writes the household anew over a new connection: its actions are still shared.
    c.a.prompter.newPasswords = {QStringLiteral("новый")};
    c.a.window().changePassword();
    c.a.settle();
    QVERIFY(c.a.prompter.allUsed());
    QVERIFY(c.a.window().sharing());
    QVERIFY(setIncome(c.a.window(), firstEntryId(c.a.window()), 888));
    c.a.settle();
    QVERIFY(QFileInfo::exists(share::changePath(c.folder, c.a.window().sharing()->state().device, 2)));
    c.syncBoth();
    QCOMPARE(entries(c.b.window()), entries(c.a.window()));
    QCOMPARE(c.a.prompter.messages, QStringList());
}

void ShareWindowTest::aPlainSharedHouseholdTakesNoPassword()
{
    TwoComputers c;
    QVERIFY(c.setUp());
    c.b.prompter.newPasswords = {QStringLiteral("секрет")};
    c.b.window().changePassword();
    QCOMPARE(c.b.prompter.messages.size(), 1);
    QVERIFY2(c.b.prompter.messages[0].contains(QStringLiteral("Пароль не установлен")), qPrintable(c.b.prompter.messages[0]));
    QVERIFY(!c.b.window().database()->key().encrypts());
    QVERIFY(c.b.window().sharing());
}

void ShareWindowTest::undoOfAStepTheOthersChangedIsRefused()
{
    TwoComputers c;
    QVERIFY(c.setUp());
    frame::MainWindow& a = c.a.window();
    createIncome(showWallet(c.a));
    c.syncBoth();
    const qint64 id = firstEntryId(a);
    QVERIFY(setIncome(c.b.window(), id, 30000));
    c.syncBoth();
    const QStringList changed = entries(a);
    QCOMPARE(changed, QStringList{QStringLiteral("%1|%2|30000").arg(id).arg(kWallet)});

    // Ctrl+Z in A would take back the entry B has since changed: refused, nothing written.
    QVERIFY(a.undoAction()->isEnabled());
    activate(a);
    QTest::keyClick(&a, Qt::Key_Z, Qt::ControlModifier);
    c.a.settle();
    QCOMPARE(c.a.prompter.messages.size(), 1);
    QVERIFY2(c.a.prompter.messages.value(0).contains(QStringLiteral("с тех пор изменены")),
             qPrintable(c.a.prompter.messages.value(0)));
    QCOMPARE(entries(a), changed);
    c.syncBoth();
    QCOMPARE(entries(c.b.window()), changed);
}

void ShareWindowTest::aFolderGoneIsSaidOnTheStatusLineOnly()
{
    TwoComputers c;
    QVERIFY(c.setUp());
    frame::MainWindow& b = c.b.window();
    const QString away = c.folder + QStringLiteral(".away");
    QVERIFY(QDir().rename(c.folder, away));

    // The action is kept; the sync tells the status line, no box at each try.
    createIncome(showWallet(c.b));
    c.b.settle();
    QCOMPARE(entries(b).size(), 1);
    QVERIFY2(frame::statusText(&b).startsWith(QStringLiteral("Папка общего доступа недоступна")),
             qPrintable(frame::statusText(&b)));
    frame::showStatus(&b, QString());
    QVERIFY(setIncome(b, firstEntryId(b), 5000));
    c.b.settle();
    QCOMPARE(frame::statusText(&b), QString()); // the same failure is not said again
    QTest::keyClick(&b, Qt::Key_F12);
    QVERIFY(frame::statusText(&b).startsWith(QStringLiteral("Папка общего доступа недоступна"))); // asked for
    QCOMPARE(c.b.prompter.messages, QStringList());

    // Back again: both changes go out and A takes them in.
    QVERIFY(QDir().rename(away, c.folder));
    c.syncBoth();
    QCOMPARE(entries(c.a.window()), entries(b));
    QCOMPARE(entries(b).size(), 1);
}

void ShareWindowTest::othersChangesWaitWhileTheUserTypes()
{
    TwoComputers c;
    QVERIFY(c.setUp());
    frame::MainWindow& b = c.b.window();

    // B has begun an entry: the page keeps what is typed until the field is left.
    MoneyShowPage* page = showWallet(c.b);
    QTest::keyClick(page->grid(), Qt::Key_Insert);
    auto* amount = page->findChild<controls::TextLineDecimal*>(QStringLiteral("TextLineDecimal1"));
    amount->textBox()->setFocus();
    QTest::keyClicks(amount->textBox(), QStringLiteral("75"));
    QCOMPARE(b.focusWidget(), amount->textBox());

    createIncome(showWallet(c.a));
    c.a.settle();
    QCOMPARE(entries(c.a.window()).size(), 1);
    QTest::qWait(1500); // the notice's delay three times over
    QCOMPARE(entries(b).size(), 0);
    QCOMPARE(b.currentPage(), page);
    QCOMPARE(amount->textBox()->text(), QStringLiteral("75"));

    // Once the entry is given up, the others' entry comes in and the page shows it.
    activate(b);
    QTest::keyClick(amount->textBox(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(entries(b), entries(c.a.window()), 5000);
    QTRY_COMPARE(qobject_cast<MoneyShowPage*>(b.currentPage())->model()->rowCount(), 1);
}

QTEST_MAIN(ShareWindowTest)
#include "share_window_test.moc"
