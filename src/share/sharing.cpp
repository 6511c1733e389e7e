/*
 * Moves a shared household's changes between this household file and the shared folder. writeOwn
 * turns every unwritten share_out row into a change file, then marks the rows written. applyOthers
 * reads the other computers' series and applies their changes in stamp order, once everything each
 * one was made after is present. tidyFolder publishes this computer's seen file, writes a new
 * starting copy after enough own changes, and removes own files that every reader has taken in.
 * synchronize runs these three in that order, and shareHousehold and joinHousehold create the
 * share state from an unshared household or from a starting copy.
 */
#include "share/sharing.h"

#include "file/cipher.h"
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "file/row_ids.h"
#include "file/transaction.h"
#include "share/apply.h"
#include "share/clock.h"
#include "share/folder.h"
#include "share/follow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <map>
#include <set>

namespace vx::share {

namespace {

QString folderGoneMessage(const QString& folder)
{
    return QStringLiteral("Папка общего доступа недоступна:\n%1\n\nИзменения сохранены в базе и будут переданы, "
                          "когда папка снова будет доступна.")
        .arg(QDir::toNativeSeparators(folder));
}

// Throws before anything is written when the folder is missing or read-only. Own changes then stay
// in share_out with written = 0.
void requireFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        throw store::StoreError(folderGoneMessage(folder), store::kAttentionTitle);
}

// The others' change files one computer at a time, in its own order.
struct Series {
    qint64 device = 0;
    qint64 next = 0;               // the seq to take in next
    std::optional<Change> head;    // it, read and whole
};

// Swaps the copy's last four characters, its extension, for .seen: 12-3.vxl gives 12-3.seen.
QString copySeenPath(const QString& copy)
{
    return copy.left(copy.size() - 4) + QStringLiteral(".seen");
}

// A missing or unreadable seen file gives an empty map. Its value() then reads 0 for every device,
// and tidyFolder removes no own file.
QMap<qint64, qint64> readCopySeen(const QString& copy, const ShareState& state)
{
    QFile file(copySeenPath(copy));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto c = decodeFile(file.readAll(), state.secret, state.household);
    return c ? c->seen : QMap<qint64, qint64>();
}

} // namespace

// Building the Recorder member registers it on the connection, so recording starts with the
// Sharing object.
Sharing::Sharing(store::Database& db, ShareState state, std::function<void()> committed)
    : m_db(db), m_state(std::move(state)), m_recorder(db, std::move(committed))
{
}

Sharing::~Sharing() = default;

std::unique_ptr<Sharing> Sharing::attach(store::Database& db, std::function<void()> committed)
{
    auto state = readState(db.sql());
    if (!state)
        return nullptr;
    return std::unique_ptr<Sharing>(new Sharing(db, std::move(*state), std::move(committed)));
}

SyncResult Sharing::writeOwn()
{
    SyncResult r;
    std::vector<qint64> seqs;
    {
        // The block ends the statement before the write transaction below begins.
        SQLite::Statement q(m_db.sql(), "SELECT seq FROM share_out WHERE written = 0 ORDER BY seq");
        while (q.executeStep())
            seqs.push_back(q.getColumn(0).getInt64());
    }
    // Returning before requireFolder means that having nothing to write never fails on a missing
    // folder.
    if (seqs.empty())
        return r;
    requireFolder(m_state.folder);
    for (qint64 seq : seqs) {
        const auto change = readOwnChange(m_db.sql(), seq);
        // A seq that readOwnChange cannot return is not written and is not counted.
        if (!change)
            continue;
        writeChangeFile(m_state.folder, *change, m_state.secret);
        ++r.written;
    }
    // Marked once the files are whole; a kill before this writes them again, the same changes.
    store::WriteTransaction tx(m_db.sql());
    // Only rows up to the last seq listed at the start are marked. Changes kept meanwhile have
    // higher seqs and stay unwritten.
    SQLite::Statement q(m_db.sql(), "UPDATE share_out SET written = 1 WHERE seq <= ? AND written = 0");
    q.bind(1, static_cast<int64_t>(seqs.back()));
    q.exec();
    tx.commit();
    return r;
}

