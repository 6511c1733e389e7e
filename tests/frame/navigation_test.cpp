/*
 * Qt Test cases for the main window's navigation. They cover the bar's back, forward and home
 * pictures and their captions, section links and F-key shortcuts, and menu letters typed on Latin
 * or Cyrillic layouts. They also cover the report catalogue kept behind a report, the left menu's
 * hover highlight and the bar's decoration on resize. Window tests build a household through
 * WidgetFixture, start the main window and register TestPage factories, so each navigation builds
 * a page that records whether it came from a history step and how often it was refreshed.
 * Assertions read the current page's object name, the history length and which bar widgets are
 * enabled.
 */
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/main_window.h"
#include "frame/menu_keys.h"
#include "frame/navigation_bar.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace vx;
using test::WidgetFixture;

namespace {
// A page that only tells how it was made.
class TestPage : public frame::Page {
public:
    // The object name is the entry key, which is how every test identifies the shown page.
    // fromHistory is sampled once, during construction, so it records whether this page was built
    // for a back or forward step.
    TestPage(frame::Frame& frame, const frame::HistoryEntry& entry)
        : Page(frame), entry(entry), fromHistory(frame.isHistoryStep())
    {
        setObjectName(entry.key);
        // Shared by every TestPage in the process and never reset, so tests compare it with a
        // value read just before, not with an absolute count.
        ++built;
        frame.setCommandEnabled(frame::Command::GoHome, true); // as every page but the home page does
    }
    // Counts refreshes; a page rebuilt by a back step is expected to have been refreshed exactly
    // once.
    void refr() override { ++refreshed; }

    frame::HistoryEntry entry;
    bool fromHistory;
    int refreshed = 0;
    static inline int built = 0;
};

void registerTestPages(frame::MainWindow& w)
{
    // The three "show" keys have empty titles because the caller of navigate supplies the title,
    // as "Кошелек" does for moneyshow below.
    const struct { const char* key; const char* title; } pages[] = {
        {"money", "Деньги"}, {"moneyshow", ""}, {"loans", "Долги"}, {"loansshow", ""},
        {"plan", "Планирование"}, {"reports", "Отчеты"}, {"reportsshow", ""}};
    for (const auto& p : pages)
        w.registerPage(QString::fromLatin1(p.key), QString::fromUtf8(p.title),
                       [](frame::Frame& f, const frame::HistoryEntry& e) { return new TestPage(f, e); });
    // Makes a reports page stay alive and hidden behind reportsshow, which
    // reportCatalogueStaysBehindTheReportPage checks.
    w.keepPageBehind(QStringLiteral("reportsshow"), QStringLiteral("reports"));
}

TestPage* shown(frame::MainWindow& w)
{
    // Null when the current page is not a TestPage, as with the home page "main", which is not
    // registered here; callers use it only after reaching a registered page.
    return dynamic_cast<TestPage*>(w.currentPage());
}

void click(frame::MainWindow& w, const char* name)
{
    // Widgets are found by object name anywhere under the window.
    auto* target = w.findChild<QWidget*>(QString::fromLatin1(name));
    // Inside a void helper QVERIFY2 only returns from the helper, so a missing widget fails the
    // test but the caller goes on to its next check.
    QVERIFY2(target, name);
    QTest::mouseClick(target, Qt::LeftButton);
}

// A key with its text, as a keyboard of any layout sends it (QTest's own clicks know only ASCII).
void pressKey(QWidget* target, QChar letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt's key codes for letters are the upper-case code points, so 'a' gives Qt::Key_A and 'р'
    // gives the code of 'Р'. The event text keeps the letter as typed, which is what menu letter
    // matching reads.
    const auto key = Qt::Key(letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(letter), modifiers);
    QTest::sendKeyEvent(QTest::Release, target, key, QString(letter), modifiers);
}

QColor textColor(const QWidget* w)
{
    // The bar captions and left menu items are checked through this palette role.
    return w->palette().color(QPalette::WindowText);
}
} // namespace

