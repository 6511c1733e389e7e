/*
 * Implements the flat text field. An inner QLineEdit subclass forwards its keys, mouse and focus
 * to the owning TextLine, which raises them as signals. TextLine also tracks hover and focus to
 * decide when the sunken border is painted. A typed character passes the container's KeyPress slot
 * and then the virtual filterKey before the edit sees it, so it may be dropped or replaced.
 * NumberLine filters keys by its NumberRules and repairs text that is not a number after each
 * change. TextLineDecimal also reformats the amount when the field loses focus.
 */
#include "controls/text_line.h"

#include "controls/input_codes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace vx::controls {

namespace {
// Heights up to 17 px use the compact layout; taller ones are raised to at least 19 px in
// resizeEvent.
constexpr int kCompactHeight = 17;
constexpr int kTallHeight = 19;
constexpr int kMinWidth = 10;

// Window switches and context menus take the focus only for a moment: the field stays entered.
bool passingFocus(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

namespace detail {

// txtText: reports its keys, mouse and focus to the field around it.
class TextBox : public QLineEdit {
public:
    explicit TextBox(TextLine* owner) : QLineEdit(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("txtText"));
        setFrame(false);
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The code and shift bits are copies a directly connected KeyDown slot may change; a code
        // set to 0 swallows the key before the edit or KeyPress sees it.
        int code = event->key();
        int shift = shiftBits(event->modifiers());
        Q_EMIT m_owner->KeyDown(code, shift);
        if (code == 0) {
            event->accept();
            return;
        }
        const int typed = typedCode(*event);
        if (typed == 0 || typed == kKeyReturn || typed == kKeyEscape) {
            // Keys that type nothing go their usual way; Enter and Esc on to the dialog's buttons.
            QLineEdit::keyPressEvent(event);
            return;
        }
        // A copy, so the KeyPress slot and then filterKey may change or clear it while typed keeps
        // the original for the comparison below.
        int ascii = typed;
        Q_EMIT m_owner->KeyPress(ascii);
        if (ascii != 0)
            ascii = m_owner->filterKey(ascii, text(), m_owner->selStart());
        if (ascii == 0) {
            event->accept();
            return;
        }
        // An unchanged character keeps the original event. A changed one is sent as a new event
        // built from the new code, e.g. a slot turning 'a' (97) into 'A' (65) types "A".
        if (ascii == typed) {
            QLineEdit::keyPressEvent(event);
        } else {
            QKeyEvent replacement = retyped(*event, ascii);
            QLineEdit::keyPressEvent(&replacement);
        }
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        int code = event->key();
        int shift = shiftBits(event->modifiers());
        Q_EMIT m_owner->KeyUp(code, shift);
        QLineEdit::keyReleaseEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPointF p = event->position();
        Q_EMIT m_owner->MouseDown(buttonBits(event->button()), shiftBits(event->modifiers()), float(p.x()),
                                  float(p.y()));
        QLineEdit::mousePressEvent(event);
        if (m_selectAllOnClick)
            selectAll(); // the press that brought the focus would otherwise place the caret
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPointF p = event->position();
        QLineEdit::mouseReleaseEvent(event);
        // std::exchange clears the flag while testing it, so only the first release after a
        // click-focus reselects the text.
        if (std::exchange(m_selectAllOnClick, false))
            selectAll();
        Q_EMIT m_owner->MouseUp(buttonBits(event->button()), shiftBits(event->modifiers()), float(p.x()),
                                float(p.y()));
        // Click needs a left release inside the box; a drag that ends outside raises MouseUp but
        // no Click.
        if (event->button() == Qt::LeftButton && rect().contains(p.toPoint()))
            Q_EMIT m_owner->Click();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseDoubleClickEvent(event);
        Q_EMIT m_owner->DblClick();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF p = event->position();
        Q_EMIT m_owner->MouseMove(buttonBits(event->buttons()), shiftBits(event->modifiers()), float(p.x()),
                                  float(p.y()));
        // While the click that brought the focus is held, dragging is not passed on, so it cannot
        // shrink the full selection.
        if (!m_selectAllOnClick)
            QLineEdit::mouseMoveEvent(event);
        m_owner->boxMouseMoved();
    }

    void enterEvent(QEnterEvent* event) override
    {
        QLineEdit::enterEvent(event);
        m_owner->boxMouseMoved();
    }

    void leaveEvent(QEvent* event) override
    {
        QLineEdit::leaveEvent(event);
        m_owner->boxLeft();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // Only a mouse focus arms the select-all; Tab or programmatic focus disarms it.
        m_selectAllOnClick = event->reason() == Qt::MouseFocusReason;
        // When a window switch or popup returns the focus to a field still marked focused,
        // boxFocusIn does not run again, so GotFocus is not raised twice.
        if (!passingFocus(event->reason()) || !m_owner->m_hasFocus)
            m_owner->boxFocusIn();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Focus lost to a popup or another window leaves the field marked focused, with its border
        // and without LostFocus.
        if (!passingFocus(event->reason()))
            m_owner->boxFocusOut();
    }

private:
    // The owning field; the box is its child and is deleted first in the field's destructor.
    TextLine* m_owner;
    bool m_selectAllOnClick = false; // entered by a click: keep everything selected through it
};

} // namespace detail

TextLine::TextLine(QWidget* parent)
    : QWidget(parent), m_box(new detail::TextBox(this)), m_borderColor(palette().color(QPalette::Button))
{
    setObjectName(QStringLiteral("TextLine"));
    // Focus given to the field goes to the box, and the field takes the box's policy so it can be
    // tabbed to.
    setFocusProxy(m_box);
    setFocusPolicy(m_box->focusPolicy());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(kMinWidth, kCompactHeight);
    // Every text change, typed or set, raises change first and then the subclass hook; a hook that
    // replaces the text re-enters this lambda.
    connect(m_box, &QLineEdit::textChanged, this, [this] {
        Q_EMIT change();
        textChangedHook();
    });
    // layoutBox is called directly so the box has its geometry before any resize event arrives.
    resize(100, kCompactHeight);
    layoutBox();
}

TextLine::~TextLine()
{
    // The box goes first: a field destroyed while it has the focus loses it on the way down, and
    // that focus-out must not reach a field that is already half taken apart.
    setFocusProxy(nullptr);
    delete m_box;
}

QLineEdit* TextLine::textBox() const { return m_box; }

QColor TextLine::backColor() const { return m_box->palette().color(QPalette::Base); }

void TextLine::setBackColor(const QColor& color)
{
    QPalette p = m_box->palette();
    p.setColor(QPalette::Base, color);
    // Window is set too, so the box's auto-filled background matches its Base colour.
    p.setColor(QPalette::Window, color);
    m_box->setPalette(p);
    update(); // the tall layout's top line takes the box's colour
}

QColor TextLine::foreColor() const { return m_box->palette().color(QPalette::Text); }

void TextLine::setForeColor(const QColor& color)
{
    QPalette p = m_box->palette();
    p.setColor(QPalette::Text, color);
    m_box->setPalette(p);
}

QFont TextLine::textFont() const { return m_box->font(); }
void TextLine::setTextFont(const QFont& font) { m_box->setFont(font); }
bool TextLine::isLocked() const { return m_box->isReadOnly(); }
void TextLine::setLocked(bool locked) { m_box->setReadOnly(locked); }

void TextLine::setMaxLength(int length)
{
    // Negative lengths become 0, meaning no limit, and the box then gets 32767, e.g. -5 stores 0.
    m_maxLength = std::max(0, length);
    m_box->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TextLine::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    m_box->setCursor(cursorFor(pointer, m_mouseIcon, Qt::IBeamCursor));
}

void TextLine::setMouseIcon(const QPixmap& icon)
{
    m_mouseIcon = icon;
    // Reapplies the current pointer so the new icon takes effect at once.
    setMousePointer(m_mousePointer);
}

int TextLine::selLength() const { return int(m_box->selectedText().size()); }

void TextLine::setSelLength(int length)
{
    // The length is clamped to what lies after the start, e.g. text of 5, start 3, length 10
    // selects 2 characters; a negative length selects none.
    m_box->setSelection(selStart(), std::clamp(length, 0, int(m_box->text().size()) - selStart()));
}

int TextLine::selStart() const
{
    // QLineEdit reports selectionStart as -1 without a selection, hence the caret fallback.
    return m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
}

void TextLine::setSelStart(int start) { m_box->setCursorPosition(start); }
QString TextLine::selText() const { return m_box->selectedText(); }
// insert replaces the current selection, if any, with the text.
void TextLine::setSelText(const QString& text) { m_box->insert(text); }
QString TextLine::text() const { return m_box->text(); }
void TextLine::setText(const QString& text) { m_box->setText(text); }
QString TextLine::toolTipText() const { return m_box->toolTip(); }
void TextLine::setToolTipText(const QString& text) { m_box->setToolTip(text); }

void TextLine::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void TextLine::setHoverEffect(bool on)
{
    m_hoverEffect = on;
    // With the effect off the border is always painted; with it on it stays hidden until the mouse
    // or the focus brings it.
    m_borderShown = !on;
    update();
}

void TextLine::Refresh() { m_box->update(); }

// The default lets every key through unchanged.
int TextLine::filterKey(int keyAscii, const QString&, int) { return keyAscii; }

void TextLine::replaceText(const QString& text)
{
    m_box->setText(text);
    // Moves the caret to the end without selecting.
    m_box->end(false);
}

QSize TextLine::sizeHint() const { return QSize(100, kCompactHeight); }
QSize TextLine::minimumSizeHint() const { return QSize(kMinWidth, kCompactHeight); }

void TextLine::mouseOverStep()
{
    // MouseOver is raised every time; only the border depends on the hover effect.
    Q_EMIT MouseOver();
    if (m_hoverEffect) {
        m_borderShown = true;
        update();
    }
}

void TextLine::mouseOutStep()
{
    Q_EMIT MouseOut();
    if (m_hoverEffect) {
        m_borderShown = false;
        update();
    }
}

void TextLine::boxFocusIn()
{
    // Taking the focus counts as the mouse coming over, so MouseOver is raised and the border
    // shown.
    mouseOverStep();
    m_hasFocus = true;
    m_box->selectAll();
    Q_EMIT GotFocus();
}

void TextLine::boxFocusOut()
{
    m_hasFocus = false;
    // Both flags are cleared before the border goes, so the next movement over the field raises
    // MouseOver again even if the pointer never left.
    m_mouseInside = false;
    mouseOutStep();
    // Runs after the border is hidden and before LostFocus, so LostFocus handlers see any
    // reformatted text.
    leftHook();
    Q_EMIT LostFocus();
}

// One MouseOver per entry and one MouseOut per exit; while the field has focus the border stays.
void TextLine::boxMouseMoved()
{
    if (m_hasFocus || m_mouseInside)
        return;
    m_mouseInside = true;
    mouseOverStep();
}

void TextLine::boxLeft()
{
    if (m_hasFocus || !m_mouseInside)
        return;
    m_mouseInside = false;
    mouseOutStep();
}

void TextLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resize is raised before the size is corrected below.
    Q_EMIT Resize();
    const int w = std::max(kMinWidth, width());
    // Heights up to 17 snap to 17 and taller ones to at least 19: 12 becomes 17, 18 becomes 19, 25
    // stays 25.
    const int h = height() <= kCompactHeight ? kCompactHeight : std::max(kTallHeight, height());
    if (QSize(w, h) != size())
        resize(w, h); // a fixed size from the container may keep it as it is
    layoutBox();
}

