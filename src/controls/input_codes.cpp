/*
 * Translates Qt input into the plain integer codes the controls' signals carry: modifier and
 * button flags become small bit sets, a key press becomes the character it types, and retyped
 * turns such a code back into a key event. cursorFor maps the MousePointer numbers to Qt cursors.
 */
#include "controls/input_codes.h"

#include <QKeyEvent>

namespace vx::controls {

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    // For example, Shift with Ctrl gives 1 | 2 = 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int buttonBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int typedCode(const QKeyEvent& event)
{
    // These keys come first because their text is a control character, which the isPrint test
    // below would reject.
    switch (event.key()) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Escape: return kKeyEscape;
    default: break;
    }
    // Qt's letter keys are contiguous, so Ctrl+A gives 1 and Ctrl+C gives 3.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    const QString text = event.text();
    // Any other key whose text is empty or not printable gives 0.
    if (text.size() == 1 && text[0].isPrint())
        return text[0].unicode();
    return 0;
}

QKeyEvent retyped(const QKeyEvent& original, int code)
{
    const QChar c{char16_t(code)};
    // Qt's key codes for letters are the uppercase ASCII codes, so 'a' gives Key_A (65).
    // Characters outside ASCII get Key_unknown and are carried only by the text. Shift is the only
    // modifier that is kept.
    const int key = c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown);
    return QKeyEvent(original.type(), key, original.modifiers() & Qt::ShiftModifier, QString(c));
}

QCursor cursorFor(int mousePointer, const QPixmap& mouseIcon, const QCursor& fallback)
{
    switch (mousePointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    // With 99 but no icon set, the fallback is used.
    case 99: return mouseIcon.isNull() ? fallback : QCursor(mouseIcon);
    default: return fallback;
    }
}

} // namespace vx::controls
