#pragma once

#include <QString>
#include <cstdint>

// An encrypted household's pages, decrypted once and kept for every connection of this process to
// the file. Checking a page's HMAC and decrypting it costs several times reading it, and a large
// register, a search or a backup reads most of the file; without this each read would pay it
// again, and each new reader connection would start from nothing.
//
// The pages kept are trusted only while the file lies as they were read from it: at the start of
// every read transaction page 1 is read from the file below the cipher, and unless it is byte for
// byte the page 1 they were kept under (each write of it takes a random IV, so it never comes
// back once the file is written, whatever its change counter, page count and free list say) and
// the file has its size, they are dropped. A write of this process keeps the pages it writes and
// notes the file's new page 1 before it lets go of its lock. A journal standing beside the file
// (a hot one about to be played back, a writer's, one a failed commit could not delete) keeps
// nothing: the pages are dropped at that lock and at the end of that write.
namespace vx::store {

// The VFS to open an encrypted household's connections through (registered on first use). It
// keeps 4096-byte pages of main database files only; journals and every other file pass through.
const char* sharedPagesVfs();

struct SharedPagesFigures {
    std::int64_t pages = 0;  // kept now
    std::int64_t hits = 0;   // reads answered from them
    std::int64_t misses = 0; // reads that went to the file and were kept
};
// What is kept of the file at path while a connection through sharedPagesVfs() holds it open.
SharedPagesFigures sharedPagesFigures(const QString& path);
// Gives up what is kept of the file at path, as if it had just been opened (for benchmarks of a
// first read).
void forgetSharedPages(const QString& path);

// At most this many pages are kept per file, the least used given up first. 100 MB by default,
// whatever the file's size: a household of a million entries has its entries and their date
// index kept (Database::warmPages), and the rest read as needed. Tests set it lower.
inline constexpr std::int64_t kDefaultSharedPages = 100LL * 1024 * 1024 / 4096;
std::int64_t sharedPagesLimit();
void setSharedPagesLimit(std::int64_t pages);

} // namespace vx::store
