/*
 * Tests the main window and its frame helpers with Qt Test. Most cases build a WidgetFixture whose
 * scripted prompter answers the window's file dialogs, password prompts and yes/no questions from
 * prepared lists and records each message as "title|text". The window is started on a household,
 * driven through its commands, and then checked by its current path, title, widgets, settings and
 * the raw bytes of the files. History is tested without a window, from data rows run through
 * runHistory and historyState. The save-dialog cases drive a real QFileDialog with timers, and a
 * few cases change global behaviour (the writable check, undeletable journals) only inside a
 * scope.
 */
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/password.h"
#include "file/transaction.h"
#include "frame/action_runner.h"
#include "frame/backups_dialog.h"
#include "frame/history.h"
#include "frame/main_window.h"
#include "frame/navigation_bar.h"
#include "frame/password_dialogs.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "store/accounts.h"
#include "support/undeletable_journals.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace vx;
using test::WidgetFixture;

namespace {
// The scripted prompter records messages as the title, a bar, then the text. This is the
// wrong-password message in that form.
const QString kWrong = QStringLiteral("Vexalor|Вы ввели неверный пароль, попробуйте ввести его заново");

// Opens the file without a key, so it must not yet be encrypted, and sets its password. The
// connection closes when db leaves scope.
void setPassword(const QString& path, const QString& password)
{
    auto db = store::Database::open(path);
    db->setPassword(password);
}

// An empty password opens with a default FileKey, which reads a file that has no password.
// Otherwise the key is derived for this file from the password given.
QString storedPassword(const QString& path, const QString& password = QString())
{
    const store::FileKey key = password.isEmpty() ? store::FileKey() : store::FileKey::forFile(path, password);
    return store::Database::open(path, key)->storedPassword();
}

// An unreadable or missing file gives an empty array, so a vanished file compares equal to an
// empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Q_OBJECT test class. QTest runs its private slots as test functions, and each _data slot
// supplies the rows for the test of the same name.
class FrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyFollowsTheBrowserRules_data();
    void historyFollowsTheBrowserRules();
    void openAsksForThePasswordUntilRight();
    void cancelledPasswordKeepsThePreviousFileOpen();
    void passwordMenuEncryptsTheFileAndEmptyMeansNone();
    void aFileTheUserMayNotWriteOpensReadOnly();
    void newPasswordDialogWantsTwoEqualValues();
    void foreignFileIsRefusedUnchangedAndTheFileClosed();
    void saveAsCopiesAndOntoItselfKeepsTheFile();
    void startUpReopensTheRememberedFile();
    void startUpWithoutTheRememberedFile();
    void startUpPromptCancelledForgetsTheFile();
    void newFileFromTheWelcomePanel();
    void failedActionRollsBackAndSaysWhy();
    void aJournalArrivingBesideTheOpenFileIsRefusedAndSaid();
    void openingTakesADailyBackup();
    void backupRestoredOverTheOpenFileOnlyWhenAgreed();
    void backupsDialogListsTheOpenHouseholdsCopies();
    void saveDialogAsksAboutTheFileWithItsSuffix_data();
    void saveDialogAsksAboutTheFileWithItsSuffix();
    void newAndSaveAsStartBesideTheOpenFile();
    void windowComesBackWhereItWasLeft();
};

namespace {
// Runs "home", "back", "fwd", "link:KEY" and "push:KEY:TITLE" in turn; returns what the rules
// answered ("1"/"0" for link and home, "." for the others).
QString runHistory(frame::History& h, const QString& steps)
{
    QString answers;
    // Steps are separated by single spaces, and doubled spaces give no empty step.
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        // "push:moneyshow:Кошелек" splits into key, title and option. parts.value returns an empty
        // string for a missing part, so this push has an empty option.
        const QStringList parts = step.split(u':');
        if (parts[0] == QLatin1String("home")) {
            answers += h.home() ? u'1' : u'0';
            continue;
        }
        if (parts[0] == QLatin1String("link")) {
            answers += h.sectionLink(parts[1]) ? u'1' : u'0';
            continue;
        }
        if (parts[0] == QLatin1String("push"))
            h.push({parts[1], parts.value(2), parts.value(3)});
        else if (parts[0] == QLatin1String("back"))
            h.stepBack();
        else if (parts[0] == QLatin1String("fwd"))
            h.stepForward();
        // push, back and fwd always answer ".", whether or not they moved.
        answers += u'.';
    }
    return answers;
}

// "main,money,[moneyshow]": the keys with the current entry in brackets.
QString historyState(const frame::History& h)
{
    // Brackets mark entries()[index()]. An empty history gives an empty string, and index -1
    // brackets nothing.
    QStringList keys;
    for (int i = 0; i < h.size(); ++i)
        keys << (i == h.index() ? u'[' + h.entries()[size_t(i)].key + u']' : h.entries()[size_t(i)].key);
    return keys.join(u',');
}
} // namespace

