/*
 * Checks the store's amount and date helpers with table-driven cases. It covers number repair with
 * a fallback, days in a month, currency conversion in kopecks, rate and date text, and grouping
 * thousands of amounts inside free text together with its inverse. Each row goes through the same
 * assertion, with its input streamed into the failure message so a failing row can be found.
 */
#include "store/amounts.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vx::store;

TEST(Amounts, SafeNumberRepairsTheSeparatorOrFallsBack)
{
    // Each row is the text to repair, the fallback and the expected result. A comma becomes a dot
    // ("12,5" gives "12.5"), and text that does not parse returns the fallback ("1.2.3" with "5"
    // gives "5"). An empty fallback still yields "0" for "x", and "12." comes back as typed rather
    // than reformatted.
    const struct { const char* text; const char* fallback; const char* result; } cases[] = {
        {"12,5", "0", "12.5"}, {"12.5", "0", "12.5"}, {"abc", "0", "0"}, {"", "0", "0"},
        {"-7", "0", "-7"}, {"1.2.3", "5", "5"}, {"1,2", "", "1.2"}, {"x", "", "0"}, {"12.", "0", "12."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Safe_Number(QString::fromLatin1(c.text), QString::fromLatin1(c.fallback)), QString::fromLatin1(c.result))
            << c.text;
    // safeNumberValue applies the same repair but returns a double, and its second argument is
    // what unparseable text yields.
    EXPECT_DOUBLE_EQ(safeNumberValue(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(safeNumberValue(QStringLiteral("abc"), 3.0), 3.0);
}

TEST(Amounts, DaysInMonthFindsTheLastRealDay)
{
    // These rows cover the leap-year rules: a year divisible by 4 has 29 days in February, one
    // divisible by 100 but not 400 (1900) has 28, and one divisible by 400 (2000) has 29; 30- and
    // 31-day months are checked too.
    const struct { int month, year, days; } cases[] = {
        {2, 2004, 29}, {2, 2005, 28}, {2, 1900, 28}, {2, 2000, 29}, {4, 2005, 30}, {12, 2004, 31}, {1, 2026, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(Amounts, ConversionUsesFullRatesAndRoundsToTheKopeck)
{
    // Each row converts kopecks as kopecks × from ÷ to, rounded to a whole kopeck. For example
    // 1000 × 28.6543 ÷ 1 = 28654.3 gives 28654. The last two rows overflow the int64 counter and
    // expect it clamped to plus or minus max, so the lower bound is -max rather than min.
    const struct { std::int64_t kopecks; double from, to; std::int64_t result; } cases[] = {
        {10000, 30, 1, 300000},      // 100.00 at 30 shown in the base: 3000.00
        {10000, 30, 40, 7500},       // and in a currency of rate 40: 75.00
        {10000, 1, 28.6543, 349},    // 100.00 руб. into a 28.6543 currency: 3.49
        {1000, 28.6543, 1, 28654},   // 10.00 at 28.6543: 286.54 (not 286.50 from a rounded rate)
        {100, 0.036, 1, 4},          // a small rate is not rounded to 0.04
        {-10000, 30, 40, -7500},
        // 17 digits of dollars into roubles: beyond the kopeck counter, the sign stays.
        {1000000000000000000, 28.65, 1, std::numeric_limits<std::int64_t>::max()},
        {-1000000000000000000, 28.65, 1, -std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(Money::fromKopecks(c.kopecks), c.from, c.to).kopecks(), c.result)
            << c.kopecks << " " << c.from << " " << c.to;
}

TEST(Amounts, RateTextKeepsUpToSixDecimals)
{
    // Rates print with at least two decimals, and zeros past them are dropped: 35.1 becomes
    // "35.10" and 28.6543 keeps its four.
    EXPECT_EQ(rateText(1), QStringLiteral("1.00"));
    EXPECT_EQ(rateText(28.6543), QStringLiteral("28.6543"));
    EXPECT_EQ(rateText(0.0067), QStringLiteral("0.0067"));
    EXPECT_EQ(rateText(35.1), QStringLiteral("35.10"));
}

TEST(Amounts, DatesInTheProgramsOwnFormats)
{
    // shortDate is day.month.year and isoDate is year-month-day, both zero-padded; longDate spells
    // the month in its genitive form. Parsing the ISO text checked here must equal noReturnDate().
    EXPECT_EQ(shortDate(QDate(2004, 3, 5)), QStringLiteral("05.03.2004"));
    EXPECT_EQ(longDate(QDate(2004, 3, 5)), QStringLiteral("05 марта 2004"));
    EXPECT_EQ(longDate(QDate(2026, 12, 13)), QStringLiteral("13 декабря 2026"));
    EXPECT_EQ(isoDate(QDate(2004, 12, 1)), QStringLiteral("2004-12-01"));
    EXPECT_EQ(fromIsoDate(QStringLiteral("2001-01-01")), noReturnDate());
    EXPECT_EQ(monthName(5), QStringLiteral("Май"));
}

TEST(Amounts, ShownAmountsGroupThousandsOfAmountsOnly)
{
    // kGroupSpace is the character placed between thousands groups, so the expected strings are
    // built from it rather than typed.
    const QString g = QString(QChar(kGroupSpace));
    // Only a standalone figure with exactly two decimals and more than three integer digits is
    // grouped. A leading minus and the surrounding text, including a full stop right after the
    // figure, are kept. The last six rows must come back unchanged.
    const struct { QString text; QString shown; } cases[] = {
        {QStringLiteral("227397.35 руб."), QStringLiteral("227") + g + QStringLiteral("397.35 руб.")},
        {QStringLiteral("-1234567.00"), QStringLiteral("-1") + g + QStringLiteral("234") + g + QStringLiteral("567.00")},
        {QStringLiteral("999.99"), QStringLiteral("999.99")},
        {QStringLiteral("0.00"), QStringLiteral("0.00")},
        {QStringLiteral("Сумма: 1500.00 руб., 25000.50 $"),
         QStringLiteral("Сумма: 1") + g + QStringLiteral("500.00 руб., 25") + g + QStringLiteral("000.50 $")},
        {QStringLiteral("превышен на 1500.00."), QStringLiteral("превышен на 1") + g + QStringLiteral("500.00.")},
        // Not amounts: a date, a year, a rate, a number inside a word or a longer dotted figure.
        {QStringLiteral("14.12.2026"), QStringLiteral("14.12.2026")},
        {QStringLiteral("Отчет за 2026 год"), QStringLiteral("Отчет за 2026 год")},
        {QStringLiteral("1234.567"), QStringLiteral("1234.567")},
        {QStringLiteral("A1234.00"), QStringLiteral("A1234.00")},
        {QStringLiteral("1.1234.00"), QStringLiteral("1.1234.00")},
        {QStringLiteral("1234.00.12"), QStringLiteral("1234.00.12")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownAmounts(c.text), c.shown) << c.text.toStdString();
        // This is the round trip: where grouping happened, ungroupedNumber must return the
        // original text, and otherwise it must return its input as is.
        EXPECT_EQ(ungroupedNumber(c.shown), c.shown.contains(g) ? c.text : c.shown) << c.text.toStdString();
    }
    // Typed or pasted with a plain or a no-break space.
    EXPECT_EQ(ungroupedNumber(QStringLiteral("227 397.35")), QStringLiteral("227397.35"));
    // A no-break space between digits is removed like a group space, while spaces at the ends of "
    // 12 " are left alone.
    EXPECT_EQ(ungroupedNumber(QString::fromUtf8("1\u00a0000")), QStringLiteral("1000"));
    EXPECT_EQ(ungroupedNumber(QStringLiteral(" 12 ")), QStringLiteral(" 12 "));
}
