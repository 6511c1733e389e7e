#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// The VFS every connection to a household goes through, right above the operating system's, with
// the encrypting VFS over it (and, for an encrypted household, the shared pages over that).
//
// SQLite looks for a hot journal at every read lock, not only when the file is opened, and plays
// back whatever it finds: a journal that arrives beside an open file (a folder synced from
// another computer, a copy) would be played into it. So wherever SQLite asks whether NAME-journal
// exists and no one holds the write lock (the journal is then left behind, not being written),
// the layer judges it first (judgeJournal, with the key the connection noted). A journal that is
// not the file's own is never shown to SQLite: the lock fails with SQLITE_IOERR_ACCESS, nothing is
// read or written, and refusedJournalMessage gives the user the reason. The judgement runs only
// when a journal exists; its verdict is kept while the journal and the file are unchanged
// (device, inode, size and modification time of both, the journal's header).
namespace vx::store {

class FileKey;

// The VFS to open a plain household's connections through (registered on first use).
const char* guardedVfs();

// Gives the layer the key of db's main file (nothing for a plain one), which the judgement of its
// journal needs. Before the connection's first read.
void noteJournalKey(sqlite3* db, const FileKey& key);

// The message for the user when an SQLite error (its extended code) is the layer's refusal of a
// journal on this thread: foreignJournalMessage, or unprovenJournalMessage for one that cannot be
// ruled out as the file's own.
std::optional<QString> refusedJournalMessage(int extendedErrorCode);

// A file control of the layer: page 1 as it lies in the file (4096 bytes into arg), below the
// cipher, so the shared pages can tell an unchanged file without decrypting anything.
inline constexpr int kRawFirstPageControl = 0x56584c01;

} // namespace vx::store
