#pragma once

#include "file/backups.h"

#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/help.h"
#include "frame/history.h"
#include "frame/page_export.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QVBoxLayout;

namespace vx::store { class Database; }

namespace vx::frame {

class NavigationBar;
class WidgetPrompter;

// MDIForm1: the menu, the navigation bar and the one current page; owns the open file.
// A window's frame moved and cut down to lie within the available area of a screen.
QRect fittedInto(const QRect& frame, const QRect& available);

class MainWindow : public QMainWindow, public Frame {
    Q_OBJECT
public:
    struct Options {
        Prompter* prompter = nullptr;      // the real dialogs when null
        std::function<QDate()> today;      // the system date when empty
        Launcher* launcher = nullptr;      // the desktop's programs when null
        QString programDir;                // where the help page and licence lie; the executable's folder when empty
        QString backupFolder;              // the automatic copies; the per-user data folder's "backups" when empty
    };
    MainWindow() : MainWindow(Options()) {}
    explicit MainWindow(Options options);
    ~MainWindow() override;

    void registerPage(const QString& key, const QString& fixedTitle, PageFactory factory);
    // While the page front is shown, the page behind stays alive and hidden instead of being
    // deleted (built hidden if it did not exist), and it is shown again as it was when its key
    // comes next.
    void keepPageBehind(const QString& front, const QString& behind);
    void registerDialog(const QString& key, DialogRunner runner);

    // Shows the window where and as large as it was left (maximized the first time).
    void showAsLastTime();
    // The load sequence at start-up: the file named on the command line, else the remembered one.
    // A password prompt comes up over the whole window, drawn with the welcome page.
    void start(const QString& commandLineFile = QString());

    // The File menu.
    void newFile();
    void openFile();
    void openPath(const QString& path);
    void closeFile();
    void saveAs();
    void changePassword();
    // "Резервные копии...": the copies taken on opening, and restoring one as a household.
    void showBackups();
    void restoreBackup(const store::Backup& backup);
    const QString& backupFolder() const { return m_backupFolder; }
    // The day's copy of a file that needs no upgrade is taken on another thread, so a large
    // household opens without waiting for it; this waits until it is done and said.
    void waitForBackup();

    // The "Правка" menu: the last action on the open file taken back or done again, then the
    // page rebuilt from the file.
    void undo();
    void redo();
    QAction* undoAction() const { return m_undoAction; }
    // "Переход" → "Поиск..." (Ctrl+F), enabled with the reports.
    QAction* searchAction() const { return m_searchAction; }
    QAction* redoAction() const { return m_redoAction; }

    // Navigation.
    void goBack();
    void goForward();
    void goHome();
    void sectionLink(const QString& key);

    // The "Справка" menu.
    void showAbout();
    void exportJournal(); // Файл → Экспорт → Журнал (ledger)...
    HelpLinks& help() { return m_help; }

    const History& history() const { return m_history; }
    Page* currentPage() const override { return m_page; }
    QString currentPath() const;
    QAction* action(Command command) const { return m_actions.at(command); }
    NavigationBar* bar() const { return m_bar; }

    // Frame
    store::Database* database() override { return m_db.get(); }
    Prompter& prompter() override { return *m_prompter; }
    ActionRunner& actions() override { return m_runner; }
    QDate today() const override;
    void navigate(const QString& key, const QString& title = QString()) override;
    bool hasPage(const QString& key) const override { return m_pages.contains(key); }
    bool hasDialog(const QString& key) const override { return m_dialogs.contains(key); }
    void openDialog(const QString& key) override;
    void setCommandEnabled(Command command, bool enabled) override;
    void setPageTitle(const QString& title) override;
    void setHomeActive(bool active) override;
    Page* pageBehind() const override { return m_behind.data(); }
    bool isHistoryStep() const override { return m_historyStep; }
    void requestNewFile() override;
    void requestOpenFile() override;
    void reloadPage() override;
    void resetHistoryToCurrent() override;
    void previewDocument(const QString& html) override;
    void exportDocument(const QString& content, ExportFormat format, const QString& name) override;
    // The print preview pr while it is open, else null.
    PreviewWindow* previewWindow() const { return m_export.previewWindow(); }

Q_SIGNALS:
    void homeShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct PageDef {
        QString fixedTitle;
        PageFactory factory;
    };
    void buildMenu();
    // The help page's section about what is shown (F1).
    QString helpSection() const;
    // Cuts the window down to the available area of its screen, unless it is maximized.
    void fitToScreen();
    // Writes where the window is (its frame when not maximized, within the screen) and whether
    // it is maximized, for showAsLastTime.
    void keepGeometry();
    void buildEditMenu();
    void updateEditMenu();
    QAction* addCommand(QMenu* menu, Command command, const QString& text, const QKeySequence& key = {});
    bool isAvailable(Command command) const;
    bool hasAccounts() const; // an import needs an account to write into
    void refreshCommand(Command command);
    void loadSequence(bool readRemembered);
    std::unique_ptr<store::Database> openWithPassword(const QString& path);
    void switchTo(std::unique_ptr<store::Database> db);
    bool showEntry(const HistoryEntry& entry);
    bool stepTo(const std::optional<HistoryEntry>& entry);
    Page* buildPage(const PageDef& def, const HistoryEntry& entry);
    void unloadAllPages();
    static void unloadPage(Page* page);
    void updateHistoryButtons();
    void updateTitle();

    std::unique_ptr<DesktopLauncher> m_ownLauncher;
    HelpLinks m_help;
    std::unique_ptr<WidgetPrompter> m_ownPrompter;
    Prompter* m_prompter;
    ActionRunner m_runner;
    std::function<QDate()> m_today;
    QString m_backupFolder;
    QFutureWatcher<QString> m_backup; // the copy on another thread: its failure, empty when none
    bool m_backupPending = false;      // its outcome not yet taken
    void startBackup(const QString& path, const store::FileKey& key, const QDateTime& now);
    // Writes db anew under the password (plain for none) and its backups with it.
    void applyPassword(store::Database& db, const QString& password);
    void backupFinished();
    std::unique_ptr<store::Database> m_db;
    History m_history;
    NavigationBar* m_bar = nullptr;
    QVBoxLayout* m_host = nullptr;
    QWidget* m_pageHolder = nullptr; // inside the page's scroll area
    QPointer<Page> m_page;
    QString m_pageKey;
    HistoryEntry m_pageEntry; // the entry the current page was built for
    QPointer<Page> m_behind; // hidden behind the current page
    QString m_behindKey;
    QHash<QString, QString> m_keptBehind; // front key -> behind key
    bool m_historyStep = false;
    bool m_historyReset = false; // the page shown by Back or Forward reset the history
    QHash<QString, PageDef> m_pages;
    QHash<QString, DialogRunner> m_dialogs;
    std::map<Command, QAction*> m_actions;
    QAction* m_undoAction = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_redoAction = nullptr;
    std::map<Command, bool> m_wanted;
    bool m_homeShownOnce = false;
    QLabel* m_readOnlyNotice = nullptr; // in the status line while the file is open read-only
    PageExport m_export;
};

} // namespace vx::frame
