/*
 * Converts between an int64 count of kopecks and doubles or text. Doubles are scaled by 100 in
 * long double and clamped by fromRoundedKopecks; parse and text work on integers only, with no
 * floating point. overflow is the throw behind the header's checked arithmetic.
 */
#include "store/money.h"

#include "file/error.h"
#include "store/limits.h"

#include <cmath>
#include <limits>

namespace vx::store {

void Money::overflow()
{
    throw StoreError(sumOverflowMessage(), kAttentionTitle);
}

Money Money::fromDouble(double value)
{
    return fromRoundedKopecks(static_cast<long double>(value) * 100.0L);
}

Money Money::fromRoundedKopecks(long double k)
{
    if (std::isnan(k))
        return Money();
    // Out of range, llround gives an unspecified value (in practice the most negative one).
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    if (k >= static_cast<long double>(kMax))
        return fromKopecks(kMax);
    if (k <= -static_cast<long double>(kMax))
        return fromKopecks(-kMax);
    // llround rounds halves away from zero: 1234.5 gives 1235, and -1234.5 gives -1235.
    return fromKopecks(static_cast<std::int64_t>(std::llround(k)));
}

std::optional<Money> Money::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    std::int64_t units = 0;
    int intDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++intDigits) {
        // Refusing once units pass 9e15 keeps the result in range: units then stay below 9.1e16,
        // so units * 100 + 99 stays under the int64 maximum.
        if (units > 90'000'000'000'000'000LL / 10)
            return std::nullopt;
        units = units * 10 + text[i].digitValue();
    }
    std::int64_t fraction = 0;
    int fracDigits = 0;
    if (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        for (++i; i < text.size() && text[i].isDigit(); ++i, ++fracDigits) {
            if (fracDigits == 2)
                return std::nullopt;
            fraction = fraction * 10 + text[i].digitValue();
        }
    }
    // Refuses trailing text such as "12a" or "1 000", and a lone "-" or "."; "12." and ".5" pass.
    if (i != text.size() || intDigits + fracDigits == 0)
        return std::nullopt;
    if (fracDigits == 1)
        fraction *= 10;
    const std::int64_t k = units * 100 + fraction;
    return fromKopecks(negative ? -k : k);
}

QString Money::text() const
{
    // Negating in unsigned keeps the most negative count defined.
    const std::uint64_t abs = m_kopecks < 0 ? std::uint64_t(0) - std::uint64_t(m_kopecks) : std::uint64_t(m_kopecks);
    QString s = QString::number(abs / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    return m_kopecks < 0 ? QLatin1Char('-') + s : s;
}

} // namespace vx::store
