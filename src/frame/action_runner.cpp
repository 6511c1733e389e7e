/*
 * Routes every user action through one error policy. guarded runs a callable and turns each kind
 * of exception into a single prompter message, returning whether the action completed. run,
 * runOffThread and step wrap the action in a busy cursor, an undo recording and a write
 * transaction, then notify the history listener when a step was kept or may have changed. tryRead
 * hands back the failure text instead of showing it, and m_offThread counts running off-thread
 * actions for isBusy.
 */
#include "frame/action_runner.h"

#include "file/database.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/journal_guard.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "frame/busy_cursor.h"
#include "frame/prompter.h"
#include "store/undo_check.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <SQLiteCpp/Exception.h>
#include <exception>

namespace vx::frame {

namespace {
const QString kWriteFailure = QStringLiteral("Не удалось записать изменения в базу данных. Данные остались прежними.");
const QString kReadFailure = QStringLiteral("Не удалось прочитать данные из базы данных.");

// What the engine said, in the user's words, goes on a line of its own after the sentence.
QString withDetail(const QString& sentence, const QString& detail)
{
    return sentence + QStringLiteral("\n\nПодробности: ") + detail;
}
} // namespace

// SQLite::Exception derives from std::runtime_error, so its handler must come before the
// std::exception one or it would never be reached.
bool ActionRunner::guarded(const std::function<void()>& action, const QString& engineFailure)
{
    try {
        action();
        return true;
    } catch (const store::StoreError& e) {
        m_prompter.message(e.title(), e.message(), Prompter::Icon::Information);
    } catch (const SQLite::Exception& e) {
        // A refused journal is recognised by the extended code and a busy database by the primary
        // code. Both get their own words instead of the engine's detail.
        if (const auto refused = store::refusedJournalMessage(e.getExtendedErrorCode())) {
            m_prompter.message(QStringLiteral("Vexalor"), *refused, Prompter::Icon::Critical);
            return false;
        }
        if (store::isBusyError(e.getErrorCode())) {
            m_prompter.message(QStringLiteral("Vexalor"), store::busyMessage(), Prompter::Icon::Information);
            return false;
        }
        m_prompter.message(QStringLiteral("Vexalor"), withDetail(engineFailure, store::engineErrorText(e)),
                           Prompter::Icon::Critical);
    } catch (const std::exception& e) {
        m_prompter.message(QStringLiteral("Vexalor"),
                           withDetail(QStringLiteral("Действие не выполнено."), store::engineErrorText(e)),
                           Prompter::Icon::Critical);
    }
    return false;
}

std::optional<QString> ActionRunner::tryRead(const std::function<void()>& action)
{
    try {
        action();
        return std::nullopt;
    } catch (const store::StoreError& e) {
        return e.message();
    } catch (const SQLite::Exception& e) {
        // Unlike guarded, this returns the engine's raw what() text when the journal was not
        // refused.
        return store::refusedJournalMessage(e.getExtendedErrorCode()).value_or(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        return store::engineErrorText(e);
    }
}

bool ActionRunner::run(store::Database* db, const std::function<void()>& action)
{
    return run(db, QString(), action);
}

bool ActionRunner::run(store::Database* db, const QString& name, const std::function<void()>& action)
{
    // Without a database nothing is recorded or put in a transaction, and a failure is worded as a
    // failed read.
    if (!db)
        return guardedRead(action);
    // A read-only file is refused before the action runs at all.
    if (db->readOnly()) {
        m_prompter.message(store::kAttentionTitle, store::readOnlyMessage(), Prompter::Icon::Information);
        return false;
    }
    bool kept = false;
    const bool done = guarded([&] {
        // Declared first, so it is destroyed last, after the transaction and the recording have
        // unwound.
        const BusyCursor busy;
        store::UndoHistory::Recording recording(*db);
        store::WriteTransaction tx(db->sql());
        action();
        // The step is kept only after the commit returns. If action or commit throws, keep never
        // runs and kept stays false.
        tx.commit();
        kept = recording.keep(name);
    }, kWriteFailure);
    // The listener is called outside guarded, after any message has been shown.
    if (kept)
        historyChanged();
    return done;
}

bool ActionRunner::runOffThread(store::Database& db, const QString& name, const std::function<void()>& action)
{
    bool kept = false;
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // The lambda captures this frame's locals by reference, which is valid because the function
    // does not return until the worker has finished. Exceptions are stored as an exception_ptr so
    // they can be shown on the window's thread.
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            store::UndoHistory::Recording recording(db);
            store::WriteTransaction tx(db.sql());
            action();
            tx.commit();
            kept = recording.keep(name);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Raised before the nested loop runs, so slots reached from that loop see isBusy as true.
    ++m_offThread;
    // If the work is already done, the nested loop is skipped; otherwise finished quits it.
    if (!watcher.isFinished())
        loop.exec();
    // Ensures the worker has fully returned before kept and failure are read.
    watcher.waitForFinished();
    --m_offThread;
    // The failure is said here, on the window's thread.
    const bool done = guarded([&] {
        // Rethrowing sends the stored exception through the same catch clauses as an action run on
        // this thread.
        if (failure)
            std::rethrow_exception(failure);
    }, kWriteFailure);
    if (kept)
        historyChanged();
    return done;
}

bool ActionRunner::guardedRead(const std::function<void()>& action)
{
    return guarded(action, kReadFailure);
}

void ActionRunner::readFailed(const QString& detail)
{
    m_prompter.message(QStringLiteral("Vexalor"), withDetail(kReadFailure, detail), Prompter::Icon::Critical);
}

bool ActionRunner::runFileCommand(const std::function<void()>& action)
{
    return guarded(action, QStringLiteral("Не удалось открыть или записать файл базы данных."));
}

bool ActionRunner::undo(store::Database* db)
{
    return step(db, true);
}

bool ActionRunner::redo(store::Database* db)
{
    return step(db, false);
}

bool ActionRunner::step(store::Database* db, bool back)
{
    // Without a database there is nothing to step through, and no message is shown.
    if (!db)
        return false;
    const bool done = guarded([&] {
        const BusyCursor busy;
        if (back)
            db->undoHistory().undo(*db, store::undoRules());
        else
            db->undoHistory().redo(*db, store::undoRules());
    }, kWriteFailure);
    historyChanged(); // a refused step may have been dropped
    return done;
}

void ActionRunner::historyChanged()
{
    // Nothing happens until a listener has been set.
    if (m_historyChanged)
        m_historyChanged();
}

} // namespace vx::frame
