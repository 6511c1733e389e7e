#include "file/transaction.h"

#include "file/change_listener.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/journal.h"
#include "file/journal_guard.h"
#include "file/row_ids.h"
#include "file/schema.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <string>

namespace vx::store {

QString busyMessage()
{
    return QStringLiteral("Файл занят другой копией программы, которая сейчас записывает в него изменения. "
                          "Подождите немного и повторите действие.");
}

bool isBusyError(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

WriteTransaction::WriteTransaction(SQLite::Database& db) : m_db(db)
{
    // A household opened read-only is refused here, before anything is attempted, in words the
    // user can act on.
    if (sqlite3_db_readonly(m_db.getHandle(), "main") == 1)
        throw StoreError(readOnlyMessage());
    m_outermost = sqlite3_get_autocommit(m_db.getHandle()) != 0;
    try {
        if (m_outermost) {
            m_db.exec("BEGIN IMMEDIATE");
            // Rewriting the application id with its own value puts page 1 into the journal before
            // any other page, so a journal this commit leaves behind always carries the page-1
            // image; the file then takes the journal's random number as its stamp, which tells
            // this commit's journal apart from any other (see journal.h).
            m_db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
            setStamp(m_db, stampOfNonce(openJournalNonce(m_db)));
            forgetRowIds(m_db.getHandle());
            if (ChangeListener* listener = changeListener(m_db.getHandle()))
                listener->begun();
        } else {
            m_db.exec("SAVEPOINT vx_write");
        }
    } catch (const SQLite::Exception& e) {
        // The destructor does not run for a constructor that throws.
        if (m_outermost && sqlite3_get_autocommit(m_db.getHandle()) == 0)
            sqlite3_exec(m_db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (const auto refused = refusedJournalMessage(e.getExtendedErrorCode()))
            throw StoreError(*refused);
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        if (m_outermost) {
            // SQLite may already have rolled back on its own (a full disk, an I/O error).
            if (sqlite3_get_autocommit(m_db.getHandle()) == 0)
                m_db.exec("ROLLBACK");
            forgetRowIds(m_db.getHandle());
            if (ChangeListener* listener = changeListener(m_db.getHandle()))
                listener->rolledBack();
        } else {
            m_db.exec("ROLLBACK TO vx_write");
            m_db.exec("RELEASE vx_write");
        }
    } catch (...) {
        // Nothing more can be done from a destructor; the connection rolls back on close.
    }
}

void WriteTransaction::commit()
{
    ChangeListener* listener = m_outermost ? changeListener(m_db.getHandle()) : nullptr;
    try {
        if (listener)
            listener->beforeCommit(); // a failure leaves the transaction to the destructor
        m_db.exec(m_outermost ? "COMMIT" : "RELEASE vx_write");
    } catch (const SQLite::Exception& e) {
        if (isBusyError(e.getErrorCode()))
            throw StoreError(busyMessage());
        throw;
    }
    m_done = true;
    if (listener)
        listener->committed();
}

} // namespace vx::store
