#pragma once

#include "store/cipher.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Automatic copies of a household, taken when it is opened: NAME-yyyyMMdd-HHmmss.vxl in one
// folder, at most one a day per household name, the last ten kept and the first of each of the
// last twelve months.
namespace vx::store {

class Database;

struct Backup {
    QString path;
    QString household; // the file's base name the copy was taken of
    QDateTime taken;
};

// The copies of the household called name (base name, without ".vxl") in folder, newest first;
// every household's when name is empty. Files of other names in the folder are left out.
std::vector<Backup> listBackups(const QString& folder, const QString& name = QString());

// Takes a copy of the open file through SQLite's online backup (encrypted with the file's own
// key when it has one) unless one of the same household
// was taken on now's date, then applies the retention rule. Returns the new copy's path, or
// nothing when none was due. Throws StoreError when the copy cannot be written.
std::optional<QString> backupIfDue(Database& db, const QString& folder, const QDateTime& now);

// Which of the given times the retention rule lets go: everything but the ten newest and the
// oldest of each of the twelve months up to now's.
std::vector<QDateTime> expiredBackups(std::vector<QDateTime> taken, const QDateTime& now);

// Writes the copy at backup to target as a household of its own, replacing any file there once
// the copy is complete. Refuses a file that is not ours. An encrypted copy needs its key
// (FileKey::forFile), and the household written stays encrypted with it.
void restoreBackup(const QString& backup, const QString& target, const FileKey& key = {});

} // namespace vx::store
