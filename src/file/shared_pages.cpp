#include "file/shared_pages.h"

#include "file/journal_guard.h"
#include "file/vfs_layer.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace vx::store {

namespace {

constexpr int kPageSize = 4096;
std::atomic<std::int64_t> g_limit{kDefaultSharedPages};

using Version = std::array<unsigned char, 16>;

// Page 1 as a keyed connection reads it: the SQLite header (the salt is given back as the magic
// text), 4096-byte pages and no WAL. Anything else is never kept.
bool usableFirstPage(const unsigned char* page)
{
    static const char kMagic[] = "SQLite format 3";
    return std::memcmp(page, kMagic, 16) == 0 && page[16] == 0x10 && page[17] == 0x00 && page[18] != 2 && page[19] != 2;
}

Version versionOf(const unsigned char* page)
{
    Version v;
    std::memcpy(v.data(), page + 24, v.size()); // change counter, page count, free list
    return v;
}

// The memory the pages are kept in: blocks of 2 MB taken from the system as they are needed and
// kept until the store goes. One block is one huge page where the system offers them, so filling
// the store costs a fault per 512 pages instead of one per page and an allocation each; and it is
// left out of core dumps.
class PageBlocks {
public:
    static constexpr std::size_t kPagesPerBlock = 512;
    static constexpr std::size_t kBlockBytes = kPagesPerBlock * kPageSize;

    PageBlocks() = default;
    PageBlocks(const PageBlocks&) = delete;
    PageBlocks& operator=(const PageBlocks&) = delete;
    ~PageBlocks()
    {
        for (unsigned char* block : m_blocks)
            ::munmap(block, kBlockBytes);
    }

    std::size_t capacity() const { return m_blocks.size() * kPagesPerBlock; }
    unsigned char* at(std::size_t slot) const
    {
        return m_blocks[slot / kPagesPerBlock] + (slot % kPagesPerBlock) * std::size_t(kPageSize);
    }
    // False when the system has no memory to give.
    bool grow()
    {
        // Twice the size, so a block aligned to its own size can be cut out of it.
        void* mapped = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        auto* raw = static_cast<unsigned char*>(mapped);
        const auto address = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (address + kBlockBytes - 1) & ~std::uintptr_t(kBlockBytes - 1);
        auto* block = reinterpret_cast<unsigned char*>(aligned);
        if (block > raw)
            ::munmap(raw, std::size_t(block - raw));
        if (block + kBlockBytes < raw + 2 * kBlockBytes)
            ::munmap(block + kBlockBytes, std::size_t(raw + 2 * kBlockBytes - (block + kBlockBytes)));
#ifdef MADV_HUGEPAGE
        ::madvise(block, kBlockBytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_DONTDUMP
        ::madvise(block, kBlockBytes, MADV_DONTDUMP);
#endif
        m_blocks.push_back(block);
        return true;
    }

private:
    std::vector<unsigned char*> m_blocks;
};

// One file's pages, shared by every handle of this process open on it.
class PageStore {
public:
    std::mutex mutex;
    bool current = false; // the pages are the file's as of version
    bool disabled = false; // the file went into WAL mode: its pages change under readers
    Version version{};
    // Page 1 as it lay in the file and decrypted, and the file's size, when version was noted;
    // firstKnown: all three hold. Each write of page 1 gives it an IV of its own, so its bytes
    // never come back once the file has been written (whatever its counter says).
    bool firstKnown = false;
    std::array<unsigned char, kPageSize> rawFirst{};
    std::int64_t fileSize = -1;
    std::array<unsigned char, kPageSize> plainFirst{};
    std::int64_t hits = 0;
    std::int64_t misses = 0;
    // Handles of this process holding the file above a read lock: a journal beside the file is
    // then that writer's own, live, and the file holds what was committed until it takes the
    // exclusive lock (which no reader shares).
    int writers = 0;

    std::int64_t size() const { return m_kept; }

