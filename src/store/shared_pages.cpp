/*
 * Provides a SQLite VFS layered over the default one that lets every connection in this process
 * open on the same file share one cache of page images. Files are matched by device and inode, and
 * a PageStore is kept alive only while some handle holds it. When a handle first takes a read
 * lock, it reads page 1 and compares header bytes 24–39 with the store's version; the cached pages
 * are kept only when the two match. Reads of whole aligned pages are answered from the store or
 * fill it, and writes put their pages into it. When the write lock is let go, the store adopts the
 * new page 1's version. Any WAL use disables the store for good.
 */
#include "store/shared_pages.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace vx::store {

namespace {

constexpr int kPageSize = 4096;
// 256 MiB of 4096-byte pages is 65536 pages. The limit counts pages, not bytes.
constexpr std::int64_t kDefaultLimit = 256LL * 1024 * 1024 / kPageSize;
std::atomic<std::int64_t> g_limit{kDefaultLimit};

using Version = std::array<unsigned char, 16>;

// Page 1 as a keyed connection reads it: the SQLite header (the salt is given back as the magic
// text), 4096-byte pages and no WAL. Anything else is never kept.
bool usableFirstPage(const unsigned char* page)
{
    static const char kMagic[] = "SQLite format 3";
    // Bytes 16–17 hold the page size big-endian, so 0x10 0x00 is 4096. Bytes 18 and 19 are the
    // write and read format versions, where 2 means WAL.
    return std::memcmp(page, kMagic, 16) == 0 && page[16] == 0x10 && page[17] == 0x00 && page[18] != 2 && page[19] != 2;
}

Version versionOf(const unsigned char* page)
{
    Version v;
    std::memcpy(v.data(), page + 24, v.size()); // change counter, page count, free list
    return v;
}

// One file's pages, shared by every handle of this process open on it.
class PageStore {
public:
    // Guards every field below and the private containers. Handles on several threads share one
    // store.
    std::mutex mutex;
    bool current = false; // the pages are the file's as of version
    bool disabled = false; // the file went into WAL mode: its pages change under readers
    Version version{};
    std::int64_t hits = 0;
    std::int64_t misses = 0;

    // Counts the pages currently indexed; free slots are not included.
    std::int64_t size() const { return std::int64_t(m_index.size()); }

    void clear()
    {
        m_slots.clear();
        m_free.clear();
        m_index.clear();
        m_hand = 0;
    }

    void invalidate()
    {
        current = false;
        clear();
    }

    bool find(std::uint32_t page, void* out)
    {
        const auto it = m_index.find(page);
        if (it == m_index.end())
            return false;
        // Marking the slot used gives it one more pass of the clock before it can be evicted.
        Slot& s = m_slots[it->second];
        s.used = true;
        std::memcpy(out, s.data.get(), kPageSize);
        return true;
    }

    void put(std::uint32_t page, const void* data)
    {
        // A limit of 0 or less stores nothing. A lower limit does not shrink slots already made;
        // it only stops growth, and later pages replace old ones.
        const std::int64_t limit = g_limit.load();
        if (limit <= 0)
            return;
        // A slot is chosen in this order: the page's own slot, a slot freed by drop, a new slot
        // while under the limit, and finally one taken by the clock.
        std::size_t at = 0;
        if (const auto it = m_index.find(page); it != m_index.end()) {
            at = it->second;
        } else if (!m_free.empty()) {
            at = m_free.back();
            m_free.pop_back();
        } else if (std::int64_t(m_slots.size()) < limit) {
            at = m_slots.size();
            m_slots.push_back(Slot{0, false, std::make_unique<unsigned char[]>(kPageSize)});
        } else {
            at = evict();
        }
        Slot& s = m_slots[at];
        s.page = page;
        // A page just stored starts unused, so it is evicted before pages that have been read
        // since.
        s.used = false;
        std::memcpy(s.data.get(), data, kPageSize);
        m_index[page] = at;
    }

    void drop(std::uint32_t page)
    {
        const auto it = m_index.find(page);
        if (it == m_index.end())
            return;
        // Page numbers start at 1, so 0 is free to mark the slot empty. Its buffer is kept for
        // reuse through m_free.
        m_slots[it->second].page = 0;
        m_free.push_back(it->second);
        m_index.erase(it);
    }

    // Pages past the file's new end.
    void dropFrom(std::uint32_t first)
    {
        // The pages are collected first because drop erases from m_index, which would invalidate
        // the loop's iterator.
        std::vector<std::uint32_t> gone;
        for (const auto& [page, at] : m_index)
            if (page >= first)
                gone.push_back(page);
        for (const std::uint32_t page : gone)
            drop(page);
    }

private:
    struct Slot {
        std::uint32_t page; // 0: free
        bool used;          // read since the hand last passed
        std::unique_ptr<unsigned char[]> data;
    };