// QTEST_MAIN runs each private slot below as its own test case, in declaration order.
class NavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barShowsPagesAndBackForwardStates();
    void menuKeysFollowTheSectionRules();
    void reportCatalogueStaysBehindTheReportPage();
    void keyboardAloneDrivesMenusHistoryAndHomeLinks();
    void menusOpenFromAnyKeyboard();
    void leftMenuHighlightsTheItemUnderTheMouse();
    void decorationStaysAtTheRightEdge();
};

void NavigationTest::barShowsPagesAndBackForwardStates()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    // Label7 is the debts section link, which the household made here enables.
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("Label7"))->isEnabled()); // the debts section is there
    registerTestPages(w);
    auto* back = w.findChild<QWidget*>(QStringLiteral("Picture1"));
    auto* forward = w.findChild<QWidget*>(QStringLiteral("Picture4"));
    auto* home = w.findChild<QWidget*>(QStringLiteral("Picture5"));
    auto* backCaption = w.findChild<QWidget*>(QStringLiteral("Label3"));
    auto* title = w.findChild<QLabel*>(QStringLiteral("Label2"));
    // A caption is grey while its step is unavailable and turns white once it is available.
    const QColor grey(192, 192, 192);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("Label7"))->isEnabled());
    QVERIFY(!back->isEnabled() && !forward->isEnabled() && !home->isEnabled());
    QCOMPARE(textColor(backCaption), grey);

    // Label6 is the money section link.
    click(w, "Label6");
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    QCOMPARE(title->text(), QStringLiteral("Деньги"));
    // Home becomes enabled because the TestPage constructor enables GoHome.
    QVERIFY(back->isEnabled() && !forward->isEnabled() && home->isEnabled());
    QCOMPARE(textColor(backCaption), QColor(Qt::white));
    QCOMPARE(backCaption->cursor().shape(), Qt::PointingHandCursor);

    // The title given here replaces the empty registered title and is stored in the history entry.
    w.navigate(QStringLiteral("moneyshow"), QStringLiteral("Кошелек")); // as the accounts page does
    // A QPointer turns null once its page is deleted, which lets the test see that the old page is
    // gone.
    QPointer<frame::Page> account = w.currentPage();
    QCOMPARE(title->text(), QStringLiteral("Кошелек"));
    const int builtBefore = TestPage::built;
    // Going back does not reuse a kept page: a new one is built, marked fromHistory and refreshed
    // once.
    click(w, "Picture1");
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    QCOMPARE(TestPage::built, builtBefore + 1); // built afresh
    QVERIFY(shown(w)->fromHistory);
    QCOMPARE(shown(w)->refreshed, 1);
    // Pending events run here before the old page's deletion is checked.
    f.settle();
    QVERIFY(account.isNull()); // only the current page exists
    // The second step reaches the start of the history: back is off, forward is on, and home is
    // off because the home page is shown.
    click(w, "Picture1");
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
    QCOMPARE(title->text(), QStringLiteral("Главная"));
    QVERIFY(!back->isEnabled() && forward->isEnabled() && !home->isEnabled());

    // Two forward steps pass money and land on moneyshow, whose title comes back from its history
    // entry.
    click(w, "Picture4");
    click(w, "Picture4");
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("moneyshow"));
    QCOMPARE(title->text(), QStringLiteral("Кошелек"));
    QVERIFY(back->isEnabled() && !forward->isEnabled());

    // Label3 and Label4 are the captions under back and forward; clicking them must not navigate.
    click(w, "Label3"); // the captions only show the state
    click(w, "Label4");
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("moneyshow"));

    // Going back to money and then opening loans drops the forward entry, leaving main, money,
    // loans: three entries.
    click(w, "Picture1");
    click(w, "Label7"); // drops the account entry
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("loans"));
    QCOMPARE(w.history().size(), 3);
    QVERIFY(!forward->isEnabled());
    // Opening the section already shown adds no entry.
    click(w, "Label7"); // already shown
    QCOMPARE(w.history().size(), 3);

    // Home adds a new entry rather than stepping back: main, money, loans, main makes four.
    click(w, "Label5"); // the caption under Home goes home like its picture
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
    QCOMPARE(w.history().size(), 4);
    click(w, "Picture5"); // already home: nothing new
    QCOMPARE(w.history().size(), 4);
    QVERIFY(back->isEnabled() && !forward->isEnabled());
}

