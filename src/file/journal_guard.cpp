#include "file/journal_guard.h"

#include "file/cipher.h"
#include "file/journal.h"
#include "file/vfs_layer.h"

#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vx::store {

namespace {

constexpr int kPageSize = 4096;
constexpr std::string_view kJournalSuffix = "-journal";
constexpr int kNoteKeyControl = 0x56584c02;

struct GuardFile : vfs::Layered {
    std::string name; // main database files only: the name SQLite opened it by
    std::atomic<int> lock{SQLITE_LOCK_NONE};
    // Went from a read lock straight to the exclusive one, as SQLite does only to play a hot
    // journal back: that lock is then no writer's, and the journal is judged.
    std::atomic<bool> playback{false};
};

GuardFile* self(sqlite3_file* f)
{
    return static_cast<GuardFile*>(vfs::layered(f));
}

// What a verdict was given for: the journal and the file as they were when it was judged.
struct JournalIdentity {
    struct Stat {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Stat&) const = default;
    };
    Stat journal;
    Stat file;
    std::array<unsigned char, 28> header{}; // the random number of each commit is in it
    bool operator==(const JournalIdentity&) const = default;
};

std::optional<JournalIdentity::Stat> statOf(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return JournalIdentity::Stat{st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec),
                                 st.st_mtim.tv_nsec};
}

std::optional<JournalIdentity> identify(const std::string& file, const std::string& journal)
{
    JournalIdentity id;
    const auto j = statOf(journal.c_str());
    const auto f = statOf(file.c_str());
    if (!j || !f)
        return std::nullopt;
    id.journal = *j;
    id.file = *f;
    // The journal only: a descriptor of the file itself closed here would give up this
    // process's locks on it.
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    const ssize_t got = ::pread(fd, id.header.data(), id.header.size(), 0);
    ::close(fd);
    if (got < 0)
        return std::nullopt;
    return id;
}

// One household file open through the layer, with every handle of this process on it.
struct Watched {
    std::vector<GuardFile*> files;
    FileKey key;
    bool judged = false;
    JournalIdentity judgedOf;
    JournalVerdict verdict = JournalVerdict::None;
};

std::mutex g_mutex;
std::map<std::string, Watched, std::less<>>& watched()
{
    static std::map<std::string, Watched, std::less<>> all;
    return all;
}

// The refusal the layer last made on this thread.
struct Refusal {
    QString file;
    JournalVerdict verdict = JournalVerdict::None;
};
thread_local std::optional<Refusal> t_refusal;

bool refuses(JournalVerdict v)
{
    return v == JournalVerdict::Foreign || v == JournalVerdict::Unproven;
}

// Whether the journal standing beside file may be judged now: SQLite would take it for a hot one.
// A journal a writer holds (this process's or another's, by the reserved lock) is live; SQLite
// leaves it alone and so does the layer. The exclusive lock SQLite takes to play one back is the
// only one above a read lock that is no writer's.
bool hotCandidate(const Watched& w)
{
    bool writing = false;
    for (const GuardFile* f : w.files) {
        if (f->playback)
            return true;
        writing = writing || f->lock > SQLITE_LOCK_SHARED;
    }
    if (writing || w.files.empty())
        return false;
    int reserved = 0;
    sqlite3_file* real = w.files.front()->real;
    return real->pMethods->xCheckReservedLock(real, &reserved) == SQLITE_OK && !reserved;
}

JournalVerdict verdictOn(const std::string& file, const std::string& journal, const FileKey& key)
{
    const std::optional<JournalIdentity> id = identify(file, journal);
    if (id) {
        std::lock_guard lock(g_mutex);
        const auto it = watched().find(file);
        if (it != watched().end() && it->second.judged && it->second.judgedOf == *id)
            return it->second.verdict;
    }
    const JournalVerdict verdict = judgeJournal(QFile::decodeName(file.c_str()), key);
    if (id) {
        std::lock_guard lock(g_mutex);
        const auto it = watched().find(file);
        if (it != watched().end()) {
            it->second.judged = true;
            it->second.judgedOf = *id;
            it->second.verdict = verdict;
        }
    }
    return verdict;
}

int guardAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    const int rc = vfs::below(vfs)->xAccess(vfs::below(vfs), name, flags, out);
    if (rc != SQLITE_OK || flags != SQLITE_ACCESS_EXISTS || !*out || !name)
        return rc;
    const std::string journal(name);
    if (!std::string_view(journal).ends_with(kJournalSuffix))
        return rc;
    const std::string file = journal.substr(0, journal.size() - kJournalSuffix.size());
    FileKey key;
    {
        std::lock_guard lock(g_mutex);
        const auto it = watched().find(file);
        if (it == watched().end() || !hotCandidate(it->second))
            return rc;
        key = it->second.key;
    }
    const JournalVerdict verdict = verdictOn(file, journal, key);
    if (!refuses(verdict)) {
        t_refusal.reset();
        return rc;
    }
    t_refusal = Refusal{QFile::decodeName(file.c_str()), verdict};
    *out = 0;
    return SQLITE_IOERR_ACCESS;
}

