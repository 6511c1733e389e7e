/*
 * Implements the share, join and sync subcommands. Each run function sets up its own small parser,
 * checks the count of positional arguments and then calls the share library. share makes an opened
 * household shared through a folder, and join creates a new local file from a shared folder,
 * taking the password through a callback. sync either synchronizes or, with --status, prints
 * counts and conflicts without synchronizing. Households that are written go through
 * openForWriting, which refuses a file needing an upgrade or a read-only one before anything is
 * changed.
 */
#include "cli/share_command.h"

#include "file/database.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "share/conflicts.h"
#include "share/sharing.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace vx::cli {

namespace {

void say(const QString& text)
{
    // Flushed at once, so each message is out as soon as its step has finished.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// A household the command writes: the file itself, never an upgraded copy of it.
OpenedHousehold openForWriting(const QString& path)
{
    // AsItIs opens the file without upgrading it, so needsUpgrade can refuse before anything is
    // written.
    auto db = openHousehold(path, OpenMode::AsItIs);
    if (db->needsUpgrade())
        throw store::StoreError(QStringLiteral("Файл создан более ранней версией Vexalor. Откройте его в программе: "
                                               "она обновит файл, сделав сначала резервную копию. Ничего не записано."));
    // A read-only file is refused here, before share or sync starts changing it.
    if (db->readOnly())
        throw store::StoreError(store::readOnlyMessage());
    return db;
}

QString resultText(const share::SyncResult& r)
{
    // Conflicts and waiting items are added only when nonzero. Example: written 3, applied 0,
    // conflicts 0, waiting 2 gives the first sentence with 3 and 0, then the waiting sentence with
    // 2.
    QString out = QStringLiteral("Передано изменений: %1. Принято: %2.").arg(r.written).arg(r.applied);
    if (r.conflicts > 0)
        out += QStringLiteral(" Конфликтов: %1 (vexalor sync --status покажет их).").arg(r.conflicts);
    if (r.waiting > 0)
        out += QStringLiteral(" Ожидают докачки: %1.").arg(r.waiting);
    return out + QLatin1Char('\n');
}

int runShare(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    // Only --help and the two positionals; no other options are accepted.
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."), QStringLiteral("файл.vxl"));
    parser.addPositionalArgument(QStringLiteral("папка"), QStringLiteral("Папка, которую копирует программа синхронизации."));
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return fail(QStringLiteral("укажите файл и папку: vexalor share файл.vxl папка"));
    auto db = openForWriting(positional.at(0));
    share::shareHousehold(*db, positional.at(1));
    // Printed only after shareHousehold has returned. The folder is shown as an absolute native
    // path, so a relative "box" appears in full.
    say(QStringLiteral("База открыта для общего доступа через папку %1.\nНа другом компьютере: vexalor join папка "
                       "новый.vxl\n")
            .arg(QDir::toNativeSeparators(QFileInfo(positional.at(1)).absoluteFilePath())));
    return 0;
}

int runJoin(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("папка"), QStringLiteral("Папка общей базы."));
    parser.addPositionalArgument(QStringLiteral("новый"), QStringLiteral("Местная база, которую создать (*.vxl)."),
                                 QStringLiteral("новый.vxl"));
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return fail(QStringLiteral("укажите папку и новый файл: vexalor join папка новый.vxl"));
    // The new file's target is checked before joinHousehold runs or any password is asked.
    checkOutputTarget(positional.at(1));
    // Passing a callback leaves it to joinHousehold whether and when the prompt appears.
    share::joinHousehold(positional.at(0), positional.at(1), [] {
        return readPassword(QStringLiteral("Пароль к общей базе: "));
    });
    say(QStringLiteral("Создана местная база %1, подключенная к общей папке.\n")
            .arg(QDir::toNativeSeparators(QFileInfo(positional.at(1)).absoluteFilePath())));
    return 0;
}

int runSync(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."), QStringLiteral("файл.vxl"));
    parser.addOption({QStringLiteral("status"), QStringLiteral("Ничего не менять: сказать, что ждет передачи, и перечислить "
                                                                "конфликты.")});
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("укажите файл: vexalor sync файл.vxl"));
    const bool statusOnly = parser.isSet(QStringLiteral("status"));
    // --status opens the file as it is, without write checks, so a read-only or not yet upgraded
    // file can still be inspected.
    auto db = statusOnly ? openHousehold(positional.at(0), OpenMode::AsItIs) : openForWriting(positional.at(0));
    // An empty result means the household was never shared, and the command stops with how to
    // share it.
    auto sharing = share::Sharing::attach(*db);
    if (!sharing)
        throw store::StoreError(QStringLiteral("База не открыта для общего доступа: vexalor share файл.vxl папка"));
    if (!statusOnly) {
        say(resultText(sharing->synchronize()));
        return 0;
    }
    const share::SyncStatus st = sharing->status();
    QString out = QStringLiteral("Папка: %1\nНомер компьютера: %2\nНе переданы: %3\nОжидают приема: %4\nНе докачаны: %5\n")
                      .arg(QDir::toNativeSeparators(st.folder))
                      .arg(st.device)
                      .arg(st.unwritten)
                      .arg(st.pending)
                      .arg(st.incomplete);
    // Conflicts come straight from the household's SQL connection, not from sharing.
    const auto conflicts = share::listConflicts(db->sql());
    out += QStringLiteral("Конфликты синхронизации: %1\n").arg(conflicts.size());
    // One tab-separated line per conflict: time, or "-" when invalid, then device and description,
    // plus a marker when it was taken back.
    for (const share::Conflict& c : conflicts)
        out += QStringLiteral("%1\tкомпьютер %2\t%3%4\n")
                   .arg(c.when.isValid() ? c.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QStringLiteral("-"))
                   .arg(c.device)
                   .arg(c.what, c.taken ? QStringLiteral("\t(возвращено)") : QString());
    say(out);
    return 0;
}

} // namespace

Subcommand shareCommand()
{
    Subcommand c;
    c.name = QStringLiteral("share");
    c.description = QStringLiteral("Открыть базу для общего доступа через папку, которую копирует программа синхронизации.");
    // The lambda holds a copy of c made before run is set and passes it on for the parser's
    // description and name.
    c.run = [c](const QStringList& arguments) { return runShare(c, arguments); };
    return c;
}

Subcommand joinCommand()
{
    Subcommand c;
    c.name = QStringLiteral("join");
    c.description = QStringLiteral("Создать местную базу из общей папки и подключить ее к общей базе.");
    c.run = [c](const QStringList& arguments) { return runJoin(c, arguments); };
    return c;
}

Subcommand syncCommand()
{
    Subcommand c;
    c.name = QStringLiteral("sync");
    c.description = QStringLiteral("Передать изменения этого компьютера в общую папку и принять изменения других.");
    c.run = [c](const QStringList& arguments) { return runSync(c, arguments); };
    return c;
}

} // namespace vx::cli
