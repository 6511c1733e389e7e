/*
 * Shared plumbing for the subcommands: parser setup and parsing with help capture, error and
 * result output, password reading from a terminal or a pipe, and opening a household.
 * openHousehold requires a regular file. It asks for a password when the file looks encrypted, and
 * again when the opened file carries a stored password. For an older file in the upgrading mode it
 * works on an upgraded copy in a temporary folder owned by the returned object. runSubcommand
 * picks the subcommand by its first word, creates a GUI or core application as the command needs,
 * and runs it under runCaught, which turns every exception into a message on standard error and
 * status 1.
 */
#include "cli/command_line.h"

#include "cli/cli_help.h"

#include "file/cipher.h"
#include "file/database.h"
#include "file/document_file.h"
#include "file/engine_error.h"
#include "file/error.h"
#include "file/household.h"
#include "file/journal.h"
#include "file/journal_guard.h"
#include "file/password.h"
#include "file/shared_pages.h"
#include "file/transaction.h"
#include "frame/document_printing.h"
#include "store/currencies.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Exception.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vx::cli {

// Every subcommand gets --help and one positional file argument. Callers add their own options
// after this, as the check command adds --repair.
void setUpParser(QCommandLineParser& parser, const Subcommand& command)
{
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."),
                                 QStringLiteral("файл.vxl"));
}

