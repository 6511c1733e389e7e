/*
 * Turns a Page into man-macro text: write emits .TH, the name and synopsis sections, then each
 * Section's paragraphs and tagged option items, passing every piece of free text through escape.
 * optionsOfHelp goes the other way. It pulls the option list out of a QCommandLineParser help
 * text, so a Section's items can come from the same parser that prints --help.
 */
#include "cli/roff.h"

#include <QRegularExpression>

namespace vx::cli::roff {

QString escape(const QString& text)
{
    QString out = text;
    // Backslashes go first; done later, they would double the backslashes the other replacements
    // insert. Example: "a-b" becomes "a\-b".
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = out.split(QLatin1Char('\n'));
    // "\&" is a zero-width guard, so a line starting with a dot or quote is printed instead of
    // read as a request.
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

QString write(const Page& page)
{
    QStringList out;
    // The three-argument arg fills %3 to %5 in one pass, so a '%' inside the date or source is not
    // substituted again.
    out << QStringLiteral(".TH %1 %2 \"%3\" \"%4\" \"%5\"")
               .arg(page.name.toUpper())
               .arg(page.section)
               .arg(page.date, page.source, page.manual);
    out << QStringLiteral(".SH ИМЯ") << escape(page.name + QStringLiteral(" - ") + page.summary);
    out << QStringLiteral(".SH ОБЗОР");
    // Synopsis lines are separated by .br, each on its own line with no paragraph gap.
    for (qsizetype i = 0; i < page.synopsis.size(); ++i) {
        if (i > 0)
            out << QStringLiteral(".br");
        out << escape(page.synopsis[i]);
    }
    for (const Section& s : page.sections) {
        out << QStringLiteral(".SH ") + escape(s.title);
        bool first = true;
        // .PP goes only between paragraphs; .SH already starts the first one.
        for (const QString& paragraph : s.text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            if (!first)
                out << QStringLiteral(".PP");
            out << escape(paragraph.trimmed());
            first = false;
        }
        for (const Option& o : s.items)
            out << QStringLiteral(".TP") << QStringLiteral("\\fB") + escape(o.names) + QStringLiteral("\\fR")
                << escape(o.description);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::vector<Option> optionsOfHelp(const QString& helpText)
{
    // Qt lays the options out as "  names   description" with wrapped descriptions indented to
    // the description's column; the block ends at a blank line.
    static const QRegularExpression entry(QStringLiteral("^  (\\S.*?)(?:\\s{2,}(\\S.*))?$"));
    std::vector<Option> options;
    bool inBlock = false;
    for (const QString& line : helpText.split(QLatin1Char('\n'))) {
        if (!inBlock) {
            // The block of options follows the first heading after which a line starts with "  -".
            inBlock = line.endsWith(QLatin1Char(':')) && !line.startsWith(QLatin1Char(' '));
            continue;
        }
        // Blank lines before the first option are skipped; a blank line after one ends the block.
        if (line.trimmed().isEmpty()) {
            if (!options.empty())
                break;
            continue;
        }
        // Three leading spaces mark a wrapped description, appended with one space to the option
        // before it.
        if (line.startsWith(QStringLiteral("   ")) && !options.empty()) {
            options.back().description += QLatin1Char(' ') + line.trimmed();
            continue;
        }
        const auto m = entry.match(line);
        // A non-option line may be another heading that opens a new block; once options are
        // collected it ends the scan.
        if (!m.hasMatch() || !m.captured(1).startsWith(QLatin1Char('-'))) {
            inBlock = line.endsWith(QLatin1Char(':')) && !line.startsWith(QLatin1Char(' '));
            if (!options.empty())
                break;
            continue;
        }
        options.push_back({m.captured(1).trimmed(), m.captured(2).trimmed()});
    }
    return options;
}

} // namespace vx::cli::roff
