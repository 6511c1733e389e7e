#pragma once

#include "file/cipher.h"

#include <QString>
#include <functional>

namespace SQLite { class Database; }

// Writing a household anew under another key (or none): the new file is written beside the old
// one and renamed over it in one step, so a crash leaves the old file or the new one, each whole,
// and no page of the old file lives on inside the new one.
namespace vx::store {

// Called with the share done, 0 to 100.
using RekeyProgress = std::function<void(int percent)>;

// The household at path, open on source, written anew under newKey. No other connection may write
// meanwhile (a copy of the program that wants to waits, or is refused after the busy timeout);
// source is left on the replaced file and must be opened anew. The pass row becomes "-" for a
// plain file and kPasswordIsKey for an encrypted one.
void rewriteHousehold(SQLite::Database& source, const FileKey& sourceKey, const QString& path,
                      const FileKey& newKey, const RekeyProgress& progress = {});

// A closed file (a backup) written anew under newKey when oldKey opens it (no key: a plain
// household file). Returns false, leaving it alone, when oldKey does not open it.
bool rekeyFile(const QString& path, const FileKey& oldKey, const FileKey& newKey);

// Every backup of the household at householdPath in folder that oldKey opens, written under newKey
// (copies named by base name alone are left: they may be another household's).
// Returns the paths of those that could not be rewritten.
QStringList rekeyBackups(const QString& folder, const QString& householdPath, const FileKey& oldKey,
                         const FileKey& newKey);

} // namespace vx::store