// Each row gives the steps, the expected answers, the history's keys with the current entry in
// brackets, whether back and forward are possible, and the current entry's title.
void FrameTest::historyFollowsTheBrowserRules_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("title");

    // On an empty history back and forward do nothing, and the state is empty.
    QTest::newRow("empty: nothing to step to") << "back fwd" << ".." << "" << false << false << "";
    QTest::newRow("empty: home appends the home page") << "home" << "1" << "[main]" << false << false << "";
    // home answers 1 and appends main, link:money answers 1, push adds moneyshow, and two backs
    // return to index 0. That leaves [main],money,moneyshow with only forward possible.
    QTest::newRow("account, back, back") << "home link:money push:moneyshow:Кошелек back back" << "11..."
                                         << "[main],money,moneyshow" << false << true << "";
    QTest::newRow("then forward twice: the account again")
        << "home link:money push:moneyshow:Кошелек back back fwd fwd" << "11....."
        << "main,money,[moneyshow]" << true << false << "Кошелек";
    QTest::newRow("forward at the end does nothing") << "home link:money fwd fwd" << "11.."
                                                     << "main,[money]" << true << false << "";
    // At money after one back, link:loans drops moneyshow, the forward entry, and appends loans:
    // main,money,[loans].
    QTest::newRow("back, then a section link drops the forward entries")
        << "home link:money push:moneyshow:Кошелек back link:loans" << "11..1" << "main,money,[loans]" << true << false
        << "";
    // A link to the section already current answers 0 and adds nothing.
    QTest::newRow("the section shown adds no entry") << "home link:money link:money" << "110" << "main,[money]"
                                                     << true << false << "";
    // After two backs the current entry is main. home then answers 0 and only removes money and
    // plan, leaving [main].
    QTest::newRow("home on the home page drops the forward entries only")
        << "home link:money link:plan back back home" << "111..0" << "[main]" << false << false << "";
    // From money with plan ahead, home drops plan and appends a new main: main,money,[main].
    QTest::newRow("home elsewhere appends it") << "home link:money link:plan back home" << "111.1"
                                               << "main,money,[main]" << true << false << "";
    // The fourth part of a push is kept as opt1 and survives back and forward. The test checks
    // this for reportsshow.
    QTest::newRow("a report entry keeps its parameters")
        << "home link:reports push:reportsshow:Мои_доходы:1 back fwd" << "11..." << "main,reports,[reportsshow]"
        << true << false << "Мои_доходы";
}

// Besides each row's expectations, the peek calls must agree with canGoBack and canGoForward.
// clear must then leave index -1 with nowhere to step.
void FrameTest::historyFollowsTheBrowserRules()
{
    QFETCH(QString, steps);
    QFETCH(QString, answers);
    QFETCH(QString, state);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    QFETCH(QString, title);
    frame::History h;
    QCOMPARE(runHistory(h, steps), answers);
    QCOMPARE(historyState(h), state);
    QCOMPARE(h.canGoBack(), back);
    QCOMPARE(h.canGoForward(), forward);
    QCOMPARE(h.current() ? h.current()->title : QString(), title);
    QCOMPARE(h.peekBack().has_value(), back);
    QCOMPARE(h.peekForward().has_value(), forward);
    if (h.currentKey() == QLatin1String("reportsshow"))
        QCOMPARE(h.current()->opt1, QStringLiteral("1"));
    h.clear();
    QCOMPARE(h.index(), -1);
    QVERIFY(!h.canGoBack() && !h.canGoForward());
}

