#pragma once

#include <QString>
#include <SQLiteCpp/Column.h>
#include <exception>
#include <string>
#include <string_view>

// Small conversions between Qt text and SQLite values, and SQLite's words read, for the file and the store.
namespace vx::store::sql {

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

inline QString text(const SQLite::Column& column)
{
    return QString::fromStdString(column.getString());
}

// SQLite's "integer overflow" of a SUM.
inline bool isSumOverflow(const std::exception& sqliteError)
{
    return std::string_view(sqliteError.what()).find("integer overflow") != std::string_view::npos;
}

} // namespace vx::store::sql