// Test builds kill the process after this many writes to household files (a playback cut short
// at each of its writes); unset in the program.
void countWrite()
{
    static const long long killAfter = [] {
        const char* v = std::getenv("VEXALOR_TEST_KILL_AFTER_WRITES");
        return v ? std::atoll(v) : 0LL;
    }();
    static std::atomic<long long> writes{0};
    if (killAfter > 0 && ++writes == killAfter)
        ::raise(SIGKILL);
}

int guardWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    const int rc = vfs::passWrite(file, buffer, amount, offset);
    if (!self(file)->name.empty())
        countWrite();
    return rc;
}

int guardTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    const int rc = vfs::passTruncate(file, size);
    if (!self(file)->name.empty())
        countWrite();
    return rc;
}

int guardLock(sqlite3_file* file, int level)
{
    GuardFile* f = self(file);
    const int rc = vfs::passLock(file, level);
    if (rc == SQLITE_OK) {
        if (f->lock == SQLITE_LOCK_SHARED && level == SQLITE_LOCK_EXCLUSIVE)
            f->playback = true;
        f->lock = std::max(f->lock.load(), level);
    }
    return rc;
}

int guardUnlock(sqlite3_file* file, int level)
{
    GuardFile* f = self(file);
    const int rc = vfs::passUnlock(file, level);
    if (level <= SQLITE_LOCK_SHARED)
        f->playback = false;
    f->lock = std::min(f->lock.load(), level);
    return rc;
}

int guardFileControl(sqlite3_file* file, int op, void* arg)
{
    GuardFile* f = self(file);
    if (op == kRawFirstPageControl)
        return vfs::passRead(file, arg, kPageSize, 0);
    if (op == kNoteKeyControl) {
        if (!f->name.empty()) {
            std::lock_guard lock(g_mutex);
            watched()[f->name].key = *static_cast<const FileKey*>(arg);
        }
        return SQLITE_OK;
    }
    return vfs::passFileControl(file, op, arg);
}

int guardClose(sqlite3_file* file)
{
    GuardFile* f = self(file);
    if (!f->name.empty()) {
        std::lock_guard lock(g_mutex);
        const auto it = watched().find(f->name);
        if (it != watched().end()) {
            std::erase(it->second.files, f);
            if (it->second.files.empty())
                watched().erase(it);
        }
    }
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->~GuardFile();
    return rc;
}

const vfs::MethodTables kMethods = vfs::methodTables(sqlite3_io_methods{
    3, guardClose, vfs::passRead, guardWrite, guardTruncate, vfs::passSync, vfs::passFileSize, guardLock, guardUnlock,
    vfs::passCheckReservedLock, guardFileControl, vfs::passSectorSize, vfs::passDeviceCharacteristics,
    vfs::passShmMap, vfs::passShmLock, vfs::passShmBarrier, vfs::passShmUnmap, vfs::passFetch, vfs::passUnfetch});

int guardOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = new (file) GuardFile;
    const int rc = vfs::openBelow(vfs, sizeof(GuardFile), f, name, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->~GuardFile();
        return rc;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        f->name = name;
        std::lock_guard lock(g_mutex);
        watched()[f->name].files.push_back(f);
    }
    file->pMethods = kMethods.of(f->real);
    return SQLITE_OK;
}

constexpr char kGuardName[] = "vexalor-file";
// The name the encrypting VFS made over the layer takes.
constexpr char kVfsName[] = "multipleciphers-vexalor-file";

// unix, the layer over it and the encrypting VFS over that (which passes a plain file through).
sqlite3_vfs* registerVfs()
{
    sqlite3_initialize();
    static sqlite3_vfs guard{};
    sqlite3_vfs* os = sqlite3_vfs_find("unix");
    if (!os || vfs::registerLayer(guard, os, kGuardName, sizeof(GuardFile), guardOpen) != SQLITE_OK)
        return nullptr;
    guard.xAccess = guardAccess; // nothing has used it yet
    if (sqlite3mc_vfs_create(kGuardName, 0) != SQLITE_OK)
        return nullptr;
    return sqlite3_vfs_find(kVfsName);
}

} // namespace

const char* guardedVfs()
{
    static sqlite3_vfs* const vfs = registerVfs();
    return vfs ? kVfsName : nullptr;
}

void noteJournalKey(sqlite3* db, const FileKey& key)
{
    sqlite3_file_control(db, "main", kNoteKeyControl, const_cast<FileKey*>(&key));
}

std::optional<QString> refusedJournalMessage(int extendedErrorCode)
{
    if (extendedErrorCode != SQLITE_IOERR_ACCESS || !t_refusal)
        return std::nullopt;
    return t_refusal->verdict == JournalVerdict::Unproven ? unprovenJournalMessage(t_refusal->file)
                                                          : foreignJournalMessage(t_refusal->file);
}

} // namespace vx::store
