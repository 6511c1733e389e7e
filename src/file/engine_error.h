#pragma once

#include <QString>
#include <exception>

// The user's words for a failure of the database engine. SQLite's own texts are English and
// meant for programmers; every message that reaches the user is made here instead.
namespace vx::store {

// "Файл открыт только для чтения..." for a write refused on a household the user may not write.
QString readOnlyMessage();

// A Russian sentence for an SQLite result code (primary or extended), with the code for a
// support request.
QString engineErrorText(int sqliteCode);
// The same for a caught exception: an SQLite one by its code, anything else as an internal error.
QString engineErrorText(const std::exception& e);

} // namespace vx::store
