#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace vx::store {

// An amount in minor units (kopecks). Sums are exact or refused; text is made from integers.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromKopecks(std::int64_t k) { Money m; m.m_kopecks = k; return m; }
    // Rounds half away from zero to the kopeck.
    static Money fromDouble(double value);
    // A computed number of kopecks, rounded half away from zero; beyond the counter's range it
    // stops at the largest amount of its sign, NaN is 0.
    static Money fromRoundedKopecks(long double kopecks);
    // Parses "12", "12.5", "-3.00", "12,50"; at most two fraction digits. Nothing else.
    static std::optional<Money> parse(const QString& text);

    constexpr std::int64_t kopecks() const { return m_kopecks; }
    double toDouble() const { return double(m_kopecks) / 100.0; }
    bool isZero() const { return m_kopecks == 0; }
    bool isNegative() const { return m_kopecks < 0; }

    // The amount text "#0.00": at least one integer digit, "." as point, no grouping.
    QString text() const;
    // Amount text, a blank and the currency sign.
    QString withSign(const QString& sign) const { return text() + QLatin1Char(' ') + sign; }

    // Exact or refused: a result past the 64-bit counter throws StoreError(sumOverflowMessage())
    // rather than wrapping round into a plausible figure.
    constexpr Money operator+(Money o) const { return fromKopecks(added(m_kopecks, o.m_kopecks)); }
    constexpr Money operator-(Money o) const { return fromKopecks(subtracted(m_kopecks, o.m_kopecks)); }
    constexpr Money operator-() const { return fromKopecks(subtracted(0, m_kopecks)); }
    Money& operator+=(Money o) { m_kopecks = added(m_kopecks, o.m_kopecks); return *this; }
    Money& operator-=(Money o) { m_kopecks = subtracted(m_kopecks, o.m_kopecks); return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    [[noreturn]] static void overflow();
    static constexpr std::int64_t added(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            overflow();
        return r;
    }
    static constexpr std::int64_t subtracted(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            overflow();
        return r;
    }

    std::int64_t m_kopecks = 0;
};

} // namespace vx::store
