/*
 * Builds a SQLite VFS layer that sits on top of another VFS and forwards to it whatever it does
 * not change itself. Each open file is one block: the layer's head, which holds `real`, followed
 * by the lower VFS's own file object, which `openBelow` opens in place. The `pass*` functions hand
 * each I/O call straight to that lower file, so a layer can put them in its method table for
 * anything it leaves alone. `methodTables` builds one copy of that table per method-table version,
 * and `of` picks the copy that matches the lower file's version. `registerLayer` fills in and
 * registers the VFS itself, sending every call other than opening a file down to the VFS below.
 */
#include "file/vfs_layer.h"

#include <algorithm>

namespace vx::store::vfs {

namespace {
// The lower file, which `openBelow` placed straight after the layer's head in the same block.
sqlite3_file* realOf(sqlite3_file* file)
{
    return layered(file)->real;
}
} // namespace

// Each of these forwards one method unchanged to the lower file and returns its result as is.
int passRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int passWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}

int passTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int passSync(sqlite3_file* file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int passFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int passLock(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int passUnlock(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int passCheckReservedLock(sqlite3_file* file, int* out)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int passFileControl(sqlite3_file* file, int op, void* arg)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}

int passSectorSize(sqlite3_file* file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int passDeviceCharacteristics(sqlite3_file* file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int passShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}

int passShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}

void passShmBarrier(sqlite3_file* file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int passShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

int passFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}

int passUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p)
{
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, p);
}

const sqlite3_io_methods* MethodTables::of(const sqlite3_file* real) const
{
    // The lower file's version picks the copy: version 2 gives byVersion[1], and version 4 or
    // higher is clamped to 3, so the index always stays within the three copies.
    return &byVersion[std::clamp(real->pMethods->iVersion, 1, 3) - 1];
}

MethodTables methodTables(const sqlite3_io_methods& all)
{
    // All three copies start from the full table and differ only in iVersion and in the methods
    // cleared below.
    MethodTables t{{all, all, all}};
    for (int v = 1; v <= 3; ++v)
        t.byVersion[v - 1].iVersion = v;
    // SQLite reads xFetch and xUnfetch only from version 3 tables and the shared-memory methods
    // only from version 2 or later, so a layer table with a matching version never offers a method
    // that the lower file's table lacks.
    for (sqlite3_io_methods* m : {&t.byVersion[0], &t.byVersion[1]}) {
        m->xFetch = nullptr;
        m->xUnfetch = nullptr;
    }
    sqlite3_io_methods& first = t.byVersion[0];
    first.xShmMap = nullptr;
    first.xShmLock = nullptr;
    first.xShmBarrier = nullptr;
    first.xShmUnmap = nullptr;
    return t;
}

int openBelow(sqlite3_vfs* vfs, std::size_t objectBytes, Layered* head, sqlite3_filename name, int flags, int* outFlags)
{
    // SQLite allocates szOsFile bytes per file, and `registerLayer` sizes that as
    // headBytes(objectBytes) plus the lower file's size, so the lower file fits exactly after the
    // head.
    head->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(head) + headBytes(objectBytes));
    // Lets the check below tell whether the lower open got far enough to leave something that must
    // be closed.
    head->real->pMethods = nullptr;
    const int rc = below(vfs)->xOpen(below(vfs), name, head->real, flags, outFlags);
    // A failed lower open may still have set pMethods; it is closed here because SQLite does not
    // close this file after a failed open when base.pMethods is null.
    if (rc != SQLITE_OK && head->real->pMethods) {
        head->real->pMethods->xClose(head->real);
        head->real->pMethods = nullptr;
    }
    head->base.pMethods = nullptr; // set by the layer once its own part is ready
    return rc;
}

namespace {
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
    // xGetLastError may be absent from the lower VFS; 0 is returned then.
    return below(vfs)->xGetLastError ? below(vfs)->xGetLastError(below(vfs), size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return below(vfs)->xCurrentTimeInt64(below(vfs), out);
}
} // namespace

int registerLayer(sqlite3_vfs& vfs, sqlite3_vfs* under, const char* name, std::size_t objectBytes,
                  int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*))
{
    // Every field starts zeroed, so the methods of later VFS versions stay null, consistent with
    // iVersion 2.
    vfs = sqlite3_vfs{};
    vfs.iVersion = 2;
    // For example, if headBytes gives 64 and the lower VFS needs 120 bytes, each file takes 184.
    vfs.szOsFile = int(headBytes(objectBytes)) + under->szOsFile;
    vfs.mxPathname = under->mxPathname;
    vfs.zName = name;
    // pAppData holds the lower VFS, which every forwarding function reaches through below(vfs).
    vfs.pAppData = under;
    vfs.xOpen = open;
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
    // Offered only when the lower VFS has it; otherwise it stays null and SQLite calls
    // xCurrentTime.
    vfs.xCurrentTimeInt64 = under->iVersion >= 2 && under->xCurrentTimeInt64 ? vfsCurrentTimeInt64 : nullptr;
    // SQLite keeps the pointer to vfs, so vfs must stay alive as long as the layer is registered;
    // the 0 means the layer does not become the default VFS.
    return sqlite3_vfs_register(&vfs, 0);
}

} // namespace vx::store::vfs
