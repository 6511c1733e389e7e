#pragma once

#include "frame/main_window.h"
#include "support/recording_launcher.h"
#include "support/scripted_prompter.h"

#include <QDate>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

inline const QDate kTestToday(2026, 12, 13);

// Runs one statement on a household file before the window opens it; values are bound in order.
void exec(const QString& path, const char* sql, const std::vector<std::string>& values = {});

// A temporary folder for files and settings, scripted answers, opened files and addresses
// recorded, and the real main window with every page registered. Make one per test function.
class WidgetFixture {
public:
    WidgetFixture();
    ~WidgetFixture();

    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    // A household file in the folder (optionally the demo household), closed again.
    QString makeHousehold(const QString& name, bool demo = false);
    // The main window after its start-up sequence.
    frame::MainWindow& start(const QString& commandLineFile = QString());
    frame::MainWindow& window() { return *m_window; }
    void restart(); // closes the window as the user would and starts a new one
    void settle();  // lets queued work and deferred deletes run

    ScriptedPrompter prompter;
    bool realDialogs = false;   // the window's own message boxes instead of the scripted answers
    RecordingLauncher launcher; // the program folder (help page, licence) is the temporary folder

private:
    QTemporaryDir m_dir;
    std::unique_ptr<frame::MainWindow> m_window;
};

} // namespace vx::test
