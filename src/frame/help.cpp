#include "frame/help.h"

#include "frame/program_files.h"
#include "frame/settings.h"

#include <QCoreApplication>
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

void HelpLinks::openProgramFile(const QString& name)
{
    const QString path = QDir(m_dir).filePath(name);
    if (QFileInfo::exists(path))
        m_launcher.open(QUrl::fromLocalFile(path));
}

void HelpLinks::openHelp() { openProgramFile(kHelpFile); }
void HelpLinks::openLicense() { openProgramFile(kLicenseFile); }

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
    if (onlineAddress().isEmpty() || !url.isValid())
        openHelp();
    else
        m_launcher.open(url);
}

void HelpLinks::openMail()
{
    const QString address = mailAddress();
    if (address.isEmpty())
        openHelp();
    else
    {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        m_launcher.open(url);
    }
}

} // namespace vx::frame
