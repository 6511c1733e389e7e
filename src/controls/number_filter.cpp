/*
 * Applies the numeric fields' rules to plain strings: Only_Number filters one keystroke,
 * repairedNumber and numberValue read a text, and formatAmount writes it back as an amount. For
 * checking, every text is first brought to point form by swapping '.' and ',' whenever the
 * separator in force is ',', tested with the store's number functions, and swapped back for
 * display. With ',' in force, "1234,5" is checked as "1234.5".
 */
#include "controls/number_filter.h"

#include "controls/input_codes.h"
#include "store/amounts.h"

#include <algorithm>
#include <cmath>

namespace vx::controls {

namespace {
// The text as the program's own number format ("." as point) reads it.
QString withPoint(const QString& text, QChar separator)
{
    if (separator == u'.')
        return text;
    QString swapped = text;
    for (QChar& c : swapped)
        c = c == u'.' ? u',' : c == u',' ? u'.' : c;
    return swapped;
}

QString withSeparator(const QString& pointText, QChar separator)
{
    return withPoint(pointText, separator); // the exchange is its own inverse
}
} // namespace

int Only_Number(int keyAscii, const QString& text, int selStart, const NumberRules& rules)
{
    // '.' always counts as a separator key, while ',' counts only when commaKey is set.
    const bool separatorKey = keyAscii == u'.' || (rules.commaKey && keyAscii == u',');
    const bool digit = keyAscii >= u'0' && keyAscii <= u'9';
    if (!digit && !separatorKey && keyAscii != kKeyBackspace)
        return 0;
    if (separatorKey) {
        // A second separator would make the text no number at all, and the repair would wipe it.
        if (text.contains(rules.separator) || rules.maxDecimals == 0)
            return 0;
        // A ',' typed into a '.' field is entered as '.', and the reverse.
        keyAscii = rules.separator.unicode();
    }
    // Backspace, and any key in a field without a decimal limit, pass without the position check.
    if (rules.maxDecimals < 0 || keyAscii == kKeyBackspace)
        return keyAscii;
    const int n = rules.maxDecimals;
    const int length = int(text.size());
    // The guard is the character n+1 from the end, where the separator stands once n decimals are
    // typed. With n=2 and "12.34" it is text[2], the '.'. With a text of n characters or fewer,
    // such as ".5", it is text[0].
    const QChar guard = length > n ? text[length - n - 1] : length > 0 ? text[0] : QChar();
    // With "12.34" and n=2, length - n is 3: a caret at 0 to 2 still adds whole digits, while a
    // caret at 3 or beyond is refused.
    if (guard != rules.separator || selStart < length - n)
        return keyAscii;
    return 0;
}

bool convertsToNumber(const QString& text, QChar separator)
{
    // In a ',' field any '.' is refused before the swap.
    if (separator != u'.' && text.contains(u'.'))
        return false;
    return store::isPlainNumber(withPoint(text, separator));
}

QString repairedNumber(const QString& text, QChar separator)
{
    if (convertsToNumber(text, separator))
        return text;
    // An amount copied from the screen carries its thousands grouped: "227 397.35".
    const QString ungrouped = store::ungroupedNumber(text);
    if (convertsToNumber(ungrouped, separator))
        return ungrouped;
    // As a last resort, store::Safe_Number is given the point form with "0" as its fallback, and
    // the result goes back to the field's separator.
    return withSeparator(store::Safe_Number(withPoint(ungrouped, separator), QStringLiteral("0")), separator);
}

double numberValue(const QString& text, QChar separator)
{
    if (!convertsToNumber(text, separator))
        return 0.0;
    return withPoint(text, separator).trimmed().toDouble();
}

QString formatAmount(const QString& text, QChar separator, int maxDecimals)
{
    const int most = std::max(2, maxDecimals);
    QString plain = withPoint(repairedNumber(text, separator), separator).trimmed();
    const bool negative = plain.startsWith(u'-');
    // The sign is set aside so that the zero stripping below works on digits alone; a '+' is
    // simply dropped.
    if (negative || plain.startsWith(u'+'))
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    if (fraction.size() > most) {
        // More digits than the field keeps (pasted text): round through the value.
        const double v = std::round(plain.toDouble() * std::pow(10.0, most)) / std::pow(10.0, most);
        const QString rounded = QString::number(v, 'f', most);
        whole = rounded.section(u'.', 0, 0);
        fraction = rounded.section(u'.', 1);
    }
    // Leading zeros go, so "007.5" gives a whole part of "7".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Trailing zeros beyond two are trimmed: "1.2500" keeps "25". A single "5" is then padded to
    // "50".
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    fraction = fraction.leftJustified(2, u'0');
    // A value that is all zeros loses its minus, so "-0.001" with two decimals gives "0.00".
    const bool zero = std::all_of(whole.begin(), whole.end(), [](QChar c) { return c == u'0'; }) &&
                      std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    return (negative && !zero ? QStringLiteral("-") : QString()) + whole + separator + fraction;
}

} // namespace vx::controls
