#pragma once

#include "file/cipher.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Automatic copies of a household, taken when it is opened, in one folder: NAME-HASH-yyyyMMdd-
// HHmmss.vxl, NAME the household's base name made safe for a file name, HASH a short hash of its
// full path, so that two households of one name in different folders are two series. At most one
// copy a day per household; the last ten kept and the first of each of the last twelve months.
namespace vx::store {

class Database;

struct Backup {
    QString path;
    QString household; // the household's name as the copy's file name gives it
    QDateTime taken;
    // Named NAME-yyyyMMdd-HHmmss.vxl by an earlier version, by base name alone: listed for every
    // household of that name, since the folder it was taken of cannot be told, and never expired.
    bool byNameOnly = false;
};

// The copies of the household at householdPath in folder, newest first; every copy in the
// folder when householdPath is empty.
std::vector<Backup> listBackups(const QString& folder, const QString& householdPath = QString());

// The start of the copies' file names for the household at path: "NAME-HASH".
QString backupSeries(const QString& householdPath);

// Takes a copy of the open file through SQLite's online backup (encrypted with the file's own
// key when it has one) unless one of the same household was taken on now's date, then applies the
// retention rule. First removes what a copy cut short left (".part" files of this household, and
// any of the earlier naming). Returns the new copy's path, or nothing when none was due. Throws
// StoreError when the copy cannot be written.
std::optional<QString> backupIfDue(Database& db, const QString& folder, const QDateTime& now);

// Which of the given times the retention rule lets go: everything but the ten newest and the
// oldest of each of the twelve months up to now's.
std::vector<QDateTime> expiredBackups(std::vector<QDateTime> taken, const QDateTime& now);

// Writes the copy at backup to target as a household of its own, replacing any file there once
// the copy is complete and found whole: the copy written is opened as a household (our schema, a
// version this program reads) and passes integrity_check, or the target is left as it was and a
// StoreError says why. Refuses a file that is not ours. An encrypted copy needs its key
// (FileKey::forFile), and the household written stays encrypted with it.
void restoreBackup(const QString& backup, const QString& target, const FileKey& key = {});

} // namespace vx::store
