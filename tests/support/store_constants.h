#pragma once

#include <QDate>
#include <QString>

// The day and the accounts the store tests write with. The accounts are made by each test (their
// currencies differ from test to test); these are only their names.
namespace vx::test {

inline const QDate kDay(2024, 3, 5);
inline const QString kWallet = QStringLiteral("Кошелек");
inline const QString kCard = QStringLiteral("Карта");
inline const QString kDollars = QStringLiteral("Доллары");
inline const QString kSafe = QStringLiteral("Сейф");

} // namespace vx::test
