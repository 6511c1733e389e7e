#pragma once

#include "store/currencies.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCommandLineParser;
class QTemporaryDir;

namespace vx::store { class Database; }

// The subcommands that run without a window: `vexalor report ...`, `vexalor export ...`,
// `vexalor check ...`. They share the parser set-up, the password prompt on the terminal and the
// rule for failures: a Russian message on stderr and a non-zero exit status.
namespace vx::cli {

struct Subcommand {
    QString name;        // the word after the program's name
    QString description; // one Russian line for --help
    // Charts need a GUI application on the offscreen platform; the rest a core application.
    bool needsGui = false;
    // Or only for some arguments (a report asked for its chart).
    std::function<bool(const QStringList& arguments)> needsGuiFor;
    // Runs with the arguments after the subcommand's name; returns the exit status.
    std::function<int(const QStringList& arguments)> run;
};

// Every subcommand the program knows (subcommands.cpp).
const std::vector<Subcommand>& subcommands();

// When argv[1] names a subcommand, runs it and returns its exit status; otherwise nothing, and
// the program goes on to open its window. A word that can only be a mistyped subcommand (no file
// of that name, no dot, no slash) is refused with status 1. No exception leaves a subcommand:
// each is said in Russian with status 1.
std::optional<int> runSubcommand(int argc, char** argv);

// A parser with -h/--help and the positional household file, for a subcommand to add its own
// options to. process() prints help or a usage error itself.
void setUpParser(QCommandLineParser& parser, const Subcommand& command);
// While the manual page is being made, takes a subcommand's help text instead of its printing it
// (cli_help.cpp); false otherwise.
bool captureHelp(const QString& helpText);

// Parses arguments; on a usage error writes the Russian message and returns false.
bool parse(QCommandLineParser& parser, const QString& commandName, const QStringList& arguments);

// The currency a command line names by its name or its sign (the last in the book that matches).
std::optional<store::Currency> currencyNamed(store::Database& db, const QString& wanted);

// Writes "vexalor: message" to stderr and returns the exit status for a failure (1).
int fail(const QString& message);

// Writes a command's result to --output (through the document writer, which refuses a household
// or a device) or else to stdout. Returns the exit status; "не удалось записать <what>." when
// stdout takes less than all of it.
int writeResult(const QCommandLineParser& parser, const QByteArray& bytes, const QString& what);

// Whether the result goes to a terminal (no --output, stdout a tty): a command then prints a table
// (--format text) unless told otherwise.
bool toTerminal(const QCommandLineParser& parser);

// Reads a password: from the terminal without echo when there is one, else one line of stdin
// (for scripts), at most kMaxPasswordBytes long. Nothing when the input ended or the line is
// longer than that.
std::optional<QString> readPassword(const QString& prompt);
inline constexpr int kMaxPasswordBytes = 1024;

// The decrypted pages of an encrypted household a command keeps (16 MB; store/shared_pages.h).
inline constexpr std::int64_t kCommandSharedPages = 16LL * 1024 * 1024 / 4096;

enum class OpenMode {
    Read,   // a file of an older version is read through an up-to-date copy of it, left as it is
    AsItIs, // the file as it stands, older or not (a check)
};

// A household a subcommand reads. The file itself is never upgraded here: an older file is read
// through a private copy brought up to date (the window takes a backup before it upgrades a file;
// a command that only reads has no reason to write at all).
class OpenedHousehold {
public:
    OpenedHousehold(OpenedHousehold&&) noexcept;
    ~OpenedHousehold();
    store::Database& operator*() const { return *m_db; }
    store::Database* operator->() const { return m_db; }
    // The file named on the command line (the one read, unless it is an upgraded copy).
    store::Database& file() const { return *m_file; }

private:
    OpenedHousehold();
    friend OpenedHousehold openHousehold(const QString& path, OpenMode mode);
    std::unique_ptr<store::Database> m_file;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    std::unique_ptr<store::Database> m_copy;
    store::Database* m_db = nullptr;
};

// Opens a household for a subcommand: refuses at once what is not a regular file (a directory,
// a pipe, a device), then a file that is not ours, asks the password when the file has one.
// Throws store::StoreError with a Russian message (a wrong password included).
OpenedHousehold openHousehold(const QString& path, OpenMode mode = OpenMode::Read);

// Refuses (store::StoreError) a path no document may be written to, before anything is read.
void checkOutputTarget(const QString& path);

} // namespace vx::cli
