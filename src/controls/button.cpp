/*
 * A flat QPushButton that re-emits its clicks, keys and mouse events as signals carrying the plain
 * codes of input_codes, and draws its look from one style sheet built from the back colour. The
 * setters store their value and then reapply what depends on it: the back colour rebuilds the
 * style sheet, and the mouse icon reruns setMousePointer. Each event handler emits its signal
 * before it hands the event to QPushButton, so connected slots see every event first.
 */
#include "controls/button.h"

#include "controls/input_codes.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vx::controls {

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setObjectName(QStringLiteral("Button"));
    setAutoDefault(false);
    setMouseTracking(true);
    // Pointer 0 is not in cursorFor's table, so the button starts with the arrow fallback.
    setMousePointer(0);
    connect(this, &QPushButton::clicked, this, &Button::Click);
    applyLook();
}

void Button::setBackColor(const QColor& color)
{
    m_back = color;
    applyLook();
}

void Button::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    setIcon(QIcon(picture));
    // A null picture clears the icon but leaves the last icon size in place.
    if (!picture.isNull())
        setIconSize(picture.size());
}

void Button::setMouseIcon(const QPixmap& icon)
{
    m_mouseIcon = icon;
    // This reruns the pointer mapping, so a pointer of 99 takes up the new picture at once.
    setMousePointer(m_mousePointer);
}

void Button::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    setCursor(cursorFor(pointer, m_mouseIcon, Qt::ArrowCursor));
}

// Pressed and border colours are the back colour darkened by 140, meaning its brightness divided
// by 1.4.
void Button::applyLook()
{
    // The same one-pixel border and no focus outline in every state: focus must not change the look.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; padding: 3px 10px;"
                                 " color: black; outline: none; }"
                                 "QPushButton:pressed { background-color: %2; }"
                                 "QPushButton:disabled { color: #808080; }")
                      .arg(m_back.name(), m_back.darker(140).name()));
}

void Button::keyPressEvent(QKeyEvent* event)
{
    int code = event->key();
    int shift = shiftBits(event->modifiers());
    Q_EMIT KeyDown(code, shift);
    // KeyDown passes the code by reference, so a slot that sets it to 0 swallows the key and
    // QPushButton never sees it.
    if (code == 0) {
        event->accept();
        return;
    }
    // Keys that type nothing, such as the arrows, skip KeyPress.
    if (int ascii = typedCode(*event); ascii != 0) {
        Q_EMIT KeyPress(ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

void Button::keyReleaseEvent(QKeyEvent* event)
{
    int code = event->key();
    int shift = shiftBits(event->modifiers());
    Q_EMIT KeyUp(code, shift);
    QPushButton::keyReleaseEvent(event);
}

void Button::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT MouseDown(buttonBits(event->button()), shiftBits(event->modifiers()), float(event->position().x()),
                     float(event->position().y()));
    QPushButton::mousePressEvent(event);
}

void Button::mouseMoveEvent(QMouseEvent* event)
{
    // Move reports every held button through buttons(), while press and release report only the
    // one that changed.
    Q_EMIT MouseMove(buttonBits(event->buttons()), shiftBits(event->modifiers()), float(event->position().x()),
                     float(event->position().y()));
    QPushButton::mouseMoveEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT MouseUp(buttonBits(event->button()), shiftBits(event->modifiers()), float(event->position().x()),
                   float(event->position().y()));
    QPushButton::mouseReleaseEvent(event);
}

} // namespace vx::controls
