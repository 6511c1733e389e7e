/*
 * Starts the program: a program option or subcommand may end the run first with its own exit
 * status, otherwise the command line is parsed without a display and the windowed application is
 * built. Qt's Russian translation is installed when found, a splash shows while the main window is
 * built with its pages, and the window starts with the first file named or none.
 */
#include "cli/cli_help.h"
#include "cli/command_line.h"
#include "frame/main_window.h"
#include "frame/process_memory.h"
#include "frame/program_icon.h"
#include "frame/splash.h"
#include "pages/register_pages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTimer>

namespace {
// Parsed before any window system is touched, so --help and --version work without a display.
QStringList parseCommandLine(int argc, char** argv)
{
    // This core application ends with the function, before QApplication is made below, since Qt
    // allows one application object at a time.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexalor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXALOR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vexalor — домашняя бухгалтерия."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl), которую нужно открыть."),
                                 QStringLiteral("[файл.vxl]"));
    parser.process(core);
    return parser.positionalArguments();
}
} // namespace

int main(int argc, char** argv)
{
    vx::frame::releaseLargeBlocksToSystem();
    // A filled optional means the option was handled and holds the exit status; an empty one falls
    // through.
    if (const auto status = vx::cli::runProgramOption(argc, argv))
        return *status;
    if (const auto status = vx::cli::runSubcommand(argc, argv))
        return *status;
    const QStringList files = parseCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexalor"));
    QApplication::setApplicationVersion(QStringLiteral(VEXALOR_VERSION));
    QApplication::setWindowIcon(vx::frame::programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("vexalor"));

    // Qt's own dialogs (file choosers, standard buttons) speak Russian like the rest of the program.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);

    vx::frame::Splash splash;
    splash.show();
    // Lets the splash paint before building the window blocks the event loop.
    QApplication::processEvents();

    vx::frame::MainWindow window;
    vx::pages::registerPages(window);
    // The splash closes once the home page shows; the close after start still closes it if home
    // did not show during start.
    QObject::connect(&window, &vx::frame::MainWindow::homeShown, &splash, &QWidget::close);
    window.showAsLastTime();
    window.activateWindow(); // keyboard shortcuts work from the first moment
    // Only the first positional file is opened; with none, start gets an empty string.
    window.start(files.isEmpty() ? QString() : files.first());
    splash.close();
    return QApplication::exec();
}
