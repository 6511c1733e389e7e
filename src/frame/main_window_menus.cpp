/*
 * Builds the window's menu bar and keeps each command's enabled state in step with the open
 * household and the current page. Commands made through addCommand are recorded in m_actions and
 * m_wanted. refreshCommand enables one only when the page still wants it and isAvailable finds
 * what it needs; setCommandEnabled is how a page changes that wish. The sharing, export, search
 * and Back/Forward items are made directly and have their own enabling. buildMenu creates the undo
 * and redo actions, so it has to run before updateEditMenu is called.
 */
#include "frame/main_window.h"

#include "file/database.h"
#include "file/undo.h"
#include "frame/about_window.h"
#include "frame/navigation_bar.h"
#include "store/accounts.h"

#include <QAction>
#include <QHash>
#include <QMenuBar>

// The menus and whether each of their commands is enabled.
namespace vx::frame {

// Each new command starts out wanted, so only isAvailable can disable it until a page calls
// setCommandEnabled. Adding the same Command twice overwrites both map entries, and the earlier
// action is then never refreshed.
QAction* MainWindow::addCommand(QMenu* menu, Command command, const QString& text, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    // An empty sequence leaves the action without a shortcut.
    if (!key.isEmpty())
        a->setShortcut(key);
    m_actions[command] = a;
    m_wanted[command] = true;
    return a;
}

void MainWindow::buildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    connect(addCommand(file, Command::NewFile, QStringLiteral("&Создать..."), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &MainWindow::newFile);
    connect(addCommand(file, Command::OpenFile, QStringLiteral("&Открыть..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, qOverload<>(&MainWindow::openFile));
    connect(addCommand(file, Command::CloseFile, QStringLiteral("&Закрыть")), &QAction::triggered, this,
            &MainWindow::closeFile);
    file->addSeparator();
    connect(addCommand(file, Command::Password, QStringLiteral("&Пароль к базе данных...")), &QAction::triggered, this,
            &MainWindow::changePassword);
    file->addSeparator();
    // One household on several computers; enabled by what the open household is.
    const auto fileItem = [this, file](QAction*& slot, const char* name, const QString& text, void (MainWindow::*slotFn)()) {
        // slot refers to the member field, so m_shareAction and the others are filled in here.
        // None goes through addCommand, so refreshCommand never enables or disables them.
        slot = file->addAction(text);
        slot->setObjectName(QString::fromLatin1(name));
        connect(slot, &QAction::triggered, this, slotFn);
    };
    fileItem(m_shareAction, "mnuShare", QStringLiteral("Общий &доступ..."), &MainWindow::shareFile);
    fileItem(m_joinAction, "mnuJoin", QStringLiteral("Подклю&читься к общей базе..."), &MainWindow::joinShared);
    fileItem(m_syncAction, "mnuSync", QStringLiteral("Син&хронизировать"), &MainWindow::synchronizeNow);
    m_syncAction->setShortcut(QKeySequence(Qt::Key_F12));
    fileItem(m_conflictsAction, "mnuSyncConflicts", QStringLiteral("Конфликты синхро&низации..."),
             &MainWindow::showSyncConflicts);
    connect(file, &QMenu::aboutToShow, this, &MainWindow::refreshShareCommands);
    // Also called once now, so these items have a state before the menu is first opened.
    refreshShareCommands();
    file->addSeparator();
    connect(addCommand(file, Command::SaveAs, QStringLiteral("Сохранить &как...")), &QAction::triggered, this,
            &MainWindow::saveAs);
    connect(addCommand(file, Command::Backups, QStringLiteral("&Резервные копии...")), &QAction::triggered, this,
            &MainWindow::showBackups);
    // Enabled while a household with an account is open; judged each time the menu opens.
    connect(addCommand(file, Command::Import, QStringLiteral("&Импорт...")), &QAction::triggered, this,
            [this] { openDialog(QStringLiteral("import")); });
    connect(file, &QMenu::aboutToShow, this, [this] { refreshCommand(Command::Import); });
    // The whole household for other programs; open while a household is.
    QMenu* exports = file->addMenu(QStringLiteral("&Экспорт"));
    exports->setObjectName(QStringLiteral("mnuExport"));
    QAction* journal = exports->addAction(QStringLiteral("&Журнал (ledger)..."));
    journal->setObjectName(QStringLiteral("mnuExportJournal"));
    connect(journal, &QAction::triggered, this, &MainWindow::exportJournal);
    // The submenu is not a Command, so refreshCommand never reaches it. This connection is its
    // only enabling, and it runs each time the File menu opens.
    connect(file, &QMenu::aboutToShow, this, [this, exports] { exports->setEnabled(m_db != nullptr); });
    file->addSeparator();
    // Builds one slot per command, capturing the command by value. The slot forwards it to
    // whatever page is current when clicked; with no page, the click does nothing.
    auto onPage = [this](Command command) {
        return [this, command] {
            if (m_page)
                m_page->fileCommand(command);
        };
    };
    connect(addCommand(file, Command::SaveHtml, QStringLiteral("Сохранить как &HTML...")), &QAction::triggered, this,
            onPage(Command::SaveHtml));
    connect(addCommand(file, Command::SavePdf, QStringLiteral("Сохранить как PD&F...")), &QAction::triggered, this,
            onPage(Command::SavePdf));
    connect(addCommand(file, Command::SaveCsv, QStringLiteral("Сохранить как CS&V...")), &QAction::triggered, this,
            onPage(Command::SaveCsv));
    connect(addCommand(file, Command::SaveBmp, QStringLiteral("Сохранить как &BMP...")), &QAction::triggered, this,
            onPage(Command::SaveBmp));
    file->addSeparator();
    connect(addCommand(file, Command::Preview, QStringLiteral("Предварительный прос&мотр..."),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
            &QAction::triggered, this, onPage(Command::Preview));
    connect(addCommand(file, Command::Print, QStringLiteral("П&ечать..."), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, onPage(Command::Print));
    file->addSeparator();
    // Exit only asks the window to close, so the window's own close handling decides what happens
    // next.
    connect(addCommand(file, Command::Exit, QStringLiteral("&Выход")), &QAction::triggered, this, &QWidget::close);

    buildEditMenu();

    QMenu* go = menuBar()->addMenu(QStringLiteral("Пе&реход"));
    connect(addCommand(go, Command::GoHome, QStringLiteral("&Главная"), QKeySequence(Qt::Key_F2)), &QAction::triggered,
            this, &MainWindow::goHome);
    go->addSeparator();
    // Each row ties a command to its label, F-key and page key. sectionLink receives the same key
    // that isAvailable checks for that command, so a row and its case there must stay in step.
    const struct { Command c; const char* text; Qt::Key key; const char* page; } sections[] = {
        {Command::GoMoney, "&Деньги", Qt::Key_F5, "money"},
        {Command::GoLoans, "До&лги", Qt::Key_F6, "loans"},
        {Command::GoPlan, "&Планирование", Qt::Key_F7, "plan"},
        {Command::GoReports, "&Отчеты и графики", Qt::Key_F8, "reports"},
        {Command::GoBudget, "&Бюджет", Qt::Key_F9, "budget"},
    };
    for (const auto& s : sections) {
        // Copied into a QString so the slot owns its key; s is a loop reference that does not
        // outlive the loop.
        const QString key = QString::fromLatin1(s.page);
        connect(addCommand(go, s.c, QString::fromUtf8(s.text), QKeySequence(s.key)), &QAction::triggered, this,
                [this, key] { sectionLink(key); });
    }
    // The search over every entry, open whenever the reports are (a file with its pages).
    go->addSeparator();
    // Kept outside m_actions; it is enabled only through refreshCommand(Command::GoReports), which
    // also requires the search page.
    m_searchAction = go->addAction(QStringLiteral("По&иск..."));
    m_searchAction->setObjectName(QStringLiteral("mnuSearch"));
    m_searchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(m_searchAction, &QAction::triggered, this, [this] {
        // Pressing Ctrl+F while already on the search page does nothing, instead of navigating to
        // the same page again.
        if (m_history.currentKey() != QLatin1String("search"))
            navigate(QStringLiteral("search"));
    });
    // These stay in the menu hidden and disabled, so they can never be chosen; the window actions
    // below do the stepping.
    for (const char* hidden : {"Назад", "Вперед"}) {
        QAction* a = go->addAction(QString::fromUtf8(hidden));
        a->setVisible(false);
        a->setEnabled(false);
    }
    // Back and Forward from the keyboard, as in a browser; a hidden menu item takes no shortcut,
    // so these belong to the window itself.
    const struct { const char* name; Qt::Key key; void (MainWindow::*step)(); } steps[] = {
        {"keyBack", Qt::Key_Left, &MainWindow::goBack},
        {"keyForward", Qt::Key_Right, &MainWindow::goForward},
    };
    for (const auto& s : steps) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(s.name));
        // Alt+Left steps back and Alt+Right steps forward. With the window context, the keys work
        // from any child widget of the window.
        a->setShortcut(QKeySequence(Qt::ALT | s.key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, s.step);
        // A QAction's shortcut fires only once the action belongs to a widget, so it is added to
        // the window itself.
        addAction(a);
    }

    QMenu* books = menuBar()->addMenu(QStringLiteral("&Справочники"));
    // A book can switch to another book, the currency book among them, whose signs the home page
    // shows: the home page is rebuilt after any of them.
    auto openBook = [this](const QString& key) {
        return [this, key] {
            openDialog(key);
            // Only the home page is rebuilt; any other current page is left as it was.
            if (m_history.currentKey() == QLatin1String("main"))
                reloadPage();
        };
    };
    connect(addCommand(books, Command::Currencies, QStringLiteral("&Валюта...")), &QAction::triggered, this,
            openBook(QStringLiteral("valut")));
    books->addSeparator();
    connect(addCommand(books, Command::IncomeKinds, QStringLiteral("Виды &прихода...")), &QAction::triggered, this,
            openBook(QStringLiteral("sprdoh")));
    connect(addCommand(books, Command::ExpenseKinds, QStringLiteral("Виды &расхода...")), &QAction::triggered, this,
            openBook(QStringLiteral("sprrash")));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Спр&авка"));
    connect(addCommand(help, Command::Help, QStringLiteral("&Справка по Vexalor 5.0..."), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, [this] { m_help.openHelp(helpSection()); });
    help->addSeparator();
    connect(addCommand(help, Command::Online, QStringLiteral("Vexalor &Online...")), &QAction::triggered, this,
            [this] { m_help.openOnline(); });
    help->addSeparator();
    connect(addCommand(help, Command::About, QStringLiteral("&О программе...")), &QAction::triggered, this,
            &MainWindow::showAbout);

    // One pass over every recorded command, so those isAvailable rejects start out disabled. The
    // Bar commands are not in m_actions and are not touched here.
    for (auto& [command, action] : m_actions)
        refreshCommand(command);
}

void MainWindow::buildEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    // Starts with no text; updateEditMenu below fills in both labels.
    m_undoAction = edit->addAction(QString());
    m_undoAction->setObjectName(QStringLiteral("mnuUndo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
    m_redoAction = edit->addAction(QString());
    m_redoAction->setObjectName(QStringLiteral("mnuRedo"));
    // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
    updateEditMenu();
}

void MainWindow::updateEditMenu()
{
    // With no household, both actions are disabled and keep their plain labels. When a step
    // exists, its name is appended after the colon.
    const store::UndoHistory* h = m_db ? &m_db->undoHistory() : nullptr;
    const bool canUndo = h && h->canUndo();
    const bool canRedo = h && h->canRedo();
    m_undoAction->setText(canUndo ? QStringLiteral("&Отменить: ") + h->undoName() : QStringLiteral("&Отменить"));
    m_undoAction->setEnabled(canUndo);
    m_redoAction->setText(canRedo ? QStringLiteral("&Повторить: ") + h->redoName() : QStringLiteral("&Повторить"));
    m_redoAction->setEnabled(canRedo);
}

void MainWindow::undo()
{
    // Checked again here, so a trigger with no household or nothing to undo does nothing. The page
    // is reloaded afterwards so it shows the restored data.
    if (m_db && m_db->undoHistory().canUndo()) {
        m_runner.undo(m_db.get());
        reloadPage();
    }
}

void MainWindow::redo()
{
    // Same guard as undo; the page reloads after the redo.
    if (m_db && m_db->undoHistory().canRedo()) {
        m_runner.redo(m_db.get());
        reloadPage();
    }
}

// A command stays disabled until the page, dialog or service behind it is part of the program.
bool MainWindow::isAvailable(Command command) const
{
    switch (command) {
    // A Go menu item and its navigation bar button share one case, so both depend on the same page
    // being present.
    case Command::GoMoney: case Command::BarMoney: return hasPage(QStringLiteral("money"));
    case Command::GoLoans: case Command::BarLoans: return hasPage(QStringLiteral("loans"));
    case Command::GoPlan: case Command::BarPlan: return hasPage(QStringLiteral("plan"));
    case Command::GoReports: case Command::BarReports: return hasPage(QStringLiteral("reports"));
    case Command::GoBudget: case Command::BarBudget: return hasPage(QStringLiteral("budget"));
    case Command::GoHome: return hasPage(QStringLiteral("main"));
    case Command::Currencies: return hasDialog(QStringLiteral("valut"));
    case Command::IncomeKinds: return hasDialog(QStringLiteral("sprdoh"));
    case Command::ExpenseKinds: return hasDialog(QStringLiteral("sprrash"));
    // CSV depends on the current page: with no page, or a page without CSV, it stays disabled.
    case Command::SaveCsv: return m_page && m_page->hasCsv();
    // Import needs the dialog, at least one account and a writable file. With no household,
    // hasAccounts is already false.
    case Command::Import: return hasDialog(QStringLiteral("import")) && hasAccounts() && !(m_db && m_db->readOnly());
    // With no household open this yields true; changePassword then returns at once on its own
    // check.
    case Command::Password: return !(m_db && m_db->readOnly()); // the file is written anew
    default: return true;
    }
}

// Reads the account names from the file each time, which is why Import is judged when the menu
// opens.
bool MainWindow::hasAccounts() const
{
    if (!m_db)
        return false;
    // Any std::exception raised while reading counts as no accounts, so a failed read disables
    // Import instead of escaping a menu refresh.
    try {
        return !store::accountNames(*m_db).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

void MainWindow::refreshCommand(Command command)
{
    // Both must agree. For example, a page wanting SaveCsv still gets it disabled when the page
    // reports no CSV.
    const bool on = m_wanted[command] && isAvailable(command);
    switch (command) {
    // The Bar commands have no QAction; they go to the navigation bar and stop here.
    case Command::BarMoney: m_bar->setSectionEnabled(QStringLiteral("money"), on); return;
    case Command::BarLoans: m_bar->setSectionEnabled(QStringLiteral("loans"), on); return;
    case Command::BarPlan: m_bar->setSectionEnabled(QStringLiteral("plan"), on); return;
    case Command::BarReports: m_bar->setSectionEnabled(QStringLiteral("reports"), on); return;
    case Command::BarBudget: m_bar->setSectionEnabled(QStringLiteral("budget"), on); return;
    default: break;
    }
    if (auto it = m_actions.find(command); it != m_actions.end())
        it->second->setEnabled(on);
    // Search follows the reports' state, and additionally needs the search page itself.
    if (command == Command::GoReports && m_searchAction)
        m_searchAction->setEnabled(on && hasPage(QStringLiteral("search")));
}

void MainWindow::setCommandEnabled(Command command, bool enabled)
{
    // For example, setCommandEnabled(SaveHtml, false) also disables SavePdf and SaveCsv. With
    // true, SaveCsv is still subject to the page's hasCsv check.
    m_wanted[command] = enabled;
    refreshCommand(command);
    // PDF and CSV go with HTML, the preview with printing: pages set the items they have always set.
    if (command == Command::SaveHtml)
        for (Command c : {Command::SavePdf, Command::SaveCsv}) {
            m_wanted[c] = enabled;
            refreshCommand(c);
        }
    if (command == Command::Print) {
        m_wanted[Command::Preview] = enabled;
        refreshCommand(Command::Preview);
    }
}

QString MainWindow::helpSection() const
{
    // Without a household the welcome panel is shown: how to begin.
    if (!m_db)
        return QStringLiteral("start");
    // A page's own non-empty section takes precedence over the table below.
    if (m_page && !m_page->helpSection().isEmpty())
        return m_page->helpSection();
    // Detail pages map to their section: "moneyshow" gives "money". A history key missing from the
    // table yields an empty string.
    static const QHash<QString, QString> sections = {
        {QStringLiteral("main"), QStringLiteral("main")},       {QStringLiteral("money"), QStringLiteral("money")},
        {QStringLiteral("moneyshow"), QStringLiteral("money")}, {QStringLiteral("loans"), QStringLiteral("loans")},
        {QStringLiteral("loansshow"), QStringLiteral("loans")}, {QStringLiteral("plan"), QStringLiteral("plan")},
        {QStringLiteral("reports"), QStringLiteral("reports")}, {QStringLiteral("reportsshow"), QStringLiteral("reports")},
        {QStringLiteral("search"), QStringLiteral("search")},   {QStringLiteral("budget"), QStringLiteral("budget")},
    };
    return sections.value(m_history.currentKey());
}

void MainWindow::showAbout()
{
    // Shown modally through exec, sharing the window's help object.
    AboutWindow about(m_help, this);
    about.exec();
}

} // namespace vx::frame
