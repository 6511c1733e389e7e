#pragma once

#include <QString>
#include <optional>

// The program's own words about its command line: the Russian help of `vexalor --help`, Qt's
// parser texts in Russian for every subcommand's --help, and the manual page and the bash
// completion made from the same option tables at build time.
namespace vx::cli {

// Puts Qt's command-line parser texts ("Usage:", "Options:", its errors) into Russian for this
// run; the application object must exist.
void useRussianParserTexts();

// `vexalor --help`: how to open a household and each subcommand on a line of its own.
QString programHelp();

// Handles the program's own options before any window is made: -h/--help, and the build's
// --man (the roff page vexalor(1)) and --bash-completion. Nothing for any other command line.
std::optional<int> runProgramOption(int argc, char** argv);

// The options of every subcommand as its --help lists them, and the pages made of them.
QString manPage();
QString bashCompletion();

} // namespace vx::cli