    void clear()
    {
        std::fill(m_where.begin(), m_where.end(), 0u);
        std::fill(m_page.begin(), m_page.end(), 0u);
        m_free.clear();
        for (std::uint32_t slot = 0; slot < m_page.size(); ++slot)
            m_free.push_back(slot);
        m_kept = 0;
        m_hand = 0;
    }

    void invalidate()
    {
        current = false;
        firstKnown = false;
        clear();
    }

    bool find(std::uint32_t page, void* out)
    {
        if (page >= m_where.size() || m_where[page] == 0)
            return false;
        const std::uint32_t slot = m_where[page] - 1;
        m_used[slot] = 1;
        std::memcpy(out, m_blocks.at(slot), kPageSize);
        return true;
    }

    void put(std::uint32_t page, const void* data)
    {
        const std::int64_t limit = g_limit.load();
        if (limit <= 0 || page == 0)
            return;
        if (page >= m_where.size())
            m_where.resize(std::size_t(page) + 1 + m_where.size() / 4, 0u);
        std::uint32_t slot = 0;
        if (m_where[page] != 0) {
            slot = m_where[page] - 1;
        } else {
            while (m_kept >= limit)
                release(evict());
            if (m_free.empty() && !addSlot())
                return;
            slot = m_free.back();
            m_free.pop_back();
            m_page[slot] = page;
            m_where[page] = slot + 1;
            ++m_kept;
        }
        m_used[slot] = 0;
        std::memcpy(m_blocks.at(slot), data, kPageSize);
    }

    void drop(std::uint32_t page)
    {
        if (page < m_where.size() && m_where[page] != 0)
            release(m_where[page] - 1);
    }

    // Pages past the file's new end.
    void dropFrom(std::uint32_t first)
    {
        for (std::size_t page = first; page < m_where.size(); ++page)
            if (m_where[page] != 0)
                release(m_where[page] - 1);
    }

private:
    bool addSlot()
    {
        if (m_page.size() == m_blocks.capacity() && !m_blocks.grow())
            return false;
        m_free.push_back(std::uint32_t(m_page.size()));
        m_page.push_back(0);
        m_used.push_back(0);
        return true;
    }

    void release(std::uint32_t slot)
    {
        m_where[m_page[slot]] = 0;
        m_page[slot] = 0;
        m_free.push_back(slot);
        --m_kept;
    }

    // A clock over the slots in use: pages read since the hand last passed get another round.
    std::uint32_t evict()
    {
        for (;;) {
            if (m_hand >= m_page.size())
                m_hand = 0;
            const std::uint32_t slot = m_hand++;
            if (m_page[slot] == 0)
                continue;
            if (m_used[slot]) {
                m_used[slot] = 0;
                continue;
            }
            return slot;
        }
    }

    PageBlocks m_blocks;
    std::vector<std::uint32_t> m_page;   // by slot: the page held, 0 when free
    std::vector<unsigned char> m_used;   // by slot: read since the hand last passed
    std::vector<std::uint32_t> m_where;  // by page: its slot + 1, 0 when not kept
    std::vector<std::uint32_t> m_free;   // slots taken from the system and not in use
    std::int64_t m_kept = 0;
    std::size_t m_hand = 0;
};

struct FileId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileId&) const = default;
};

std::mutex g_storesMutex;
std::map<FileId, std::weak_ptr<PageStore>>& stores()
{
    static std::map<FileId, std::weak_ptr<PageStore>> all;
    return all;
}

std::optional<FileId> fileIdOf(const char* path)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::shared_ptr<PageStore> storeFor(const FileId& id)
{
    std::lock_guard lock(g_storesMutex);
    auto& all = stores();
    for (auto it = all.begin(); it != all.end();)
        it = it->second.expired() ? all.erase(it) : std::next(it);
    if (auto found = all[id].lock())
        return found;
    auto made = std::make_shared<PageStore>();
    all[id] = made;
    return made;
}

