#pragma once

#include <QString>

namespace vx::store {

// What the pass table holds for a file without a password.
inline const QString kNoPassword = QStringLiteral("-");

// A libsodium Argon2id hash string of the password; the password itself is never stored.
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);
// Whether the typed text opens a file whose pass value is stored. "-" needs no password.
bool passwordMatches(const QString& stored, const QString& typed);

} // namespace vx::store
