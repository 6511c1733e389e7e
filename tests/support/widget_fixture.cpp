/*
 * Drives the real main window for widget tests inside one temporary folder, which also holds the
 * settings, the backups and the program folder. start builds the window from options that inject
 * the scripted prompter, the recording launcher and a fixed today, then registers the pages and
 * runs the start-up. restart and the destructor tear the window down first. Each of these steps
 * ends with settle, so backups, queued events and deferred deletes finish before the test looks.
 */
#include "support/widget_fixture.h"

#include "file/database.h"
#include "file/household.h"
#include "generator.h"
#include "pages/register_pages.h"

#include <QApplication>
#include <QSettings>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace vx::test {

void exec(const QString& path, const char* sql, const std::vector<std::string>& values)
{
    // The connection exists only for this call, so the file is closed again before the window
    // opens it.
    auto db = store::Database::open(path);
    SQLite::Statement q(db->sql(), sql);
    for (size_t i = 0; i < values.size(); ++i)
        q.bind(int(i + 1), values[i]);
    q.exec();
}

WidgetFixture::WidgetFixture()
{
    // Native-format settings for this process point into the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

WidgetFixture::~WidgetFixture()
{
    // The window is destroyed first, so settle can flush what its teardown queued before m_dir
    // removes the folder.
    m_window.reset();
    settle();
}

QString WidgetFixture::makeHousehold(const QString& name, bool demo)
{
    const QString path = pathOf(name);
    if (demo) {
        tools::GeneratorOptions o;
        // The demo's last day is the fixture's today, so its dated debts and plans line up with
        // the window's today.
        o.lastDate = kTestToday;
        tools::generateHousehold(path, o);
    } else {
        store::createHousehold(path);
    }
    return path;
}

frame::MainWindow& WidgetFixture::start(const QString& commandLineFile)
{
    frame::MainWindow::Options o;
    // A null prompter makes the window use its own dialogs.
    o.prompter = realDialogs ? nullptr : &prompter;
    o.today = [] { return kTestToday; };
    o.launcher = &launcher;
    o.programDir = m_dir.path();
    o.backupFolder = m_dir.filePath(QStringLiteral("backups"));
    m_window = std::make_unique<frame::MainWindow>(o);
    pages::registerPages(*m_window);
    m_window->show();
    m_window->start(commandLineFile);
    settle();
    return *m_window;
}

void WidgetFixture::restart()
{
    // close runs the window's own closing path, as a user's close would, before the object is
    // destroyed.
    if (m_window)
        m_window->close();
    m_window.reset();
    settle();
    start();
}

void WidgetFixture::settle()
{
    if (m_window)
        m_window->waitForBackup(); // a test sees the day's copy as soon as the file is open
    // Three rounds are run, because events handled in one round can post more events or deletions
    // for the next.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace vx::test
