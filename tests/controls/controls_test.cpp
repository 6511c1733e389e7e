/*
 * Qt Test suite for the custom widgets: number and decimal text lines, the button, the grid with
 * its delegate, and the date picker. Most tests put the control in a Form or DateForm, an active
 * window with a second field, because entering and leaving a field are driven by real focus
 * changes. setFocus on the control enters it, and setFocus on the other field leaves it, which
 * triggers formatting or the date check. Keys, mouse moves, wheel and help events are sent through
 * QTest or sendEvent. Results are read back from text, signal spies and grabbed pixels.
 */
#include "controls/button.h"
#include "controls/date_picker.h"
#include "controls/grid.h"
#include "controls/number_filter.h"
#include "controls/text_line.h"

#include <QClipboard>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace vx::controls;

namespace {
// A window with the field under test and a second field to move the focus to.
struct Form {
    QWidget window;
    QLineEdit* other;
    // Reparents the field into the window, so the field is deleted with the Form. Waits until the
    // window is active, because focus events are only delivered in an active window, then puts the
    // focus on the other field so that the test's own setFocus on the field counts as entering it.
    explicit Form(TextLine* field)
    {
        auto* column = new QVBoxLayout(&window);
        field->setParent(&window);
        column->addWidget(field);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        column->addWidget(other);
        window.resize(240, 120);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
};

// Renders the widget into an image and reads one pixel, so tests can tell border, shadow and
// background colours apart.
QRgb pixel(QWidget* w, QPoint at)
{
    return w->grab().toImage().pixel(at);
}
} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keystrokes_data();
    void keystrokes();
    void containerMayRewriteOrCancelAKey();
    void emptiedFieldShowsZeroAndLeavingFormats();
    void formatOnLeaving_data();
    void formatOnLeaving();
    void sizeRules_data();
    void sizeRules();
    void hoverBorderFollowsMouseAndFocus();
    void borderAlwaysShownWithoutHoverEffect();
    void buttonLooksTheSameWithFocus();
    void wheelMovesARowPerNotchAndAPageOtherwise();
    void aCutCellsTooltipShowsItsTextLiterally();
    void figuresShowTheirThousandsGrouped();
    void aGroupedAmountIsAcceptedAsTyped();
    void fieldDestroyedWhileFocused();
    void clickingIntoAFieldSelectsEverything();
    void typedDates_data();
    void typedDates();
    void enterTakesTheTypedDateBeforeTheShortcut();
};

