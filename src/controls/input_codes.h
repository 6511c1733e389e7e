#pragma once

#include <QCursor>
#include <QPixmap>

class QKeyEvent;
class QMouseEvent;

// The codes the controls hand to their containers with key and mouse events: the typed
// character as a number, the shift keys and mouse buttons as bit sets.
namespace vx::controls {

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;

// Shift 1, Ctrl 2, Alt 4.
int shiftBits(Qt::KeyboardModifiers modifiers);
// Left 1, right 2, middle 4.
int buttonBits(Qt::MouseButtons buttons);

// The character a key types: printable characters, Backspace 8, Enter 13, Esc 27 and Ctrl with a
// letter 1–26. 0 for keys that type nothing (arrows, Delete, function keys).
int typedCode(const QKeyEvent& event);
// A key event typing the given character in place of the original one.
QKeyEvent retyped(const QKeyEvent& original, int code);

// The pointer for a MousePointer number: 0 the widget's own, 1 arrow, 2 cross, 3 I-beam,
// 5 and 15 size-all, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up arrow, 11 wait, 12 forbidden,
// 13 busy, 14 what's this, 99 the MouseIcon picture. fallback for 0 and unknown numbers.
QCursor cursorFor(int mousePointer, const QPixmap& mouseIcon, const QCursor& fallback);

} // namespace vx::controls
