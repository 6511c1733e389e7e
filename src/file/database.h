#pragma once

#include "file/cipher.h"

#include <QString>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
class Exception;
} // namespace SQLite

namespace vx::store {

class UndoHistory;

// The message for a file that is not a household file of this program (a folder, a device,
// another program's file, a damaged one).
QString notOursMessage();
// The message for a household file of an earlier version this one cannot open.
QString olderVersionMessage();
// Refusals on opening; the file is left as it was.
QString newerVersionMessage();  // "Файл создан более новой версией Vexalor..."
QString walFileMessage();       // a file kept in WAL mode
QString foreignSchemaMessage(); // triggers, views, tables or columns that are not ours

// Whether this user may write the household at path: the file and the folder its journal is
// made in, on a medium that takes writes. A household that fails it opens read-only.
bool householdWritable(const QString& path);
// Stands in for the file system's answer (tests run as a user who may write anything); an empty
// function gives it back.
void setWritableCheck(std::function<bool(const QString& path)> check);
// A connection to a household file through the VFS that judges its journal (journal_guard.h)
// and, encrypted, shares its decrypted pages (shared_pages.h), keyed before its first read.
std::unique_ptr<SQLite::Database> connectHousehold(const QString& path, const FileKey& key, int flags);
// Throws StoreError with the user's message when e is the refusal of a journal beside the file.
void throwIfJournalRefused(const SQLite::Exception& e);

// One open household file. The connection stays open while the file is the current one.
class Database {
public:
    // Opens a file already known to be ours (see inspectFile). Writes nothing, except playing
    // back a journal of this file's own interrupted commit: a file of an older version is
    // brought up to date by upgrade(), once the user has been let in. Throws StoreError with
    // notOursMessage() when the file is not ours or cannot be read, olderVersionMessage() for a
    // household of an earlier version (isOlderHousehold, or no password table), and with the messages above,
    // foreignJournalMessage(), unprovenJournalMessage() or busyMessage() for the other refusals.
    // An encrypted file is opened with its key (FileKey::opens checked first); a plain one without.
    static std::unique_ptr<Database> open(const QString& path, const FileKey& key = {});
    // A second, read-only connection to a file this program already has open (checked by open()),
    // for a long read on another thread. Writes nothing. Takes the key the file was opened with.
    static std::unique_ptr<Database> openReader(const QString& path, const FileKey& key = {});
    ~Database();

    const QString& path() const { return m_path; }
    // Opened read-only, the user not being allowed to write the file (householdWritable): every
    // write is refused with readOnlyMessage() before it starts.
    bool readOnly() const { return m_readOnly; }
    // The file's key; empty for a plain file.
    const FileKey& key() const { return m_key; }
    SQLite::Database& sql() { return *m_db; }
    const SQLite::Database& sql() const { return *m_db; }

    bool needsUpgrade();
    // Adds what older versions lack, in one transaction; on failure the file stays unchanged.
    // `progress` hears the build of the search index (the long part) in percent. A private copy
    // read once goes without the index (SearchIndex::Skip): its build would cost more than a scan.
    enum class SearchIndex { Build, Skip };
    void upgrade(const std::function<void(int percent)>& progress = {}, SearchIndex index = SearchIndex::Build);

    // The last row of pass: "-", a password hash (a plain file of an older version) or
    // kPasswordIsKey (an encrypted file).
    QString storedPassword();
    // Writes the file anew encrypted with the password, or plain for an empty one, in one rename
    // (see rekey.h), and goes on with the new file. The undo history stays.
    void setPassword(const QString& password, const std::function<void(int percent)>& progress = {});

    // An encrypted file: reads the entries and the date index once, so their pages are decrypted
    // and kept (shared_pages.h) before the user's first register, report or search needs them;
    // run on another thread after opening. A plain file: nothing (the system's cache serves it).
    void warmPages();

    // The user's actions on this file since it was opened, for undo and redo.
    UndoHistory& undoHistory() { return *m_undo; }

private:
    Database(const QString& path, std::unique_ptr<SQLite::Database> db, const FileKey& key);
    QString m_path;
    FileKey m_key;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<UndoHistory> m_undo;
    bool m_readOnly = false;
};

} // namespace vx::store
