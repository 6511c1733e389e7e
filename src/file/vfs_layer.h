#pragma once

#include <sqlite3.h>

#include <cstddef>

// What a VFS laid over another needs whatever it adds: the calls it does not take up pass down.
namespace vx::store::vfs {

// The head of every file of a layer: the file of the VFS below follows the layer's own object
// in the same block, kHeadAlign-aligned.
struct Layered {
    sqlite3_file base{};
    sqlite3_file* real = nullptr;
};

constexpr std::size_t kHeadAlign = 16;
constexpr std::size_t headBytes(std::size_t objectBytes)
{
    return (objectBytes + kHeadAlign - 1) & ~(kHeadAlign - 1);
}

inline Layered* layered(sqlite3_file* f)
{
    return reinterpret_cast<Layered*>(f);
}

// The VFS a layer lies over.
inline sqlite3_vfs* below(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// File methods that only pass the call down.
int passRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
int passWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
int passTruncate(sqlite3_file* file, sqlite3_int64 size);
int passSync(sqlite3_file* file, int flags);
int passFileSize(sqlite3_file* file, sqlite3_int64* size);
int passLock(sqlite3_file* file, int level);
int passUnlock(sqlite3_file* file, int level);
int passCheckReservedLock(sqlite3_file* file, int* out);
int passFileControl(sqlite3_file* file, int op, void* arg);
int passSectorSize(sqlite3_file* file);
int passDeviceCharacteristics(sqlite3_file* file);
int passShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out);
int passShmLock(sqlite3_file* file, int offset, int n, int flags);
void passShmBarrier(sqlite3_file* file);
int passShmUnmap(sqlite3_file* file, int deleteFlag);
int passFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out);
int passUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p);

// Method tables of versions 1 to 3 made from one of version 3: a layer's file offers the
// version of the file below it (methods[version - 1]).
struct MethodTables {
    sqlite3_io_methods byVersion[3];
    const sqlite3_io_methods* of(const sqlite3_file* real) const;
};
MethodTables methodTables(const sqlite3_io_methods& all);

// Opens the file below into the block after head's object. On failure head's block is left
// as SQLite expects of a file that did not open.
int openBelow(sqlite3_vfs* vfs, std::size_t objectBytes, Layered* head, sqlite3_filename name, int flags,
              int* outFlags);

// Registers vfs under name over the VFS below, every method but xOpen passing down; its files
// take objectBytes of their own before the file below. Not made the default.
int registerLayer(sqlite3_vfs& vfs, sqlite3_vfs* below, const char* name, std::size_t objectBytes,
                  int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*));

} // namespace vx::store::vfs
