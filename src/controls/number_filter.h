#pragma once

#include <QString>

// The rules of the numeric fields as plain functions, so they are tested without a window.
namespace vx::controls {

struct NumberRules {
    QChar separator = u'.'; // the decimal separator in force
    bool commaKey = true;   // "," may be typed as well as "." (amount fields)
    int maxDecimals = 2;    // digits allowed after the separator; negative for no limit
};

// The keystroke filter: the typed character code, the text before the key and the caret (the
// selection start). Returns the code to let through, a separator key rewritten to the separator
// in force, or 0 to discard the key. Digits, the separator keys and Backspace pass; a separator
// key is refused when the text already holds the separator; with maxDecimals digits after the
// separator nothing but Backspace is accepted at or after the separator's position.
int Only_Number(int keyAscii, const QString& text, int selStart, const NumberRules& rules);

// Whether the text is a number written with this separator.
bool convertsToNumber(const QString& text, QChar separator);
// The text itself when it is a number; else the text without the spaces grouping its digits when
// that is a number ("227 397.35"); else the text with "." and "," exchanged once when that is
// a number; else "0".
QString repairedNumber(const QString& text, QChar separator);
// The value of a repaired text; 0 for anything else.
double numberValue(const QString& text, QChar separator);
// "#0.00": at least one integer digit and two decimals, up to maxDecimals when more are written,
// no grouping, the given separator. 5 gives "5.00", 12.5 gives "12.50".
QString formatAmount(const QString& text, QChar separator, int maxDecimals = 2);

} // namespace vx::controls
