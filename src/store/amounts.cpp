/*
 * Helpers for numbers typed as text, currency conversion between rates, and Russian-style rate,
 * month and date text. The number helpers accept one decimal separator, swapping a comma for a
 * dot. The conversions scale kopecks in long double and round through Money. The date helpers
 * return empty text for out-of-range months and invalid dates.
 */
#include "store/amounts.h"

#include "file/error.h"
#include "store/limits.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vx::store {

bool isPlainNumber(const QString& text)
{
    // This accepts "12", "12.", ".5" and "-3.25" with blanks around them. It rejects "1,5", "1e3"
    // and an empty or blank text.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-+]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    return re.match(text).hasMatch();
}

QString Safe_Number(const QString& text, const QString& fallback)
{
    // An empty fallback becomes "0", so the result is never empty.
    const QString fb = fallback.isEmpty() ? QStringLiteral("0") : fallback;
    if (isPlainNumber(text))
        return text;
    QString changed = text;
    // For example, "1,5" has no dot, so its comma becomes a dot and "1.5" is returned. Only the
    // first separator found is swapped.
    if (const int dot = text.indexOf(QLatin1Char('.')); dot >= 0)
        changed[dot] = QLatin1Char(',');
    else if (const int comma = text.indexOf(QLatin1Char(',')); comma >= 0)
        changed[comma] = QLatin1Char('.');
    else
        return fb;
    return isPlainNumber(changed) ? changed : fb;
}

double safeNumberValue(const QString& text, double fallback)
{
    bool ok = false;
    // The fallback "x" is never a number, so ok is false exactly when the text could not be read,
    // and the numeric fallback is used.
    const double value = Safe_Number(text, QStringLiteral("x")).trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

int DaysInMonth(int month, int year)
{
    // The first day valid for that month is its length: February of a leap year gives 29. An
    // invalid month gives 0.
    for (int day : {31, 30, 29, 28})
        if (QDate::isValid(year, month, day))
            return day;
    return 0;
}

Money convert(Money amount, double rateFrom, double rateTo)
{
    if (rateTo == 0.0)
        return amount;
    // For example, 10000 kopecks from rate 90 to rate 1 gives 900000 kopecks. A zero target rate
    // returns the amount unconverted.
    return Money::fromRoundedKopecks(static_cast<long double>(amount.kopecks()) * rateFrom / rateTo);
}

Money convertChecked(Money amount, double rateFrom, double rateTo)
{
    if (rateTo == 0.0)
        return amount;
    const long double k = static_cast<long double>(amount.kopecks()) * rateFrom / rateTo;
    constexpr long double kLimit = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    // The product is checked against the int64 range before being turned into Money, so a huge
    // rate ratio throws instead of converting.
    if (std::fabs(k) >= kLimit)
        throw StoreError(sumOverflowMessage(), kAttentionTitle);
    return Money::fromRoundedKopecks(k);
}

QString rateText(double rate)
{
    QString s = QString::number(rate, 'f', 6);
    // This keeps at least two decimals: "1.500000" becomes "1.50" and "90.123400" becomes
    // "90.1234".
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return s;
}

namespace {
const std::array<const char*, 12> kNominative = {
    "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
    "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const std::array<const char*, 12> kGenitive = {
    "января", "февраля", "марта", "апреля", "мая", "июня",
    "июля", "августа", "сентября", "октября", "ноября", "декабря"};
} // namespace

QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kNominative[month - 1]) : QString();
}

QString monthNameGenitive(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kGenitive[month - 1]) : QString();
}

QString shortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString daysText(qint64 days)
{
    return QString::number(days) + QStringLiteral(" д.");
}

QString longDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // Day 5 of month 3 gives "05 марта" followed by the year.
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(monthNameGenitive(date.month()))
        .arg(date.year());
}

QString isoDate(const QDate& date)
{
    // An invalid date gives an empty string; fromIsoDate gives an invalid QDate for text that is
    // not an ISO date.
    return date.toString(Qt::ISODate);
}

QDate fromIsoDate(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace vx::store
