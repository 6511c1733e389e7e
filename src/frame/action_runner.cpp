#include "frame/action_runner.h"

#include "file/database.h"
#include "file/error.h"
#include "file/journal_guard.h"
#include "file/transaction.h"
#include "file/undo.h"
#include "frame/busy_cursor.h"
#include "frame/prompter.h"
#include "store/undo_check.h"

#include <QString>
#include <SQLiteCpp/Exception.h>

namespace vx::frame {

namespace {
const QString kWriteFailure = QStringLiteral("Не удалось записать изменения в базу данных. Данные остались прежними.");
const QString kReadFailure = QStringLiteral("Не удалось прочитать данные из базы данных.");

// The engine's own words go on a line of their own, after the Russian sentence.
QString withDetail(const QString& sentence, const QString& detail)
{
    return sentence + QStringLiteral("\n\nПодробности: ") + detail;
}
} // namespace

bool ActionRunner::guarded(const std::function<void()>& action, const QString& engineFailure)
{
    try {
        action();
        return true;
    } catch (const store::StoreError& e) {
        m_prompter.message(e.title(), e.message(), Prompter::Icon::Information);
    } catch (const SQLite::Exception& e) {
        if (const auto refused = store::refusedJournalMessage(e.getExtendedErrorCode())) {
            m_prompter.message(QStringLiteral("Vexalor"), *refused, Prompter::Icon::Critical);
            return false;
        }
        if (store::isBusyError(e.getErrorCode())) {
            m_prompter.message(QStringLiteral("Vexalor"), store::busyMessage(), Prompter::Icon::Information);
            return false;
        }
        m_prompter.message(
            QStringLiteral("Vexalor"),
            withDetail(engineFailure, QString::fromUtf8(e.what())),
            Prompter::Icon::Critical);
    } catch (const std::exception& e) {
        m_prompter.message(QStringLiteral("Vexalor"), withDetail(QStringLiteral("Действие не выполнено."), QString::fromUtf8(e.what())),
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
        return store::refusedJournalMessage(e.getExtendedErrorCode()).value_or(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

bool ActionRunner::run(store::Database* db, const std::function<void()>& action)
{
    return run(db, QString(), action);
}

bool ActionRunner::run(store::Database* db, const QString& name, const std::function<void()>& action)
{
    if (!db)
        return guardedRead(action);
    bool kept = false;
    const bool done = guarded([&] {
        const BusyCursor busy;
        store::UndoHistory::Recording recording(*db);
        store::WriteTransaction tx(db->sql());
        action();
        tx.commit();
        kept = recording.keep(name);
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
    if (m_historyChanged)
        m_historyChanged();
}

} // namespace vx::frame
