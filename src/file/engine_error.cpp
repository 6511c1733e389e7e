/*
 * Turns SQLite result codes and caught exceptions into Russian sentences for the user.
 * engineErrorText(int) handles the one extended code it knows by name first. It then maps the
 * primary code held in the low byte and appends the number passed in. The exception overload
 * chooses which code to pass, or falls back to memory or internal-error text.
 */
#include "file/engine_error.h"

#include "file/transaction.h"

#include <SQLiteCpp/Exception.h>
#include <new>
#include <sqlite3.h>

namespace vx::store {

QString readOnlyMessage()
{
    return QStringLiteral("Файл открыт только для чтения: изменения в него не записываются. Чтобы работать с базой "
                          "данных, сохраните ее копию в папку, где у вас есть право записи (\"Файл\", "
                          "\"Сохранить как...\").");
}

QString engineErrorText(int code)
{
    QString text;
    switch (code) {
    // Matched before masking: its low byte is SQLITE_READONLY, which would otherwise give the
    // general read-only message.
    case SQLITE_READONLY_ROLLBACK:
        text = QStringLiteral("Рядом с файлом лежит журнал незавершенной записи, а файл открыт только для чтения, и "
                              "завершить запись нельзя. Откройте файл там, где у вас есть право записи.");
        break;
    default:
        // The low byte of an extended code is its primary code, e.g. SQLITE_IOERR_WRITE, 778 =
        // 3*256+10, gives the disk read or write message.
        switch (code & 0xff) {
        case SQLITE_READONLY: text = readOnlyMessage(); break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: text = busyMessage(); break;
        case SQLITE_FULL: text = QStringLiteral("На диске не хватает места."); break;
        case SQLITE_IOERR: text = QStringLiteral("Ошибка чтения или записи на диске."); break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: text = QStringLiteral("Файл поврежден."); break;
        case SQLITE_CANTOPEN:
            text = QStringLiteral("Файл или его журнал не удалось открыть: нет доступа к нему или к его папке.");
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH: text = QStringLiteral("Нет прав на это действие с файлом."); break;
        case SQLITE_NOMEM: text = QStringLiteral("Не хватило памяти."); break;
        case SQLITE_TOOBIG: text = QStringLiteral("Данные слишком велики."); break;
        case SQLITE_CONSTRAINT:
            text = QStringLiteral("Изменение противоречит правилам, которые хранит база данных.");
            break;
        case SQLITE_MISMATCH: text = QStringLiteral("Данные в файле не того типа, который ожидает программа."); break;
        case SQLITE_INTERRUPT: text = QStringLiteral("Действие прервано."); break;
        case SQLITE_NOLFS: text = QStringLiteral("Файл слишком велик для этой системы."); break;
        default: text = QStringLiteral("Ошибка базы данных."); break;
        }
    }
    // Each text ends with the number passed in, e.g. " (код SQLite 776)" for
    // SQLITE_READONLY_ROLLBACK.
    return text + QStringLiteral(" (код SQLite %1)").arg(code);
}

QString engineErrorText(const std::exception& e)
{
    // A negative code is no engine result, so such an exception falls through to the checks below.
    if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e); sqlite && sqlite->getErrorCode() >= 0) {
        const int primary = sqlite->getErrorCode();
        const int extended = sqlite->getExtendedErrorCode();
        // The extended code is used only when set and sharing the primary's low byte; otherwise
        // the primary alone is described.
        return engineErrorText(extended >= 0 && (extended & 0xff) == (primary & 0xff) ? extended : primary);
    }
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Не хватило памяти.");
    return QStringLiteral("Внутренняя ошибка программы.");
}

} // namespace vx::store
