#include "frame/main_window.h"

#include "documents/household_export.h"
#include "file/database.h"
#include "file/document_file.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/password.h"
#include "file/rekey.h"
#include "frame/backups_dialog.h"
#include "frame/busy_cursor.h"
#include "frame/document_printing.h"
#include "frame/main_window_texts.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "store/amounts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// The file commands: new, open, close, save as, the password, the automatic copies and restoring one.
namespace vx::frame {

namespace {
const QString kDbFilterOpen = QStringLiteral("Базы данных Vexalor (*.vxl)");
const QString kWrongPassword = QStringLiteral("Вы ввели неверный пароль, попробуйте ввести его заново");
const QString kWithoutBackup = QStringLiteral("\nРабота с базой данных продолжится без новой копии.");
} // namespace

std::unique_ptr<store::Database> MainWindow::openWithPassword(const QString& path, const QString& knownPassword)
{
    QString typed;
    store::FileKey key;
    // Only a password tells an encrypted household from a foreign file: it is asked first, and
    // nothing is written until the key opens the file.
    if (store::inspectFile(path) == store::FileKind::Foreign && store::mayBeEncrypted(path)) {
        bool known = false; // the password just given for the same household
        if (!knownPassword.isEmpty()) {
            const BusyCursor busy;
            key = store::FileKey::forFile(path, knownPassword);
            known = key.opens(path);
            if (known)
                typed = knownPassword;
        }
        while (!known) {
            const auto reply = m_prompter->askPassword(typed);
            if (!reply)
                return nullptr;
            typed = *reply;
            {
                const BusyCursor busy; // the key takes a moment to make
                key = store::FileKey::forFile(path, typed);
            }
            if (key.opens(path))
                break;
            if (store::journalOpensWith(path, key))
                throw store::StoreError(store::unreadableFirstPageMessage(path));
            m_prompter->message(kProduct, kWrongPassword);
        }
    }
    auto db = store::Database::open(path, key);
    const QString stored = key.encrypts() ? store::kNoPassword : db->storedPassword();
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
    if (db->readOnly() && db->needsUpgrade())
        throw store::StoreError(QStringLiteral("Файл создан более ранней версией Vexalor, и его нужно обновить, но "
                                               "записывать в него вам нельзя. Скопируйте файл в папку, где у вас есть "
                                               "право записи, и откройте копию; этот файл оставлен без изменений."));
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
        // The search index is built from every entry: seconds for a large household.
        QProgressDialog progress(QStringLiteral("Обновление базы данных до текущей версии..."), QString(), 0, 100, this);
        progress.setWindowTitle(kProduct);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(700);
        db->upgrade([&](int percent) { progress.setValue(percent); });
    } else {
        startBackup(db->path(), db->key(), now);
    }
    // An older file guarded only the window with its password; it becomes the file's key (when
    // the file may be written).
    if (stored != store::kNoPassword && !db->readOnly())
        applyPassword(*db, typed);
    return db;
}

void MainWindow::switchTo(std::unique_ptr<store::Database> db)
{
    m_export.closePreview(); // its document belongs to the file being left
    m_history.clear();
    unloadAllPages();
    detachSharing();
    m_db = std::move(db);
    loadSequence(false);
}