    // A clock: pages read since the hand last passed get another round.
    std::size_t evict()
    {
        // This always ends: the first sweep clears every used bit, so within two rounds some slot
        // qualifies. It runs only when no free slot exists and the slots are full.
        for (;;) {
            if (m_hand >= m_slots.size())
                m_hand = 0;
            Slot& s = m_slots[m_hand];
            const std::size_t at = m_hand++;
            if (s.page != 0 && s.used) {
                s.used = false;
                continue;
            }
            // The chosen slot's page leaves the index; put then reuses the slot for the new page.
            if (s.page != 0)
                m_index.erase(s.page);
            return at;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_free;
    std::unordered_map<std::uint32_t, std::size_t> m_index;
    std::size_t m_hand = 0;
};

struct FileId {
    // Device and inode identify the file itself, so different paths to the same file share one
    // store.
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileId&) const = default;
};

std::mutex g_storesMutex;
std::map<FileId, std::weak_ptr<PageStore>>& stores()
{
    // Weak references let a store die with the last handle that holds it. The map only finds a
    // store while one is alive.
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
    // If no entry exists, operator[] makes an empty one, which locks to null and is overwritten
    // just below.
    if (auto found = all[id].lock())
        return found;
    auto made = std::make_shared<PageStore>();
    all[id] = made;
    return made;
}

// One open file: the file of the VFS below follows this object in the same block.
struct File {
    // `base` comes first so SQLite's sqlite3_file pointer is also a File pointer. The file of the
    // VFS below follows at kFileBytes.
    sqlite3_file base{};
    sqlite3_file* real = nullptr;
    std::shared_ptr<PageStore> store; // main database files only
    int lock = SQLITE_LOCK_NONE;
    bool trusted = false; // page 1 matched the store's version when this lock was taken
    bool wrote = false;   // wrote to the file under this lock
    bool firstPageHeld = false;
    std::array<unsigned char, kPageSize> firstPage{}; // page 1 as read when trusted
};

// File's size is rounded up to a multiple of 16, so the file below starts aligned. For example,
// 4130 bytes becomes 4144.
constexpr std::size_t kFileBytes = (sizeof(File) + 15) & ~std::size_t(15);

File* self(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

sqlite3_vfs* below(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// Reads page 1 from the file (decrypted by the VFS below) into the handle.
bool readFirstPage(File* f)
{
    // Only a page 1 that passes usableFirstPage is held. Any other read result leaves the handle
    // without a copy and untrusted.
    f->firstPageHeld = f->real->pMethods->xRead(f->real, f->firstPage.data(), kPageSize, 0) == SQLITE_OK
        && usableFirstPage(f->firstPage.data());
    return f->firstPageHeld;
}

// A read lock was just taken: nobody can write the file until it is let go, so page 1 says
// which version every page read under it belongs to.
void trustOnLock(File* f)
{
    f->trusted = false;
    // Without a usable page 1 the handle reads around the store for the whole lock.
    if (!readFirstPage(f))
        return;
    const Version v = versionOf(f->firstPage.data());
    std::lock_guard lock(f->store->mutex);
    if (f->store->disabled)
        return;
    // When the header has changed since the store was filled, every cached page may be stale, so
    // the store starts over at the new version.
    if (!f->store->current || f->store->version != v) {
        f->store->clear();
        f->store->version = v;
        f->store->current = true;
    }
    f->trusted = true;
}

int xClose(sqlite3_file* file)
{
    File* f = self(file);
    // pMethods is null only when the file below never opened. Destroying File releases its share
    // of the store.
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
        // Only full, aligned pages from page 2 on go through the store. For example, offset 8192
        // is page 3; partial reads and journal files go straight below.
        if (f->trusted && amount == kPageSize && offset >= kPageSize && offset % kPageSize == 0) {
            const auto page = std::uint32_t(offset / kPageSize + 1);
            {
                // The mutex is not held across the read below, so other handles keep using the
                // store while a page is decrypted.
                std::lock_guard lock(f->store->mutex);
                if (f->store->current && f->store->find(page, buffer)) {
                    ++f->store->hits;
                    return SQLITE_OK;
                }
            }
            const int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
            if (rc == SQLITE_OK) {
                std::lock_guard lock(f->store->mutex);
                // `current` is checked again because another handle may have invalidated the store
                // during the read below. A page read then is not stored.
                if (f->store->current) {
                    f->store->put(page, buffer);
                    ++f->store->misses;
                }
            }
            return rc;
        }
    }
    return f->real->pMethods->xRead(f->real, buffer, amount, offset);
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* f = self(file);
    // The write always reaches the file first. The store follows only what actually landed.
    const int rc = f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    if (f->store) {
        f->wrote = true;
        // Page 1 may have just changed, so the held copy is no longer used to answer header reads.
        f->firstPageHeld = false;
        std::lock_guard lock(f->store->mutex);
        // A failed write, a handle that was not trusted, or a write that is not whole aligned
        // pages leaves the store unable to tell which pages changed, so it is emptied.
        if (rc != SQLITE_OK || !f->trusted || amount % kPageSize != 0 || offset % kPageSize != 0) {
            f->store->invalidate();
        } else if (f->store->current) {
            // Kept as written, so what a write touched is not decrypted again on the next read.
            // They differ from a read only in the bytes the cipher reserves at each page's end,
            // which SQLite never reads. Page 1 is read at every lock instead.
            const auto first = std::uint32_t(offset / kPageSize + 1);
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            // For example, 8192 bytes at offset 4096 stores pages 2 and 3.
            for (int i = 0; i < amount / kPageSize; ++i) {
                const std::uint32_t page = first + std::uint32_t(i);
                if (page == 1)
                    f->store->drop(page);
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
    const int rc = f->real->pMethods->xTruncate(f->real, size);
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

int xSync(sqlite3_file* file, int flags)
{
    File* f = self(file);
    return f->real->pMethods->xSync(f->real, flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    File* f = self(file);
    return f->real->pMethods->xFileSize(f->real, size);
}

int xLock(sqlite3_file* file, int level)
{
    File* f = self(file);
    const int rc = f->real->pMethods->xLock(f->real, level);
    if (rc == SQLITE_OK) {
        // Trust is settled only when a handle goes from no lock to a read lock. Raising an
        // existing lock keeps the trust from that moment.
        if (f->store && f->lock == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED)
            trustOnLock(f);
        // SQLite never asks xLock for a lower level, so the highest level seen is the level held.
        f->lock = std::max(f->lock, level);
    }
    return rc;
}

int xUnlock(sqlite3_file* file, int level)
{
    File* f = self(file);
    // This runs only when a handle that wrote drops from a write lock to shared or none, before
    // the lock below is let go.
    if (f->store && f->lock > SQLITE_LOCK_SHARED && level <= SQLITE_LOCK_SHARED && f->wrote) {
        // The write is over and the lock still held: the file's new page 1 names the version the
        // pages left in the store belong to.
        const bool trusted = f->trusted && readFirstPage(f);
        std::lock_guard lock(f->store->mutex);
        if (trusted && f->store->current)
            f->store->version = versionOf(f->firstPage.data());
        else
            f->store->invalidate();
        f->wrote = false;
    }
    const int rc = f->real->pMethods->xUnlock(f->real, level);
    f->lock = std::min(f->lock, level);
    // Once every lock is gone, another process may write. The next lock must read page 1 again
    // before anything is trusted.
    if (level == SQLITE_LOCK_NONE) {
        f->trusted = false;
        f->firstPageHeld = false;
    }
    return rc;
}

int xCheckReservedLock(sqlite3_file* file, int* out)
{
    File* f = self(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    File* f = self(file);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file* file)
{
    File* f = self(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    File* f = self(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    File* f = self(file);
    if (f->store) {
        // WAL: pages are written while others read. Nothing of this file is kept any more.
        std::lock_guard lock(f->store->mutex);
        // `disabled` is never cleared on this store. Caching can resume only after every handle
        // closes and a new store is made.
        f->store->disabled = true;
        f->store->invalidate();
        f->trusted = false;
    }
    return f->real->pMethods->xShmMap(f->real, region, size, extend, out);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    File* f = self(file);
    return f->real->pMethods->xShmLock(f->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file* file)
{
    File* f = self(file);
    f->real->pMethods->xShmBarrier(f->real);
}

int xShmUnmap(sqlite3_file* file, int deleteFlag)
{
    File* f = self(file);
    return f->real->pMethods->xShmUnmap(f->real, deleteFlag);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    File* f = self(file);
    if (f->store) {
        *out = nullptr; // read through xRead, so every page passes the store
        return SQLITE_OK;
    }
    return f->real->pMethods->xFetch(f->real, offset, amount, out);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p)
{
    File* f = self(file);
    return f->real->pMethods->xUnfetch(f->real, offset, p);
}

// The methods of the file below decide which version this file offers.
constexpr sqlite3_io_methods methodsOf(int version)
{
    // Methods newer than the file below offers are left null, so SQLite never calls one that the
    // file below lacks.
    return sqlite3_io_methods{version, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                              xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                              version >= 2 ? xShmMap : nullptr, version >= 2 ? xShmLock : nullptr,
                              version >= 2 ? xShmBarrier : nullptr, version >= 2 ? xShmUnmap : nullptr,
                              version >= 3 ? xFetch : nullptr, version >= 3 ? xUnfetch : nullptr};
}
const sqlite3_io_methods kMethods[] = {methodsOf(1), methodsOf(2), methodsOf(3)};

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // SQLite hands over a block of szOsFile bytes. File is built in place at its start, and the
    // file below lives after kFileBytes.
    File* f = new (file) File;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileBytes);
    f->real->pMethods = nullptr;
    const int rc = below(vfs)->xOpen(below(vfs), name, f->real, flags, outFlags);
    // On failure pMethods is set to null so SQLite does not call xClose on a file that was never
    // opened. Anything the layer below did open is closed here.
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        f->~File();
        file->pMethods = nullptr;
        return rc;
    }
    // Only main database files that stat can find get a store. A temp file with no name or a file
    // that is missing gets none and passes straight through.
    if (flags & SQLITE_OPEN_MAIN_DB)
        if (const auto id = fileIdOf(name))
            f->store = storeFor(*id);
    // The version is kept within 1–3 so it indexes kMethods. For example, a file below at version
    // 3 gets methodsOf(3).
    const int version = std::clamp(f->real->pMethods->iVersion, 1, 3);
    file->pMethods = &kMethods[version - 1];
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return below(vfs)->xDelete(below(vfs), name, syncDir);
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return below(vfs)->xAccess(below(vfs), name, flags, out);
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return below(vfs)->xFullPathname(below(vfs), name, size, out);
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return below(vfs)->xDlOpen(below(vfs), name);
}

void vfsDlError(sqlite3_vfs* vfs, int size, char* out)
{
    below(vfs)->xDlError(below(vfs), size, out);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return below(vfs)->xDlSym(below(vfs), handle, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* handle)
{
    below(vfs)->xDlClose(below(vfs), handle);
}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    return below(vfs)->xRandomness(below(vfs), size, out);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    return below(vfs)->xSleep(below(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* out)
{
    return below(vfs)->xCurrentTime(below(vfs), out);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    // xGetLastError may be absent from the VFS below; 0 is returned then.
    return below(vfs)->xGetLastError ? below(vfs)->xGetLastError(below(vfs), size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return below(vfs)->xCurrentTimeInt64(below(vfs), out);
}

constexpr char kVfsName[] = "vexalor-shared-pages";

sqlite3_vfs* registerVfs()
{
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr); // the encrypting VFS SQLite uses by default
    if (!base)
        return nullptr;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // Each open file needs room for this layer's File plus the file below, in one block.
    vfs.szOsFile = int(kFileBytes) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = base;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    // Left null when the VFS below lacks it, so SQLite uses xCurrentTime instead.
    vfs.xCurrentTimeInt64 = base->iVersion >= 2 && base->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
    // Registering with 0 adds this VFS without making it the default. Callers open files with it
    // by name.
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return nullptr;
    return &vfs;
}

} // namespace

const char* sharedPagesVfs()
{
    // The VFS is registered once, on first use. Later calls return the same result, including a
    // null name if registration failed.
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
    // Only finds a store that is alive and never makes one. A file with no open handle has no
    // store and gives nullptr.
    return it != stores().end() ? it->second.lock() : nullptr;
}
} // namespace

SharedPagesFigures sharedPagesFigures(const QString& path)
{
    const std::shared_ptr<PageStore> store = openStore(path);
    // A file with no open handle reports zeros.
    if (!store)
        return {};
    std::lock_guard lock(store->mutex);
    return SharedPagesFigures{store->size(), store->hits, store->misses};
}

void forgetSharedPages(const QString& path)
{
    if (const std::shared_ptr<PageStore> store = openStore(path)) {
        std::lock_guard lock(store->mutex);
        // The next read lock on any handle adopts the file's current version with an empty store.
        // Handles already trusted stop storing pages because `current` is false.
        store->invalidate();
    }
}

std::int64_t sharedPagesLimit()
{
    return g_limit.load();
}

void setSharedPagesLimit(std::int64_t pages)
{
    // The new limit applies from the next page stored; pages already cached are not evicted by it.
    g_limit.store(pages);
}

} // namespace vx::store
