#include "frame/main_window.h"

#include "frame/backups_dialog.h"
#include "frame/busy_cursor.h"
#include "frame/main_window_texts.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "store/amounts.h"
#include "store/database.h"
#include "store/error.h"
#include "store/household.h"
#include "store/password.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// The file commands: new, open, close, save as, the password, the automatic copies and restoring one.
namespace vx::frame {

namespace {
const QString kDbFilterOpen = QStringLiteral("Базы данных Vexalor (*.vxl)");
const QString kDbFilterSave = QStringLiteral("База данных Vexalor (*.vxl)");
const QString kWrongPassword = QStringLiteral("Вы ввели не верный пароль, попробуйте ввести его заново");
const QString kWithoutBackup = QStringLiteral("\nРабота с базой данных продолжится без новой копии.");
} // namespace

std::unique_ptr<store::Database> MainWindow::openWithPassword(const QString& path)
{
    auto db = store::Database::open(path);
    const QString stored = db->storedPassword();
    QString typed;
    if (stored != store::kNoPassword) {
        for (;;) {
            const auto reply = m_prompter->askPassword(typed);
            if (!reply)
                return nullptr;
            typed = *reply;
            if (store::passwordMatches(stored, typed))
                break;
            m_prompter->message(kProduct, kWrongPassword);
        }
    }
    const QDateTime now(today(), QTime::currentTime());
    if (db->needsUpgrade()) {
        // Before the upgrade, so the copy holds the file as it was.
        QString failure;
        {
            const BusyCursor busy; // the copy and the upgrade each read the whole file once
            try {
                store::backupIfDue(*db, m_backupFolder, now);
            } catch (const store::StoreError& e) {
                failure = e.message();
            }
        }
        if (!failure.isEmpty())
            m_prompter->message(kProduct, failure + kWithoutBackup, Prompter::Icon::Warning);
        const BusyCursor busy;
        db->upgrade();
    } else {
        startBackup(db->path(), now);
    }
    if (stored != store::kNoPassword && !store::isPasswordHash(stored))
        db->setPassword(typed); // an older file kept it in the clear
    return db;
}

void MainWindow::switchTo(std::unique_ptr<store::Database> db)
{
    m_export.closePreview(); // its document belongs to the file being left
    m_history.clear();
    unloadAllPages();
    m_db = std::move(db);
    loadSequence(false);
}

void MainWindow::newFile()
{
    // Next to the open household, else in the user's documents, never in the program's folder.
    const QString folder = m_db ? QFileInfo(m_db->path()).absolutePath()
                                : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = m_prompter->saveFileName(QStringLiteral("Создать новую базу данных"), kDbFilterSave, folder);
    if (path.isEmpty())
        return;
    std::unique_ptr<store::Database> db;
    if (!m_runner.runFileCommand([&] {
            if (m_db && store::isSameFile(m_db->path(), path))
                throw store::StoreError(QStringLiteral("Этот файл сейчас открыт. Выберите для новой базы данных другое имя."));
            store::createHousehold(path);
            db = store::Database::open(path);
        }))
        return;
    switchTo(std::move(db));
}

void MainWindow::openFile()
{
    const QString path = m_prompter->openFileName(QStringLiteral("Открыть базу данных"), kDbFilterOpen);
    if (!path.isEmpty())
        openPath(path);
}

void MainWindow::openPath(const QString& path)
{
    m_history.clear();
    updateHistoryButtons();
    std::unique_ptr<store::Database> db;
    bool refused = false;
    m_runner.runFileCommand([&] {
        try {
            db = openWithPassword(path);
        } catch (const store::StoreError&) {
            refused = true;
            closeFile();
            throw;
        }
    });
    if (db)
        switchTo(std::move(db));
    else if (!refused)
        return; // cancelled at the password prompt: the previous file stays open
}

void MainWindow::closeFile()
{
    m_history.clear();
    writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), QString());
    switchTo(nullptr);
}

void MainWindow::saveAs()
{
    if (!m_db)
        return;
    const QString path = m_prompter->saveFileName(QStringLiteral("Создать новую базу данных"), kDbFilterSave, m_db->path());
    if (path.isEmpty())
        return;
    std::unique_ptr<store::Database> copy;
    if (!m_runner.runFileCommand([&] {
            store::saveCopy(*m_db, path);
            copy = store::Database::open(path);
            copy->upgrade();
        }))
        return;
    m_db.reset();
    switchTo(std::move(copy));
}

void MainWindow::showBackups()
{
    BackupsDialog dialog(store::listBackups(m_backupFolder, m_db ? m_db->path() : QString()), this);
    if (dialog.exec() == QDialog::Accepted && dialog.chosen())
        restoreBackup(*dialog.chosen());
}

void MainWindow::restoreBackup(const store::Backup& backup)
{
    const QString preset = m_db ? m_db->path()
                                : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(backup.household + QStringLiteral(".vxl"));
    const QString target = m_prompter->saveFileName(QStringLiteral("Восстановить базу данных из копии"), kDbFilterSave, preset);
    if (target.isEmpty())
        return;
    if (m_db && store::isSameFile(m_db->path(), target)
        && !m_prompter->question(kProduct, QStringLiteral("Заменить открытую базу данных копией от %1? Все изменения, "
                                                           "сделанные после нее, будут потеряны.")
                                               .arg(store::shortDate(backup.taken.date())
                                                    + backup.taken.toString(QStringLiteral(" HH:mm")))))
        return;
    // The copy replaces the target in one rename, so a failure leaves the old file as it was.
    if (!m_runner.runFileCommand([&] { store::restoreBackup(backup.path, target); }))
        return;
    openPath(target);
}

void MainWindow::changePassword()
{
    if (!m_db)
        return;
    const auto reply = m_prompter->askNewPassword();
    if (!reply)
        return;
    m_runner.run(m_db.get(), [&] { m_db->setPassword(*reply); });
}

void MainWindow::requestNewFile()
{
    QTimer::singleShot(0, this, &MainWindow::newFile);
}

void MainWindow::requestOpenFile()
{
    QTimer::singleShot(0, this, qOverload<>(&MainWindow::openFile));
}

void MainWindow::startBackup(const QString& path, const QDateTime& now)
{
    waitForBackup(); // one copy at a time
    // Through a read-only connection of its own; a write meanwhile waits for the copy's read lock
    // (the busy timeout is far longer than copying takes).
    m_backupPending = true;
    m_backup.setFuture(QtConcurrent::run([path, folder = m_backupFolder, now] {
        return ActionRunner::tryRead([&] {
                   const auto reader = store::Database::openReader(path);
                   store::backupIfDue(*reader, folder, now);
               })
            .value_or(QString());
    }));
}

void MainWindow::backupFinished()
{
    if (!m_backupPending)
        return;
    m_backupPending = false;
    const QString failure = m_backup.future().takeResult();
    if (!failure.isEmpty())
        m_prompter->message(kProduct, failure + kWithoutBackup, Prompter::Icon::Warning);
}

void MainWindow::waitForBackup()
{
    if (!m_backupPending)
        return;
    m_backup.waitForFinished();
    backupFinished(); // said now; the watcher's own signal then finds nothing left
}

} // namespace vx::frame
