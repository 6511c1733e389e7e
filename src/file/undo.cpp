// The session extension's declarations are behind these switches; Debian's library has them built in.
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

#include "file/undo.h"

#include "file/change_listener.h"
#include "file/database.h"
#include "file/error.h"
#include "file/transaction.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <cstring>
#include <new>

namespace vx::store {

namespace {

// Tables no user action should take back: the password, the reports' scratch table, the sharing's
// own bookkeeping (share_*), and the
// totals and search index kept by triggers: applying a changeset to money runs the triggers again,
// which set them right, so recording them as well would count every change twice (and the index's
// own tables are its internal pages, never to be patched row by row).
int recordedTable(void*, const char* table)
{
    return std::strcmp(table, "pass") != 0 && std::strcmp(table, "temp") != 0
        && std::strcmp(table, "account_totals") != 0 && std::strncmp(table, "money_search", 12) != 0
        && std::strncmp(table, "share_", 6) != 0;
}

int abortOnConflict(void* conflicted, int, sqlite3_changeset_iter*)
{
    *static_cast<bool*>(conflicted) = true;
    return SQLITE_CHANGESET_ABORT;
}

QByteArray takeSqliteBuffer(void* data, int size)
{
    QByteArray bytes(static_cast<const char*>(data), size);
    sqlite3_free(data);
    return bytes;
}

QByteArray inverted(const QByteArray& changeset)
{
    int size = 0;
    void* data = nullptr;
    const int rc = sqlite3changeset_invert(int(changeset.size()), changeset.constData(), &size, &data);
    if (rc == SQLITE_NOMEM)
        throw std::bad_alloc();
    if (rc != SQLITE_OK)
        throw SQLite::Exception(sqlite3_errstr(rc), rc);
    return takeSqliteBuffer(data, size);
}

using Renames = std::vector<UndoHistory::EntriesMoved>;

// Applies a step's changeset (inverted when going back) and the entries' renames kept beside it
// (undone in reverse order, from the second name back to the first) in one transaction. False,
// with nothing applied, when a row the changeset touches is no longer as it expects, a rename
// would carry other entries than its own, or the rows around the step's account names come out
// with a fault they did not have (undo_check.h).
bool apply(Database& db, const UndoRules& rules, const QByteArray& recorded, const Renames& renamed, bool back)
{
    sqlite3* handle = db.sql().getHandle();
    bool conflicted = false;
    WriteTransaction tx(db.sql());
    QSet<QString> names = rules.namesIn(db, recorded);
    for (const auto& r : renamed)
        names << r.from << r.to;
    const QSet<QString> faultsBefore = rules.faults(db, names);

    const QByteArray changeset = back && !recorded.isEmpty() ? inverted(recorded) : recorded;
    if (!changeset.isEmpty()) {
        const int rc = sqlite3changeset_apply(handle, int(changeset.size()), const_cast<char*>(changeset.constData()),
                                              nullptr, abortOnConflict, &conflicted);
        if (conflicted)
            return false;
        if (rc != SQLITE_OK)
            throw SQLite::Exception(handle, rc);
    }
    const auto move = [&](const UndoHistory::EntriesMoved& r, const QString& from, const QString& to) {
        if (!rules.sameEntries(db, from, r.entries, r.lastId))
            return false;
        {
            const PausedListener unshared(db.sql()); // sent as the rename, as the action was
            rules.moveEntries(db, from, to);
        }
        noteRenamed(db.sql(), kRenamedAccount, from, to);
        return true;
    };
    if (back) {
        for (auto r = renamed.rbegin(); r != renamed.rend(); ++r)
            if (!move(*r, r->to, r->from))
                return false;
    } else {
        for (const auto& r : renamed)
            if (!move(r, r.from, r.to))
                return false;
    }
    if (!rules.faults(db, names).subtract(faultsBefore).isEmpty())
        return false;
    tx.commit();
    return true;
}

QString changedSinceMessage(const QString& verb, const QString& name, const QString& consequence)
{
    return QStringLiteral("Действие «%1» %2 нельзя: затронутые им записи с тех пор изменены, возможно в другой "
                          "копии Vexalor. Данные остались прежними; %3.")
        .arg(name, verb, consequence);
}

} // namespace

QString genericActionName()
{
    return QStringLiteral("изменение");
}

UndoHistory::Recording::Recording(Database& db) : m_history(db.undoHistory())
{
    if (m_history.m_active)
        return;
    sqlite3* handle = db.sql().getHandle();
    int rc = sqlite3session_create(handle, "main", &m_session);
    if (rc == SQLITE_OK) {
        sqlite3session_table_filter(m_session, recordedTable, nullptr);
        rc = sqlite3session_attach(m_session, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3session_delete(m_session); // accepts null
        m_session = nullptr;
        throw SQLite::Exception(handle, rc);
    }
    m_history.m_active = this;
}

UndoHistory::Recording::~Recording()
{
    if (!m_session)
        return;
    sqlite3session_delete(m_session);
    m_history.m_active = nullptr;
}

UndoHistory::Unrecorded::Unrecorded(UndoHistory& history)
    : m_session(history.m_active ? history.m_active->m_session : nullptr)
{
    if (m_session)
        sqlite3session_enable(m_session, 0);
}

UndoHistory::Unrecorded::~Unrecorded()
{
    if (m_session)
        sqlite3session_enable(m_session, 1);
}

void UndoHistory::noteEntriesRenamed(const QString& from, const QString& to, qint64 entries, qint64 lastId)
{
    if (!m_active)
        return;
    m_active->m_renamed.push_back({from, to, entries, lastId});
}

bool UndoHistory::Recording::keep(const QString& name)
{
    if (!m_session || (sqlite3session_isempty(m_session) && m_renamed.empty()))
        return false;
    int size = 0;
    void* data = nullptr;
    if (sqlite3session_changeset(m_session, &size, &data) != SQLITE_OK) {
        // The action is written but cannot be taken back; older steps would skip over it.
        sqlite3_free(data);
        m_history.clear();
        return false;
    }
    QByteArray changeset = takeSqliteBuffer(data, size);
    if (changeset.isEmpty() && m_renamed.empty()) // rows changed and changed back
        return false;
    m_history.m_redo.clear();
    m_history.push({name.isEmpty() ? genericActionName() : name, std::move(changeset), std::move(m_renamed)});
    return true;
}

QString UndoHistory::undoName() const
{
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoHistory::redoName() const
{
    return m_redo.empty() ? QString() : m_redo.back().name;
}

void UndoHistory::undo(Database& db, const UndoRules& rules)
{
    if (m_undo.empty())
        return;
    const Step& step = m_undo.back();
    if (!apply(db, rules, step.changeset, step.renamed, true)) {
        const QString name = m_undo.back().name;
        m_undo.pop_back();
        throw StoreError(changedSinceMessage(QStringLiteral("отменить"), name,
                                             QStringLiteral("это действие убрано из списка отмены")),
                         kAttentionTitle);
    }
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
}

void UndoHistory::redo(Database& db, const UndoRules& rules)
{
    if (m_redo.empty())
        return;
    if (!apply(db, rules, m_redo.back().changeset, m_redo.back().renamed, false)) {
        // The steps above it were recorded on top of it.
        const QString name = m_redo.back().name;
        m_redo.clear();
        throw StoreError(changedSinceMessage(QStringLiteral("повторить"), name,
                                             QStringLiteral("список повтора очищен")),
                         kAttentionTitle);
    }
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void UndoHistory::push(Step step)
{
    m_undo.push_back(std::move(step));
    trim();
}

void UndoHistory::trim()
{
    std::size_t total = 0;
    for (const Step& s : m_undo)
        total += std::size_t(s.changeset.size());
    std::size_t drop = 0;
    while (total > kMaxBytes && drop + 1 < m_undo.size())
        total -= std::size_t(m_undo[drop++].changeset.size());
    m_undo.erase(m_undo.begin(), m_undo.begin() + std::ptrdiff_t(drop));
}

} // namespace vx::store
