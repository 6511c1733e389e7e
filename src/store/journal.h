#pragma once

#include <QString>
#include <optional>

// The rollback journal beside a household file. SQLite plays a hot journal back into whatever
// file it lies beside; a journal of another database (another household, an older copy, any
// SQLite file) played into ours would destroy it. So the journal is judged before SQLite sees it.
namespace vx::store {

QString journalPathOf(const QString& path);

enum class JournalVerdict {
    None,     // no journal, or one SQLite would not play back (empty, zeroed header)
    Belongs,  // a journal this file's own interrupted commit left: playing it back restores the file
    Harmless, // plays back nothing and leaves the file as it is
    Foreign,  // does not belong to the file: never to be played back
};

// Reads the journal as SQLite would play it back: its header (page size of the file), its
// records up to the first bad checksum, and the page-1 image among them, which must carry our
// application id and a change counter equal to the file's or one below it.
JournalVerdict judgeJournal(const QString& path);

// "Рядом с файлом лежит журнал ..." naming the journal.
QString foreignJournalMessage(const QString& path);

} // namespace vx::store