void NavigationTest::menuKeysFollowTheSectionRules()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    registerTestPages(w);
    // Shortcuts reach the window only once it is active, so the test waits for that first.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // F5 to F8 open the four sections and F2 goes home; each press must land on its page.
    const struct { Qt::Key key; const char* page; } keys[] = {
        {Qt::Key_F5, "money"}, {Qt::Key_F6, "loans"}, {Qt::Key_F7, "plan"}, {Qt::Key_F8, "reports"}, {Qt::Key_F2, "main"}};
    for (const auto& k : keys) {
        QTest::keyClick(&w, k.key);
        QCOMPARE(w.currentPage()->objectName(), QString::fromLatin1(k.page));
    }
    // The home entry plus five presses makes six entries; F2 again on the home page adds none.
    QCOMPARE(w.history().size(), 6);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.history().size(), 6);
    QCOMPARE(w.action(frame::Command::GoMoney)->shortcut(), QKeySequence(Qt::Key_F5));
}

void NavigationTest::keyboardAloneDrivesMenusHistoryAndHomeLinks()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    registerTestPages(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Every menu and every item shown carries a letter of its own within its menu, and the caption
    // reads as before but for the underline.
    QStringList wrong;
    // QKeySequence::mnemonic gives the Alt+letter sequence marked by '&' in the text, or an empty
    // sequence when there is none.
    auto letterOf = [](const QAction* a) { return QKeySequence::mnemonic(a->text()); };
    QList<QKeySequence> topLetters;
    // Top menus must differ from each other and items only within their own menu; separators and
    // hidden items are skipped, so a hidden item may share a letter.
    for (QAction* top : w.menuBar()->actions()) {
        if (letterOf(top).isEmpty() || topLetters.contains(letterOf(top)))
            wrong << top->text();
        // The letter is kept even when it was wrong, so a third copy of a letter is reported too.
        topLetters << letterOf(top);
        QList<QKeySequence> letters;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            if (letterOf(item).isEmpty() || letters.contains(letterOf(item)))
                wrong << item->text();
            letters << letterOf(item);
        }
    }
    // Comparing with an empty list prints the offending captions when it fails.
    QCOMPARE(wrong, QStringList());
    QCOMPARE(w.action(frame::Command::GoLoans)->text().remove(u'&'), QStringLiteral("Долги"));

    // Alt+Р opens "Переход", Д there shows the money section.
    pressKey(&w, u'р', Qt::AltModifier);
    // The popup opens through queued events, hence the retrying check.
    QTRY_VERIFY(QApplication::activePopupWidget());
    pressKey(QApplication::activePopupWidget(), u'д');
    QTRY_COMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    // Triggering the item closes the menu.
    QVERIFY(!QApplication::activePopupWidget());

    // Alt+Left and Alt+Right step through the history as the bar's pictures do.
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    // Alt+Left from money goes back to the home page.
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier); // nothing further back
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("main"));
    QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    // Leaves the window on the home page, whose account links the next part uses.
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);

    // On the home page Tab walks the links and Enter opens the one reached.
    auto* account = w.currentPage()->findChild<frame::LinkLabel*>(QStringLiteral("account(0)"));
    // Account links are named by their index.
    QVERIFY(account && account->isVisible());
    const QString name = account->text();
    // findChild returns the first LinkLabel among the page's children, so tabbing starts there.
    QWidget* first = w.currentPage()->findChild<frame::LinkLabel*>();
    first->setFocus(Qt::OtherFocusReason);
    // The count is capped at 40, so a focus chain that never reaches the link fails the check
    // below instead of looping forever.
    for (int i = 0; i < 40 && QApplication::focusWidget() != account; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), account);
    QTest::keyClick(account, Qt::Key_Return);
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("moneyshow"));
    // The link opens moneyshow with the account name from the link's text as its title.
    QCOMPARE(shown(w)->entry.title, name);
}

