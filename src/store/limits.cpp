/*
 * Checks amounts against the fixed limits and builds the warning texts for amounts, account
 * totals, reserved kind beginnings and sum overflows. The reserved beginnings live in one static
 * table, which reservedPrefixOf scans in order; isReservedDescription and throwIfOverflow are thin
 * wrappers over the other functions.
 */
#include "store/limits.h"

#include "file/error.h"
#include "file/sqlite_text.h"

#include <array>
#include <string_view>

namespace vx::store {

namespace {
const std::array<QString, 6>& reservedPrefixes()
{
    static const std::array<QString, 6> prefixes = {
        QStringLiteral("Перевод на счет:"), QStringLiteral("Перевод со счета:"), QStringLiteral("Взято в долг"),
        QStringLiteral("Отдано в долг"),    QStringLiteral("Возврат долга"),     QStringLiteral("---Перевод"),
    };
    return prefixes;
}
} // namespace

bool exceedsMaxAmount(Money amount)
{
    // Both signs are tested, so -kMaxAmount itself passes and one kopeck beyond it either way
    // fails.
    return amount > kMaxAmount || amount < -kMaxAmount;
}

QString maxAmountMessage()
{
    return QStringLiteral("Сумма не может быть больше %1.").arg(kMaxAmount.text());
}

QString accountTotalMessage(const QString& account)
{
    return QStringLiteral("Итог записей счета \"%1\" не может быть больше %2.").arg(account, kMaxAccountTotal.text());
}

std::optional<QString> reservedPrefixOf(const QString& text)
{
    // Blanks at both ends are dropped and letter case is ignored, so "  взято в долг, X" matches
    // "Взято в долг", the third entry.
    const QString trimmed = text.trimmed();
    for (const QString& prefix : reservedPrefixes())
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
            return prefix;
    return std::nullopt;
}

bool isReservedDescription(const QString& text)
{
    return reservedPrefixOf(text).has_value();
}

QString reservedKindMessage(const QString& prefix)
{
    return QStringLiteral("Вид не может начинаться со слов \"%1\": так программа называет свои записи.").arg(prefix);
}

QString sumOverflowMessage()
{
    return QStringLiteral("Суммы в файле слишком велики: их итог выходит за пределы, которые может сосчитать "
                          "программа. Проверьте суммы записей.");
}

void throwIfOverflow(const std::exception& sqliteError)
{
    // Only the sum overflow is translated; for any other error this returns normally and the
    // caller rethrows its own exception.
    if (sql::isSumOverflow(sqliteError))
        throw StoreError(sumOverflowMessage(), kAttentionTitle);
}

} // namespace vx::store