SyncResult Sharing::applyOthers()
{
    SyncResult r;
    requireFolder(m_state.folder);
    SQLite::Database& sql = m_db.sql();
    QMap<qint64, qint64> seen = seenSeries(sql);
    std::vector<Series> series;
    for (qint64 device : devicesIn(m_state.folder)) {
        if (device == m_state.device)
            continue;
        // The next file's name is enough: a series never skips a number.
        if (QFileInfo::exists(changePath(m_state.folder, device, seen.value(device) + 1)))
            series.push_back({device, seen.value(device) + 1, std::nullopt});
    }
    if (series.empty())
        return r;
    // This is read once, and ready compares this computer's own entries in seen against it.
    const qint64 ownLast = lastOwnSeq(sql);
    // Reads and decodes a series' next file at most once, caching it in head. An empty,
    // undecodable or misnamed file leaves head empty, so the series takes no part in this round.
    const auto readHead = [&](Series& s) {
        if (!s.head) {
            const QByteArray bytes = readChangeFile(m_state.folder, s.device, s.next);
            s.head = bytes.isEmpty() ? std::nullopt : decodeFile(bytes, m_state.secret, m_state.household);
            if (s.head && (s.head->device != s.device || s.head->seq != s.next))
                s.head.reset(); // a file under another's name
        }
        return s.head.has_value();
    };
    // A change is ready only when it was made after nothing that is missing here. Own entries are
    // checked against ownLast, and others' entries against the map this loop advances. A seen
    // entry {5: 3} waits until seen[5] reaches 3.
    const auto ready = [&](const Change& c) {
        for (auto it = c.seen.begin(); it != c.seen.end(); ++it)
            if (it.key() == m_state.device ? it.value() > ownLast : it.value() > seen.value(it.key()))
                return false;
        return true;
    };

    store::WriteTransaction tx(sql);
    while (true) {
        Series* best = nullptr;
        // Among the ready heads, the one with the smallest (hlc, device) stamp wins, so changes
        // apply in clock order with device breaking ties.
        for (Series& s : series)
            if (readHead(s) && ready(*s.head)
                && (!best || Stamp{s.head->hlc, s.device} < Stamp{best->head->hlc, best->device}))
                best = &s;
        if (!best)
            break;
        {
            store::WriteTransaction one(sql); // each change whole or not at all
            r.conflicts += applyChange(m_db, *best->head);
            one.commit();
        }
        // The in-memory map advances too, so a head waiting on this change can become ready in the
        // next round.
        seen[best->device] = best->next;
        ++best->next;
        best->head.reset();
        ++r.applied;
    }
    tx.commit();
    // Series whose next file exists but was not taken in are counted: the file is not whole, not
    // ready, or not decodable.
    for (Series& s : series)
        if (QFileInfo::exists(changePath(m_state.folder, s.device, s.next)))
            ++r.waiting;
    return r;
}

SyncResult Sharing::synchronize()
{
    // Own changes are written first and the folder is tidied last, so the seen file it publishes
    // includes what was just applied. writeOwn's count is the only field kept from it.
    SyncResult r = writeOwn();
    const SyncResult in = applyOthers();
    r.applied = in.applied;
    r.conflicts = in.conflicts;
    r.waiting = in.waiting;
    tidyFolder();
    return r;
}

void Sharing::tidyFolder()
{
    // This computer's report of what it took in, for the others' tidying.
    writeSeenFile(m_state.folder, m_state.device, seenSeries(m_db.sql()), m_state.secret, m_state.household);
    // No own starting copy leaves sinceCopy at ownLast, so 2000 own changes with no copy written
    // trigger one.
    const qint64 ownLast = lastOwnSeq(m_db.sql());
    // A new starting copy once this computer's series has grown, so a computer that joins later
    // reads few changes.
    qint64 sinceCopy = ownLast;
    for (const QString& copy : startingCopies(m_state.folder))
        if (QFileInfo(copy).completeBaseName().section(QLatin1Char('-'), 1).toLongLong() == m_state.device) {
            SQLite::Statement q(m_db.sql(), "SELECT count(*) FROM share_out WHERE hlc > ?");
            q.bind(1, static_cast<int64_t>(QFileInfo(copy).completeBaseName().section(QLatin1Char('-'), 0, 0).toLongLong()));
            q.executeStep();
            sinceCopy = q.getColumn(0).getInt64();
            break;
        }
    if (sinceCopy >= kChangesPerStartingCopy)
        writeStartingCopy(m_db);

    // Own change files every other computer has taken in go; the others' are theirs to remove.
    qint64 everyoneHas = ownLast;
    // Each other computer's seen file says how far it took in this series. A computer with no
    // readable entry gives 0, and nothing is removed.
    for (qint64 device : devicesIn(m_state.folder))
        if (device != m_state.device)
            everyoneHas = std::min(everyoneHas, readSeenFile(m_state.folder, device, m_state.secret, m_state.household)
                                                    .value(m_state.device));
    // A computer that joins later starts from one of the starting copies kept: keep what any of
    // them lacks (a copy whose account of what it holds cannot be read keeps everything).
    const QStringList copies = startingCopies(m_state.folder);
    if (copies.isEmpty())
        return;
    // Only the first two copies are consulted, the ones the loop below keeps.
    for (int i = 0; i < copies.size() && i < 2; ++i)
        everyoneHas = std::min(everyoneHas, readCopySeen(copies[i], m_state).value(m_state.device));
    // Walks down from everyoneHas and stops at the first missing file, since lower ones went on an
    // earlier pass. With everyoneHas 10 and files 6..12, it removes 10 down to 6.
    for (qint64 seq = everyoneHas; seq >= 1; --seq) {
        const QString path = changePath(m_state.folder, m_state.device, seq);
        if (!QFileInfo::exists(path))
            break;
        QFile::remove(path);
    }
    // Starting copies but the two newest.
    for (int i = 2; i < copies.size(); ++i) {
        QFile::remove(copies[i]);
        QFile::remove(copySeenPath(copies[i]));
    }
}

