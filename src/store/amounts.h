#pragma once

#include "store/money.h"

#include <QDate>
#include <QString>

// The program's own regional formats: "." as decimal point, dd.MM.yyyy dates, Russian month
// names. The user's system settings are never consulted or changed.
namespace vx::store {

// Whether the text is a number in the program's format: optional sign, digits, "." fraction.
bool isPlainNumber(const QString& text);

// The text itself if it is a number; else the text with its first "." turned into "," (or its
// first "," into ".") if that is a number; else the fallback (an empty fallback counts as "0").
QString Safe_Number(const QString& text, const QString& fallback = QStringLiteral("0"));
// Safe_Number read as a value.
double safeNumberValue(const QString& text, double fallback = 0.0);

// The last day of the month: the first of 31, 30, 29, 28 that forms a real date.
int DaysInMonth(int month, int year);

// amount × rate of its currency ÷ rate of the target, rounded to the kopeck. Rates at full
// precision.
Money convert(Money amount, double rateFrom, double rateTo);
// The same for a figure a report shows or adds up: a result past the 64-bit counter throws
// StoreError(sumOverflowMessage()) where convert stops at the largest amount of its sign.
Money convertChecked(Money amount, double rateFrom, double rateTo);

// The narrow no-break space that groups thousands of an amount on screen.
inline constexpr char16_t kGroupSpace = u'\u202F';

// Amounts as the screen shows them: in every amount of the text ("#0.00", alone or with its sign,
// in a line of several) the integer digits are grouped by thousands with kGroupSpace,
// "227397.35 руб." becomes "227 397.35 руб.". Dates, rates with more decimals and other numbers
// are left as they are. Documents and CSV keep the plain amount text.
QString shownAmounts(const QString& text);
// The reverse for typed or pasted input: the group spaces (narrow, no-break or plain) between
// digits taken out, "227 397.35" becomes "227397.35". Other text is returned unchanged.
QString ungroupedNumber(const QString& text);

// A rate as shown: up to 6 decimals, trailing zeros dropped but at least 2 kept.
QString rateText(double rate);

// "dd.MM.yyyy"
QString shortDate(const QDate& date);
// Days left as the registers and reports show them: "12 д.", "-3 д." when past.
QString daysText(qint64 days);
// "dd mmmm yyyy" with the Russian month name in the genitive: "05 марта 2004".
QString longDate(const QDate& date);
QString monthName(int month);          // nominative: "Март"
QString monthNameGenitive(int month);  // "марта"

// Dates are stored as ISO text "yyyy-MM-dd".
QString isoDate(const QDate& date);
QDate fromIsoDate(const QString& text);

// The stored value that means "no return date" (1 January 2001).
inline QDate noReturnDate() { return QDate(2001, 1, 1); }

} // namespace vx::store
