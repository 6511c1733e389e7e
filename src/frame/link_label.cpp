/*
 * Makes a label behave as a link. applyLook recomputes colour, underline and cursor from the
 * hover, focus and enabled state, and each event that changes one of these calls it. A left-button
 * release inside the label emits clicked. So do Enter, Return or Space while the label can take
 * focus.
 */
#include "frame/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vx::frame {

LinkLabel::LinkLabel(const QString& text, QColor normal, QColor hover, bool underlineOnHover, QWidget* parent)
    : QLabel(text, parent), m_normal(normal), m_hover(hover), m_underline(underlineOnHover)
{
    setTextFormat(Qt::PlainText); // links carry account names: shown literally
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyLook();
}

void LinkLabel::setColors(QColor normal, QColor hover)
{
    m_normal = normal;
    m_hover = hover;
    applyLook();
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    m_over = true;
    applyLook();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    m_over = false;
    applyLook();
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::setTabReachable(bool reachable)
{
    setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Keypad Enter carries KeypadModifier, which is masked off here. Any other modifier, such as
    // Shift or Ctrl, passes the key on to QLabel.
    if (focusPolicy() != Qt::NoFocus && isEnabled() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    // Focus counts as hover in applyLook, so gaining or losing focus changes the look.
    applyLook();
    QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    applyLook();
    QLabel::focusOutEvent(event);
}

void LinkLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        applyLook();
    QLabel::changeEvent(event);
}

void LinkLabel::applyLook()
{
    const bool hot = (m_over || hasFocus()) && isEnabled();
    // A disabled link always takes m_disabled. An enabled one takes m_hover while hovered or
    // focused, and m_normal otherwise.
    const QColor c = !isEnabled() ? m_disabled : (hot ? m_hover : m_normal);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont f = font();
    if (m_underline) // a link that is not underlined on hover keeps the underline it was given
        f.setUnderline(hot);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    // Also set in the Disabled group, so a disabled label shows m_disabled rather than the style's
    // greyed colour.
    p.setColor(QPalette::Disabled, QPalette::WindowText, c);
    setPalette(p);
}

} // namespace vx::frame