SyncStatus Sharing::status()
{
    SyncStatus st;
    st.folder = m_state.folder;
    st.device = m_state.device;
    st.seen = seenSeries(m_db.sql());
    st.unwritten = int(m_db.sql().execAndGet("SELECT count(*) FROM share_out WHERE written = 0").getInt64());
    // Without the folder, pending and incomplete stay 0.
    if (!QFileInfo(m_state.folder).isDir())
        return st;
    for (qint64 device : devicesIn(m_state.folder)) {
        if (device == m_state.device)
            continue;
        const qint64 last = lastSeqIn(m_state.folder, device);
        // Every seq from the one after seen up to the last file is checked. A decodable file
        // counts as pending, and anything else, a missing seq included, counts as incomplete.
        for (qint64 seq = st.seen.value(device) + 1; seq <= last; ++seq) {
            const QByteArray bytes = readChangeFile(m_state.folder, device, seq);
            if (decodeFile(bytes, m_state.secret, m_state.household))
                ++st.pending;
            else
                ++st.incomplete;
        }
    }
    return st;
}

void writeStartingCopy(store::Database& db)
{
    auto state = readState(db.sql());
    if (!state)
        return;
    QDir().mkpath(startFolder(state->folder));
    // The name is the ticked clock, a dash, and this device, which is the format tidyFolder
    // parses.
    const QString name = QStringLiteral("%1-%2.vxl").arg(tick(state->clock, nowMs())).arg(state->device);
    const QString path = QDir(startFolder(state->folder)).filePath(name);
    // What the copy holds, written first: a copy is never there without it.
    QMap<qint64, qint64> holds = seenSeries(db.sql());
    // The copy holds every series as far as this household has taken it in, plus its own series up
    // to its last seq. readCopySeen reads this map back.
    holds.insert(state->device, lastOwnSeq(db.sql()));
    Change c;
    c.household = state->household;
    c.device = state->device;
    c.seq = 1;
    c.seen = holds;
    QSaveFile seen(copySeenPath(path));
    const QByteArray bytes = encodeFile(c, state->secret);
    // QSaveFile makes the seen file appear whole or not at all, and before the copy itself.
    if (!seen.open(QIODevice::WriteOnly) || seen.write(bytes) != bytes.size() || !seen.commit())
        throw store::StoreError(QStringLiteral("Не удалось записать начальную копию общей базы в папку:\n%1")
                                    .arg(QDir::toNativeSeparators(path)));
    store::saveCopy(db, path);
}

void shareHousehold(store::Database& db, const QString& folder)
{
    if (readState(db.sql()))
        throw store::StoreError(QStringLiteral("Эта база уже открыта для общего доступа."), store::kAttentionTitle);
    const QString path = QFileInfo(folder).absoluteFilePath();
    requireFolder(path);
    // A folder that already holds starting copies or change files is refused.
    if (!startingCopies(path).isEmpty() || !devicesIn(path).empty())
        throw store::StoreError(QStringLiteral("В этой папке уже есть общая база. Чтобы работать с ней, выберите "
                                               "«Подключиться к общей базе...»."),
                                store::kAttentionTitle);
    if (QFileInfo(db.path()).absolutePath() == path)
        throw store::StoreError(QStringLiteral("Выберите для общего доступа папку, отличную от папки самой базы."),
                                store::kAttentionTitle);
    {
        store::WriteTransaction tx(db.sql());
        ShareState s;
        s.household = randomHousehold();
        // The device is drawn at random from 1 to kMaxDevice.
        s.device = 1 + qint64(QRandomGenerator::system()->bounded(quint32(store::kMaxDevice)));
        s.folder = path;
        // Kept inside the household, never in the folder. A plain household seals its change files
        // too, so a password given to it later leaves nothing of it readable in the folder from then on.
        s.secret = randomSecret();
        s.clock = tick(0, nowMs());
        writeState(db.sql(), s);
        tx.commit();
    }
    // The starting copy is written after the commit, so it carries the new share state.
    writeStartingCopy(db);
}