// The open dialog gives the file, and passwords are answered in turn. A wrong one brings the
// wrong-password message and another prompt until the right one opens the file.
void FrameTest::openAsksForThePasswordUntilRight()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    setPassword(path, QStringLiteral("Верно"));
    auto& w = f.start();
    f.prompter.openFiles = {path};
    f.prompter.passwords = {QStringLiteral("неверно"), QStringLiteral("Верно")};
    w.openFile();
    QCOMPARE(w.currentPath(), path);
    QCOMPARE(f.prompter.messages, QStringList{kWrong});
    // The prompter records what each prompt was shown with: nothing the first time, the rejected
    // password the second.
    QCOMPARE(f.prompter.passwordsShownAgain, QStringList({QString(), QStringLiteral("неверно")}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Vexalor - ") + path);
    // Every scripted answer was consumed, so no prompt was skipped or added.
    QVERIFY(f.prompter.allUsed());
}

// Opening a second, encrypted file with a wrong password and then Отмена must leave the first file
// open, and the second untouched and without a journal.
void FrameTest::cancelledPasswordKeepsThePreviousFileOpen()
{
    WidgetFixture f;
    const QString first = f.makeHousehold(QStringLiteral("first.vxl"));
    const QString second = f.makeHousehold(QStringLiteral("second.vxl"));
    setPassword(second, QStringLiteral("x"));
    const QByteArray encrypted = bytesOf(second);
    auto& w = f.start(first);
    QCOMPARE(w.currentPath(), first);
    f.prompter.openFiles = {second};
    // std::nullopt stands for Отмена on the second prompt.
    f.prompter.passwords = {QStringLiteral("y"), std::nullopt};
    w.openFile();
    f.settle();
    QCOMPARE(bytesOf(second), encrypted); // a wrong password and Отмена leave it untouched
    QVERIFY(!QFile::exists(second + QStringLiteral("-journal")));
    QCOMPARE(w.currentPath(), first);
    QVERIFY(w.database() != nullptr);
    QCOMPARE(w.database()->storedPassword(), QStringLiteral("-"));   // still usable
    QCOMPARE(w.history().index(), -1);                               // the history went with the attempt
    // With the history emptied by the failed attempt, Picture1 and Picture4 stay disabled.
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Picture1"))->isEnabled());
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Picture4"))->isEnabled());
    // With nothing to step to, back and forward keep the first file and add no message.
    w.goBack();
    w.goForward();
    QCOMPARE(w.currentPath(), first);
    QCOMPARE(f.prompter.messages, QStringList{kWrong});
}

// Setting a password through the menu encrypts the file, cancelling writes nothing, and an empty
// password removes the encryption so the file opens without a prompt.
void FrameTest::passwordMenuEncryptsTheFileAndEmptyMeansNone()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    auto& w = f.start(path);
    // The password command is available for a writable file.
    QVERIFY(w.action(frame::Command::Password)->isEnabled());
    f.prompter.newPasswords = {QStringLiteral("Ключ")};
    w.action(frame::Command::Password)->trigger();
    const QString stored = w.database()->storedPassword();
    // kPasswordIsKey is stored in place of the password. The file bytes then hold neither the
    // password's UTF-8 nor the plain SQLite header.
    QCOMPARE(stored, store::kPasswordIsKey); // the password is the file's key
    QVERIFY(!bytesOf(path).contains(QStringLiteral("Ключ").toUtf8()));
    QVERIFY(!bytesOf(path).startsWith("SQLite format 3"));

    f.prompter.newPasswords = {std::nullopt}; // Отмена writes nothing
    w.changePassword();
    QCOMPARE(w.database()->storedPassword(), stored);

    w.closeFile();
    f.prompter.openFiles = {path};
    f.prompter.passwords = {QStringLiteral("Ключ")};
    w.openFile();
    QCOMPARE(w.currentPath(), path);

    // An empty string, unlike nullopt, is an answer: it removes the password. The file then reads
    // as "-" with no key at all.
    f.prompter.newPasswords = {QString()};
    w.changePassword();
    QCOMPARE(storedPassword(path), QStringLiteral("-"));
    w.closeFile();
    f.prompter.openFiles = {path};
    w.openFile(); // no prompt
    QCOMPARE(w.currentPath(), path);
    QVERIFY(f.prompter.allUsed());
}

// A file the user may not write opens read only, with notices in the title and status bar. Every
// write path is refused in Russian and the file stays unchanged, while Сохранить как gives a
// writable copy.
void FrameTest::aFileTheUserMayNotWriteOpensReadOnly()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("demo.vxl"), true);
    const QString copy = f.pathOf(QStringLiteral("copy.vxl"));
    // The tests run as a user who may write anything: the file system's answer is stood in for.
    store::setWritableCheck([&](const QString& p) { return !store::isSameFile(p, path); });
    // The guard restores the default check when the test ends, even after a failed check.
    const auto restore = qScopeGuard([] { store::setWritableCheck({}); });
    const QByteArray before = bytesOf(path);

    auto& w = f.start(path);
    // readOnly is set on open, before any write is tried.
    QVERIFY(w.database() && w.database()->readOnly());
    const QString notice = QStringLiteral("Файл открыт только для чтения");
    QVERIFY2(w.windowTitle().contains(notice), qPrintable(w.windowTitle()));
    // The notice label is looked up under the status bar by object name.
    auto* status = w.statusBar()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"));
    QVERIFY(status && status->isVisible());
    QCOMPARE(status->text(), notice);
    // The password and import commands are disabled for a read-only file.
    QVERIFY(!w.action(frame::Command::Password)->isEnabled());
    QVERIFY(!w.action(frame::Command::Import)->isEnabled());

    // A write through the runner is refused before anything is attempted; one that slips past it
    // (run as a read) meets the engine's refusal, said in Russian as well; the password too.
    w.actions().run(w.database(), QStringLiteral("создание счета"), [&] {
        // The runner refuses this write itself, so createAccount never runs.
        store::createAccount(*w.database(), {QStringLiteral("Новый"), QStringLiteral("0"), 1});
    });
    // Given no database, the runner does not check for writes, so the DELETE reaches the engine
    // and meets its read-only refusal.
    w.actions().run(nullptr, [&] { w.database()->sql().exec("DELETE FROM money"); });
    // Even an empty write transaction opened as a file command must be refused.
    w.actions().runFileCommand([&] {
        store::WriteTransaction tx(w.database()->sql());
        tx.commit();
    });
    // changePassword is the fourth refused path.
    w.changePassword();
    // One message each for the runner, the engine, the file command and the password change.
    QCOMPARE(f.prompter.messages.size(), 4);
    for (const QString& m : f.prompter.messages) {
        QVERIFY2(m.contains(QStringLiteral("только для чтения")), qPrintable(m));
        // Raw SQLite English text such as "attempt to write a readonly database" must not leak
        // into the message.
        QVERIFY2(!m.contains(QStringLiteral("readonly")) && !m.contains(QStringLiteral("attempt")), qPrintable(m));
    }
    QCOMPARE(bytesOf(path), before);
    // No journal means no write transaction was ever started on the file.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));

    // "Сохранить как" gives a copy the user may write, and the notices go.
    f.prompter.saveFiles = {copy};
    // saveAs switches the window to the copy, which the writable check lets through.
    w.saveAs();
    QCOMPARE(w.currentPath(), copy);
    QVERIFY(!w.database()->readOnly());
    QVERIFY(!w.windowTitle().contains(notice));
    QVERIFY(!status->isVisible());
    QVERIFY(w.action(frame::Command::Password)->isEnabled());
    // run returns true once the write has committed on the writable copy.
    QVERIFY(w.actions().run(w.database(), QStringLiteral("создание счета"), [&] {
        store::createAccount(*w.database(), {QStringLiteral("Новый"), QStringLiteral("0"), 1});
    }));
    QCOMPARE(bytesOf(path), before);
    QVERIFY(f.prompter.allUsed());
}

