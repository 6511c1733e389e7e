/*
 * Drives the help side of the frame library through Qt Test: the modal hint windows opened from
 * question-mark pictures, the help window reached by the main window's Help, Online and About
 * commands, and the help page shipped with the program. Most tests build a main window through
 * WidgetFixture, whose prompter records messages and whose launcher records the URLs handed to the
 * desktop, so each test can check both what was said and what left the program. Hint and help
 * windows are watched through QPointer, and settle() flushes deferred deletes so a closed window
 * is seen as gone. Modal dialogs are driven by a zero-delay timer queued before the command that
 * opens them.
 */
#include "frame/about_window.h"
#include "frame/help.h"
#include "frame/help_window.h"
#include "frame/program_files.h"
#include "frame/hint.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/settings.h"
#include "support/recording_launcher.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QtTest>

using namespace vx;
using test::WidgetFixture;

namespace {
// A shown, active top-level window to parent hints; a failing QVERIFY here only returns from the
// constructor, so the failure is recorded but the test body still runs.
struct ActiveWindow {
    QWidget window;
    ActiveWindow()
    {
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Three rounds, because handling one batch of events can post further events or deletes;
// DeferredDelete is sent explicitly since processEvents alone does not deliver deferred deletes.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Only warns when the hint never becomes active, so the caller's own checks on the returned
// pointer still run and report the failure.
QPointer<frame::HintWindow> openHint(QWidget* parent, const QString& title, const QString& text)
{
    QPointer<frame::HintWindow> hint = frame::HintWindow::showHint(parent, title, text);
    if (!QTest::qWaitForWindowActive(hint))
        qWarning("the hint did not become active");
    return hint;
}

// Creates or truncates the file with one byte: the tests that use it only need the file to exist,
// not to hold a real page.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Runs the modal About window, doing the given clicks while it is open.
void withAbout(frame::MainWindow& w, const std::function<void(QDialog&)>& clicks)
{
    bool seen = false;
    // The timer is queued before trigger(), since trigger() runs the dialog's own modal loop and
    // the callback fires inside it; the object-name check keeps the clicks off any other modal
    // window.
    QTimer::singleShot(0, &w, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!about || about->objectName() != QLatin1String("about"))
            return;
        seen = true;
        clicks(*about);
        // Button2 ends the dialog, letting trigger() return to the caller.
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    w.action(frame::Command::About)->trigger();
    // Stays false if, when the timer fired, no modal window or some other one was active.
    QVERIFY(seen);
}
} // namespace

// QTEST_MAIN runs each private slot as one test case, in the order declared.
class HelpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondHintReplacesTheFirst();
    void hintClosesOnCloseButtonAndEsc();
    void hintClosesWhenAnotherWindowBecomesActive();
    void questionMarkShowsItsHint();
    void helpMenuOpensTheLocalHelpPage();
    void helpWindowFollowsLinksAndFinds();
    void aboutWindowLinksAndLicence();
    void helpPageAndLicenceLieBesideTheProgram();
    void helpPageMatchesTheProgram();
    void f1OpensTheSectionOfThePageShown();
};

void HelpTest::secondHintReplacesTheFirst()
{
    ActiveWindow editor;
    auto first = openHint(&editor.window, QStringLiteral("Счет"), QStringLiteral("Название счета."));
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Подсказка"));
    QVERIFY(first->isModal());
    auto second = openHint(&editor.window, QStringLiteral("Сумма"), QStringLiteral("Сумма записи."));
    // showHint reuses the hint already open instead of stacking another, so both pointers name one
    // window, now showing the second title and text.
    QCOMPARE(second.data(), first.data());
    QCOMPARE(second->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Сумма"));
    QCOMPARE(second->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(), QStringLiteral("Сумма записи."));
    QCOMPARE(editor.window.findChildren<frame::HintWindow*>().size(), 1);
    second->close();
    settle();
    // Closing is expected to delete the hint, which settle() lets happen before the pointer is
    // checked.
    QVERIFY(first.isNull());
}

void HelpTest::hintClosesOnCloseButtonAndEsc()
{
    ActiveWindow editor;
    auto hint = openHint(&editor.window, QStringLiteral("Дата"), QStringLiteral("День записи."));
    QTest::mouseClick(hint->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    settle();
    QVERIFY(hint.isNull());
    // current() is cleared once the closed hint is gone.
    QCOMPARE(frame::HintWindow::current(), nullptr);

    hint = openHint(&editor.window, QStringLiteral("Дата"), QStringLiteral("День записи."));
    QTest::keyClick(hint, Qt::Key_Escape);
    settle();
    QVERIFY(hint.isNull());
}

void HelpTest::hintClosesWhenAnotherWindowBecomesActive()
{
    ActiveWindow editor;
    auto hint = openHint(&editor.window, QStringLiteral("Курс"), QStringLiteral("Курс к базовой валюте."));
    QVERIFY(hint && hint->isVisible());
    QWidget other; // another program's window, as far as this one can tell
    other.show();
    other.activateWindow();
    // QTRY_VERIFY polls, because the deactivation that closes the hint arrives through the event
    // loop.
    QTRY_VERIFY(hint.isNull());
    QVERIFY(!QApplication::activeModalWidget()); // the editor is usable again
}

void HelpTest::questionMarkShowsItsHint()
{
    ActiveWindow editor;
    auto* mark = new frame::HintPicture(QStringLiteral("Вид"), QStringLiteral("Вид прихода или расхода."), &editor.window);
    mark->show();
    // The question mark is a fixed 13 by 13 picture with a hand cursor; a click opens the shared
    // hint with its own title and text.
    QCOMPARE(mark->size(), QSize(13, 13));
    QCOMPARE(mark->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(mark, Qt::LeftButton);
    QPointer<frame::HintWindow> hint = frame::HintWindow::current();
    QVERIFY(hint);
    QCOMPARE(hint->title(), QStringLiteral("Вид"));
    QCOMPARE(hint->text(), QStringLiteral("Вид прихода или расхода."));
    hint->close();
    settle();
}

// The help window the main window shows, if any.
frame::HelpWindow* helpWindow(frame::MainWindow& w)
{
    // Null until a help command first succeeds, as the first trigger in
    // helpMenuOpensTheLocalHelpPage checks.
    return w.help().window();
}

void HelpTest::helpMenuOpensTheLocalHelpPage()
{
    WidgetFixture f;
    auto& w = f.start();
    // The help page is looked for in the fixture's folder, where it does not exist until touch()
    // creates it below.
    const QUrl page = QUrl::fromLocalFile(f.pathOf(QStringLiteral("vexalor.html")));
    QVERIFY(w.action(frame::Command::Help)->isEnabled());
    QCOMPARE(w.action(frame::Command::Help)->shortcut(), QKeySequence(Qt::Key_F1));
    w.action(frame::Command::Help)->trigger(); // no help page in the program folder: said, not silent
    QCOMPARE(f.prompter.messages.size(), 1);
    QVERIFY(f.prompter.messages[0].contains(QStringLiteral("vexalor.html")));
    QVERIFY(!helpWindow(w));

    touch(page.toLocalFile());
    QTest::keyClick(&w, Qt::Key_F1);
    QVERIFY(helpWindow(w) && helpWindow(w)->isVisible());
    QUrl start = page; // no household open: how to begin
    start.setFragment(QStringLiteral("start"));
    QCOMPARE(helpWindow(w)->browser()->source(), start);
    w.action(frame::Command::Online)->trigger(); // no site: the help page again, in the same window
    QCOMPARE(w.findChildren<frame::HelpWindow*>().size(), 1);
    // Once a site is set in the Help group of settings, Online hands only that URL to the launcher
    // and adds no message, so the count stays at one.
    frame::writeSetting(QStringLiteral("Help"), QStringLiteral("Online"), QStringLiteral("https://example.org/vx"));
    w.action(frame::Command::Online)->trigger();
    QCOMPARE(f.launcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/vx"))})); // only the site
    QCOMPARE(f.prompter.messages.size(), 1);

    f.launcher.refuse = true; // a desktop without a browser: said in a message
    w.action(frame::Command::Online)->trigger();
    QCOMPARE(f.prompter.messages.size(), 2);
    QVERIFY(f.prompter.messages[1].contains(QStringLiteral("https://example.org/vx")));
}

void HelpTest::helpWindowFollowsLinksAndFinds()
{
    WidgetFixture f;
    auto& w = f.start();
    // Copies the shipped page from programFilesDir, so the link and find checks run on its real
    // contents.
    QVERIFY(QFile::copy(QDir(frame::programFilesDir()).filePath(QStringLiteral("vexalor.html")),
                        f.pathOf(QStringLiteral("vexalor.html"))));
    w.action(frame::Command::Help)->trigger();
    frame::HelpWindow* help = helpWindow(w);
    QVERIFY(help);
    QTextBrowser* browser = help->browser();
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Резервные копии")));

    // Every link inside the page leads to a section that exists.
    const QString html = QString::fromUtf8([&] {
        QFile file(f.pathOf(QStringLiteral("vexalor.html")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    static const QRegularExpression href(QStringLiteral("href=\"#([^\"]+)\""));
    QStringList missing;
    // Each captured fragment must appear as an id attribute somewhere in the file; this is a plain
    // text search, not an HTML parse.
    for (const auto& m : href.globalMatch(html))
        if (!html.contains(QStringLiteral("id=\"%1\"").arg(m.captured(1))))
            missing << m.captured(1);
    // Comparing against an empty list prints the names of the missing targets when it fails.
    QCOMPARE(missing, QStringList());

    // A link between sections scrolls there; Back returns to where F1 opened it (the section on
    // how to begin, without a household), Forward goes again.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("#backups")));
    QCOMPARE(browser->source().fragment(), QStringLiteral("backups"));
    const int down = browser->verticalScrollBar()->value();
    // A scroll value above zero shows the jump moved the view, not only the source URL.
    QVERIFY(down > 0);
    QVERIFY(f.launcher.opened.isEmpty());
    // Window shortcuts such as Alt+Left fire only in the active window, so the test waits until
    // the help window is active.
    help->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), help);
    QTest::keyClick(help, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(browser->source().fragment(), QStringLiteral("start"));
    QTest::mouseClick(help->findChild<QToolButton*>(QStringLiteral("helpForward")), Qt::LeftButton);
    QCOMPARE(browser->source().fragment(), QStringLiteral("backups"));

    // A link out of the program goes to the desktop.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    QCOMPARE(f.launcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/"))}));

    // Ctrl+F, a word, Enter: the word is selected; a word not in the page is said so.
    QTest::keyClick(help, Qt::Key_F, Qt::ControlModifier);
    auto* find = help->findChild<QLineEdit*>(QStringLiteral("findText"));
    QVERIFY(find->isVisible() && find->hasFocus());
    QTest::keyClicks(find, QStringLiteral("hledger"));
    QTest::keyClick(find, Qt::Key_Return);
    // The found word comes back as the browser's selection, and the notFound label stays hidden.
    QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("hledger"));
    QVERIFY(!help->findChild<QLabel*>(QStringLiteral("notFound"))->isVisible());
    // A word absent from the page makes the notFound label visible.
    find->setText(QStringLiteral("нетакогослова"));
    QTest::keyClick(find, Qt::Key_Return);
    QVERIFY(help->findChild<QLabel*>(QStringLiteral("notFound"))->isVisible());
}

void HelpTest::aboutWindowLinksAndLicence()
{
    WidgetFixture f;
    auto& w = f.start();
    const QUrl licence = QUrl::fromLocalFile(f.pathOf(QStringLiteral("license.txt")));
    // The licence file is created in the fixture's folder so the About window's licence button has
    // something to show.
    touch(licence.toLocalFile());
    withAbout(w, [](QDialog& about) {
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе Vexalor"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("productName"))->text(), QStringLiteral("Vexalor 5.0"));
        // No address set: no line for it, rather than a placeholder.
        QVERIFY(!about.findChild<frame::LinkLabel*>(QStringLiteral("siteLink")));
        QVERIFY(!about.findChild<frame::LinkLabel*>(QStringLiteral("mailLink")));
        // No label may carry the placeholder text, whatever its name.
        for (QLabel* l : about.findChildren<QLabel*>())
            QVERIFY2(!l->text().contains(QStringLiteral("не задан")), qPrintable(l->text()));
    });

    // The licence closes the About window and shows in the help window.
    QTimer::singleShot(0, &w, [] {
        // Button1 is the licence button; the dialog is closed before the help window appears, so
        // no modal widget remains afterwards.
        if (auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    w.action(frame::Command::About)->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(helpWindow(w) && helpWindow(w)->isVisible());
    QCOMPARE(helpWindow(w)->browser()->source(), licence);
    QVERIFY(f.launcher.opened.isEmpty());

    // With only a mail address set, the site line stays absent and clicking the mail link hands a
    // mailto URL to the launcher.
    frame::writeSetting(QStringLiteral("Help"), QStringLiteral("Mail"), QStringLiteral("help@example.org"));
    withAbout(w, [](QDialog& about) {
        QVERIFY(!about.findChild<frame::LinkLabel*>(QStringLiteral("siteLink")));
        auto* mail = about.findChild<frame::LinkLabel*>(QStringLiteral("mailLink"));
        QCOMPARE(mail->text(), QStringLiteral("help@example.org"));
        QTest::mouseClick(mail, Qt::LeftButton);
        QTest::keyClick(&about, Qt::Key_Escape); // Esc closes as well
        QVERIFY(!about.isVisible());
    });
    // The click is the only URL the launcher saw; Esc closed the dialog without opening anything.
    QCOMPARE(f.launcher.opened, QList<QUrl>({QUrl(QStringLiteral("mailto:help@example.org"))}));
}

void HelpTest::helpPageAndLicenceLieBesideTheProgram()
{
    // HelpLinks is used on its own with a recording launcher and no fixture folder, so the page
    // and licence it opens are the ones it finds itself.
    test::RecordingLauncher launcher;
    frame::HelpLinks links(launcher);
    links.openHelp();
    QVERIFY(links.window());
    QTextBrowser* browser = links.window()->browser();
    QCOMPARE(browser->documentTitle(), QStringLiteral("Справка по Vexalor 5.0"));
    links.openLicense();
    QCOMPARE(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("license.txt"));
    // Shown as laid out: its lines stay lines.
    QVERIFY(browser->toPlainText().count(QLatin1Char('\n')) > 100);
    // Neither the page nor the licence went out to the desktop.
    QVERIFY(launcher.opened.isEmpty());
}

void HelpTest::helpPageMatchesTheProgram()
{
    // Reads the page from the test program's own directory, where it is expected to lie.
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vexalor.html")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The contents and the headings: the same sections, in the same order, numbered as the list counts.
    const qsizetype tocEnd = html.indexOf(QStringLiteral("</div>"), html.indexOf(QStringLiteral("<div id=\"toc\">")));
    QStringList toc, headings;
    static const QRegularExpression item(QStringLiteral("<li><a href=\"#([^\"]+)\">([^<]+)</a></li>"));
    for (auto it = item.globalMatch(html.left(tocEnd)); it.hasNext();) {
        const auto m = it.next();
        // Each entry becomes id|n. caption, n counting from one: a third item linking to #x with
        // caption Y gives x|3. Y, which the matching h2 must carry word for word.
        toc << QStringLiteral("%1|%2. %3").arg(m.captured(1)).arg(toc.size() + 1).arg(m.captured(2));
    }
    static const QRegularExpression heading(QStringLiteral("<h2 id=\"([^\"]+)\">([^<]+)</h2>"));
    for (auto it = heading.globalMatch(html.mid(tocEnd)); it.hasNext();) {
        const auto m = it.next();
        headings << m.captured(1) + QLatin1Char('|') + m.captured(2);
    }
    // More than twenty entries guards against both patterns matching nothing and the comparison
    // passing on two empty lists.
    QVERIFY(toc.size() > 20);
    QCOMPARE(headings, toc);
    // Every link inside the page leads somewhere.
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(target)), qPrintable(target));
    }
    // Every command of the File menu is described under its own name.
    WidgetFixture f;
    auto& w = f.start();
    QTextDocument text;
    text.setHtml(html);
    const QString plain = text.toPlainText();
    // The first menu of the menu bar is taken as the File menu; separators and hidden actions are
    // skipped.
    for (QAction* a : w.menuBar()->actions().first()->menu()->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        // Mnemonic ampersands and any ellipsis are stripped, so an action shown as &Open... is
        // looked for as Open in the page's plain text.
        const QString caption = a->text().remove(u'&').remove(QStringLiteral("..."));
        QVERIFY2(plain.contains(caption), qPrintable(caption));
    }
}

void HelpTest::f1OpensTheSectionOfThePageShown()
{
    WidgetFixture f;
    // With a household open, F1 is expected to open the section for the page shown rather than the
    // start section.
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    touch(f.pathOf(QStringLiteral("vexalor.html")));
    // Each page name maps to the fragment of the same name in the help page.
    const struct { const char* page; const char* section; } pages[] = {
        {"main", "main"}, {"money", "money"}, {"loans", "loans"}, {"plan", "plan"}, {"reports", "reports"},
        {"budget", "budget"}, {"search", "search"}};
    for (const auto& p : pages) {
        w.navigate(QString::fromLatin1(p.page));
        settle();
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(helpWindow(w));
        QCOMPARE(helpWindow(w)->browser()->source().fragment(), QString::fromLatin1(p.section));
        // Closing the help window and reactivating the main one lets the next F1 reach the main
        // window.
        helpWindow(w)->close();
        w.activateWindow();
    }
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot of HelpTest.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