void NavigationTest::reportCatalogueStaysBehindTheReportPage()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    registerTestPages(w);
    // Label9 is the reports section link; the page it shows is the catalogue.
    click(w, "Label9");
    QPointer<frame::Page> catalogue = w.currentPage();
    // A dynamic property set on the object; it can read 5 later only if this same object is kept.
    catalogue->setProperty("choice", 5); // the user's selections

    // The catalogue stays alive but hidden behind a freshly built report (fromHistory false).
    w.navigate(QStringLiteral("reportsshow"), QStringLiteral("Мои доходы"));
    f.settle();
    QVERIFY(!catalogue.isNull());
    QCOMPARE(w.pageBehind(), catalogue.data());
    QVERIFY(!catalogue->isVisible());
    QVERIFY(!shown(w)->fromHistory); // a new report is built
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Мои доходы"));
    QPointer<frame::Page> report = w.currentPage();

    // Back brings back the same catalogue object, not a rebuilt one, with its property intact and
    // refreshed once; the report is deleted and nothing stands behind.
    click(w, "Picture1"); // back to the catalogue as it was left
    f.settle();
    QCOMPARE(w.currentPage(), catalogue.data());
    QVERIFY(catalogue->isVisible());
    QCOMPARE(catalogue->property("choice").toInt(), 5);
    QCOMPARE(shown(w)->refreshed, 1);
    QVERIFY(report.isNull());
    QCOMPARE(w.pageBehind(), nullptr);

    // Forward rebuilds the report from its history entry, and the catalogue goes behind it again.
    click(w, "Picture4"); // the report again, shown without building
    QVERIFY(shown(w)->fromHistory);
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("reportsshow"));
    QCOMPARE(w.pageBehind(), catalogue.data());

    // Leaving for another section deletes the kept catalogue.
    click(w, "Label6");
    f.settle();
    QVERIFY(catalogue.isNull());
    QCOMPARE(w.pageBehind(), nullptr);

    // Stepping back into the report from another section builds a new reports page and keeps it
    // hidden behind.
    click(w, "Picture1"); // from elsewhere: a catalogue is made to stand behind
    QCOMPARE(w.currentPage()->objectName(), QStringLiteral("reportsshow"));
    QVERIFY(w.pageBehind() != nullptr);
    QCOMPARE(w.pageBehind()->objectName(), QStringLiteral("reports"));
    QVERIFY(!w.pageBehind()->isVisible());
}

