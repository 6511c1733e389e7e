#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

struct sqlite3_session;

namespace vx::store {

class Database;

// What the household's rules add to taking a step back or again (the store's are in
// store/undo_check.h). A changeset conflicts only on the rows it holds; rows another copy of the
// program wrote since that name the same accounts are seen only by looking at the names around it.
class UndoRules {
public:
    virtual ~UndoRules() = default;
    // The names a changeset's rows carry, old and new values.
    virtual QSet<QString> namesIn(Database& db, const QByteArray& changeset) const = 0;
    // What is wrong around those names; taken before and after a step, a fault the step adds
    // refuses it.
    virtual QSet<QString> faults(Database& db, const QSet<QString>& names) const = 0;
    // Whether exactly `entries` entries carry the name, none written after lastId.
    virtual bool sameEntries(Database& db, const QString& name, qint64 entries, qint64 lastId) const = 0;
    // Moves every entry of one name to another (a rename's move, taken back or again).
    virtual void moveEntries(Database& db, const QString& from, const QString& to) const = 0;
};

// The name an action is kept under when its caller gave none.
QString genericActionName();

// The user's actions on the open file, newest last, each kept as the SQLite changeset it wrote:
// undo applies the inverted changeset, redo the changeset itself, each in one transaction.
// A change made since by someone else (another copy of the program) to the same rows is a
// conflict: the step is refused and nothing is applied. The history lives as long as the
// connection (Database owns it), so closing or switching the file forgets it.
class UndoHistory {
public:
    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // A rename's move of an account's entries, kept beside the changeset. Taking it back or again
    // needs the very entries it moved under the name they are moved from: an entry another copy
    // of the program wrote there since would be carried off without the transfer half, debt or
    // plan that goes with it.
    struct EntriesMoved {
        QString from;
        QString to;
        qint64 entries = 0; // how many were moved
        qint64 lastId = 0;  // no entry written after it was among them
    };

    // Records the changes the connection makes while it lives. A recording started while
    // another one runs records nothing of its own: the outer one sees the same changes.
    class Recording {
        friend class UndoHistory;

    public:
        explicit Recording(Database& db);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        // Keeps what was recorded as one step named name (genericActionName() when empty), after
        // the action's transaction committed. Nothing is kept when nothing changed; otherwise
        // the redo list is cleared. Returns true when a step was kept.
        bool keep(const QString& name);

    private:
        UndoHistory& m_history;
        sqlite3_session* m_session = nullptr;
        std::vector<EntriesMoved> m_renamed; // noteEntriesRenamed, in order
    };

    // Renaming every entry of an account is kept as the rename itself, not row by row: a large
    // account has hundreds of thousands of entries, and recording each took a third of the
    // rename. While this lives the running recording (if any) is paused; the store then calls
    // noteEntriesRenamed, and undo and redo run the rename back and again with the changeset.
    class Unrecorded {
    public:
        explicit Unrecorded(UndoHistory& history);
        ~Unrecorded();
        Unrecorded(const Unrecorded&) = delete;
        Unrecorded& operator=(const Unrecorded&) = delete;

    private:
        sqlite3_session* m_session = nullptr;
    };
    // The `entries` entries of account `from`, none written after the entry lastId, now belong to
    // `to`; nothing without a running recording.
    void noteEntriesRenamed(const QString& from, const QString& to, qint64 entries, qint64 lastId);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The name of the step undo() or redo() would take; empty when there is none.
    QString undoName() const;
    QString redoName() const;

    // Both throw StoreError when the rows changed since (the refused step is forgotten, as it
    // can no longer be taken) and pass on SQLite's errors (the step stays). Changed since also
    // means rows written since that name the step's accounts: taking the step would leave rows
    // naming an account that is gone, two accounts of one name, or totals past the counter.
    // Nothing is applied in either case. Without a step they do nothing.
    void undo(Database& db, const UndoRules& rules);
    void redo(Database& db, const UndoRules& rules);
    void clear();

    // Past this many bytes of kept changesets the oldest steps are forgotten.
    static constexpr std::size_t kMaxBytes = 256u * 1024 * 1024;

private:
    struct Step {
        QString name;
        QByteArray changeset;
        std::vector<EntriesMoved> renamed;
    };
    void push(Step step);
    void trim();

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Recording* m_active = nullptr; // the outermost recording while it runs
};

} // namespace vx::store