// The new-password dialog refuses two different entries with a message and stays open. Equal
// entries are accepted. The plain password dialog is rejected by Escape.
void FrameTest::newPasswordDialogWantsTwoEqualValues()
{
    test::ScriptedPrompter prompter;
    frame::NewPasswordDialog dlg(prompter);
    dlg.show();
    auto* t1 = dlg.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* t2 = dlg.findChild<QLineEdit*>(QStringLiteral("Text2"));
    // Text1 hides what is typed.
    QCOMPARE(t1->echoMode(), QLineEdit::Password);
    QTest::keyClicks(t1, QStringLiteral("abc"));
    QTest::keyClicks(t2, QStringLiteral("abd"));
    // Return with "abc" and "abd" brings the mismatch message instead of closing the dialog.
    QTest::keyClick(t2, Qt::Key_Return);
    QCOMPARE(prompter.messages,
             QStringList{QStringLiteral("Vexalor|Вы ввели два разных значения пароля. Попробуйте ввести еще раз.")});
    QVERIFY(dlg.isVisible());
    t2->clear();
    QTest::keyClicks(t2, QStringLiteral("abc"));
    QTest::keyClick(t2, Qt::Key_Return);
    // Once Text2 is retyped as "abc", Return accepts and password() returns the common value.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.password(), QStringLiteral("abc"));

    // PasswordDialog needs no prompter. Escape in its field rejects it.
    frame::PasswordDialog ask;
    ask.show();
    QTest::keyClick(ask.findChild<QLineEdit*>(QStringLiteral("Text1")), Qt::Key_Escape);
    QCOMPARE(ask.result(), int(QDialog::Rejected));
}

// A SQLite file without this program's stamp is refused with notOursMessage and left byte for byte
// as it was. The household open before it is closed too, so the window shows its welcome page.
void FrameTest::foreignFileIsRefusedUnchangedAndTheFileClosed()
{
    WidgetFixture f;
    const QString ours = f.makeHousehold(QStringLiteral("ours.vxl"));
    const QString foreign = f.pathOf(QStringLiteral("foreign.vxl"));
    {
        // A plain SQLite database with one table and row, with neither application_id nor the
        // household tables.
        SQLite::Database other(foreign.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)");
    }
    const QByteArray before = bytesOf(foreign);
    auto& w = f.start(ours);
    f.prompter.openFiles = {foreign};
    w.openFile();
    f.settle();
    // An empty path, the bare title and the welcome page show that nothing is open, not even the
    // previous file.
    QCOMPARE(w.currentPath(), QString());
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Vexalor|") + store::notOursMessage()});
    QCOMPARE(bytesOf(foreign), before);
    QCOMPARE(w.windowTitle(), QStringLiteral("Vexalor"));
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("welcome"))->isVisible());
}

