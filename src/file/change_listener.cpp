/*
 * Keeps one ChangeListener per SQLite connection handle in a process-wide map guarded by a mutex,
 * so any code holding a connection can find its listener. noteRenamed and PausedListener look the
 * listener up under the lock and call it after the lock is released.
 */
#include "file/change_listener.h"

#include <QHash>
#include <QMutex>
#include <SQLiteCpp/Database.h>

namespace vx::store {

namespace {
QMutex g_lock;
QHash<sqlite3*, ChangeListener*>& listeners()
{
    static QHash<sqlite3*, ChangeListener*> map;
    return map;
}
} // namespace

void setChangeListener(sqlite3* connection, ChangeListener* listener)
{
    const QMutexLocker lock(&g_lock);
    if (listener)
        listeners().insert(connection, listener);
    else
        listeners().remove(connection);
}

ChangeListener* changeListener(sqlite3* connection)
{
    const QMutexLocker lock(&g_lock);
    return listeners().value(connection, nullptr);
}

void noteRenamed(SQLite::Database& db, const QString& what, const QString& from, const QString& to)
{
    if (ChangeListener* listener = changeListener(db.getHandle()))
        listener->renamed(what, from, to);
}

// Keeps the listener found here, so the destructor resumes that same one without a second lookup.
PausedListener::PausedListener(SQLite::Database& db) : m_listener(changeListener(db.getHandle()))
{
    if (m_listener)
        m_listener->pause(true);
}

PausedListener::~PausedListener()
{
    if (m_listener)
        m_listener->pause(false);
}

} // namespace vx::store