// Each row gives a field kind, a separator, the starting text, a caret position, the keys typed
// and the expected text. In a decimal field a digit is refused once two decimals follow the point
// and the caret is after the point, so 12.34 stays 12.34 for caret 3, 4 or 5. In the whole part it
// is accepted: caret 2 gives 125.34. Either the point or the comma key enters the field's own
// separator, and only once. A number field has no decimals limit, takes only the point and refuses
// the comma, so ",5" after 12 yields 125.
void ControlsTest::keystrokes_data()
{
    QTest::addColumn<QString>("kind");    // decimal or number
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");       // -1: the whole text selected, as on entering
    QTest::addColumn<QString>("typed");   // "\b" Backspace, "\r" Enter
    QTest::addColumn<QString>("after");

    const QString d = QStringLiteral("decimal"), n = QStringLiteral("number");
    const QString amount = QStringLiteral("12.34");
    QTest::newRow("two decimals, caret at the end") << d << QChar(u'.') << amount << 5 << "5" << amount;
    QTest::newRow("two decimals, caret one before the end") << d << QChar(u'.') << amount << 4 << "5" << amount;
    QTest::newRow("two decimals, caret after the point") << d << QChar(u'.') << amount << 3 << "5" << amount;
    QTest::newRow("caret before the point") << d << QChar(u'.') << amount << 2 << "5" << "125.34";
    QTest::newRow("caret inside the whole part") << d << QChar(u'.') << amount << 1 << "5" << "152.34";
    QTest::newRow("caret at the start") << d << QChar(u'.') << amount << 0 << "5" << "512.34";
    QTest::newRow("all selected, digit replaces") << d << QChar(u'.') << amount << -1 << "7" << "7";
    QTest::newRow("Backspace after two decimals") << d << QChar(u'.') << amount << 5 << "\b" << "12.3";
    QTest::newRow("point twice") << d << QChar(u'.') << "12" << 2 << ".." << "12.";
    QTest::newRow("point into a field with a point") << d << QChar(u'.') << amount << 1 << "." << amount;
    QTest::newRow("one decimal, digit at the end") << d << QChar(u'.') << "12.3" << 4 << "4" << amount;
    QTest::newRow("comma separator: point enters comma") << d << QChar(u',') << "12" << 2 << ".5" << "12,5";
    QTest::newRow("comma separator: comma key") << d << QChar(u',') << "12" << 2 << ",5" << "12,5";
    QTest::newRow("comma separator: two decimals") << d << QChar(u',') << "12,34" << 5 << "5" << "12,34";
    QTest::newRow("comma key enters the point") << d << QChar(u'.') << "12" << 2 << ",5" << "12.5";
    QTest::newRow("comma into a field with a point") << d << QChar(u'.') << "12.3" << 4 << "," << "12.3";
    QTest::newRow("minus refused") << d << QChar(u'.') << "12" << 0 << "-" << "12";
    QTest::newRow("letters refused") << d << QChar(u'.') << "12" << 2 << "abcЖ" << "12";
    QTest::newRow("Enter refused") << d << QChar(u'.') << "12" << 2 << "\r" << "12";
    QTest::newRow("number field, no decimals limit") << n << QChar(u'.') << "0" << -1 << "1234.5678" << "1234.5678";
    QTest::newRow("number field, comma refused") << n << QChar(u'.') << "12" << 2 << ",5" << "125";
    QTest::newRow("number field, minus and letters refused") << n << QChar(u'.') << "12" << 2 << "-x\r" << "12";
    QTest::newRow("number field, point twice") << n << QChar(u'.') << "1.5" << 3 << ".7" << "1.57";
}

