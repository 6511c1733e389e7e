#include "frame/about_window.h"
#include "frame/help.h"
#include "frame/hint.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/settings.h"
#include "support/recording_launcher.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace vx;
using test::WidgetFixture;

namespace {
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

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QPointer<frame::HintWindow> openHint(QWidget* parent, const QString& title, const QString& text)
{
    QPointer<frame::HintWindow> hint = frame::HintWindow::showHint(parent, title, text);
    if (!QTest::qWaitForWindowActive(hint))
        qWarning("the hint did not become active");
    return hint;
}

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
    QTimer::singleShot(0, &w, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!about || about->objectName() != QLatin1String("about"))
            return;
        seen = true;
        clicks(*about);
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    w.action(frame::Command::About)->trigger();
    QVERIFY(seen);
}
} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondHintReplacesTheFirst();
    void hintClosesOnCloseButtonAndEsc();
    void hintClosesWhenAnotherWindowBecomesActive();
    void questionMarkShowsItsHint();
    void helpMenuOpensTheLocalHelpPage();
    void aboutWindowLinksAndLicence();
    void helpPageAndLicenceLieBesideTheProgram();
};

void HelpTest::secondHintReplacesTheFirst()
{
    ActiveWindow editor;
    auto first = openHint(&editor.window, QStringLiteral("Счет"), QStringLiteral("Название счета."));
    QVERIFY(first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Подсказка"));
    QVERIFY(first->isModal());
    auto second = openHint(&editor.window, QStringLiteral("Сумма"), QStringLiteral("Сумма записи."));
    QCOMPARE(second.data(), first.data());
    QCOMPARE(second->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Сумма"));
    QCOMPARE(second->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(), QStringLiteral("Сумма записи."));
    QCOMPARE(editor.window.findChildren<frame::HintWindow*>().size(), 1);
    second->close();
    settle();
    QVERIFY(first.isNull());
}

void HelpTest::hintClosesOnCloseButtonAndEsc()
{
    ActiveWindow editor;
    auto hint = openHint(&editor.window, QStringLiteral("Дата"), QStringLiteral("День записи."));
    QTest::mouseClick(hint->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    settle();
    QVERIFY(hint.isNull());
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
    QTRY_VERIFY(hint.isNull());
    QVERIFY(!QApplication::activeModalWidget()); // the editor is usable again
}

void HelpTest::questionMarkShowsItsHint()
{
    ActiveWindow editor;
    auto* mark = new frame::HintPicture(QStringLiteral("Вид"), QStringLiteral("Вид прихода или расхода."), &editor.window);
    mark->show();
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

void HelpTest::helpMenuOpensTheLocalHelpPage()
{
    WidgetFixture f;
    auto& w = f.start();
    const QUrl page = QUrl::fromLocalFile(f.pathOf(QStringLiteral("vexalor.html")));
    QVERIFY(w.action(frame::Command::Help)->isEnabled());
    QCOMPARE(w.action(frame::Command::Help)->shortcut(), QKeySequence(Qt::Key_F1));
    w.action(frame::Command::Help)->trigger(); // no help page in the program folder: nothing happens
    QVERIFY(f.launcher.opened.isEmpty());

    touch(page.toLocalFile());
    w.action(frame::Command::Help)->trigger();
    w.action(frame::Command::Online)->trigger(); // no site: the help page
    frame::writeSetting(QStringLiteral("Help"), QStringLiteral("Online"), QStringLiteral("https://example.org/vx"));
    w.action(frame::Command::Online)->trigger();
    QCOMPARE(f.launcher.opened, QList<QUrl>({page, page, QUrl(QStringLiteral("https://example.org/vx"))}));
    QVERIFY(f.prompter.messages.isEmpty());
}

void HelpTest::aboutWindowLinksAndLicence()
{
    WidgetFixture f;
    auto& w = f.start();
    const QUrl page = QUrl::fromLocalFile(f.pathOf(QStringLiteral("vexalor.html")));
    const QUrl licence = QUrl::fromLocalFile(f.pathOf(QStringLiteral("license.txt")));
    touch(page.toLocalFile());
    touch(licence.toLocalFile());
    withAbout(w, [](QDialog& about) {
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе Vexalor"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("productName"))->text(), QStringLiteral("Vexalor 5.0"));
        QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QTest::mouseClick(about.findChild<frame::LinkLabel*>(QStringLiteral("siteLink")), Qt::LeftButton);
        QTest::mouseClick(about.findChild<frame::LinkLabel*>(QStringLiteral("mailLink")), Qt::LeftButton);
    });
    QCOMPARE(f.launcher.opened, QList<QUrl>({licence, page, page}));

    f.launcher.opened.clear();
    frame::writeSetting(QStringLiteral("Help"), QStringLiteral("Mail"), QStringLiteral("help@example.org"));
    withAbout(w, [](QDialog& about) {
        auto* mail = about.findChild<frame::LinkLabel*>(QStringLiteral("mailLink"));
        QCOMPARE(mail->text(), QStringLiteral("help@example.org"));
        QTest::mouseClick(mail, Qt::LeftButton);
        QTest::keyClick(&about, Qt::Key_Escape); // Esc closes as well
        QVERIFY(!about.isVisible());
    });
    QCOMPARE(f.launcher.opened, QList<QUrl>({QUrl(QStringLiteral("mailto:help@example.org"))}));
}

void HelpTest::helpPageAndLicenceLieBesideTheProgram()
{
    test::RecordingLauncher launcher;
    frame::HelpLinks links(launcher);
    links.openHelp();
    links.openLicense();
    QCOMPARE(launcher.opened.size(), 2);
    QFile page(launcher.opened[0].toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Справка по Vexalor 5.0")));
    QCOMPARE(QFileInfo(launcher.opened[1].toLocalFile()).fileName(), QStringLiteral("license.txt"));
}

QTEST_MAIN(HelpTest)
#include "help_test.moc"
