#pragma once

#include <QString>
#include <stdexcept>

namespace vx::store {

// The one error the store raises. Its message is Russian and meant for the user.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message, const QString& title = QStringLiteral("Vexalor"))
        : std::runtime_error(message.toStdString()), m_message(message), m_title(title)
    {
    }
    const QString& message() const { return m_message; }
    const QString& title() const { return m_title; }

private:
    QString m_message;
    QString m_title;
};

// Titles of the program's message boxes.
inline const QString kAttentionTitle = QStringLiteral("Внимание!");
inline const QString kErrorTitle = QStringLiteral("Ошибка!");

// A row the user picked is no longer in the file.
inline StoreError missingRecordError()
{
    return StoreError(QStringLiteral("Запись не найдена: возможно, она уже удалена."), kAttentionTitle);
}

} // namespace vx::store
