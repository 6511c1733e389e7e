#pragma once

#include "share/recorder.h"
#include "share/state.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vx::store { class Database; }

namespace vx::share {

struct SyncResult {
    int written = 0;   // this computer's changes written to the folder
    int applied = 0;   // the others' changes taken in
    int conflicts = 0; // versions that lost, kept in the list
    int waiting = 0;   // the others' change files not yet whole or waiting for one before them
};

struct SyncStatus {
    QString folder;
    qint64 device = 0;
    int unwritten = 0;               // own changes not yet in the folder
    int pending = 0;                 // the others' whole change files not taken in yet
    int incomplete = 0;              // files not whole yet (still arriving, or damaged)
    QMap<qint64, qint64> seen;       // computer -> last change taken in
};

// A household shared through a folder: its own changes kept by a Recorder as they commit, written
// to the folder, and the others' applied. Everything it writes to the household is in one
// transaction per step, so a kill at any moment leaves the household whole and the next sync
// finishes the step.
class Sharing {
public:
    // Nothing when the household is not shared. committed hears each action kept as a change.
    static std::unique_ptr<Sharing> attach(store::Database& db, std::function<void()> committed = {});
    ~Sharing();

    const ShareState& state() const { return m_state; }
    // Writes this computer's changes not yet in the folder.
    SyncResult writeOwn();
    // Takes in the others' whole change files, each once, in an order their dependencies allow.
    SyncResult applyOthers();
    // Both, then a new starting copy when the series have grown, and the change files every
    // computer has taken in removed.
    SyncResult synchronize();
    SyncStatus status();

private:
    Sharing(store::Database& db, ShareState state, std::function<void()> committed);
    void tidyFolder();
    store::Database& m_db;
    ShareState m_state;
    Recorder m_recorder;
};

// Starts sharing the open household through folder: this computer's number, the household's
// sharing key (encrypted households), and a starting copy in the folder. Throws StoreError.
void shareHousehold(store::Database& db, const QString& folder);
// Makes a local household at target from the newest whole starting copy in folder, with a number
// of its own, and takes in the changes after it. password is asked when the copy is encrypted
// (nothing: the user gave up). Throws StoreError.
void joinHousehold(const QString& folder, const QString& target,
                   const std::function<std::optional<QString>()>& password);
// Writes a starting copy of the household to the folder (after its own changes).
void writeStartingCopy(store::Database& db);

// Past this many change files of one computer since the newest starting copy, a new one is written.
inline constexpr int kChangesPerStartingCopy = 2000;

} // namespace vx::share