void ControlsTest::keystrokes()
{
    QFETCH(QString, kind);
    QFETCH(QChar, separator);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    // Both kinds are driven through the NumberLine base, which provides the separator, text and
    // selection calls used below.
    NumberLine* field = kind == QLatin1String("decimal") ? static_cast<NumberLine*>(new TextLineDecimal)
                                                          : static_cast<NumberLine*>(new TextLineNumber);
    Form form(field);
    field->setDecimalSeparator(separator);
    field->setText(before);
    field->setFocus();
    // Setting text and then focusing selects all of it, which the caret -1 rows rely on; the other
    // rows move the caret first, and their expected texts show typing inserting at that caret.
    QCOMPARE(field->selLength(), int(before.size())); // entering selects everything
    if (caret >= 0)
        field->setSelStart(caret);
    for (QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(field->textBox(), Qt::Key_Backspace);
        else if (c == u'\r')
            QTest::keyClick(field->textBox(), Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClicks(field->textBox(), QString(c));
        else // QTest knows only ASCII keys by name
            QTest::sendKeyEvent(QTest::Click, field->textBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(field->text(), after);
}

void ControlsTest::containerMayRewriteOrCancelAKey()
{
    auto* line = new TextLine;
    Form form(line);
    QStringList events;
    // Each signal passes its argument by reference, so a connected slot can change the key before
    // the field acts on it: here a becomes b and q becomes 0, which cancels it, giving bz- from
    // aqz-.
    connect(line, &TextLine::KeyDown, this, [&](int& code, int&) { events << QStringLiteral("down %1").arg(code); });
    connect(line, &TextLine::KeyPress, this, [&](int& ascii) {
        events << QStringLiteral("press %1").arg(QChar(ascii));
        if (ascii == u'a')
            ascii = u'b';
        else if (ascii == u'q')
            ascii = 0;
    });
    connect(line, &TextLine::KeyUp, this, [&](int& code, int&) { events << QStringLiteral("up %1").arg(code); });
    QTest::keyClicks(line->textBox(), QStringLiteral("aqz-"));
    QCOMPARE(line->text(), QStringLiteral("bz-")); // a plain text field filters nothing itself
    // The first three events belong to the a key, in the order down, press, up, with the press
    // logged before the rewrite and so still showing a.
    QCOMPARE(events.mid(0, 3), QStringList({QStringLiteral("down %1").arg(int(Qt::Key_A)), QStringLiteral("press a"),
                                            QStringLiteral("up %1").arg(int(Qt::Key_A))}));

    // A numeric field: the container's answer comes first, then the filter.
    auto* amount = new TextLineDecimal;
    Form second(amount);
    connect(amount, &TextLine::KeyPress, this, [](int& ascii) {
        if (ascii == u'x')
            ascii = u'9'; // the container may even turn a refused key into an accepted one
        if (ascii == u'5')
            ascii = 0;
    });
    amount->setFocus();
    // The 1 passes both steps; the 5 is cancelled by the handler; the x, which the filter alone
    // would refuse, is rewritten to 9 first and then accepted, so the text is 19.
    QTest::keyClicks(amount->textBox(), QStringLiteral("15x"));
    QCOMPARE(amount->text(), QStringLiteral("19"));
}

void ControlsTest::emptiedFieldShowsZeroAndLeavingFormats()
{
    auto* field = new TextLineDecimal;
    QCOMPARE(field->text(), QStringLiteral("0")); // repaired on creation
    Form form(field);
    field->setText(QStringLiteral("12.34"));
    QSignalSpy changes(field, &TextLine::change);
    field->setFocus();
    QTest::keyClick(field->textBox(), Qt::Key_Backspace); // everything was selected
    QCOMPARE(field->text(), QStringLiteral("0"));
    QCOMPARE(changes.count(), 2); // the empty text, then its repair
    QTest::keyClicks(field->textBox(), QStringLiteral("7")); // replaces the stand-in zero
    QCOMPARE(field->text(), QStringLiteral("7"));
    QTest::keyClick(field->textBox(), Qt::Key_Backspace);
    QTest::keyClicks(field->textBox(), QStringLiteral(".5")); // a lone point starts a fraction
    QCOMPARE(field->text(), QStringLiteral("0.5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("-99x"));
    QTest::keyClick(field->textBox(), Qt::Key_V, Qt::ControlModifier); // clipboard keys are refused too
    QCOMPARE(field->text(), QStringLiteral("0.5"));
    QTest::keyClick(form.other, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.other->text(), QStringLiteral("-99x")); // where nothing refuses it, it pastes
    // setText goes through the same repair, so text that is not a number becomes 0.
    field->setText(QStringLiteral("abc"));
    QCOMPARE(field->text(), QStringLiteral("0"));
    // Leaving formats 0 as 0.00, and money() is then equal to a default Money.
    form.other->setFocus();
    QCOMPARE(field->text(), QStringLiteral("0.00"));
    QCOMPARE(field->money(), vx::store::Money());

    auto* number = new TextLineNumber;
    Form third(number);
    // A number field keeps the typed text when it loses focus and reads it back as a double.
    number->setText(QStringLiteral("1234.5678"));
    number->setFocus();
    third.other->setFocus();
    QCOMPARE(number->text(), QStringLiteral("1234.5678")); // no formatting
    QCOMPARE(number->value(), 1234.5678);
}

// maxDecimals is an upper bound. Shorter fractions are padded only to two places, so 1.5 with six
// allowed shows 1.50, while 1.234567 keeps all six. A leading zero is dropped and a trailing
// separator is filled out. The last row requires every digit of a sixteen-digit amount to come
// back unchanged.
void ControlsTest::formatOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole number") << "5" << QChar(u'.') << 2 << "5.00";
    QTest::newRow("one decimal") << "12.5" << QChar(u'.') << 2 << "12.50";
    QTest::newRow("trailing point") << "12." << QChar(u'.') << 2 << "12.00";
    QTest::newRow("leading zero") << "05" << QChar(u'.') << 2 << "5.00";
    QTest::newRow("fraction below one") << "0.5" << QChar(u'.') << 2 << "0.50";
    QTest::newRow("comma separator") << "12,5" << QChar(u',') << 2 << "12,50";
    QTest::newRow("rate keeps six decimals") << "1.234567" << QChar(u'.') << 6 << "1.234567";
    QTest::newRow("rate with one decimal") << "1.5" << QChar(u'.') << 6 << "1.50";
    QTest::newRow("large amount stays exact") << "98765432109876.5" << QChar(u'.') << 2 << "98765432109876.50";
}

void ControlsTest::formatOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QChar, separator);
    QFETCH(int, maxDecimals);
    QFETCH(QString, shown);
    auto* field = new TextLineDecimal;
    Form form(field);
    field->setDecimalSeparator(separator);
    field->setMaxDecimals(maxDecimals);
    field->setFocus();
    // While the field has focus the text stays as typed; formatting happens only when focus moves
    // to the other field.
    QTest::keyClicks(field->textBox(), typed);
    QCOMPARE(field->text(), typed);
    form.other->setFocus();
    QCOMPARE(field->text(), shown);
    // The free function must give the same result from the raw text as the field shows after
    // leaving, for every row.
    QCOMPARE(formatAmount(typed, separator, maxDecimals), shown);
}

// Each row pairs a requested size with the size the field ends up with and whether it uses the
// tall layout: a height of 12 is raised to 17 and a width of 5 to 10, while 18 is raised to 19 and
// 25 is kept, both tall.
void ControlsTest::sizeRules_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("given");
    QTest::addColumn<bool>("tall");
    QTest::newRow("default") << QSize(100, 17) << QSize(100, 17) << false;
    QTest::newRow("18 high becomes 19, tall") << QSize(100, 18) << QSize(100, 19) << true;
    QTest::newRow("12 high becomes 17") << QSize(100, 12) << QSize(100, 17) << false;
    QTest::newRow("5 wide becomes 10") << QSize(5, 17) << QSize(10, 17) << false;
    QTest::newRow("taller stays") << QSize(80, 25) << QSize(80, 25) << true;
}

void ControlsTest::sizeRules()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, given);
    QFETCH(bool, tall);
    // Each size is checked on a plain and a decimal line; each field is owned by the holder widget
    // of its own iteration and deleted with it.
    for (TextLine* field : {new TextLine, static_cast<TextLine*>(new TextLineDecimal)}) {
        QWidget holder;
        field->setParent(&holder);
        holder.show();
        QSignalSpy resizes(field, &TextLine::Resize);
        field->resize(asked);
        QCOMPARE(field->size(), given);
        QCOMPARE(field->isTallLayout(), tall);
        const int top = tall ? 3 : 2;
        // The text box sits 2 px inside the left, right and bottom edges, and 2 px below the top,
        // or 3 px in the tall layout. For 100x19 tall this gives QRect(2, 3, 96, 14).
        QCOMPARE(field->textBox()->geometry(), QRect(2, top, given.width() - 4, given.height() - top - 2));
        // Only a request equal to the default 100x17 may produce no Resize signal, since it
        // changes nothing.
        QVERIFY(given == QSize(100, 17) || resizes.count() >= 1);
        if (tall) // the line above the box takes the box's colour
            QCOMPARE(pixel(field, QPoint(given.width() / 2, top - 1)), field->backColor().rgb());
        else
            QCOMPARE(pixel(field, QPoint(given.width() / 2, 1)), field->borderColor().rgb());
    }
}