void MainWindow::newFile()
{
    // Next to the open household, else in the user's documents, never in the program's folder.
    const QString folder = m_db ? QFileInfo(m_db->path()).absolutePath()
                                : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A name to accept or change, not the folder's own name taken for one.
    const QString preset = QDir(folder).filePath(QStringLiteral("Семейный бюджет.vxl"));
    const QString path = m_prompter->saveFileName(QStringLiteral("Создать новую базу данных"), kDbFilterSave, preset);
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

void MainWindow::openPath(const QString& path, const QString& knownPassword)
{
    m_history.clear();
    updateHistoryButtons();
    std::unique_ptr<store::Database> db;
    bool refused = false;
    m_runner.runFileCommand([&] {
        try {
            db = openWithPassword(path, knownPassword);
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
            store::saveCopy(*m_db, path); // an encrypted household's copy has its key
            copy = store::Database::open(path, m_db->key());
            copy->upgrade();
        }))
        return;
    detachSharing();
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
    // An encrypted copy opens with the open household's key when it was taken under it, else
    // with the password it was taken under.
    store::FileKey key;
    if (store::inspectFile(backup.path) == store::FileKind::Foreign && store::mayBeEncrypted(backup.path)) {
        if (m_db && m_db->key().encrypts() && m_db->key().opens(backup.path)) {
            key = m_db->key();
        } else {
            QString typed;
            for (;;) {
                const auto reply = m_prompter->askPassword(typed);
                if (!reply)
                    return;
                typed = *reply;
                {
                    const BusyCursor busy;
                    key = store::FileKey::forFile(backup.path, typed);
                }
                if (key.opens(backup.path))
                    break;
                m_prompter->message(kProduct, kWrongPassword);
            }
        }
    }
    // The copy replaces the target in one rename, so a failure leaves the old file as it was.
    if (!m_runner.runFileCommand([&] { store::restoreBackup(backup.path, target, key); }))
        return;
    openPath(target);
    // Said, since the copy may now stand open under another name than the file before it.
    if (m_db && store::isSameFile(m_db->path(), target))
        m_prompter->message(kProduct, QStringLiteral("База данных восстановлена из копии от %1.\nОткрыт файл: %2")
                                          .arg(store::shortDate(backup.taken.date()) +
                                                   backup.taken.toString(QStringLiteral(" HH:mm")),
                                               QDir::toNativeSeparators(target)));
}

void MainWindow::changePassword()
{
    if (!m_db)
        return;
    if (m_db->readOnly()) {
        m_prompter->message(kProduct, store::readOnlyMessage());
        return;
    }
    const auto reply = m_prompter->askNewPassword();
    if (!reply)
        return;
    // A household shared without a password has its starting copy in the folder in the clear: a
    // password now would leave that copy readable beside an encrypted household.
    if (m_sharing && !m_db->key().encrypts() && !reply->isEmpty()) {
        m_prompter->message(kProduct, QStringLiteral("Эта база открыта для общего доступа без пароля, и в папке общего "
                                                     "доступа лежит ее незашифрованная начальная копия. Пароль не "
                                                     "установлен. Чтобы общая база была зашифрована, установите пароль "
                                                     "до открытия общего доступа."));
        return;
    }
    // Not an undoable action: the file is written anew, outside any transaction. The sharing's
    // recorder listens to the connection, which is made anew with the file.
    const bool shared = m_sharing != nullptr;
    detachSharing();
    m_runner.runFileCommand([&] { applyPassword(*m_db, *reply); });
    if (shared)
        attachSharing();
}

void MainWindow::requestNewFile()
{
    QTimer::singleShot(0, this, &MainWindow::newFile);
}

void MainWindow::requestOpenFile()
{
    QTimer::singleShot(0, this, qOverload<>(&MainWindow::openFile));
}

void MainWindow::startBackup(const QString& path, const store::FileKey& key, const QDateTime& now)
{
    waitForBackup(); // one copy at a time
    // Through a read-only connection of its own; a write meanwhile waits for the copy's read lock
    // (the busy timeout is far longer than copying takes).
    m_backupPending = true;
    m_backup.setFuture(QtConcurrent::run([path, key, folder = m_backupFolder, now] {
        std::unique_ptr<store::Database> reader;
        const QString failure = ActionRunner::tryRead([&] {
                                    reader = store::Database::openReader(path, key);
                                    store::backupIfDue(*reader, folder, now);
                                }).value_or(QString());
        // An encrypted household: the pages the first register, report or search will read are
        // decrypted here rather than under the user's click. Only a gain: a failure says nothing.
        if (reader)
            (void)ActionRunner::tryRead([&] { reader->warmPages(); });
        return failure;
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

void MainWindow::exportJournal()
{
    if (!m_db)
        return;
    const QFileInfo household(m_db->path());
    const QString path = m_prompter->saveFileName(
        QStringLiteral("Экспорт журнала"), QStringLiteral("Журнал ledger (*.journal)"),
        household.dir().filePath(household.completeBaseName() + QStringLiteral(".journal")));
    if (path.isEmpty())
        return;
    m_runner.runFileCommand([this, &path] {
        store::streamDocumentFile(path, [this](store::DocumentStream& stream) {
            documents::writeHouseholdJournal(*m_db, [&stream](QStringView block) { stream << block; });
        });
    });
}

void MainWindow::applyPassword(store::Database& db, const QString& password)
{
    waitForBackup(); // the copy reads the file being replaced
    const store::FileKey oldKey = db.key();
    {
        const BusyCursor busy;
        QProgressDialog progress(QStringLiteral("Запись базы данных с новым паролем..."), QString(), 0, 100, this);
        progress.setWindowTitle(kProduct);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(700);
        db.setPassword(password, [&](int percent) { progress.setValue(percent); });
    }
    // The documents shown so far were written in the clear; the household no longer is.
    if (db.key().encrypts())
        removeOutputCopies();
    // The household's copies follow it: encrypted with the new key, or plain again.
    const QStringList failed =
        store::rekeyBackups(m_backupFolder, db.path(), oldKey, db.key());
    if (!failed.isEmpty())
        m_prompter->message(kProduct,
                            QStringLiteral("Не удалось записать с новым паролем резервные копии:\n%1")
                                .arg(failed.join(QLatin1Char('\n'))),
                            Prompter::Icon::Warning);
}

} // namespace vx::frame
