#include "cli/command_line.h"

#include "store/cipher.h"
#include "store/currencies.h"
#include "store/database.h"
#include "store/error.h"
#include "store/household.h"
#include "store/password.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vx::cli {

void setUpParser(QCommandLineParser& parser, const Subcommand& command)
{
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."),
                                 QStringLiteral("файл.vxl"));
}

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
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return false;
    }
    return true;
}

int fail(const QString& message)
{
    std::fputs(("vexalor: " + message + "\n").toLocal8Bit().constData(), stderr);
    return 1;
}

std::optional<QString> readPassword(const QString& prompt)
{
    std::string line;
    if (::isatty(STDIN_FILENO)) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        termios old{};
        const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
        if (haveTerm) {
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        const bool got = bool(std::getline(std::cin, line));
        if (haveTerm)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
        if (!got)
            return std::nullopt;
    } else if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

std::optional<store::Currency> currencyNamed(store::Database& db, const QString& wanted)
{
    std::optional<store::Currency> found;
    for (const store::Currency& c : store::listCurrencies(db))
        if (c.name == wanted || c.sign == wanted)
            found = c;
    return found;
}

std::unique_ptr<store::Database> openHousehold(const QString& path, OpenMode mode)
{
    if (path.isEmpty())
        throw store::StoreError(QStringLiteral("Не указан файл базы данных."));
    if (store::inspectFile(path) == store::FileKind::Missing)
        throw store::StoreError(QStringLiteral("Файл \"%1\" не найден.").arg(path));
    const QString prompt = QStringLiteral("Пароль к базе данных %1: ").arg(QFileInfo(path).fileName());
    store::FileKey key;
    // An encrypted household opens only with its password, asked before anything is read.
    if (store::inspectFile(path) == store::FileKind::Foreign && store::mayBeEncrypted(path)) {
        const auto typed = readPassword(prompt);
        if (typed)
            key = store::FileKey::forFile(path, *typed);
        if (!key.opens(path))
            throw store::StoreError(QStringLiteral("Неверный пароль."));
    }
    auto db = store::Database::open(path, key);
    const QString stored = key.encrypts() ? store::kNoPassword : db->storedPassword();
    if (stored != store::kNoPassword) {
        const auto typed = readPassword(prompt);
        if (!typed || !store::passwordMatches(stored, *typed))
            throw store::StoreError(QStringLiteral("Неверный пароль."));
        if (mode == OpenMode::AsItIs)
            return db;
        db->upgrade();
        db->setPassword(*typed); // an older file guarded only the window with it: now its key
    } else if (mode == OpenMode::Upgrade) {
        db->upgrade();
    }
    return db;
}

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
        if (command.needsGui || (command.needsGuiFor && command.needsGuiFor(arguments))) {
            // Drawing needs no display: the offscreen platform serves scripts and terminals.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("Vexalor"));
        try {
            return command.run(arguments);
        } catch (const store::StoreError& e) {
            return fail(e.message());
        }
    }
    return std::nullopt;
}

} // namespace vx::cli
