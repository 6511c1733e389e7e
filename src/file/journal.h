#pragma once

#include "file/cipher.h"

#include <QString>
#include <cstdint>

namespace SQLite { class Database; }

// The rollback journal beside a household file. SQLite plays a hot journal back into whatever
// file it lies beside; a journal of another database (another household, an older or newer copy
// of this one, any SQLite file) played into ours would destroy it. So the journal is judged
// before SQLite sees it, wherever SQLite looks for one (journal_guard.h).
//
// Every commit of ours gives the file a new stamp: the random number SQLite puts in the header
// of the journal that commit writes, kept in the high bits of user_version (the schema version
// keeps the low byte). Page 1, which holds it, is the first page journalled (WriteTransaction)
// and the first page written, and with cache spilling off no page reaches the file before the
// commit. So a journal left by this file's own commit either has not touched the file (every
// page image in it equals the file's page) or has written page 1, and then the file's stamp is
// the journal's own random number. A playback writes page 1 back first, so a playback cut short
// leaves page 1 equal to the journal's image of it: still the file's own journal, which the next
// opening plays back to the end.
//
// An encrypted file's journal holds its page images encrypted (each with a random IV of its
// own, so an image never equals the file's bytes) and checksummed before encryption. Its
// judgement decrypts them, and the file's pages, with the file's key through SQLite itself: the
// file read as immutable (no playback, no lock, nothing written), the images through a sparse
// scratch file in the temporary folder that holds them as encrypted as they were.
namespace vx::store {

QString journalPathOf(const QString& path);

enum class JournalVerdict {
    None,     // no journal, or one SQLite would not play back (empty, zeroed header)
    Belongs,  // a journal this file's own interrupted commit left: playing it back restores the file
    Harmless, // plays back nothing but the file's own bytes and leaves the file as it is
    Foreign,  // does not belong to the file: never to be played back
    Unproven, // may be the file's own (a commit no judgement can follow), but cannot be told so:
              // never played back, and never to be moved away either
};

// Reads the journal as SQLite would play it back: its headers (page size of the file), its
// records up to the first bad checksum, each compared with the file's page. key: the file's key
// when it is encrypted. The file is read through SQLite, never through a descriptor of its own,
// whose closing would give up this process's locks on it.
JournalVerdict judgeJournal(const QString& path, const FileKey& key = {});

// "Рядом с файлом лежит журнал ..." naming the journal, which may be moved away.
QString foreignJournalMessage(const QString& path);
// For an Unproven journal: the file is to be restored from a backup, or the journal kept.
QString unprovenJournalMessage(const QString& path);

// Whether the journal beside an encrypted file holds a page 1 image that key opens. When the
// file's own page 1 does not open with it, the password is right all the same: a commit was cut
// short while writing page 1. The journal cannot be judged then (its stamp is on that page), so
// the file is not opened, but the user is not told the password is wrong.
bool journalOpensWith(const QString& path, const FileKey& key);
// "Пароль верный, но первая страница файла ..." for that case.
QString unreadableFirstPageMessage(const QString& path);

// The stamp a commit whose journal header holds nonce gives the file: 23 bits, never 0.
std::uint32_t stampOfNonce(std::uint32_t nonce);
// The random number in the header of the journal of the transaction db has open, or a fresh
// random number when that transaction has no journal (a new, empty file).
std::uint32_t openJournalNonce(SQLite::Database& db);

} // namespace vx::store