void ControlsTest::hoverBorderFollowsMouseAndFocus()
{
    auto* field = new TextLineDecimal;
    Form form(field);
    // The palette's Dark colour is what a shown border is drawn in; it must differ from
    // borderColor(), or the pixel checks could not tell a shown border from a hidden one.
    const QRgb shadow = field->palette().color(QPalette::Dark).rgb();
    QVERIFY(shadow != field->borderColor().rgb());
    QSignalSpy over(field, &TextLine::MouseOver), out(field, &TextLine::MouseOut);
    QVERIFY(!field->isBorderShown());
    // Pixel (0, 8) lies on the left edge, so its colour shows which border is being drawn.
    QCOMPARE(pixel(field, QPoint(0, 8)), field->borderColor().rgb());

    QTest::mouseMove(field->textBox(), QPoint(5, 5));
    QTest::mouseMove(field->textBox(), QPoint(9, 6));
    QVERIFY(field->isBorderShown());
    QCOMPARE(pixel(field, QPoint(0, 8)), shadow);
    QCOMPARE(over.count(), 1); // one per entry, however much the mouse moves
    // Moving the mouse out to the other field hides the border and emits MouseOut once.
    QTest::mouseMove(form.other, QPoint(5, 5));
    QVERIFY(!field->isBorderShown());
    QCOMPARE(out.count(), 1);

    // Focus alone shows the border. While the field is focused, a mouse entry still counts as
    // MouseOver, but leaving with the mouse does not hide the border. By the end, entries and
    // exits are two each.
    field->setFocus();
    QVERIFY(field->isBorderShown());
    QTest::mouseMove(field->textBox(), QPoint(5, 5));
    QTest::mouseMove(form.other, QPoint(5, 5));
    QVERIFY(field->isBorderShown()); // stays while the field has focus
    QCOMPARE(over.count(), 2);
    form.other->setFocus();
    QVERIFY(!field->isBorderShown());
    QCOMPARE(out.count(), 2);
}