// Saving as the open file's own path changes nothing and says nothing. Saving as a new path copies
// the household and opens the copy, and a read-only file at the target is not replaced.
void FrameTest::saveAsCopiesAndOntoItselfKeepsTheFile()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"), true);
    auto& w = f.start(path);
    const QByteArray before = bytesOf(path);
    f.prompter.saveFiles = {path};
    w.saveAs();
    f.settle();
    QCOMPARE(w.currentPath(), path);
    QCOMPARE(bytesOf(path), before);
    QVERIFY(f.prompter.messages.isEmpty());

    const QString copy = f.pathOf(QStringLiteral("b.vxl"));
    f.prompter.saveFiles = {copy};
    w.saveAs();
    f.settle();
    QCOMPARE(w.currentPath(), copy);
    QCOMPARE(w.windowTitle(), QStringLiteral("Vexalor - ") + copy);
    // The copy holds as many entries as the original, read through a separate open of the
    // original.
    QCOMPARE(w.database()->sql().execAndGet("SELECT count(*) FROM money").getInt(),
             store::Database::open(path)->sql().execAndGet("SELECT count(*) FROM money").getInt());
    QCOMPARE(bytesOf(path), before); // the original stays as it was

    // A write-protected file is not replaced: the file manager would not do it either.
    const QString locked = f.pathOf(QStringLiteral("locked.vxl"));
    {
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The owner may only read the target. The save is refused with a "защищен от записи" message,
    // the copy stays open, and the target keeps its bytes.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    f.prompter.saveFiles = {locked};
    w.saveAs();
    f.settle();
    QCOMPARE(w.currentPath(), copy);
    QCOMPARE(f.prompter.messages.size(), 1);
    QVERIFY(f.prompter.messages.first().contains(QStringLiteral("защищен от записи")));
    QCOMPARE(bytesOf(locked), QByteArray("keep me"));
}

// The last file remembered in the settings is reopened at start-up, prompting until the password
// is right. Closing keeps it remembered.
void FrameTest::startUpReopensTheRememberedFile()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    setPassword(path, QStringLiteral("p"));
    frame::writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), path);
    // The first password is wrong, so the prompt comes twice.
    f.prompter.passwords = {QStringLiteral("q"), QStringLiteral("p")};
    // Behind the prompt the window is drawn whole, with its welcome page.
    bool drawnBehind = false;
    // Runs before each password prompt, and the last run sets the result. The current page and the
    // welcome panel must already be visible behind the prompt.
    f.prompter.beforePassword = [&] {
        const frame::Page* page = f.window().currentPage();
        drawnBehind = page && page->isVisible() && f.window().findChild<QWidget*>(QStringLiteral("welcome"))->isVisible();
    };
    auto& w = f.start();
    QVERIFY(drawnBehind);
    QCOMPARE(w.currentPath(), path);
    QCOMPARE(f.prompter.messages, QStringList{kWrong});
    // The only history entry is the home page.
    QCOMPARE(w.history().size(), 1);
    QCOMPARE(w.history().currentKey(), QStringLiteral("main"));
    w.close();
    QCOMPARE(frame::readSetting(QStringLiteral("Files"), QStringLiteral("Last")), path);
}

// A remembered file that no longer exists opens nothing. The window shows the welcome page with
// the file commands disabled, and on close the remembered path is cleared.
void FrameTest::startUpWithoutTheRememberedFile()
{
    WidgetFixture f;
    frame::writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), f.pathOf(QStringLiteral("deleted.vxl")));
    auto& w = f.start();
    QCOMPARE(w.currentPath(), QString());
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("welcome"))->isVisible());
    QCOMPARE(w.history().size(), 1);
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Picture1"))->isEnabled());
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Picture4"))->isEnabled());
    QVERIFY(!w.action(frame::Command::CloseFile)->isEnabled());
    w.close();
    // Read with the default "unset", so the empty answer is told apart from the default being
    // returned.
    QCOMPARE(frame::readSetting(QStringLiteral("Files"), QStringLiteral("Last"), QStringLiteral("unset")), QString());
}

// Cancelling the start-up password prompt opens nothing and clears the remembered file.
void FrameTest::startUpPromptCancelledForgetsTheFile()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    setPassword(path, QStringLiteral("p"));
    frame::writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), path);
    f.prompter.passwords = {std::nullopt};
    auto& w = f.start();
    QCOMPARE(w.currentPath(), QString());
    QCOMPARE(frame::readSetting(QStringLiteral("Files"), QStringLiteral("Last"), QStringLiteral("unset")), QString());
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("welcome"))->isVisible());
}

// Button1 on the welcome panel asks for a save name and creates a household there. The new file is
// recognised as Ours and shows the no-accounts page, with the file commands enabled.
void FrameTest::newFileFromTheWelcomePanel()
{
    WidgetFixture f;
    auto& w = f.start();
    const QString path = f.pathOf(QStringLiteral("new.vxl"));
    f.prompter.saveFiles = {path};
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    f.settle();
    QCOMPARE(w.currentPath(), path);
    QCOMPARE(store::inspectFile(path), store::FileKind::Ours);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("noAccounts"))->isVisible());
    QVERIFY(w.action(frame::Command::CloseFile)->isEnabled());
    QVERIFY(w.action(frame::Command::SaveAs)->isEnabled());

    // Cancelled: nothing changes.
    f.prompter.saveFiles = {QString()};
    // An empty save name means the dialog was cancelled, so the open file stays.
    w.newFile();
    QCOMPARE(w.currentPath(), path);
}

