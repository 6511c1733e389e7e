#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A manual page in roff (man macros), written from the same option tables as the programs' own
// --help, so the two never disagree. QtCore only: vexalor-gen links it as well.
namespace vx::cli::roff {

struct Option {
    QString names;       // "-h, --help" or "--year <год>"
    QString description; // one paragraph
};

struct Section {
    QString title;             // "КОМАНДЫ", printed as .SH
    QString text;              // paragraphs, blank-line separated
    std::vector<Option> items; // tagged paragraphs after the text
};

struct Page {
    QString name;      // "vexalor"
    int section = 1;
    QString date;      // as the page footer shows it
    QString source;    // "Vexalor 5.0"
    QString manual;    // "Руководство пользователя"
    QString summary;   // the NAME line after the dash
    QStringList synopsis;
    std::vector<Section> sections;
};

// Text as roff takes it: backslashes doubled, a leading dot or quote guarded, hyphens of option
// names as \-.
QString escape(const QString& text);
QString write(const Page& page);

// The options of a QCommandLineParser help text (its "options" block, whatever its heading says),
// each with its description joined across wrapped lines.
std::vector<Option> optionsOfHelp(const QString& helpText);

} // namespace vx::cli::roff
