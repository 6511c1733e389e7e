#pragma once

#include <QLabel>
#include <QString>

// What the import dialog and its panels keep in the user's settings, and a label they all use.
namespace vx::pages::import_settings {

inline const QString kSection = QStringLiteral("Import");
inline const QString kRulesKey = QStringLiteral("Rules");
inline const QString kAccountKey = QStringLiteral("Account");

// Account names may hold "/" and other characters the settings read as structure.
inline QString csvKey(const QString& account)
{
    return QStringLiteral("Csv_") + QString::fromLatin1(account.toUtf8().toHex());
}

inline QString statementKey(const QString& accountId)
{
    return QStringLiteral("Statement_") + QString::fromLatin1(accountId.toUtf8().toHex());
}

inline QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace vx::pages::import_settings