// A write that throws is rolled back and its exception text shown, with the wait cursor only while
// it runs. A write blocked by another connection's lock past the busy timeout shows busyMessage
// and writes nothing.
void FrameTest::failedActionRollsBackAndSaysWhy()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    auto& w = f.start(path);
    const QCursor* during = nullptr;
    const bool done = w.actions().run(w.database(), [&] {
        // The override cursor is read inside the write, while the runner still holds it.
        during = QGuiApplication::overrideCursor(); // the wait cursor while the write runs
        w.database()->sql().exec("INSERT INTO accounts (\"Название\") VALUES ('Кошелек')");
        throw store::StoreError(QStringLiteral("Что-то пошло не так"));
    });
    // run returns false when the action throws.
    QVERIFY(!done);
    QVERIFY(during && during->shape() == Qt::WaitCursor);
    // The override cursor is removed even though the action threw.
    QVERIFY(!QGuiApplication::overrideCursor());
    // The insert made before the throw was rolled back.
    QCOMPARE(w.database()->sql().execAndGet("SELECT count(*) FROM accounts").getInt(), 0);
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Vexalor|Что-то пошло не так")});

    // Another copy of the program holds the write lock past the timeout: said so, nothing written.
    f.prompter.messages.clear();
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock at once, so any write from the window must wait for it.
    other.exec("BEGIN IMMEDIATE");
    // A 100 ms timeout lets the blocked write give up quickly.
    w.database()->sql().setBusyTimeout(100);
    QVERIFY(!w.actions().run(w.database(), [&] {
        w.database()->sql().exec("INSERT INTO accounts (\"Название\") VALUES ('Кошелек')");
    }));
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Vexalor|") + store::busyMessage()});
    // Releases the other connection's lock before both connections close.
    other.exec("ROLLBACK");
}

// Another household's hot journal copied beside the open file, as a synced folder brings one:
// the next page read refuses it with the opening's message, and neither file changes.
void FrameTest::aJournalArrivingBesideTheOpenFileIsRefusedAndSaid()
{
    // A hot journal from another household is copied beside the open file. The next page read must
    // refuse it with foreignJournalMessage and change neither the file nor the journal.
    WidgetFixture f;
    const QString other = f.makeHousehold(QStringLiteral("other.vxl"), true);
    {
        // A commit whose journal could not be deleted leaves it hot beside the other household.
        auto db = store::Database::open(other);
        // While journals cannot be deleted, the commit fails and leaves its journal hot. The
        // exception is swallowed because only the journal is wanted.
        const test::UndeletableJournals failing;
        try {
            store::WriteTransaction tx(db->sql());
            db->sql().exec("DELETE FROM money");
            tx.commit();
        } catch (const std::exception&) {
        }
    }
    // The hot journal exists beside the other household.
    QVERIFY(QFile::exists(other + QStringLiteral("-journal")));
    const QString path = f.makeHousehold(QStringLiteral("a.vxl"), true);
    auto& w = f.start(path);
    f.settle();
    // Messages from opening are cleared, so only those caused by the journal are checked.
    f.prompter.messages.clear();
    QVERIFY(QFile::copy(other + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    const QByteArray file = bytesOf(path);
    const QByteArray journal = bytesOf(path + QStringLiteral("-journal"));

    // Showing the money register reads pages, which is where the journal is met.
    w.navigate(QStringLiteral("money"));
    f.settle();
    QVERIFY(!f.prompter.messages.isEmpty());
    // The message names the open file by its canonical path.
    const QString refused = store::foreignJournalMessage(QFileInfo(path).canonicalFilePath());
    for (const QString& message : f.prompter.messages)
        QVERIFY2(message.contains(refused), qPrintable(message));
    // The journal was neither played back into the file nor deleted.
    QCOMPARE(bytesOf(path), file);
    QCOMPARE(bytesOf(path + QStringLiteral("-journal")), journal);
}

namespace {
// Runs the real save dialog of the prompter: types the name into it (whole, or key by key as a
// user does, the field without the focus as can happen) and presses Enter, answers the overwrite
// question if one comes (its text into asked) and gives up if the dialog stays.
QString typeIntoSaveDialog(const QString& folder, const QString& typed, bool byKeys, bool replace, QString& asked)
{
    // The real widget prompter, with no parent window.
    frame::WidgetPrompter prompter(nullptr);
    // saveFileName blocks in the dialog's modal loop. This zero-delay timer fires inside that loop
    // and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // fileNameEdit is the object name of QFileDialog's own name field.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (byKeys) {
            // Typing key by key lets the dialog react to each character, as it does for a user.
            name->clear();
            QTest::keyClicks(name, typed);
        } else {
            name->setText(typed);
        }
        // Queued before Return is pressed, so it runs inside the overwrite question's own modal
        // loop. It records the question's text and answers Yes or No.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        // Return accepts the name, which may first raise the overwrite question.
        QTest::keyClick(name, Qt::Key_Return);
        // If the dialog is still open, for example after No, it is rejected so saveFileName
        // returns empty and the test does not hang.
        if (dlg->isVisible())
            dlg->reject();
    });
    return prompter.saveFileName(QStringLiteral("Создать новую базу данных"),
                                 QStringLiteral("База данных Vexalor (*.vxl)"), folder);
}
} // namespace

