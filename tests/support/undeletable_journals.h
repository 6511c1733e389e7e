#pragma once

#include <sqlite3.h>

#include <cstring>

namespace vx::test {

// While it lives, the unix VFS (at the bottom of every connection) fails to delete journals, as
// on a folder that lost its write permission or a medium that went read-only between the first
// write of a commit and its end: SQLite reports the commit failed and leaves a hot journal.
class UndeletableJournals {
public:
    UndeletableJournals() : m_unix(sqlite3_vfs_find("unix"))
    {
        original() = m_unix->xDelete;
        m_unix->xDelete = failing;
    }
    ~UndeletableJournals() { m_unix->xDelete = original(); }
    UndeletableJournals(const UndeletableJournals&) = delete;
    UndeletableJournals& operator=(const UndeletableJournals&) = delete;

private:
    using Delete = int (*)(sqlite3_vfs*, const char*, int);
    static Delete& original()
    {
        static Delete d = nullptr;
        return d;
    }
    static int failing(sqlite3_vfs* vfs, const char* name, int syncDir)
    {
        const std::size_t n = std::strlen(name);
        if (n > 8 && std::strcmp(name + n - 8, "-journal") == 0)
            return SQLITE_IOERR_DELETE;
        return original()(vfs, name, syncDir);
    }
    sqlite3_vfs* m_unix;
};

} // namespace vx::test
