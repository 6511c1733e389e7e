#pragma once

#include "controls/number_filter.h"
#include "store/money.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QLineEdit;

namespace vx::controls {

namespace detail { class TextBox; }

// TextLine: the flat single-line text field of every editor. A borderless text box txtText on a
// surface painted in BorderColor, with a thin sunken border drawn while the mouse is over the
// field or it has focus (HoverEffect), or always (HoverEffect false). 17 px high (compact) or at
// least 19 px (tall), at least 10 px wide.
//
// Key and mouse events reach the container as signals; KeyDown, KeyPress and KeyUp pass their
// codes by reference, so a slot connected directly may change them or cancel the key with 0.
// Key codes are Qt::Key values, the typed character its code (Backspace 8, Enter 13), shift bits
// Shift 1, Ctrl 2, Alt 4, mouse buttons left 1, right 2, middle 4, positions in pixels.
class TextLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ textFont WRITE setTextFont)
    Q_PROPERTY(bool Locked READ isLocked WRITE setLocked)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
    Q_PROPERTY(QPixmap MouseIcon READ mouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int SelLength READ selLength WRITE setSelLength)
    Q_PROPERTY(int SelStart READ selStart WRITE setSelStart)
    Q_PROPERTY(QString SelText READ selText WRITE setSelText)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString ToolTipText READ toolTipText WRITE setToolTipText)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(bool HoverEffect READ hoverEffect WRITE setHoverEffect)

public:
    explicit TextLine(QWidget* parent = nullptr);
    ~TextLine() override;

    QColor backColor() const;
    void setBackColor(const QColor& color);
    QColor foreColor() const;
    void setForeColor(const QColor& color);
    QFont textFont() const;
    void setTextFont(const QFont& font);
    bool isLocked() const;
    void setLocked(bool locked);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length); // 0: no limit
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    QPixmap mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& icon);
    int selLength() const;
    void setSelLength(int length);
    int selStart() const; // the selection's start, else the caret
    void setSelStart(int start);
    QString selText() const;
    void setSelText(const QString& text);
    QString text() const;
    void setText(const QString& text);
    QString toolTipText() const;
    void setToolTipText(const QString& text);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool hoverEffect() const { return m_hoverEffect; }
    void setHoverEffect(bool on);

    void Refresh();

    // The sunken border (lines 0–3) and the tall layout with its top line in the box's colour.
    bool isBorderShown() const { return m_borderShown; }
    bool isTallLayout() const { return m_tall; }
    QLineEdit* textBox() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void change();
    void Resize();
    void MouseOver();
    void MouseOut();
    // The field as a whole takes or loses the keyboard focus.
    void GotFocus();
    void LostFocus();

protected:
    // The character to type for a key the container let through; 0 discards it.
    virtual int filterKey(int keyAscii, const QString& textBefore, int selStart);
    // After "change" has been raised for a new text.
    virtual void textChangedHook() {}
    // After the field has lost the focus and its border.
    virtual void leftHook() {}
    // Replaces the text and puts the caret at its end.
    void replaceText(const QString& text);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class detail::TextBox;
    void mouseOverStep();
    void mouseOutStep();
    void boxFocusIn();
    void boxFocusOut();
    void boxMouseMoved();
    void boxLeft();
    void layoutBox();

    detail::TextBox* m_box;
    QColor m_borderColor;
    QPixmap m_mouseIcon;
    int m_mousePointer = 0;
    int m_maxLength = 0;
    bool m_hoverEffect = true;
    bool m_borderShown = false;
    bool m_hasFocus = false;
    bool m_mouseInside = false;
    bool m_tall = false;
};

// The shared part of the two numeric fields: the keystroke filter and the repair of any text that
// is not a number to a number ("" and a lone separator become "0").
class NumberLine : public TextLine {
    Q_OBJECT
    Q_PROPERTY(QChar DecimalSeparator READ decimalSeparator WRITE setDecimalSeparator)

public:
    QChar decimalSeparator() const { return m_rules.separator; }
    // "." in this program; "," is kept working for a field told otherwise.
    void setDecimalSeparator(QChar separator);
    // Safe reading of the text; 0 for anything that is not a number.
    double value() const;

protected:
    NumberLine(NumberRules rules, QWidget* parent);
    int filterKey(int keyAscii, const QString& textBefore, int selStart) override;
    void textChangedHook() override;
    NumberRules m_rules;
};

// TextLineDecimal: the right-aligned amount field. Digits and one separator; at most MaxDecimals
// digits after it; shown as "#0.00" once the field is left.
class TextLineDecimal : public NumberLine {
    Q_OBJECT
    Q_PROPERTY(int MaxDecimals READ maxDecimals WRITE setMaxDecimals)

public:
    explicit TextLineDecimal(QWidget* parent = nullptr);
    int maxDecimals() const { return m_rules.maxDecimals; }
    void setMaxDecimals(int digits); // 2 for amounts, 6 for exchange rates
    // The amount to the kopeck.
    store::Money money() const;
    // Shows the amount as "#0.00".
    void setMoney(store::Money amount);
    void setValue(double value);

protected:
    void leftHook() override;
};

// TextLineNumber: the same filter without the decimals limit, the formatting and the right
// alignment; "," cannot be typed.
class TextLineNumber : public NumberLine {
    Q_OBJECT
public:
    explicit TextLineNumber(QWidget* parent = nullptr);
};

} // namespace vx::controls