// Each row gives the folder shown, the path typed, whether it is typed key by key, the answer to
// an overwrite question, the expected result, and whether a question was asked.
void FrameTest::saveDialogAsksAboutTheFileWithItsSuffix_data()
{
    QTest::addColumn<QString>("shown"); // the folder the dialog opens in, relative to the folder
    QTest::addColumn<QString>("typed"); // a path in the folder
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("expected"); // relative to the folder; empty = cancelled
    QTest::addColumn<bool>("asks");
    // "budget" is completed to budget.vxl, which exists, so the question names it. No cancels the
    // save.
    QTest::newRow("bare name over budget.vxl, No") << "" << "budget" << false << false << "" << true;
    QTest::newRow("bare name over budget.vxl, Yes") << "" << "budget" << false << true << "budget.vxl" << true;
    QTest::newRow("full name over budget.vxl, No") << "" << "budget.vxl" << false << false << "" << true;
    // A name that does not exist gains the suffix and is not asked about.
    QTest::newRow("new bare name") << "" << "fresh" << false << false << "fresh.vxl" << false;
    // The dot in my.files does not stand in for the file's suffix, so .vxl is still added.
    QTest::newRow("dot in the folder") << "" << "my.files/budget" << false << false << "my.files/budget.vxl" << false;
    // A full path typed key by key passes through folders the dialog selects on the way.
    QTest::newRow("keys: path into a folder") << "" << "my.files/budget" << true << false << "my.files/budget.vxl" << false;
    QTest::newRow("keys: path over budget.vxl, Yes") << "" << "budget" << true << true << "budget.vxl" << true;
    // The dialog opens in my.files, but the typed path leads back to the outer folder.
    QTest::newRow("keys: path out of the folder shown") << "my.files" << "fresh" << true << false << "fresh.vxl" << false;
}

void FrameTest::saveDialogAsksAboutTheFileWithItsSuffix()
{
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(bool, byKeys);
    QFETCH(bool, replace);
    QFETCH(QString, expected);
    QFETCH(bool, asks);
    // Every row works in a fresh folder that is removed afterwards.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("my.files")));
    const QString existing = dir.filePath(QStringLiteral("budget.vxl"));
    // The household to be overwritten. Its bytes must survive every row, because choosing a name
    // writes nothing.
    store::createHousehold(existing);
    const QByteArray before = bytesOf(existing);

    QString asked;
    const QString chosen = typeIntoSaveDialog(shown.isEmpty() ? dir.path() : dir.filePath(shown), dir.filePath(typed),
                                              byKeys, replace, asked);
    // An empty expected value means the dialog gave no name.
    QCOMPARE(chosen, expected.isEmpty() ? QString() : dir.filePath(expected));
    QCOMPARE(!asked.isEmpty(), asks);
    if (asks)
        QVERIFY2(asked.contains(QStringLiteral("budget.vxl")), qPrintable(asked));
    QCOMPARE(bytesOf(existing), before);
    // The first pattern of the filter sets the suffix: "htm" from "*.htm *.html".
    QCOMPARE(frame::defaultSuffixOf(QStringLiteral("Страница HTML (*.htm *.html)")), QStringLiteral("htm"));
}

// The save dialogs are preset beside the open file, or in the user's documents when none is open.
// Сохранить как starts from the open file itself.
void FrameTest::newAndSaveAsStartBesideTheOpenFile()
{
    WidgetFixture f;
    auto& w = f.start();
    // The empty answer cancels newFile. Only the preset it was given is checked.
    f.prompter.saveFiles = {QString()};
    w.newFile();
    // A household's name in the user's documents, not the folder's name taken for a file name.
    QCOMPARE(f.prompter.savePresets.last(), QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                                .filePath(QStringLiteral("Семейный бюджет.vxl")));

    const QString path = f.makeHousehold(QStringLiteral("a.vxl"));
    w.openPath(path);
    f.settle();
    // One cancelled answer for newFile and one for saveAs.
    f.prompter.saveFiles = {QString(), QString()};
    w.newFile();
    // With a file open, the default household name is placed in that file's folder.
    QCOMPARE(f.prompter.savePresets.last(), QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("Семейный бюджет.vxl")));
    w.saveAs();
    // saveAs offers the open file's own path.
    QCOMPARE(f.prompter.savePresets.last(), path);
    QVERIFY(f.prompter.allUsed());
}

