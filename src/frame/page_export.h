#pragma once

#include "frame/frame.h"

#include <QPointer>
#include <functional>

namespace vx::frame {

class ActionRunner;
class PreviewWindow;
class Prompter;

// Printing and saving the pages' documents for the frame: output.htm, the one preview window
// and the save dialogs. The preview closes when the open file changes.
class PageExport {
public:
    PageExport(Prompter& prompter, ActionRunner& actions, QWidget* frameWindow);
    ~PageExport();

    void preview(const QString& html);
    void save(const QString& content, ExportFormat format, const QString& name);
    void closePreview();
    // The preview window while it is open, else null.
    PreviewWindow* previewWindow() const;
    // Whether the open household is encrypted: its documents leave no copy on disk.
    void setEncryptedHousehold(const std::function<bool()>& encrypted) { m_encrypted = encrypted; }

private:
    Prompter& m_prompter;
    ActionRunner& m_actions;
    QWidget* m_frameWindow;
    QPointer<PreviewWindow> m_preview;
    std::function<bool()> m_encrypted;
};

} // namespace vx::frame
