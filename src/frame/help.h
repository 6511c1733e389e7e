#pragma once

#include <QString>
#include <QUrl>

namespace vx::frame {

// Opens files and addresses with the desktop's own programs. Tests put a recorder in its place,
// so they never start a viewer.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool open(const QUrl& url) = 0;
};

// QDesktopServices.
class DesktopLauncher : public Launcher {
public:
    bool open(const QUrl& url) override;
};

// The help page and the licence beside the executable, and the two addresses a user may set under
// Help/Online and Help/Mail. The program has no web site of its own: without an address the web
// and mail links open the help page. Nothing that cannot be opened gives a message.
class HelpLinks {
public:
    static inline const QString kHelpFile = QStringLiteral("vexalor.html");
    static inline const QString kLicenseFile = QStringLiteral("license.txt");

    // programDir: programFilesDir() when empty.
    HelpLinks(Launcher& launcher, QString programDir = QString());

    void openHelp();
    void openLicense();
    void openOnline();
    void openMail();
    QString onlineAddress() const; // empty when not set
    QString mailAddress() const;

private:
    void openProgramFile(const QString& name);
    Launcher& m_launcher;
    QString m_dir;
};

} // namespace vx::frame
