/*
 * Produces the program's own command-line texts: the top-level help, the roff manual page and a
 * bash completion script. It also installs a translator that puts Qt's command-line parser strings
 * into Russian. The manual page and the completion learn each subcommand's options by running it
 * with --help while g_capturedHelp is set; parse in command_line.cpp then hands the help text to
 * captureHelp instead of printing it. runProgramOption is the entry point for the three options
 * that need no household. It creates a core application for them and writes the chosen text to
 * standard output.
 */
#include "cli/cli_help.h"

#include "cli/command_line.h"
#include "cli/roff.h"
#include "documents/reports.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <cstdio>

namespace vx::cli {

namespace {

// QCommandLineParser's own texts, by their English source.
class ParserTexts final : public QTranslator {
public:
    // Answers only the QCommandLineParser context. Returning a null string for any other context,
    // or for an unknown source text, leaves that text untranslated.
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        // Keys must equal Qt's English source strings byte for byte, so any change in Qt's wording
        // or punctuation leaves that text in English. Both help-option variants map to the same
        // Russian line.
        static const QHash<QByteArray, QString> texts = {
            {"Displays help on commandline options.", QStringLiteral("Показать эту справку.")},
            {"Displays help, including generic Qt options.", QStringLiteral("Показать справку вместе с параметрами Qt.")},
            {"Displays help including Qt specific options.", QStringLiteral("Показать справку вместе с параметрами Qt.")},
            {"Displays version information.", QStringLiteral("Показать версию программы.")},
            {"Usage: %1", QStringLiteral("Использование: %1")},
            {"Options:", QStringLiteral("Параметры:")},
            {"Arguments:", QStringLiteral("Аргументы:")},
            {"[options]", QStringLiteral("[параметры]")},
            {"Unknown option '%1'.", QStringLiteral("неизвестный параметр \"%1\".")},
            {"Unknown options: %1.", QStringLiteral("неизвестные параметры: %1.")},
            {"Missing value after '%1'.", QStringLiteral("после \"%1\" нужно значение.")},
            {"Unexpected value after '%1'.", QStringLiteral("лишнее значение после \"%1\".")},
        };
        // The value for a missing key is a null QString, which Qt treats as "no translation here".
        return texts.value(QByteArray(sourceText));
    }
};

// Set while the manual page reads each subcommand's help (see captureHelp in command_line.cpp).
QString* g_capturedHelp = nullptr;

// Runs the subcommand with only --help while g_capturedHelp points at a local string. parse stores
// the help there and returns false, so the command returns before opening any file. Any exception
// is swallowed and leaves the text empty or partial. The pointer is reset on both paths, so later
// runs print their help normally.
QString helpOf(const Subcommand& command)
{
    QString text;
    g_capturedHelp = &text;
    try {
        command.run({QStringLiteral("--help")});
    } catch (...) {
    }
    g_capturedHelp = nullptr;
    return text;
}

// Drops one trailing full stop so each line of the command list ends without it. A description
// ending in "budget limits." becomes "... budget limits", and a description with no final stop is
// kept as is.
QString descriptionLine(const QString& text)
{
    QString line = text;
    if (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return line;
}
} // namespace

// Returns false when no capture is active, telling parse to print the help itself. Otherwise it
// stores the text for helpOf.
bool captureHelp(const QString& helpText)
{
    if (!g_capturedHelp)
        return false;
    *g_capturedHelp = helpText;
    return true;
}

// The translator is static because installTranslator keeps only a pointer, and the object must
// outlive every translation. Both callers create the application first, as the header requires.
void useRussianParserTexts()
{
    static ParserTexts texts;
    QCoreApplication::installTranslator(&texts);
}

// Lists the subcommands in two aligned columns. width is the longest name, and each name is padded
// to width + 2. With names of 5 and 6 characters, width is 6 and every description starts 8
// characters after the two-space indent.
QString programHelp()
{
    QString text = QStringLiteral("Использование: vexalor [файл.vxl]\n"
                                  "               vexalor КОМАНДА [параметры] ...\n\n"
                                  "Vexalor - домашняя бухгалтерия. Без команды открывает окно программы "
                                  "и в нем базу данных, если она указана.\n\n"
                                  "Команды (работают без окна):\n");
    int width = 0;
    for (const Subcommand& c : subcommands())
        width = std::max(width, int(c.name.size()));
    for (const Subcommand& c : subcommands())
        text += QStringLiteral("  ") + c.name.leftJustified(width + 2) + descriptionLine(c.description) + QLatin1Char('\n');
    text += QStringLiteral("\nПараметры:\n"
                           "  -h, --help     Показать эту справку.\n"
                           "  -v, --version  Показать версию программы.\n\n"
                           "Параметры команды: vexalor КОМАНДА --help. Руководство: man vexalor.\n");
    return text;
}

// Builds the roff page from the same sources as the other texts. It has one synopsis line per
// subcommand, one section per subcommand whose items are parsed from the captured --help, and a
// final list of reports.
QString manPage()
{
    roff::Page page;
    page.name = QStringLiteral("vexalor");
    page.date = QStringLiteral(VEXALOR_VERSION);
    page.source = QStringLiteral("Vexalor " VEXALOR_VERSION);
    page.manual = QStringLiteral("Руководство пользователя");
    page.summary = QStringLiteral("домашняя бухгалтерия");
    page.synopsis << QStringLiteral("vexalor [файл.vxl]");
    for (const Subcommand& c : subcommands())
        page.synopsis << QStringLiteral("vexalor ") + c.name + QStringLiteral(" [параметры] ...");
    page.sections.push_back(
        {QStringLiteral("ОПИСАНИЕ"),
         QStringLiteral("Vexalor ведет деньги семьи: счета в разных валютах, приход, расход и переводы, долги, "
                        "запланированные записи, бюджет и отчеты с графиками. Все данные семьи хранятся в одном "
                        "файле .vxl, по желанию зашифрованном паролем.\n\n"
                        "Без команды программа открывает свое окно и в нем указанную базу данных. С командой она "
                        "работает без окна: пишет отчет, документ или найденные записи в файл или на стандартный "
                        "вывод. Пароль зашифрованной базы данных спрашивается на терминале без эха. При успехе "
                        "программа завершается с кодом 0, иначе пишет сообщение в стандартный поток ошибок и "
                        "завершается с кодом 1 (отчет без записей: 2)."),
         {{QStringLiteral("-h, --help"), QStringLiteral("Показать справку.")},
          {QStringLiteral("-v, --version"), QStringLiteral("Показать версию программы.")}}});
    for (const Subcommand& c : subcommands()) {
        roff::Section s;
        s.title = QStringLiteral("КОМАНДА ") + c.name.toUpper();
        s.text = c.description;
        // helpOf runs the subcommand's parser, so this section lists exactly the options that the
        // subcommand's --help shows, in Russian once the translator is installed.
        s.items = roff::optionsOfHelp(helpOf(c));
        page.sections.push_back(std::move(s));
    }
    QStringList reports;
    for (const documents::ReportInfo& r : documents::reportInfos())
        reports << r.name + QStringLiteral(" - ") + r.caption;
    // Report lines are joined with ".br" requests so that they stay in one section but print one
    // per line.
    page.sections.push_back({QStringLiteral("ОТЧЕТЫ"), reports.join(QStringLiteral("\n.br\n")), {}});
    page.sections.push_back({QStringLiteral("СМОТРИТЕ ТАКЖЕ"), QStringLiteral("vexalor-gen(1)"), {}});
    // roff::write escapes a line-leading dot as "\&.", which is the form the replacement below
    // looks for.
    QString text = roff::write(page);
    // The list of reports is one paragraph broken line by line: unescape the breaks made above.
    text.replace(QStringLiteral("\n\\&.br\n"), QStringLiteral("\n.br\n"));
    return text;
}

// Generates the script from each subcommand's captured --help. Each listed option entry is split
// at ", " and cut at the first space, so an entry "-o, --output <path>" yields "-o" and
// "--output". Each subcommand becomes a case arm that sets opts for completing words that start
// with a dash.
QString bashCompletion()
{
    QStringList commands, cases;
    for (const Subcommand& c : subcommands()) {
        commands << c.name;
        QStringList options;
        for (const roff::Option& o : roff::optionsOfHelp(helpOf(c)))
            for (const QString& part : o.names.split(QStringLiteral(", ")))
                options << part.section(QLatin1Char(' '), 0, 0);
        // The arm's pattern is the subcommand's name. Any first word that is not a subcommand
        // falls to the "*) return" arm and gets no completion.
        cases << QStringLiteral("        %1) opts=\"%2\" ;;").arg(c.name, options.join(QLatin1Char(' ')));
    }
    QStringList reports;
    for (const documents::ReportInfo& r : documents::reportInfos())
        reports << r.name;
    // Placeholders take, in order, the command list, the case arms and the report names. The first
    // word completes to commands, --help, --version and .vxl files. The value after --output,
    // --chart, --format or --kind is completed before options, and report's second word completes
    // to report names.
    return QStringLiteral(
               "# bash completion for vexalor, made from its option tables at build time\n"
               "_vexalor()\n"
               "{\n"
               "    local cur prev command opts\n"
               "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
               "    prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
               "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
               "        COMPREPLY=($(compgen -W \"%1 --help --version\" -- \"$cur\") $(compgen -f -X '!*.vxl' -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    command=\"${COMP_WORDS[1]}\"\n"
               "    case \"$command\" in\n"
               "%2\n"
               "        *) return ;;\n"
               "    esac\n"
               "    case \"$prev\" in\n"
               "        --output|--chart) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
               "        --format) COMPREPLY=($(compgen -W \"text html csv tsv pdf\" -- \"$cur\")); return ;;\n"
               "        --kind) COMPREPLY=($(compgen -W \"bar line pie bar3d line3d area3d\" -- \"$cur\")); return ;;\n"
               "    esac\n"
               "    if [ \"$command\" = report ] && [ \"$COMP_CWORD\" -eq 2 ] && [[ \"$cur\" != -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"%3\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    if [[ \"$cur\" == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
               "    else\n"
               "        COMPREPLY=($(compgen -f -X '!*.vxl' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
               "    fi\n"
               "}\n"
               "complete -o filenames -F _vexalor vexalor\n")
        .arg(commands.join(QLatin1Char(' ')), cases.join(QLatin1Char('\n')), reports.join(QLatin1Char(' ')));
}

// Acts only when the command line has exactly one argument and it is -h, --help, --man or
// --bash-completion. Anything else, including a subcommand or a file, returns nullopt so the
// caller goes on.
std::optional<int> runProgramOption(int argc, char** argv)
{
    if (argc != 2)
        return std::nullopt;
    const QByteArray option(argv[1]);
    const bool help = option == "-h" || option == "--help";
    if (!help && option != "--man" && option != "--bash-completion")
        return std::nullopt;
    // The application must exist before useRussianParserTexts. manPage and bashCompletion also run
    // every subcommand's parser through helpOf.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vexalor"));
    useRussianParserTexts();
    const QString text = help ? programHelp() : option == "--man" ? manPage() : bashCompletion();
    const QByteArray bytes = text.toUtf8();
    // Written as UTF-8 rather than in the local encoding. A short write or a failed flush gives
    // status 1.
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && std::fflush(stdout) == 0
               ? 0
               : 1;
}

} // namespace vx::cli