// One open file of the page layer, over the encrypting VFS.
struct File : vfs::Layered {
    std::shared_ptr<PageStore> store; // main database files only
    std::string journal;              // the name of the file's journal
    int lock = SQLITE_LOCK_NONE;
    bool trusted = false; // page 1 matched the store's version when this lock was taken
    bool wrote = false;   // wrote to the file under this lock
    bool firstPageHeld = false;
    std::array<unsigned char, kPageSize> firstPage{}; // page 1 decrypted, as read under this lock
    // This connection's key has opened page 1: until then page 1 lying unchanged in the file
    // proves nothing of it, and it is never answered from what others decrypted.
    bool keyProven = false;
};

File* self(sqlite3_file* f)
{
    return static_cast<File*>(vfs::layered(f));
}

// Page 1 as it lies in the file, through the layer at the bottom, and the file's size.
bool readRawFirstPage(File* f, std::array<unsigned char, kPageSize>& raw, std::int64_t& size)
{
    sqlite3_int64 bytes = -1;
    if (vfs::passFileControl(&f->base, kRawFirstPageControl, raw.data()) != SQLITE_OK
        || vfs::passFileSize(&f->base, &bytes) != SQLITE_OK)
        return false;
    size = bytes;
    return true;
}

// A journal beside the file: a hot one about to be played back, a writer's, or one a commit
// could not delete (which the next lock plays back). Pages read or written with it there may
// not be the file's for long.
bool journalStands(const File* f)
{
    struct stat st {};
    return ::stat(f->journal.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

// Reads page 1 from the file (decrypted by the VFS below) into the handle.
bool readFirstPage(File* f)
{
    f->firstPageHeld = f->real->pMethods->xRead(f->real, f->firstPage.data(), kPageSize, 0) == SQLITE_OK
        && usableFirstPage(f->firstPage.data());
    f->keyProven = f->keyProven || f->firstPageHeld;
    return f->firstPageHeld;
}

// Notes page 1 just read under f's lock as the one the store's pages belong to.
void noteFirstPage(File* f, bool rawRead, const std::array<unsigned char, kPageSize>& raw, std::int64_t size)
{
    PageStore& s = *f->store;
    s.version = versionOf(f->firstPage.data());
    s.current = true;
    s.firstKnown = rawRead;
    s.rawFirst = raw;
    s.fileSize = size;
    s.plainFirst = f->firstPage;
}

// Whether the file lies as it did when the store's pages were noted.
bool unchanged(const PageStore& s, bool rawRead, const std::array<unsigned char, kPageSize>& raw, std::int64_t size)
{
    return rawRead && s.current && s.firstKnown && s.rawFirst == raw && s.fileSize == size;
}

// A read lock was just taken: nobody can write the file until it is let go, so page 1 says
// which version every page read under it belongs to. When page 1 lies in the file byte for byte
// as it did when last decrypted, and the file has its size, nothing has changed and nothing is
// decrypted (once this connection's key has shown it opens the file). Anything else drops every
// page: a counter, page count and free list alike tell nothing of a file another program wrote
// or copied over this one.
void trustOnLock(File* f)
{
    f->trusted = false;
    f->firstPageHeld = false;
    if (journalStands(f)) {
        std::lock_guard lock(f->store->mutex);
        // Not a writer of this process's: hot, or another program's, which may be played back.
        if (f->store->writers == 0) {
            f->store->invalidate();
            return;
        }
    }
    std::array<unsigned char, kPageSize> raw;
    std::int64_t size = -1;
    const bool rawRead = readRawFirstPage(f, raw, size);
    {
        std::lock_guard lock(f->store->mutex);
        PageStore& s = *f->store;
        if (s.disabled)
            return;
        if (f->keyProven && unchanged(s, rawRead, raw, size)) {
            f->firstPage = s.plainFirst;
            f->firstPageHeld = true;
            f->trusted = true;
            return;
        }
    }
    if (!readFirstPage(f))
        return;
    std::lock_guard lock(f->store->mutex);
    PageStore& s = *f->store;
    if (s.disabled)
        return;
    if (!unchanged(s, rawRead, raw, size) || s.version != versionOf(f->firstPage.data()))
        s.clear();
    noteFirstPage(f, rawRead, raw, size);
    f->trusted = true;
}

int xClose(sqlite3_file* file)
{
    File* f = self(file);
    if (f->store && f->lock > SQLITE_LOCK_SHARED) {
        std::lock_guard lock(f->store->mutex);
        --f->store->writers;
    }
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->~File();
    return rc;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* f = self(file);
    if (f->store && f->lock >= SQLITE_LOCK_SHARED) {
        // Page 1 read at the lock answers SQLite's own look at the header (never the 16 bytes at
        // 0, which the VFS below answers specially).
        if (f->firstPageHeld && offset >= 0 && offset + amount <= kPageSize && !(offset == 0 && amount == 16)) {
            std::memcpy(buffer, f->firstPage.data() + offset, std::size_t(amount));
            return SQLITE_OK;
        }
        if (f->trusted && amount == kPageSize && offset >= kPageSize && offset % kPageSize == 0) {
            const auto page = std::uint32_t(offset / kPageSize + 1);
            {
                std::lock_guard lock(f->store->mutex);
                if (f->store->current && f->store->find(page, buffer)) {
                    ++f->store->hits;
                    return SQLITE_OK;
                }
            }
            const int rc = vfs::passRead(file, buffer, amount, offset);
            if (rc == SQLITE_OK) {
                std::lock_guard lock(f->store->mutex);
                if (f->store->current) {
                    f->store->put(page, buffer);
                    ++f->store->misses;
                }
            }
            return rc;
        }
    }
    return vfs::passRead(file, buffer, amount, offset);
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* f = self(file);
    const int rc = vfs::passWrite(file, buffer, amount, offset);
    if (f->store) {
        f->wrote = true;
        f->firstPageHeld = false;
        std::lock_guard lock(f->store->mutex);
        if (rc != SQLITE_OK || !f->trusted || amount % kPageSize != 0 || offset % kPageSize != 0) {
            f->store->invalidate();
        } else if (f->store->current) {
            // Kept as written, so what a write touched is not decrypted again on the next read.
            // They differ from a read only in the bytes the cipher reserves at each page's end,
            // which SQLite never reads. Page 1 is read at every lock instead.
            const auto first = std::uint32_t(offset / kPageSize + 1);
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            for (int i = 0; i < amount / kPageSize; ++i) {
                const std::uint32_t page = first + std::uint32_t(i);
                if (page == 1)
                    f->store->firstKnown = false;
                else
                    f->store->put(page, bytes + std::size_t(i) * kPageSize);
            }
        }
    }
    return rc;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    File* f = self(file);
    const int rc = vfs::passTruncate(file, size);
    if (f->store) {
        f->wrote = true;
        f->firstPageHeld = false;
        std::lock_guard lock(f->store->mutex);
        if (rc != SQLITE_OK || !f->trusted || size % kPageSize != 0)
            f->store->invalidate();
        else
            f->store->dropFrom(std::uint32_t(size / kPageSize + 1));
    }
    return rc;
}

int xLock(sqlite3_file* file, int level)
{
    File* f = self(file);
    const int rc = vfs::passLock(file, level);
    if (rc == SQLITE_OK) {
        if (f->store && f->lock == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED)
            trustOnLock(f);
        if (f->store && f->lock <= SQLITE_LOCK_SHARED && level > SQLITE_LOCK_SHARED) {
            std::lock_guard lock(f->store->mutex);
            ++f->store->writers;
        }
        f->lock = std::max(f->lock, level);
    }
    return rc;
}

int xUnlock(sqlite3_file* file, int level)
{
    File* f = self(file);
    if (f->store && f->lock > SQLITE_LOCK_SHARED && level <= SQLITE_LOCK_SHARED && f->wrote) {
        // The write is over and the lock still held: the file's new page 1 names the version the
        // pages left in the store belong to. Unless the journal still stands (a commit whose
        // journal could not be deleted, which the next lock of any program plays back).
        std::array<unsigned char, kPageSize> raw;
        std::int64_t size = -1;
        const bool trusted = f->trusted && !journalStands(f) && readFirstPage(f);
        const bool rawRead = trusted && readRawFirstPage(f, raw, size);
        std::lock_guard lock(f->store->mutex);
        if (trusted && f->store->current)
            noteFirstPage(f, rawRead, raw, size);
        else
            f->store->invalidate();
        f->wrote = false;
    }
    const int rc = vfs::passUnlock(file, level);
    if (f->store && f->lock > SQLITE_LOCK_SHARED && level <= SQLITE_LOCK_SHARED) {
        std::lock_guard lock(f->store->mutex);
        --f->store->writers;
    }
    f->lock = std::min(f->lock, level);
    if (level == SQLITE_LOCK_NONE) {
        f->trusted = false;
        f->firstPageHeld = false;
    }
    return rc;
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    File* f = self(file);
    if (f->store) {
        // WAL: pages are written while others read. Nothing of this file is kept any more.
        std::lock_guard lock(f->store->mutex);
        f->store->disabled = true;
        f->store->invalidate();
        f->trusted = false;
    }
    return vfs::passShmMap(file, region, size, extend, out);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    if (self(file)->store) {
        *out = nullptr; // read through xRead, so every page passes the store
        return SQLITE_OK;
    }
    return vfs::passFetch(file, offset, amount, out);
}

const vfs::MethodTables kMethods = vfs::methodTables(sqlite3_io_methods{
    3, xClose, xRead, xWrite, xTruncate, vfs::passSync, vfs::passFileSize, xLock, xUnlock, vfs::passCheckReservedLock,
    vfs::passFileControl, vfs::passSectorSize, vfs::passDeviceCharacteristics, xShmMap, vfs::passShmLock,
    vfs::passShmBarrier, vfs::passShmUnmap, xFetch, vfs::passUnfetch});

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = new (file) File;
    const int rc = vfs::openBelow(vfs, sizeof(File), f, name, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->~File();
        return rc;
    }
    if (flags & SQLITE_OPEN_MAIN_DB)
        if (const auto id = fileIdOf(name)) {
            // The name still leads to the file opened, so the pages are shared with its own.
            int moved = 1;
            if (vfs::passFileControl(file, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved) {
                f->store = storeFor(*id);
                f->journal = std::string(name) + "-journal";
            }
        }
    file->pMethods = kMethods.of(f->real);
    return SQLITE_OK;
}

constexpr char kVfsName[] = "vexalor-shared-pages";

// The page layer over the encrypting VFS of the guarded one (journal_guard.h).
sqlite3_vfs* registerVfs()
{
    static sqlite3_vfs pages{};
    const char* guarded = guardedVfs();
    sqlite3_vfs* encrypting = guarded ? sqlite3_vfs_find(guarded) : nullptr;
    if (!encrypting || vfs::registerLayer(pages, encrypting, kVfsName, sizeof(File), vfsOpen) != SQLITE_OK)
        return nullptr;
    return &pages;
}

} // namespace

const char* sharedPagesVfs()
{
    static sqlite3_vfs* const vfs = registerVfs();
    return vfs ? kVfsName : nullptr;
}

namespace {
std::shared_ptr<PageStore> openStore(const QString& path)
{
    const auto id = fileIdOf(path.toLocal8Bit().constData());
    if (!id)
        return {};
    std::lock_guard lock(g_storesMutex);
    const auto it = stores().find(*id);
    return it != stores().end() ? it->second.lock() : nullptr;
}
} // namespace

SharedPagesFigures sharedPagesFigures(const QString& path)
{
    const std::shared_ptr<PageStore> store = openStore(path);
    if (!store)
        return {};
    std::lock_guard lock(store->mutex);
    return SharedPagesFigures{store->size(), store->hits, store->misses};
}

void forgetSharedPages(const QString& path)
{
    if (const std::shared_ptr<PageStore> store = openStore(path)) {
        std::lock_guard lock(store->mutex);
        store->invalidate();
    }
}

std::int64_t sharedPagesLimit()
{
    return g_limit.load();
}

void setSharedPagesLimit(std::int64_t pages)
{
    g_limit.store(pages);
}

} // namespace vx::store
