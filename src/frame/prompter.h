#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vx::frame {

// Every modal question, message, password prompt and file chooser goes through here, so a test
// can give the answers in advance and no window is needed.
class Prompter {
public:
    enum class Icon { Information, Warning, Critical, None };
    virtual ~Prompter() = default;

    virtual void message(const QString& title, const QString& text, Icon icon = Icon::Information) = 0;
    // Yes/No with the question icon; true for Yes.
    virtual bool question(const QString& title, const QString& text) = 0;
    // enterpassword: the typed text, or nothing when cancelled. typedBefore is shown again
    // after a wrong try.
    virtual std::optional<QString> askPassword(const QString& typedBefore) = 0;
    // enterpass: the new password typed twice alike, or nothing when cancelled.
    virtual std::optional<QString> askNewPassword() = 0;
    // Empty when cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    // Adds the filter's suffix to a name typed without one and asks before replacing an existing
    // file. preset is a file to propose or the folder to start in. Empty when cancelled.
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& preset) = 0;
    // An existing folder, starting in start. Empty when cancelled.
    virtual QString folderName(const QString& title, const QString& start) = 0;
};

// "vxl" of "База данных Vexalor (*.vxl)": what a save dialog adds to a name typed without one.
QString defaultSuffixOf(const QString& filter);

// The real dialogs, owned by the window that is active when they are asked for (the main window
// when none is).
class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& title, const QString& text, Icon icon) override;
    bool question(const QString& title, const QString& text) override;
    std::optional<QString> askPassword(const QString& typedBefore) override;
    std::optional<QString> askNewPassword() override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& preset) override;
    QString folderName(const QString& title, const QString& start) override;

private:
    QWidget* owner() const;
    QWidget* m_parent;
};

} // namespace vx::frame