void joinHousehold(const QString& folder, const QString& target,
                   const std::function<std::optional<QString>()>& password)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(path).isDir())
        throw store::StoreError(folderGoneMessage(path), store::kAttentionTitle);
    const QStringList copies = startingCopies(path);
    if (copies.isEmpty())
        throw store::StoreError(QStringLiteral("В папке нет общей базы Vexalor:\n%1").arg(QDir::toNativeSeparators(path)),
                                store::kAttentionTitle);
    if (QFileInfo::exists(target))
        throw store::StoreError(QStringLiteral("Файл уже существует:\n%1").arg(QDir::toNativeSeparators(target)),
                                store::kAttentionTitle);
    std::optional<QString> given;
    // The copy is first made at this temporary name and renamed to target only once it checks out.
    const QString part = target + QStringLiteral(".vxtmp");
    for (const QString& copy : copies) {
        QFile::remove(part);
        if (!QFile::copy(copy, part))
            continue;
        store::FileKey key;
        const store::FileKind kind = store::inspectFile(part);
        // The password is asked at most once for all copies. Cancelling or giving a wrong password
        // ends the join.
        if (kind == store::FileKind::Foreign && store::mayBeEncrypted(part)) {
            if (!given)
                given = password();
            if (!given) {
                QFile::remove(part);
                throw store::StoreError(QStringLiteral("Подключение отменено."), store::kAttentionTitle);
            }
            key = store::FileKey::forFile(part, *given);
            if (!key.opens(part)) {
                QFile::remove(part);
                throw store::StoreError(QStringLiteral("Неверный пароль."), store::kAttentionTitle);
            }
        } else if (kind != store::FileKind::Ours) {
            continue; // not whole yet, or not ours
        }
        try {
            auto db = store::Database::open(part, key);
            // A copy that fails quick_check, or that has no share state, is passed over for the
            // next one.
            if (db->sql().execAndGet("PRAGMA quick_check").getString() != "ok")
                continue;
            auto state = readState(db->sql());
            if (!state)
                continue;
            store::WriteTransaction tx(db->sql());
            // The writer's own series counts as taken in up to its last seq, so its changes
            // already in the copy are not applied again.
            setSeen(db->sql(), state->device, lastOwnSeq(db->sql()));
            // The new number avoids the writer, every device in seen and every device with files
            // in the folder, and is drawn again until it is free.
            std::set<qint64> taken{state->device};
            for (auto it : seenSeries(db->sql()).keys())
                taken.insert(it);
            for (qint64 d : devicesIn(path))
                taken.insert(d);
            qint64 device = 0;
            do
                device = 1 + qint64(QRandomGenerator::system()->bounded(quint32(store::kMaxDevice)));
            while (taken.count(device));
            // share_out is emptied so the new device's own series starts at seq 1. share_ids is
            // cleared in the same transaction.
            db->sql().exec("DELETE FROM share_out");
            db->sql().exec("DELETE FROM share_ids");
            state->device = device;
            state->folder = path;
            writeState(db->sql(), *state);
            tx.commit();
        } catch (const store::StoreError&) {
            continue;
        } catch (const SQLite::Exception&) {
            continue;
        }
        // If the rename fails, the loop stops, part is removed and the error below is thrown.
        if (!QFile::rename(part, target))
            break;
        auto db = store::Database::open(target, key);
        // The changes written after the copy are taken in at once.
        if (auto sharing = Sharing::attach(*db))
            sharing->synchronize();
        return;
    }
    QFile::remove(part);
    throw store::StoreError(QStringLiteral("Не удалось сделать местную копию общей базы из папки:\n%1")
                                .arg(QDir::toNativeSeparators(path)),
                            store::kAttentionTitle);
}

} // namespace vx::share