void TextLine::layoutBox()
{
    // Taken from the actual height, so a container that keeps the field at 18 px still gets the
    // tall layout.
    m_tall = height() > kCompactHeight;
    const int top = m_tall ? 3 : 2;
    // The box is inset 2 px at the sides and bottom and 2 or 3 px at the top: 100×17 gives a 96×13
    // box at (2,2), 100×19 a 96×14 box at (2,3).
    m_box->setGeometry(2, top, width() - 4, height() - top - 2);
    update();
}

void TextLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The margins around the box show this surface in the border colour.
    p.fillRect(rect(), m_borderColor);
    const int w = width(), h = height();
    if (m_tall)
        p.fillRect(2, m_box->y() - 1, m_box->width(), 1, backColor());
    if (!m_borderShown)
        return;
    // Dark on the left and top and light on the right and bottom give the sunken look.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    p.fillRect(0, 0, 1, h, shadow);     // left
    p.fillRect(0, 0, w - 1, 1, shadow); // top
    p.fillRect(w - 1, 0, 1, h, light);  // right
    p.fillRect(1, h - 1, w - 2, 1, light); // bottom
}

// ---- numeric fields -------------------------------------------------------------------------

NumberLine::NumberLine(NumberRules rules, QWidget* parent) : TextLine(parent), m_rules(rules)
{
    textChangedHook(); // the empty text becomes "0"
}

