#pragma once

#include "file/change_listener.h"
#include "share/change.h"

#include <functional>
#include <optional>

struct sqlite3_session;
namespace vx::store { class Database; }
namespace SQLite { class Database; }

namespace vx::share {

// Keeps every action committed on a shared household as this computer's next change (share_out),
// in the action's own transaction: a change is never written without its action nor an action
// without its change. Writing it to the folder comes after (Sharing::writeOwn), any number of
// times, so a computer killed in between writes it at its next start. Lives as long as the
// connection it listens to.
class Recorder : public store::ChangeListener {
public:
    // committed hears each commit that kept a change.
    Recorder(store::Database& db, std::function<void()> committed = {});
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void begun() override;
    void beforeCommit() override;
    void committed() override;
    void rolledBack() override;
    void pause(bool paused) override;
    void renamed(const QString& what, const QString& from, const QString& to) override;

private:
    void drop();
    store::Database& m_db;
    std::function<void()> m_committed;
    sqlite3_session* m_session = nullptr;
    int m_paused = 0;
    QList<Rename> m_renames;
    bool m_kept = false;
};

// Keeps a change made of changeset and renames as this computer's next one, stamping its rows;
// inside the caller's transaction. Nothing for an empty one. Returns the change kept.
std::optional<Change> keepOwnChange(store::Database& db, const QByteArray& changeset, const QList<Rename>& renames);
// This computer's change seq as it was kept; nothing when it is not (or no longer) kept.
std::optional<Change> readOwnChange(SQLite::Database& db, qint64 seq);

} // namespace vx::share
