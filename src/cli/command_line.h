#pragma once

#include "store/currencies.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QCommandLineParser;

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
// the program goes on to open its window.
std::optional<int> runSubcommand(int argc, char** argv);

// A parser with -h/--help and the positional household file, for a subcommand to add its own
// options to. process() prints help or a usage error itself.
void setUpParser(QCommandLineParser& parser, const Subcommand& command);
// Parses arguments; on a usage error writes the Russian message and returns false.
bool parse(QCommandLineParser& parser, const QString& commandName, const QStringList& arguments);

// The currency a command line names by its name or its sign (the last in the book that matches).
std::optional<store::Currency> currencyNamed(store::Database& db, const QString& wanted);

// Writes "vexalor: message" to stderr and returns the exit status for a failure (1).
int fail(const QString& message);

// Reads a password: from the terminal without echo when there is one, else one line of stdin
// (for scripts). Nothing when the input ended.
std::optional<QString> readPassword(const QString& prompt);

enum class OpenMode {
    Upgrade, // an older file is brought up to date, as the window does
    AsItIs,  // nothing is written (a check)
};

// Opens a household for a subcommand: refuses a file that is not ours, asks the password when
// the file has one, brings an older file up to date unless told not to. Throws store::StoreError
// with a Russian message (a wrong password included).
std::unique_ptr<store::Database> openHousehold(const QString& path, OpenMode mode = OpenMode::Upgrade);

} // namespace vx::cli
