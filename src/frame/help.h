#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

class QWidget;

namespace vx::frame {

class HelpWindow;
class Prompter;

// Opens addresses with the desktop's own programs. Tests put a recorder in its place, so they
// never start a viewer.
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

// The help page and the licence beside the executable, shown in the program's own help window
// (no browser needed), and the two addresses a user may set under Help/Online and Help/Mail, which
// the desktop opens. The program has no web site of its own: without an address the web and mail
// links open the help page. What cannot be opened is said through the prompter, when one is set.
class HelpLinks {
public:
    static inline const QString kHelpFile = QStringLiteral("vexalor.html");
    static inline const QString kLicenseFile = QStringLiteral("license.txt");

    // programDir: programFilesDir() when empty.
    HelpLinks(Launcher& launcher, QString programDir = QString());
    ~HelpLinks();
    HelpLinks(const HelpLinks&) = delete;
    HelpLinks& operator=(const HelpLinks&) = delete;

    // The window the help window belongs to and the prompter that says what failed.
    void setOwner(QWidget* parent, Prompter* prompter);

    void openHelp(const QString& section = QString());
    void openLicense();
    void openOnline();
    void openMail();
    bool openOutside(const QUrl& url); // through the desktop; false (and said) when it cannot
    QString onlineAddress() const;     // empty when not set
    QString mailAddress() const;
    HelpWindow* window() const; // null until help was first shown

private:
    void showProgramFile(const QString& name, const QString& section);
    void fail(const QString& text);
    Launcher& m_launcher;
    QString m_dir;
    QWidget* m_parent = nullptr;
    Prompter* m_prompter = nullptr;
    QPointer<HelpWindow> m_window;
};

} // namespace vx::frame