void ControlsTest::borderAlwaysShownWithoutHoverEffect()
{
    auto* field = new TextLine;
    // The hover effect is switched off before the window is shown, so the border is drawn from the
    // start and ignores both mouse and focus.
    field->setHoverEffect(false);
    Form form(field);
    const QRgb shadow = field->palette().color(QPalette::Dark).rgb();
    QVERIFY(field->isBorderShown());
    QCOMPARE(pixel(field, QPoint(0, 8)), shadow);
    QTest::mouseMove(field->textBox(), QPoint(5, 5));
    QTest::mouseMove(form.other, QPoint(5, 5));
    field->setFocus();
    form.other->setFocus();
    QVERIFY(field->isBorderShown());
    QCOMPARE(pixel(field, QPoint(0, 8)), shadow);
    // Turning the hover effect back on hides the border at once, since neither the mouse nor the
    // focus is on the field.
    field->setHoverEffect(true);
    QVERIFY(!field->isBorderShown());
}

void ControlsTest::buttonLooksTheSameWithFocus()
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* button = new Button(QStringLiteral("Создать"), &window);
    column->addWidget(first);
    column->addWidget(button);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A default-constructed Button is a temporary here, checked only for its default caption.
    QCOMPARE(Button().text(), QStringLiteral("Command1"));
    first->setFocus();
    const QSize size = button->size();
    const QImage before = button->grab().toImage();
    // Tabbing into the button gives it focus without changing its size or a single pixel of its
    // rendering.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QCOMPARE(button->size(), size);
    QCOMPARE(button->grab().toImage(), before);

    // A left click and the Space key each emit Click once.
    QSignalSpy clicks(button, &Button::Click);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
}

void ControlsTest::fieldDestroyedWhileFocused()
{
    // A page closed while the user is typing an amount takes the focused field with it.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new TextLineDecimal(&window);
    column->addWidget(field);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field->textBox(), QStringLiteral("12.5"));
    QVERIFY(field->textBox()->hasFocus());
    QSignalSpy left(field, &TextLine::LostFocus);
    // Deleting the field while its text box has focus must not emit LostFocus, and focus must end
    // on no widget or on the window itself.
    delete field;
    QCOMPARE(left.count(), 0);
    QVERIFY(!QApplication::focusWidget() || QApplication::focusWidget() == &window);
}

