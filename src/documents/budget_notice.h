#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace vx::store { class Database; }

namespace vx::documents {

// What the status line says after an expense is written: "Продукты: превышен бюджет декабря на
// 1500.00 руб." when the kind is over its limit in the month of date (in the base currency, as the
// budget page counts it); nothing when it is within its limit or has none.
std::optional<QString> overBudgetNotice(const store::Database& db, const QString& kind, const QDate& date);

} // namespace vx::documents
