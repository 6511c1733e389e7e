/*
 * Checks the money type, which holds an amount as a whole number of kopecks. It covers the
 * amount's text form, parsing of typed text, exact sums, rounding from doubles and clamping of
 * doubles too large for the counter.
 */
#include "store/money.h"

#include <gtest/gtest.h>
#include <limits>

using vx::store::Money;

TEST(Money, AmountTextHasOneIntegerDigitTwoDecimalsNoGrouping)
{
    // The cases cover zero, a negative amount under one rouble whose sign must still show, and an
    // amount past a billion that prints with no digit grouping.
    const struct { std::int64_t kopecks; const char* text; } cases[] = {
        {0, "0.00"}, {123450, "1234.50"}, {-300, "-3.00"}, {5, "0.05"}, {-5, "-0.05"},
        {100000000000, "1000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromKopecks(c.kopecks).text(), QString::fromLatin1(c.text)) << c.kopecks;
}

TEST(Money, ParsesUserTextExactly)
{
    // Accepted input includes a comma or a dot as the decimal mark, a missing integer part and
    // surrounding blanks. Refused input includes a third decimal (12.345 is refused, not rounded),
    // empty text, a lone sign, two separators and exponent notation.
    const struct { const char* text; std::optional<std::int64_t> kopecks; } cases[] = {
        {"12", 1200}, {"12.5", 1250}, {"12,50", 1250}, {"-3.00", -300}, {".5", 50}, {"0.07", 7},
        {" 7.1 ", 710}, {"12.345", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"1.2.3", std::nullopt}, {"-", std::nullopt}, {"1e5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto m = Money::parse(QString::fromLatin1(c.text));
        // ASSERT_EQ leaves the test on a mismatch, so *c.kopecks below is read only when the case
        // expects a value.
        ASSERT_EQ(m.has_value(), c.kopecks.has_value()) << c.text;
        if (m)
            EXPECT_EQ(m->kopecks(), *c.kopecks) << c.text;
    }
}

TEST(Money, SumsAreExactWhereDoublesDrift)
{
    Money total;
    // 1000 × 10 kopecks is 10000 kopecks, printed as 100.00, with no error carried between
    // additions.
    for (int i = 0; i < 1000; ++i)
        total += Money::fromKopecks(10); // 0.10 a thousand times
    EXPECT_EQ(total.text(), QStringLiteral("100.00"));
    // 0.125 is 12.5 kopecks. The tie goes to 13, and -12.5 goes to -13, not to the even 12.
    EXPECT_EQ(Money::fromDouble(0.125).kopecks(), 13);  // half away from zero
    EXPECT_EQ(Money::fromDouble(-0.125).kopecks(), -13);
    EXPECT_EQ(Money::fromKopecks(123450).withSign(QStringLiteral("руб.")), QStringLiteral("1234.50 руб."));
}

// A number too large for the kopeck counter (a long row of digits typed into an amount field)
// must keep its sign instead of wrapping round to a large amount of the other sign.
TEST(Money, FromDoubleBeyondTheRangeKeepsItsSign)
{
    // Values past the range clamp to kMax or -kMax, and NaN gives 0. The value 1e16 roubles is
    // 1e18 kopecks, which still fits in int64 and comes back exact.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct { double value; std::int64_t kopecks; } cases[] = {
        {1e20, kMax}, {-1e20, -kMax}, {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), -kMax}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e16, 1000000000000000000}, {-12.34, -1234},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromDouble(c.value).kopecks(), c.kopecks) << c.value;
}
