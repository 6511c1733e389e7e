#pragma once

#include <QString>
#include <SQLiteCpp/Column.h>
#include <string>

// Small conversions between Qt text and SQLite values, for the store's own use.
namespace vx::store::sql {

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

inline QString text(const SQLite::Column& column)
{
    return QString::fromStdString(column.getString());
}

} // namespace vx::store::sql