void NumberLine::setDecimalSeparator(QChar separator)
{
    m_rules.separator = separator;
    // Rechecks the current text under the new separator, which may repair it.
    textChangedHook();
}

double NumberLine::value() const { return numberValue(text(), m_rules.separator); }

int NumberLine::filterKey(int keyAscii, const QString& textBefore, int selStart)
{
    return Only_Number(keyAscii, textBefore, selStart, m_rules);
}

void NumberLine::textChangedHook()
{
    const QString now = text();
    // Text that already converts is left alone, which also ends the re-entry caused by replaceText
    // below.
    if (convertsToNumber(now, m_rules.separator))
        return;
    // A lone separator is the start of a fraction: ".5" is meant as 0.5.
    const QString repaired = now == QString(m_rules.separator) ? QStringLiteral("0") + m_rules.separator
                                                                : repairedNumber(now, m_rules.separator);
    // Setting the text raises change and this hook again; the hook returns once the text converts.
    replaceText(repaired);
    if (repaired == QLatin1String("0") && textBox()->hasFocus())
        textBox()->selectAll(); // the next digit replaces the stand-in zero
}

TextLineDecimal::TextLineDecimal(QWidget* parent) : NumberLine(NumberRules{}, parent)
{
    setObjectName(QStringLiteral("TextLineDecimal"));
    // Right alignment keeps the digits of stacked amount fields lined up.
    textBox()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Negative counts become 0.
void TextLineDecimal::setMaxDecimals(int digits) { m_rules.maxDecimals = std::max(0, digits); }

store::Money TextLineDecimal::money() const
{
    // The field's separator becomes '.' and the text is trimmed before parsing; when parsing
    // fails, the double from value() is converted instead.
    const QString plain = repairedNumber(text(), m_rules.separator).replace(m_rules.separator, u'.');
    if (auto exact = store::Money::parse(plain.trimmed()))
        return *exact;
    return store::Money::fromDouble(value());
}

void TextLineDecimal::setMoney(store::Money amount)
{
    // Money's text uses '.', which is swapped for the field's separator.
    setText(QString(amount.text()).replace(u'.', m_rules.separator));
}

void TextLineDecimal::setValue(double value)
{
    // Printed with at least two decimals using '.', e.g. 3 with MaxDecimals 6 as "3.000000", then
    // passed to formatAmount with '.' as separator before the field's own separator is put in.
    setText(formatAmount(QString::number(value, 'f', std::max(2, maxDecimals())), u'.', maxDecimals())
                .replace(u'.', m_rules.separator));
}

void TextLineDecimal::leftHook()
{
    const QString formatted = formatAmount(text(), m_rules.separator, maxDecimals());
    // Replaced only when different, so an already formatted text raises no change.
    if (formatted != text())
        replaceText(formatted);
}

TextLineNumber::TextLineNumber(QWidget* parent) : NumberLine(NumberRules{u'.', false, -1}, parent)
{
    setObjectName(QStringLiteral("TextLineNumber"));
}

} // namespace vx::controls
