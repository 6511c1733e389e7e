#include "frame/action_runner.h"

#include "frame/prompter.h"
#include "store/database.h"
#include "store/error.h"
#include "store/transaction.h"

#include <QString>
#include <SQLiteCpp/Exception.h>

namespace vx::frame {

bool ActionRunner::guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const store::StoreError& e) {
        m_prompter.message(e.title(), e.message(), Prompter::Icon::Information);
    } catch (const SQLite::Exception& e) {
        if (store::isBusyError(e.getErrorCode())) {
            m_prompter.message(QStringLiteral("Vexalor"), store::busyMessage(), Prompter::Icon::Information);
            return false;
        }
        m_prompter.message(QStringLiteral("Vexalor"),
                           QStringLiteral("Не удалось записать изменения в базу данных. Данные остались прежними.\n\n%1")
                               .arg(QString::fromUtf8(e.what())),
                           Prompter::Icon::Critical);
    } catch (const std::exception& e) {
        m_prompter.message(QStringLiteral("Vexalor"),
                           QStringLiteral("Действие не выполнено: %1").arg(QString::fromUtf8(e.what())),
                           Prompter::Icon::Critical);
    }
    return false;
}

bool ActionRunner::run(store::Database* db, const std::function<void()>& action)
{
    if (!db)
        return guarded(action);
    return guarded([&] {
        store::WriteTransaction tx(db->sql());
        action();
        tx.commit();
    });
}

bool ActionRunner::runFileCommand(const std::function<void()>& action)
{
    return guarded(action);
}

} // namespace vx::frame
