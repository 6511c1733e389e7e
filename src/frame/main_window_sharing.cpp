#include "frame/main_window.h"

#include "file/database.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal_guard.h"
#include "file/transaction.h"
#include "frame/busy_cursor.h"
#include "frame/main_window_texts.h"
#include "frame/notices.h"
#include "frame/prompter.h"
#include "frame/sync_conflicts_dialog.h"
#include "share/conflicts.h"
#include "share/folder.h"
#include "share/sharing.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextEdit>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

// One household on several computers: setting sharing up, keeping the open household in step with
// the folder, and the list of versions a later change overwrote.
namespace vx::frame {

namespace {
// A sync tool writes a file under a temporary name and then renames it, often several in a row:
// one sync after the burst.
constexpr int kNoticeDelayMs = 500;
constexpr int kLongestDelayMs = 3000;

// The status line holds one line.
QString oneLine(const QString& text)
{
    return text.simplified();
}
} // namespace

void MainWindow::shareFile()
{
    if (!m_db || m_sharing)
        return;
    if (m_db->readOnly()) {
        m_prompter->message(kProduct, store::readOnlyMessage());
        return;
    }
    const QString folder = m_prompter->folderName(QStringLiteral("Папка общего доступа"),
                                                  QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    if (folder.isEmpty())
        return;
    if (!m_runner.runFileCommand([&] {
            const BusyCursor busy; // the starting copy is the whole household
            share::shareHousehold(*m_db, folder);
        }))
        return;
    attachSharing();
    showStatus(this, QStringLiteral("Общий доступ открыт: база записана в папку %1. На другом компьютере выберите "
                                    "«Файл» → «Подключиться к общей базе...» и укажите эту папку.")
                         .arg(QDir::toNativeSeparators(folder)));
}

void MainWindow::joinShared()
{
    const QString folder = m_prompter->folderName(QStringLiteral("Папка общей базы"),
                                                  QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    if (folder.isEmpty())
        return;
    // Each computer works on a household of its own, never on a file in the folder.
    const QString preset = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(QStringLiteral("Семейный бюджет.vxl"));
    const QString target =
        m_prompter->saveFileName(QStringLiteral("Сохранить общую базу на этом компьютере"), kDbFilterSave, preset);
    if (target.isEmpty())
        return;
    QString typed; // an encrypted starting copy's password opens the new household too
    if (!m_runner.runFileCommand([&] {
            if (m_db && store::isSameFile(m_db->path(), target))
                throw store::StoreError(
                    QStringLiteral("Этот файл сейчас открыт. Выберите для общей базы на этом компьютере другое имя."));
            share::joinHousehold(folder, target, [&]() -> std::optional<QString> {
                const auto reply = m_prompter->askPassword(QString());
                if (reply)
                    typed = *reply;
                return reply;
            });
        }))
        return;
    openPath(target, typed);
}

void MainWindow::synchronizeNow()
{
    if (!m_sharing)
        return;
    const BusyCursor busy;
    watchSyncFolder(); // a folder that came back is watched again
    if (const auto r = syncStep(true, [this] { return m_sharing->synchronize(); }))
        sayApplied(*r, true);
}

void MainWindow::showSyncConflicts()
{
    if (!m_sharing || !m_db)
        return;
    SyncConflictsDialog dialog(
        m_sharing->state().device,
        [this] {
            return m_runner.read([this] { return share::listConflicts(m_db->sql()); })
                .value_or(std::vector<share::Conflict>());
        },
        [this](qint64 id) {
            return m_runner.run(m_db.get(), QStringLiteral("возврат версии"), [&] { share::takeBack(*m_db, id); });
        },
        this);
    dialog.exec();
    if (dialog.tookBack())
        reloadPage();
}

void MainWindow::attachSharing()
{
    detachSharing();
    if (m_db && !m_db->readOnly()) {
        // Each commit that kept a change asks for it to be written; the call may come from the
        // thread of an action run off the window's, so it is queued.
        const auto failure = ActionRunner::tryRead([this] {
            m_sharing = share::Sharing::attach(*m_db, [this] {
                QMetaObject::invokeMethod(this, [this] { requestSync(SyncWork::Write, 0); }, Qt::QueuedConnection);
            });
        });
        if (failure)
            showStatus(this, oneLine(*failure));
    }
    refreshShareCommands();
    if (!m_sharing)
        return;
    m_syncFailure.clear();
    watchSyncFolder();
    // Before the page is shown, so it shows what the others wrote meanwhile.
    if (const auto r = syncStep(false, [this] { return m_sharing->synchronize(); }))
        sayApplied(*r, false);
}

void MainWindow::detachSharing()
{
    m_syncTimer.stop();
    m_wantWrite = m_wantApply = false;
    delete m_syncWatcher;
    m_syncWatcher = nullptr;
    if (m_sharing) {
        // Whatever cannot be written now stays in the household for its next opening.
        if (!m_runner.isBusy())
            syncStep(false, [this] { return m_sharing->writeOwn(); });
        m_sharing.reset();
    }
    refreshShareCommands();
}

void MainWindow::watchSyncFolder()
{
    if (!m_sharing)
        return;
    if (!m_syncWatcher) {
        m_syncWatcher = new QFileSystemWatcher(this);
        connect(m_syncWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            watchSyncFolder(); // a computer that joined meanwhile has a folder of its own
            requestSync(SyncWork::Apply, kNoticeDelayMs);
        });
    }
    // The folder and the other computers' folders; not this computer's own, whose files only it
    // writes (watching it would answer each write with a sync).
    const QString folder = m_sharing->state().folder;
    QStringList wanted;
    if (QFileInfo(folder).isDir()) {
        wanted << folder;
        for (qint64 device : share::devicesIn(folder))
            if (device != m_sharing->state().device)
                wanted << QDir(folder).filePath(QString::number(device));
    }
    const QStringList watched = m_syncWatcher->directories();
    for (const QString& path : watched)
        if (!wanted.contains(path))
            m_syncWatcher->removePath(path);
    for (const QString& path : wanted)
        if (!watched.contains(path))
            m_syncWatcher->addPath(path);
}

void MainWindow::refreshShareCommands()
{
    if (!m_shareAction)
        return;
    m_shareAction->setEnabled(m_db && !m_db->readOnly() && !m_sharing);
    m_syncAction->setEnabled(m_sharing != nullptr);
    m_conflictsAction->setEnabled(m_sharing != nullptr);
}

void MainWindow::requestSync(SyncWork work, int delayMs)
{
    if (!m_sharing)
        return;
    (work == SyncWork::Write ? m_wantWrite : m_wantApply) = true;
    // A burst of notices puts the sync off, but not an action's change waiting to be written, and
    // not for ever while a sync tool keeps writing.
    if (m_syncTimer.isActive()
        && ((m_wantWrite && m_syncTimer.remainingTime() <= delayMs) || m_syncWaiting.elapsed() > kLongestDelayMs))
        return;
    if (!m_syncTimer.isActive())
        m_syncWaiting.start();
    m_syncTimer.start(delayMs);
}

bool MainWindow::syncMustWait(bool applying) const
{
    // The household is an action's alone while it runs.
    if (m_runner.isBusy() || !m_db || sqlite3_get_autocommit(m_db->sql().getHandle()) == 0)
        return true;
    if (!applying)
        return false;
    // The others' changes rebuild the page: not under a dialog working on it, nor while the user
    // types into one of its fields.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    QWidget* focus = focusWidget();
    return focus && m_page && m_page->isAncestorOf(focus)
        && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
            || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
}

void MainWindow::runPendingSync()
{
    if (!m_sharing)
        return;
    if (syncMustWait(false)) {
        m_syncTimer.start(kNoticeDelayMs);
        return;
    }
    bool tidy = false;
    if (m_wantWrite) {
        m_wantWrite = false;
        const auto written = syncStep(false, [this] { return m_sharing->writeOwn(); });
        if (!written)
            return;
        if (written->written > 0)
            tidy = m_wantApply = true;
    }
    if (!m_wantApply)
        return;
    if (syncMustWait(true)) {
        m_syncTimer.start(kNoticeDelayMs);
        return;
    }
    m_wantApply = false;
    auto r = syncStep(false, [this] { return m_sharing->applyOthers(); });
    if (!r)
        return;
    // The whole round (this computer's report of what it took in, old files removed) only when
    // something moved: every round rewrites that report, which the others would hear as news.
    if (tidy || r->applied > 0)
        if (const auto round = syncStep(false, [this] { return m_sharing->synchronize(); })) {
            r->applied += round->applied;
            r->conflicts += round->conflicts;
            r->waiting = round->waiting;
        }
    sayApplied(*r, false);
}

std::optional<share::SyncResult> MainWindow::syncStep(bool demanded, const std::function<share::SyncResult()>& step)
{
    QString failure;
    try {
        const share::SyncResult r = step();
        if (!m_syncFailure.isEmpty() && !demanded)
            showStatus(this, QStringLiteral("Папка общего доступа снова доступна, синхронизация продолжена."));
        m_syncFailure.clear();
        return r;
    } catch (const store::StoreError& e) {
        failure = e.message();
    } catch (const SQLite::Exception& e) {
        failure = QStringLiteral("Синхронизация не выполнена: ")
            + store::refusedJournalMessage(e.getExtendedErrorCode())
                  .value_or(store::isBusyError(e.getErrorCode()) ? store::busyMessage() : store::engineErrorText(e));
    } catch (const std::exception& e) {
        failure = QStringLiteral("Синхронизация не выполнена: ") + store::engineErrorText(e);
    }
    // Said once, not again at each notice while the folder stays away.
    failure = oneLine(failure);
    if (demanded || failure != m_syncFailure)
        showStatus(this, failure);
    m_syncFailure = failure;
    return std::nullopt;
}

void MainWindow::sayApplied(const share::SyncResult& r, bool demanded)
{
    QStringList said;
    if (demanded)
        said << (r.written == 0 && r.applied == 0
                     ? QStringLiteral("Синхронизация выполнена, новых изменений нет.")
                     : QStringLiteral("Синхронизация выполнена: отправлено изменений: %1, получено: %2.")
                           .arg(r.written)
                           .arg(r.applied));
    else if (r.applied > 0)
        said << QStringLiteral("Получены изменения с других компьютеров: %1.").arg(r.applied);
    if (r.conflicts > 0)
        said << QStringLiteral("Заменено версий: %1, их можно вернуть в «Файл» → «Конфликты синхронизации...».")
                    .arg(r.conflicts);
    if (demanded && r.waiting > 0)
        said << QStringLiteral("Еще не дошли до конца файлов изменений: %1.").arg(r.waiting);
    if (!said.isEmpty())
        showStatus(this, said.join(QLatin1Char(' ')));
    // As after any write: the page shows the household as it now is.
    if (r.applied > 0 && m_page)
        reloadPage();
}

} // namespace vx::frame