// Returns true only when the command should go on. False covers a parse error, already reported on
// standard error, and --help, whose text goes to the capture set by helpOf or else to standard
// output. Callers tell the two apart by the help flag.
bool parse(QCommandLineParser& parser, const QString& commandName, const QStringList& arguments)
{
    // QCommandLineParser expects the program's name first.
    QStringList all = arguments;
    all.prepend(QStringLiteral("vexalor ") + commandName);
    if (!parser.parse(all)) {
        fail(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        if (!captureHelp(parser.helpText()))
            std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return false;
    }
    return true;
}

// Always returns 1, so callers can return its result directly as the exit status.
int fail(const QString& message)
{
    std::fputs(("vexalor: " + message + "\n").toLocal8Bit().constData(), stderr);
    return 1;
}

// With --output the bytes go to that file and the result is 0. Without it they go to standard
// output, and a short write or a failed flush gives status 1 with a message naming what.
int writeResult(const QCommandLineParser& parser, const QByteArray& bytes, const QString& what)
{
    if (parser.isSet(QStringLiteral("output"))) {
        frame::writeFileBytes(parser.value(QStringLiteral("output")), bytes);
        return 0;
    }
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return fail(QStringLiteral("не удалось записать ") + what + QLatin1Char('.'));
    return 0;
}

// A command that defines --output never counts as writing to a terminal, whether or not the option
// was given.
bool toTerminal(const QCommandLineParser& parser)
{
    // optionNames: a command without --output is not asked about an option it never defined.
    return !parser.optionNames().contains(QStringLiteral("output")) && ::isatty(STDOUT_FILENO);
}

namespace {
// One line of stdin, read byte by byte so a line without end (a stream of zeros) stops at the
// limit. Nothing at the end of input or past the limit.
std::optional<std::string> readLine()
{
    std::string line;
    for (;;) {
        const int c = std::fgetc(stdin);
        // At end of input a partial line still counts. Input "abc" without a newline gives "abc",
        // but empty input gives nullopt, while a bare newline gives an empty string.
        if (c == EOF)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n')
            return line;
        // A line longer than kMaxPasswordBytes is refused whole rather than cut, and the rest of
        // it stays unread on stdin.
        if (line.size() >= size_t(kMaxPasswordBytes))
            return std::nullopt;
        line.push_back(char(c));
    }
}
} // namespace

// On a terminal the prompt goes to standard error and echo is off during the read. A newline is
// printed afterwards because the user's Enter was not echoed. From a pipe the line is read with no
// prompt. If the terminal settings cannot be read, echo is left unchanged.
std::optional<QString> readPassword(const QString& prompt)
{
    std::optional<std::string> line;
    if (::isatty(STDIN_FILENO)) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        termios old{};
        const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
        if (haveTerm) {
            termios quiet = old;
            // TCSAFLUSH also discards input typed before the switch, so nothing typed ahead of the
            // prompt becomes part of the password.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        line = readLine();
        if (haveTerm)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
    } else {
        line = readLine();
    }
    if (!line)
        return std::nullopt;
    // Drops one trailing carriage return, so a line ending in "\r\n" gives the same password as
    // one ending in "\n".
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return QString::fromLocal8Bit(*line);
}

// Matches either the name or the sign. When several currencies match, the last one listed wins,
// and nullopt means none matched.
std::optional<store::Currency> currencyNamed(store::Database& db, const QString& wanted)
{
    std::optional<store::Currency> found;
    for (const store::Currency& c : store::listCurrencies(db))
        if (c.name == wanted || c.sign == wanted)
            found = c;
    return found;
}

OpenedHousehold::OpenedHousehold() = default;
OpenedHousehold::OpenedHousehold(OpenedHousehold&&) noexcept = default;
OpenedHousehold::~OpenedHousehold() = default;

OpenedHousehold openHousehold(const QString& path, OpenMode mode)
{
    if (path.isEmpty())
        throw store::StoreError(QStringLiteral("Не указан файл базы данных."));
    // Before anything opens it: a pipe would keep the command waiting for a writer.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // errno is read right after the failed stat. A missing file gets its own message, and
        // every other failure quotes the system's error text.
        if (errno == ENOENT)
            throw store::StoreError(QStringLiteral("Файл \"%1\" не найден.").arg(path));
        throw store::StoreError(QStringLiteral("Файл \"%1\" недоступен: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Directories get a distinct message. Pipes, devices and sockets are refused by the
    // regular-file test.
    if (S_ISDIR(st.st_mode))
        throw store::StoreError(QStringLiteral("\"%1\" - папка, а не файл базы данных Vexalor.").arg(path));
    if (!S_ISREG(st.st_mode))
        throw store::StoreError(QStringLiteral("\"%1\" не является файлом базы данных Vexalor.").arg(path));

    // A command reads an encrypted file's pages about once (a report, a search, an export): SQLite's
    // cache and a few decrypted pages serve what it reads again, and keeping the program's 100 MB
    // would cost the copies and the memory. A check, which reads the file several times over,
    // keeps the program's limit (check_command.cpp).
    store::setSharedPagesLimit(kCommandSharedPages);

    // Only the file's base name appears in the prompt. The same prompt serves both password
    // questions below.
    const QString prompt = QStringLiteral("Пароль к базе данных %1: ").arg(QFileInfo(path).fileName());
    store::FileKey key;
    // An encrypted household opens only with its password, asked before anything is read.
    if (store::inspectFile(path) == store::FileKind::Foreign && store::mayBeEncrypted(path)) {
        // When no line can be read, the key stays default and opens() decides. If the key opens
        // the journal but not the file, the file's first page is reported unreadable instead of
        // the password wrong.
        const auto typed = readPassword(prompt);
        if (typed)
            key = store::FileKey::forFile(path, *typed);
        if (!key.opens(path))
            throw store::StoreError(store::journalOpensWith(path, key) ? store::unreadableFirstPageMessage(path)
                                                                       : QStringLiteral("Неверный пароль."));
    }
    OpenedHousehold opened;
    opened.m_file = store::Database::open(path, key);
    opened.m_db = opened.m_file.get();
    // A file opened with an encryption key is not asked again. Otherwise a stored password, if
    // there is one, must match a second line read from the user.
    const QString stored = key.encrypts() ? store::kNoPassword : opened.m_file->storedPassword();
    if (stored != store::kNoPassword) {
        const auto typed = readPassword(prompt);
        if (!typed || !store::passwordMatches(stored, *typed))
            throw store::StoreError(QStringLiteral("Неверный пароль."));
    }
    // AsItIs, or a file that needs no upgrade, is used directly. Only the upgrading mode on an
    // older file goes on to the copy.
    if (mode == OpenMode::AsItIs || !opened.m_file->needsUpgrade())
        return opened;
    const QString failure = QStringLiteral("Файл создан более ранней версией Vexalor, и прочитать его не удалось. "
                                           "Откройте его в программе: она обновит файл, сделав сначала резервную "
                                           "копию. Файл оставлен без изменений.");
    // The temporary folder and the copy live in the returned object, so m_db stays valid exactly
    // as long as it does. Every store failure while copying or upgrading becomes the same message.
    opened.m_copyFolder = std::make_unique<QTemporaryDir>();
    if (!opened.m_copyFolder->isValid())
        throw store::StoreError(failure);
    const QString copy = opened.m_copyFolder->filePath(QStringLiteral("copy.vxl"));
    try {
        store::saveCopy(*opened.m_file, copy);
        opened.m_copy = store::Database::open(copy, key);
        // Read once and thrown away: the search scans it rather than wait for its index.
        opened.m_copy->upgrade({}, store::Database::SearchIndex::Skip);
    } catch (const store::StoreError&) {
        throw store::StoreError(failure);
    }
    // From here m_db points at the upgraded copy, while m_file stays open on the file the user
    // named.
    opened.m_db = opened.m_copy.get();
    return opened;
}

// Throws the store's description of why the path cannot take a document, so runCaught prints it.
// Returns silently when there is no problem.
void checkOutputTarget(const QString& path)
{
    if (const auto problem = store::documentTargetProblem(path))
        throw store::StoreError(*problem);
}

namespace {
// Used for corrupt or non-database SQLite errors. runCaught appends the engine's detail after it.
const QString kDamaged = QStringLiteral("файл поврежден, прочитать его не удалось. Восстановите его из резервной копии "
                                        "(меню \"Файл\", \"Резервные копии...\").");

// A word that names no file and looks like no file name: a mistyped subcommand, not a household.
bool looksLikeSubcommand(const QString& word)
{
    // "chek" counts as a mistyped command. "x.vxl", "./x", "-v" or the name of an existing file
    // are left to the caller, which opens them in the window.
    return !word.isEmpty() && !word.startsWith(QLatin1Char('-')) && !word.contains(QLatin1Char('.'))
        && !word.contains(QLatin1Char('/')) && !QFileInfo::exists(word);
}

// Every failure becomes a message on standard error and status 1. Store errors show their own
// message. SQLite errors are checked first against the refused-journal message by extended code,
// then by primary code against damaged, busy and read-only messages, else a generic message with
// the engine's detail. Out of memory and any other exception get their own texts.
int runCaught(const Subcommand& command, const QStringList& arguments)
{
    const auto detail = [](const std::exception& e) { return QStringLiteral("\nПодробности: ") + store::engineErrorText(e); };
    try {
        return command.run(arguments);
    } catch (const store::StoreError& e) {
        return fail(e.message());
    } catch (const SQLite::Exception& e) {
        if (const auto refused = store::refusedJournalMessage(e.getExtendedErrorCode()))
            return fail(*refused);
        // Masking keeps the primary result code of an extended one. SQLITE_CORRUPT_VTAB, 267,
        // becomes 11, which is SQLITE_CORRUPT.
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return fail(kDamaged + detail(e));
        if (store::isBusyError(code))
            return fail(store::busyMessage());
        if (code == SQLITE_READONLY)
            return fail(store::readOnlyMessage());
        return fail(QStringLiteral("ошибка базы данных, команда не выполнена.") + detail(e));
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("не хватило памяти, команда не выполнена."));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("команда не выполнена из-за внутренней ошибки.") + detail(e));
    } catch (...) {
        return fail(QStringLiteral("команда не выполнена из-за внутренней ошибки."));
    }
}
} // namespace

// Returns nullopt when there is no first argument, or when the first argument is neither a
// subcommand nor a likely mistyped one, so the caller opens the window. A matched subcommand gets
// every argument after its name.
std::optional<int> runSubcommand(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const QString word = QString::fromLocal8Bit(argv[1]);
    for (const Subcommand& command : subcommands()) {
        if (command.name != word)
            continue;
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        std::unique_ptr<QCoreApplication> app;
        // needsGuiFor lets a command ask for the GUI only for some arguments. The platform
        // variable must be set before QApplication is created to take effect.
        if (command.needsGui || (command.needsGuiFor && command.needsGuiFor(arguments))) {
            // Drawing needs no display: the offscreen platform serves scripts and terminals.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        // The application is created before useRussianParserTexts, which needs it, and lives until
        // runCaught returns.
        QCoreApplication::setApplicationName(QStringLiteral("Vexalor"));
        useRussianParserTexts();
        return runCaught(command, arguments);
    }
    // A mistyped command fails with the list of real subcommand names instead of being opened as a
    // household.
    if (looksLikeSubcommand(word)) {
        QStringList names;
        for (const Subcommand& command : subcommands())
            names << command.name;
        return fail(QStringLiteral("неизвестная команда \"%1\". Команды: %2; открыть базу данных в окне: "
                                   "vexalor файл.vxl")
                        .arg(word, names.join(QStringLiteral(", "))));
    }
    return std::nullopt;
}

} // namespace vx::cli
