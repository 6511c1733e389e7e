/*
 * Opens the help page and licence from the program folder in one help window made on first use,
 * and hands other addresses to the launcher. A failure is reported through the prompter when
 * setOwner gave one, otherwise it is silent. The web and mail links read their addresses from the
 * settings each time and fall back to the help page when none is set.
 */
#include "frame/help.h"

#include "frame/help_window.h"
#include "frame/program_files.h"
#include "frame/prompter.h"
#include "frame/settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace vx::frame {

bool DesktopLauncher::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

HelpLinks::HelpLinks(Launcher& launcher, QString programDir)
    : m_launcher(launcher), m_dir(programDir.isEmpty() ? programFilesDir() : std::move(programDir))
{
}

HelpLinks::~HelpLinks()
{
    // If a parent already deleted the window, the QPointer is null and nothing is deleted here.
    delete m_window.data();
}

HelpWindow* HelpLinks::window() const
{
    return m_window;
}

void HelpLinks::setOwner(QWidget* parent, Prompter* prompter)
{
    m_parent = parent;
    m_prompter = prompter;
}

void HelpLinks::fail(const QString& text)
{
    if (m_prompter)
        m_prompter->message(QStringLiteral("Справка"), text, Prompter::Icon::Warning);
}

void HelpLinks::showProgramFile(const QString& name, const QString& section)
{
    const QString path = QDir(m_dir).filePath(name);
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("Не найден файл %1.\nОн должен лежать в папке программы.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Made once and reused; links the window cannot show itself come back to openOutside.
    if (!m_window)
        m_window = new HelpWindow([this](const QUrl& url) { openOutside(url); }, m_parent);
    QUrl url = QUrl::fromLocalFile(path);
    if (!section.isEmpty())
        url.setFragment(section);
    m_window->showPage(url);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void HelpLinks::openHelp(const QString& section) { showProgramFile(kHelpFile, section); }
void HelpLinks::openLicense() { showProgramFile(kLicenseFile, QString()); }

bool HelpLinks::openOutside(const QUrl& url)
{
    if (m_launcher.open(url))
        return true;
    fail(QStringLiteral("Не удалось открыть %1: на этом компьютере не нашлось программы, которая его открывает.")
             .arg(url.scheme() == QLatin1String("mailto") ? url.path() : url.toDisplayString()));
    return false;
}

QString HelpLinks::onlineAddress() const
{
    return readSetting(QStringLiteral("Help"), QStringLiteral("Online")).trimmed();
}

QString HelpLinks::mailAddress() const
{
    return readSetting(QStringLiteral("Help"), QStringLiteral("Mail")).trimmed();
}

void HelpLinks::openOnline()
{
    const QUrl url = QUrl::fromUserInput(onlineAddress());
    // fromUserInput turns a bare host into an http address; an empty setting opens the help page
    // instead.
    if (onlineAddress().isEmpty() || !url.isValid())
        openHelp();
    else
        openOutside(url);
}

void HelpLinks::openMail()
{
    const QString address = mailAddress();
    if (address.isEmpty()) {
        openHelp();
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    openOutside(url);
}

} // namespace vx::frame