void ControlsTest::aCutCellsTooltipShowsItsTextLiterally()
{
    // A kind or comment that looks like markup is the user's text, never read as markup.
    QStandardItemModel model(2, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("<b>Еда</b> и всё, что к ней прилагается")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("Продукты на неделю и на праздники")));
    Grid grid;
    grid.setModel(&model);
    // A 40 px column cuts both texts, so both cells get a tooltip.
    grid.setColumnWidth(0, 40);
    grid.resize(300, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Sends a tooltip help event at the centre of the row's cell, as the viewport would receive on
    // hover; QTRY_COMPARE then retries until the tooltip text matches or times out.
    const auto tipOf = [&](int row) {
        const QRect cell = grid.visualRect(model.index(row, 0));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid.viewport(), &help);
    };
    tipOf(1);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Продукты на неделю и на праздники"));
    tipOf(0);
    // Text with markup characters is escaped and wrapped in a paragraph that keeps white space,
    // while the plain text of row 1 is shown unwrapped.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("<p style=\"white-space:pre\">&lt;b&gt;Еда&lt;/b&gt; и всё, что к ней "
                                                  "прилагается</p>"));
}

namespace {
struct ShownDelegate : GridDelegate {
    using GridDelegate::GridDelegate;
    // initStyleOption is protected in the delegate; this wrapper returns the text the delegate
    // would paint for a cell.
    QString shown(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};
} // namespace

void ControlsTest::figuresShowTheirThousandsGrouped()
{
    // A right-aligned cell is a figure; a left-aligned one is the user's text and stays literal.
    QStandardItemModel model(1, 2);
    auto* name = new QStandardItem(QStringLiteral("Вклад 12345.67"));
    auto* balance = new QStandardItem(QStringLiteral("227397.35 руб."));
    balance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(0, 0, name);
    model.setItem(0, 1, balance);
    Grid grid;
    grid.setModel(&model);
    // The grid installs a GridDelegate itself; a separate ShownDelegate is used to read what such
    // a delegate shows.
    QVERIFY(qobject_cast<GridDelegate*>(grid.itemDelegate()));
    ShownDelegate delegate;
    // U+202F, the narrow no-break space, separates the thousands of the whole part only, so
    // 227397.35 becomes 227, narrow space, 397.35, and the currency suffix is untouched.
    const QString grouped = QStringLiteral("227\u202F397.35 руб.");
    QCOMPARE(delegate.shown(model.index(0, 1)), grouped);
    QCOMPARE(delegate.shown(model.index(0, 0)), QStringLiteral("Вклад 12345.67"));
    QCOMPARE(GridDelegate::shownText(model.index(0, 1)), grouped);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("227397.35 руб.")); // the model stays plain
    // A cut figure's tooltip is the text as shown.
    grid.setColumnWidth(1, 20);
    grid.resize(300, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // With a 20 px column the figure is cut, and cutText returns the grouped text rather than the
    // model's plain one.
    QCOMPARE(grid.cutText(model.index(0, 1)), grouped);
}

void ControlsTest::aGroupedAmountIsAcceptedAsTyped()
{
    // Copied from a grid (narrow no-break space) or typed with plain spaces.
    const struct { QString pasted; qint64 kopecks; } cases[] = {
        {QStringLiteral("227\u202F397.35"), 22739735},
        {QStringLiteral("1 500"), 150000},
        {QStringLiteral("1\u00A0000\u00A0000,5"), 100000050},
        {QStringLiteral("12.5"), 1250},
    };
    // Each text is inserted straight into the text box rather than typed key by key, so the
    // grouping spaces reach the field. For example, 1, no-break space, 000, no-break space, 000,5
    // reads as 100000050 kopecks, and the value must not change on leaving.
    for (const auto& c : cases) {
        auto* field = new TextLineDecimal;
        Form form(field);
        field->setFocus();
        field->textBox()->selectAll();
        field->textBox()->insert(c.pasted);
        QCOMPARE(field->money().kopecks(), c.kopecks);
        form.other->setFocus();
        QCOMPARE(field->money().kopecks(), c.kopecks);
    }
}

void ControlsTest::wheelMovesARowPerNotchAndAPageOtherwise()
{
    // 200 rows are far more than one viewport holds, so a page step cannot hit the end.
    QStandardItemModel model(200, 2);
    for (int r = 0; r < 200; ++r)
        model.setItem(r, 0, new QStandardItem(QString::number(r)));
    Grid grid;
    grid.setModel(&model);
    grid.resize(300, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto top = [&] { return grid.rowAt(0); };
    auto wheel = [&](int distance, QPoint at) {
        QWheelEvent e(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, distance), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &e);
    };
    const QPoint inside(20, 20);
    // A page is the number of rows from the top row to the last visible row; it must exceed 3, so
    // that a page step differs from a row step.
    const int page = grid.rowAt(grid.viewport()->height() - 1) - top();
    QVERIFY(page > 3);
    // A delta of exactly one notch, 120 either way, moves one row: 0 to 1 to 2 and back to 1.
    wheel(-120, inside);
    QCOMPARE(top(), 1);
    wheel(-120, inside);
    QCOMPARE(top(), 2);
    wheel(120, inside);
    QCOMPARE(top(), 1);
    wheel(-40, inside); // a high-resolution wheel's small step: a page
    const int afterPage = top();
    // Paging from row 1 must land within one row of 1 + page.
    QVERIFY(afterPage >= 1 + page - 1 && afterPage <= 1 + page + 1);
    // A delta of 240 is not a single notch either, so it pages back up to row 1.
    wheel(240, inside);
    QCOMPARE(top(), 1);
    wheel(-120, QPoint(20, grid.viewport()->height() + 30)); // not over the rows
    QCOMPARE(top(), 1);
}

void ControlsTest::clickingIntoAFieldSelectsEverything()
{
    // The mouse press that gives the focus must not put the caret into "0.00", or typing 123.45
    // would make 123450.00.
    auto* field = new TextLineDecimal;
    Form form(field);
    field->setText(QStringLiteral("0.00"));
    // The click at x=4 is what gives the field focus, and afterwards all four characters of 0.00
    // must still be selected, so the typed digits replace them.
    QTest::mouseClick(field->textBox(), Qt::LeftButton, {}, QPoint(4, field->textBox()->height() / 2));
    QVERIFY(field->textBox()->hasFocus());
    QCOMPARE(field->selLength(), 4);
    QTest::keyClicks(field->textBox(), QStringLiteral("123.45"));
    QCOMPARE(field->text(), QStringLiteral("123.45"));
    // Once inside, a click places the caret as usual.
    QTest::mouseClick(field->textBox(), Qt::LeftButton, {}, QPoint(2, field->textBox()->height() / 2));
    QCOMPARE(field->selLength(), 0);
}

namespace {
// A date field set to 13.12.2026 with a field after it; refusals are collected.
struct DateForm {
    QWidget window;
    DatePicker* date;
    QLineEdit* next;
    QStringList refusals;
    // The message handler is static on DatePicker and captures this, so the destructor clears it
    // before the form and its refusals list are gone; each refusal is stored as title|text.
    DateForm()
    {
        auto* column = new QVBoxLayout(&window);
        date = new DatePicker(&window);
        // 13.12.2026 supplies the month and year for partial entries, and it is the date a refused
        // entry leaves in place.
        date->setDate(QDate(2026, 12, 13));
        column->addWidget(date);
        next = new QLineEdit(&window);
        column->addWidget(next);
        DatePicker::setMessageHandler([this](QWidget*, const QString& title, const QString& text) {
            refusals << title + QLatin1Char('|') + text;
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        date->setFocus();
    }
    ~DateForm() { DatePicker::setMessageHandler({}); }
};
} // namespace

// Six digits read as day, month and two-digit year, so 010325 gives 1 March 2025; seven digits are
// refused. Non-digit characters separate the parts, a missing month or year comes from the field's
// date, and an empty entry keeps that date. Impossible days such as 29.02.2025 or 31.04 are
// refused, with or without separators.
void ControlsTest::typedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected"); // invalid: refused, the field keeps the focus
    const QDate refused;
    QTest::newRow("leap day with dots") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("leap day without separators") << "29022024" << QDate(2024, 2, 29);
    QTest::newRow("29.02 of a common year") << "29.02.2025" << refused;
    QTest::newRow("29.02 of a common year, digits only") << "29022025" << refused;
    QTest::newRow("31.04") << "31.04.2025" << refused;
    QTest::newRow("31.04, digits only") << "31042025" << refused;
    QTest::newRow("month 13") << "01.13.2025" << refused;
    QTest::newRow("single digits") << "1.3.2025" << QDate(2025, 3, 1);
    QTest::newRow("two-digit year") << "01.03.25" << QDate(2025, 3, 1);
    QTest::newRow("six digits") << "010325" << QDate(2025, 3, 1);
    QTest::newRow("other separators") << "7/3-2025" << QDate(2025, 3, 7);
    QTest::newRow("day and month") << "5.3" << QDate(2026, 3, 5);
    QTest::newRow("day alone") << "5" << QDate(2026, 12, 5);
    QTest::newRow("seven digits") << "2902202" << refused;
    QTest::newRow("nothing typed") << "" << QDate(2026, 12, 13);
}

void ControlsTest::typedDates()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    DateForm form;
    // Keys go to the picker itself, and the Tab is what makes it check the entry.
    QTest::keyClicks(form.date, typed);
    QTest::keyClick(form.date, Qt::Key_Tab);
    if (expected.isValid()) {
        QCOMPARE(form.date->date(), expected);
        QVERIFY(form.refusals.isEmpty());
        QVERIFY(form.next->hasFocus()); // Tab still leaves the field
        QCOMPARE(form.next->text(), QString());
        // An accepted date is shown again as dd.MM.yyyy, whatever form it was typed in.
        QCOMPARE(form.date->text(), expected.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    QCOMPARE(form.date->date(), QDate(2026, 12, 13));
    QCOMPARE(form.refusals.size(), 1);
    // The refusal's title and text must begin with the fixed warning followed by the entry exactly
    // as typed.
    QVERIFY2(form.refusals[0].startsWith(QStringLiteral("Внимание!|Такой даты нет: ") + typed), qPrintable(form.refusals[0]));
    QVERIFY(form.date->hasFocus());
    QCOMPARE(form.next->text(), QString());
    // Mended in place, the date is taken.
    for (qsizetype i = 0; i < typed.size(); ++i)
        QTest::keyClick(form.date, Qt::Key_Backspace);
    // One Backspace per typed character clears the kept entry; after that a valid date passes on
    // Tab without a new refusal.
    QTest::keyClicks(form.date, QStringLiteral("28022024"));
    QTest::keyClick(form.date, Qt::Key_Tab);
    QVERIFY(form.next->hasFocus());
    QCOMPARE(form.date->date(), QDate(2024, 2, 28));
    QCOMPARE(form.refusals.size(), 1);
}

// An editor's Enter shortcut sees the typed date; an impossible one stops it.
void ControlsTest::enterTakesTheTypedDateBeforeTheShortcut()
{
    DateForm form;
    QList<QDate> saved;
    // A window-level Return shortcut records the picker's date each time it fires.
    auto* ok = new QShortcut(QKeySequence(Qt::Key_Return), &form.window);
    QObject::connect(ok, &QShortcut::activated, &form.window, [&] { saved << form.date->date(); });
    QTest::keyClicks(form.date, QStringLiteral("31.04.2025"));
    // Return on an impossible date is consumed by the picker: the shortcut does not fire, one
    // refusal is logged and focus stays in the field.
    QTest::keyClick(form.date, Qt::Key_Return);
    QCOMPARE(form.date->text(), QStringLiteral("31.04.2025")); // shown as typed, to mend
    QVERIFY(saved.isEmpty());
    QCOMPARE(form.refusals.size(), 1);
    QVERIFY(form.date->hasFocus());
    // Escape discards the typed entry and shows the stored date again.
    QTest::keyClick(form.date, Qt::Key_Escape);
    QCOMPARE(form.date->text(), QStringLiteral("13.12.2026"));
    QTest::keyClicks(form.date, QStringLiteral("30042025"));
    // With a valid entry the date is stored before the shortcut runs, so the shortcut records
    // 30.04.2025 rather than the old date.
    QTest::keyClick(form.date, Qt::Key_Return);
    QCOMPARE(saved, QList<QDate>{QDate(2025, 4, 30)});
    QTest::keyClick(form.date, Qt::Key_Down); // the arrows still step the day
    QCOMPARE(form.date->date(), QDate(2025, 4, 29));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot; the moc
// include is needed because ControlsTest is declared in this .cpp file.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