void NavigationTest::menusOpenFromAnyKeyboard()
{
    WidgetFixture f;
    auto& w = f.start(f.makeHousehold(QStringLiteral("demo.vxl"), true));
    registerTestPages(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The active popup as a QMenu, or null when no menu is open.
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Closes popups one at a time, since a submenu sits over its parent, until none is left.
    const auto closeMenus = [&] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        w.activateWindow(); // the offscreen platform leaves no window active after a popup
        QVERIFY(QTest::qWaitForWindowActive(&w));
    };

    // F10 and a tap of Alt open "Файл", wherever the focus is.
    w.currentPage()->setFocus();
    // The key goes to whichever widget has focus, or to the window when none has, so F10 is tried
    // where the user would press it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F10);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->title(), QStringLiteral("&Файл"));
    closeMenus();
    // A press and release of Alt with nothing between counts as a tap.
    QTest::keyPress(&w, Qt::Key_Alt);
    QTest::keyRelease(&w, Qt::Key_Alt);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->title(), QStringLiteral("&Файл"));
    closeMenus();
    // Alt held for another key is no tap.
    QTest::keyPress(&w, Qt::Key_Alt);
    // Another key while Alt is held means the later release is no tap.
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    QTest::keyRelease(&w, Qt::Key_Alt);
    // Gives a wrongly opened menu time to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!openMenu());

    // With a Latin layout the key of Ф is A, that of Р is H, that of Д is L.
    QCOMPARE(frame::MenuKeys::cyrillicOnKey(u'a'), QChar(u'ф'));
    QCOMPARE(frame::MenuKeys::cyrillicOnKey(u'F'), QChar(u'а'));
    QCOMPARE(frame::MenuKeys::cyrillicOnKey(u'1'), QChar());
    // Alt+a is matched as Ф, the marked letter of "&Файл".
    pressKey(&w, u'a', Qt::AltModifier);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->title(), QStringLiteral("&Файл"));
    closeMenus();
    // Alt+h is matched as р, the marked letter of "Пе&реход".
    pressKey(&w, u'h', Qt::AltModifier);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->title(), QStringLiteral("Пе&реход"));
    // Inside the open menu, l is matched as д without Alt.
    pressKey(openMenu(), u'l');
    QTRY_COMPARE(w.currentPage()->objectName(), QStringLiteral("money"));
    QVERIFY(!openMenu());
    // A letter without Alt is typing, not a menu.
    pressKey(&w, u'a');
    QTest::qWait(50);
    QVERIFY(!openMenu());
}

void NavigationTest::leftMenuHighlightsTheItemUnderTheMouse()
{
    // The left menu is tested alone in a plain window, without a main window.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* menu = new frame::LeftMenu(&window);
    for (const char* text : {"Создать", "Изменить", "Удалить"})
        menu->addItem(QString::fromUtf8(text));
    // The stretch leaves empty bar space below the items, which the last mouse move uses.
    menu->addStretch();
    column->addWidget(menu);
    window.resize(200, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Items are named "menu(" plus their index.
    QCOMPARE(menu->item(2)->objectName(), QStringLiteral("menu(2)"));
    const QColor yellow(255, 255, 128);
    // Encodes each item as its colour (Y yellow, w white, ? anything else) followed by '_' when
    // underlined or a space otherwise. Hovering item 1 should give "w Y_w ".
    auto look = [&] {
        QString s;
        for (int i = 0; i < menu->count(); ++i) {
            const QColor c = textColor(menu->item(i));
            s += c == yellow ? u'Y' : c == QColor(Qt::white) ? u'w' : u'?';
            s += menu->item(i)->font().underline() ? u'_' : u' ';
        }
        return s;
    };
    QCOMPARE(look(), QStringLiteral("w w w "));
    QTest::mouseMove(menu->item(1), QPoint(3, 3));
    QCOMPARE(look(), QStringLiteral("w Y_w "));
    QTest::mouseMove(menu->item(0), QPoint(3, 3));
    QCOMPARE(look(), QStringLiteral("Y_w w "));
    // A point five pixels above the bottom lies in the stretch, not on an item, so every highlight
    // clears.
    QTest::mouseMove(menu, QPoint(10, menu->height() - 5)); // the bar itself
    QCOMPARE(look(), QStringLiteral("w w w "));

    // triggered carries the clicked item's index, so clicking item 2 emits once with 2.
    QSignalSpy triggered(menu, &frame::LeftMenu::triggered);
    QTest::mouseClick(menu->item(2), Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(triggered.first().first().toInt(), 2);
}

void NavigationTest::decorationStaysAtTheRightEdge()
{
    // The bar is shown on its own and only resized, so no window layout takes part.
    frame::NavigationBar bar;
    bar.show();
    auto* decoration = bar.findChild<QWidget*>(QStringLiteral("decoration"));
    // At both widths the decoration must end at the bar's last pixel column. QRect::right() is x +
    // width - 1, hence bar.width() - 1.
    for (int width : {1200, 900}) {
        bar.resize(width, bar.height());
        QCOMPARE(decoration->geometry().right(), bar.width() - 1);
        QVERIFY(decoration->x() >= 300);
    }
}

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
