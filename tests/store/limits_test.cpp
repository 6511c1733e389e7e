/*
 * Checks the amount ceiling in both signs and the set of description prefixes the store reserves
 * for its own postings. For a reserved text, reservedPrefixOf returns the prefix in its canonical
 * spelling.
 */
#include "store/limits.h"

#include <gtest/gtest.h>

using namespace vx::store;

TEST(Limits, LargestAmountEitherWay)
{
    // The bound is inclusive: kMaxAmount and its negative pass, and one kopeck beyond it either
    // way fails.
    EXPECT_FALSE(exceedsMaxAmount(kMaxAmount));
    EXPECT_FALSE(exceedsMaxAmount(-kMaxAmount));
    EXPECT_TRUE(exceedsMaxAmount(kMaxAmount + Money::fromKopecks(1)));
    EXPECT_TRUE(exceedsMaxAmount(-kMaxAmount - Money::fromKopecks(1)));
    EXPECT_EQ(maxAmountMessage(), QStringLiteral("Сумма не может быть больше 999999999999.99."));
}

TEST(Limits, ReservedDescriptions)
{
    const struct {
        const char* text;
        const char* prefix; // nullptr: free for the user
    } cases[] = {
        {"Перевод на счет: Сейф", "Перевод на счет:"},
        {"  перевод со счета:x", "Перевод со счета:"},
        {"Взято в долг у соседа", "Взято в долг"},
        {"Отдано в долг", "Отдано в долг"},
        {"Возврат долга от соседа", "Возврат долга"},
        {"---Перевод на удаленный счет---", "---Перевод"},
        {"Перевод от мамы", nullptr},
        {"Продукты", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Matching skips leading blanks and ignores letter case but returns the canonical prefix;
        // for example "  перевод со счета:x" yields "Перевод со счета:". "Перевод от мамы" shows
        // that the word alone is not reserved.
        const auto prefix = reservedPrefixOf(QString::fromUtf8(c.text));
        EXPECT_EQ(prefix.has_value(), c.prefix != nullptr) << c.text;
        if (c.prefix)
            EXPECT_EQ(*prefix, QString::fromUtf8(c.prefix)) << c.text;
    }
}
