#pragma once

#include <QStringView>

struct sqlite3;

namespace vx::store {

// Russian alphabetical order: letter case ignored, ё beside е. Equal folded names fall back to
// the exact text so the order is total.
int russianCompare(QStringView a, QStringView b);
// The same name to a reader: equal once letter case is ignored and ё is read as е.
bool russianEqual(QStringView a, QStringView b);

// Registers the order above as the collation "RU" on a connection.
void registerRussianCollation(sqlite3* db);

} // namespace vx::store
