/*
 * Checks that htmlEscape turns markup characters into entities and turns characters Windows-1251
 * cannot hold into numeric references, and that toWindows1251 keeps the same rule when it encodes.
 */
#include "documents/html.h"

#include <gtest/gtest.h>

using namespace vx::documents;

TEST(Html, EscapesMarkupAndCharactersOutsideTheCodePage)
{
    EXPECT_EQ(htmlEscape(QStringLiteral("Счет \"Мой\" <1> & ё")), QStringLiteral("Счет &quot;Мой&quot; &lt;1&gt; &amp; ё"));
    EXPECT_EQ(htmlEscape(QStringLiteral("€ ₽ 日")), QStringLiteral("€ &#8381; &#26085;"));
    EXPECT_EQ(toWindows1251(QStringLiteral("Яё")), QByteArray("\xDF\xB8"));
    EXPECT_EQ(toWindows1251(QStringLiteral("a₽")), QByteArray("a&#8381;"));
}