// A window never shown before opens maximized. A normal geometry left on close comes back at the
// same size, and a maximized window comes back maximized.
void FrameTest::windowComesBackWhereItWasLeft()
{
    WidgetFixture f;
    {
        frame::MainWindow first; // never shown before: maximized
        first.showAsLastTime();
        QVERIFY(first.isMaximized());
        first.showNormal();
        // Set after showNormal so the stored geometry is the normal one.
        first.setGeometry(40, 50, 640, 480);
        first.close();
    }
    {
        frame::MainWindow second;
        second.showAsLastTime();
        QVERIFY(!second.isMaximized());
        QCOMPARE(second.geometry().size(), QSize(640, 480));
        // Closing while maximized must outweigh the normal geometry stored before it.
        second.showMaximized();
        second.close();
    }
    frame::MainWindow third;
    third.showAsLastTime();
    QVERIFY(third.isMaximized());
}

// Creates the application and runs FrameTest's slots. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"

namespace {
// Counts accounts through the window's own open database.
int accountCount(frame::MainWindow& w)
{
    return w.database()->sql().execAndGet("SELECT count(*) FROM accounts").getInt();
}
} // namespace

// Opening a household takes one backup dated the test's day. Opening it again the same day takes
// no second copy and raises no message.
void FrameTest::openingTakesADailyBackup()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("семья.vxl"), true);
    auto& w = f.start(path);
    // Listing with the path returns only this household's copies.
    auto copies = store::listBackups(w.backupFolder(), path);
    QCOMPARE(copies.size(), size_t(1));
    QCOMPARE(copies.front().taken.date(), test::kTestToday);
    w.openPath(path); // again the same day: no second copy
    f.settle();
    // Listed without a path this counts the folder's copies of any household, and it is still one.
    QCOMPARE(store::listBackups(w.backupFolder()).size(), size_t(1));
    QVERIFY(f.prompter.messages.isEmpty());
}

// Restoring a copy over the open file asks first and replaces nothing on No. On Yes it brings back
// the deleted accounts. Restoring to another path opens that file without a question.
void FrameTest::backupRestoredOverTheOpenFileOnlyWhenAgreed()
{
    WidgetFixture f;
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"), true);
    auto& w = f.start(path);
    const int accounts = accountCount(w);
    // The copy taken when the window opened, made before the accounts are deleted.
    const store::Backup copy = store::listBackups(w.backupFolder()).front();
    w.database()->sql().exec("DELETE FROM accounts");

    // The restore's save dialog returns the open file's path, which brings the replace question.
    f.prompter.saveFiles = {path};
    f.prompter.answers = {false};
    w.restoreBackup(copy);
    f.settle();
    QCOMPARE(accountCount(w), 0); // refused: nothing replaced
    // The question names the copy's date.
    QVERIFY(f.prompter.questions.last().contains(QStringLiteral("Заменить открытую базу данных копией от 13.12.2026")));

    f.prompter.saveFiles = {path};
    f.prompter.answers = {true};
    w.restoreBackup(copy);
    f.settle();
    QCOMPARE(w.currentPath(), path);
    QCOMPARE(accountCount(w), accounts);

    const QString other = f.pathOf(QStringLiteral("restored.vxl"));
    // A different target is not asked about, and the restored file becomes the open one.
    f.prompter.saveFiles = {other};
    w.restoreBackup(copy);
    f.settle();
    QCOMPARE(w.currentPath(), other); // restored as a household of its own and opened
    QCOMPARE(accountCount(w), accounts);
    // Each restore says which file is now open; the refused one said nothing.
    const QString when = copy.taken.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // Only the two restores that happened report, each naming the file now open in native
    // separators.
    QCOMPARE(f.prompter.messages,
             QStringList({QStringLiteral("Vexalor|База данных восстановлена из копии от %1.\nОткрыт файл: %2")
                              .arg(when, QDir::toNativeSeparators(path)),
                          QStringLiteral("Vexalor|База данных восстановлена из копии от %1.\nОткрыт файл: %2")
                              .arg(when, QDir::toNativeSeparators(other))}));
    QVERIFY(f.prompter.allUsed());
}

// The backups dialog lists one household's copies: the copy from opening and one taken the next
// morning. The next morning's copy comes first and is chosen by default, and an empty list chooses
// nothing.
void FrameTest::backupsDialogListsTheOpenHouseholdsCopies()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("a.vxl")));
    f.settle();
    // The time given to backupIfDue is a day later, so a second copy is due.
    store::backupIfDue(*w.database(), w.backupFolder(), QDateTime(test::kTestToday.addDays(1), QTime(8, 0)));
    frame::BackupsDialog dialog(store::listBackups(w.backupFolder(), w.database()->path()));
    QCOMPARE(dialog.list()->count(), 2);
    // Item 0 is the next morning's copy, shown with the household's name and the copy's date and
    // time.
    QVERIFY(dialog.list()->item(0)->text().startsWith(QStringLiteral("a    14.12.2026 08:00:00")));
    QCOMPARE(dialog.chosen()->taken.date(), test::kTestToday.addDays(1));
    // With no copies, chosen() returns null.
    frame::BackupsDialog empty({});
    QVERIFY(!empty.chosen());
}
