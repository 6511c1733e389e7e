#include "frame/main_window.h"

#include "controls/date_picker.h"
#include "documents/household_export.h"
#include "frame/about_window.h"
#include "frame/backups_dialog.h"
#include "frame/busy_cursor.h"
#include "frame/document_printing.h"
#include "frame/focus_return.h"
#include "frame/navigation_bar.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/database.h"
#include "store/error.h"
#include "store/household.h"
#include "store/household_books.h"
#include "store/password.h"
#include "store/rekey.h"
#include "store/undo.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vx::frame {

namespace {
const QString kProduct = QStringLiteral("Vexalor");
const QString kDbFilterOpen = QStringLiteral("Базы данных Vexalor (*.vxl)");
const QString kDbFilterSave = QStringLiteral("База данных Vexalor (*.vxl)");
const QString kWrongPassword = QStringLiteral("Вы ввели не верный пароль, попробуйте ввести его заново");
const QString kWithoutBackup = QStringLiteral("\nРабота с базой данных продолжится без новой копии.");
} // namespace

MainWindow::MainWindow(Options options)
    : m_ownLauncher(options.launcher ? nullptr : std::make_unique<DesktopLauncher>()),
      m_help(options.launcher ? *options.launcher : *m_ownLauncher, options.programDir),
      m_ownPrompter(options.prompter ? nullptr : std::make_unique<WidgetPrompter>(this)),
      m_prompter(options.prompter ? options.prompter : m_ownPrompter.get()),
      m_runner(*m_prompter),
      m_today(std::move(options.today)),
      m_backupFolder(options.backupFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups")
                         : options.backupFolder),
      m_export(*m_prompter, m_runner, this)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(kProduct);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NavigationBar(central);
    column->addWidget(m_bar);
    m_host = new QVBoxLayout;
    m_host->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_host, 1);
    setCentralWidget(central);
    connect(&m_backup, &QFutureWatcherBase::finished, this, &MainWindow::backupFinished);
    connect(m_bar, &NavigationBar::backClicked, this, &MainWindow::goBack);
    connect(m_bar, &NavigationBar::forwardClicked, this, &MainWindow::goForward);
    connect(m_bar, &NavigationBar::homeClicked, this, &MainWindow::goHome);
    connect(m_bar, &NavigationBar::sectionClicked, this, &MainWindow::sectionLink);
    buildMenu();
    m_runner.setHistoryListener([this] { updateEditMenu(); });
    m_help.setOwner(this, m_prompter);
    m_export.setEncryptedHousehold([this] { return m_db && m_db->key().encrypts(); });
    resize(1024, 720);
    // The date fields of every editor refuse an impossible date through this window's prompter.
    controls::DatePicker::setMessageHandler(
        [this](QWidget*, const QString& title, const QString& text) { m_prompter->message(title, text); });
}

MainWindow::~MainWindow()
{
    if (m_backupPending)
        m_backup.waitForFinished(); // the copy is not left half-written
    controls::DatePicker::setMessageHandler({});
    delete m_page.data();
}

void MainWindow::startBackup(const QString& path, const store::FileKey& key, const QDateTime& now)
{
    waitForBackup(); // one copy at a time
    // Through a read-only connection of its own; a write meanwhile waits for the copy's read lock
    // (the busy timeout is far longer than copying takes).
    m_backupPending = true;
    m_backup.setFuture(QtConcurrent::run([path, key, folder = m_backupFolder, now] {
        return ActionRunner::tryRead([&] {
                   const auto reader = store::Database::openReader(path, key);
                   store::backupIfDue(*reader, folder, now);
               })
            .value_or(QString());
    }));
}

void MainWindow::backupFinished()
{
    if (!m_backupPending)
        return;
    m_backupPending = false;
    const QString failure = m_backup.future().takeResult();
    if (!failure.isEmpty())
        m_prompter->message(kProduct, failure + kWithoutBackup, Prompter::Icon::Warning);
}

void MainWindow::waitForBackup()
{
    if (!m_backupPending)
        return;
    m_backup.waitForFinished();
    backupFinished(); // said now; the watcher's own signal then finds nothing left
}

QDate MainWindow::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

QAction* MainWindow::addCommand(QMenu* menu, Command command, const QString& text, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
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
    connect(file, &QMenu::aboutToShow, this, [this, exports] { exports->setEnabled(m_db != nullptr); });
    file->addSeparator();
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
    connect(addCommand(file, Command::Print, QStringLiteral("П&ечать..."), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, onPage(Command::Print));
    file->addSeparator();
    connect(addCommand(file, Command::Exit, QStringLiteral("&Выход")), &QAction::triggered, this, &QWidget::close);

    buildEditMenu();

    QMenu* go = menuBar()->addMenu(QStringLiteral("Пе&реход"));
    connect(addCommand(go, Command::GoHome, QStringLiteral("&Главная"), QKeySequence(Qt::Key_F2)), &QAction::triggered,
            this, &MainWindow::goHome);
    go->addSeparator();
    const struct { Command c; const char* text; Qt::Key key; const char* page; } sections[] = {
        {Command::GoMoney, "&Деньги", Qt::Key_F5, "money"},
        {Command::GoLoans, "До&лги", Qt::Key_F6, "loans"},
        {Command::GoPlan, "&Планирование", Qt::Key_F7, "plan"},
        {Command::GoReports, "&Отчеты и графики", Qt::Key_F8, "reports"},
    };
    for (const auto& s : sections) {
        const QString key = QString::fromLatin1(s.page);
        connect(addCommand(go, s.c, QString::fromUtf8(s.text), QKeySequence(s.key)), &QAction::triggered, this,
                [this, key] { sectionLink(key); });
    }
    // The search over every entry, open whenever the reports are (a file with its pages).
    go->addSeparator();
    m_searchAction = go->addAction(QStringLiteral("По&иск..."));
    m_searchAction->setObjectName(QStringLiteral("mnuSearch"));
    m_searchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(m_searchAction, &QAction::triggered, this, [this] {
        if (m_history.currentKey() != QLatin1String("search"))
            navigate(QStringLiteral("search"));
    });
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
        a->setShortcut(QKeySequence(Qt::ALT | s.key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, s.step);
        addAction(a);
    }

    QMenu* books = menuBar()->addMenu(QStringLiteral("&Справочники"));
    // A book can switch to another book, the currency book among them, whose signs the home page
    // shows: the home page is rebuilt after any of them.
    auto openBook = [this](const QString& key) {
        return [this, key] {
            openDialog(key);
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
            &QAction::triggered, this, [this] { m_help.openHelp(); });
    help->addSeparator();
    connect(addCommand(help, Command::Online, QStringLiteral("Vexalor &Online...")), &QAction::triggered, this,
            [this] { m_help.openOnline(); });
    help->addSeparator();
    connect(addCommand(help, Command::About, QStringLiteral("&О программе...")), &QAction::triggered, this,
            &MainWindow::showAbout);

    for (auto& [command, action] : m_actions)
        refreshCommand(command);
}

void MainWindow::buildEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    m_undoAction = edit->addAction(QString());
    m_undoAction->setObjectName(QStringLiteral("mnuUndo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undo);
    m_redoAction = edit->addAction(QString());
    m_redoAction->setObjectName(QStringLiteral("mnuRedo"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_redoAction, &QAction::triggered, this, &MainWindow::redo);
    updateEditMenu();
}

void MainWindow::updateEditMenu()
{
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
    if (m_db && m_db->undoHistory().canUndo()) {
        m_runner.undo(m_db.get());
        reloadPage();
    }
}

void MainWindow::redo()
{
    if (m_db && m_db->undoHistory().canRedo()) {
        m_runner.redo(m_db.get());
        reloadPage();
    }
}

// A command stays disabled until the page, dialog or service behind it is part of the program.
bool MainWindow::isAvailable(Command command) const
{
    switch (command) {
    case Command::GoMoney: case Command::BarMoney: return hasPage(QStringLiteral("money"));
    case Command::GoLoans: case Command::BarLoans: return hasPage(QStringLiteral("loans"));
    case Command::GoPlan: case Command::BarPlan: return hasPage(QStringLiteral("plan"));
    case Command::GoReports: case Command::BarReports: return hasPage(QStringLiteral("reports"));
    case Command::GoHome: return hasPage(QStringLiteral("main"));
    case Command::Currencies: return hasDialog(QStringLiteral("valut"));
    case Command::IncomeKinds: return hasDialog(QStringLiteral("sprdoh"));
    case Command::ExpenseKinds: return hasDialog(QStringLiteral("sprrash"));
    case Command::SaveCsv: return m_page && m_page->hasCsv();
    case Command::Import: return hasDialog(QStringLiteral("import")) && hasAccounts();
    default: return true;
    }
}

bool MainWindow::hasAccounts() const
{
    if (!m_db)
        return false;
    try {
        return !store::accountNames(*m_db).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

void MainWindow::refreshCommand(Command command)
{
    const bool on = m_wanted[command] && isAvailable(command);
    switch (command) {
    case Command::BarMoney: m_bar->setSectionEnabled(QStringLiteral("money"), on); return;
    case Command::BarLoans: m_bar->setSectionEnabled(QStringLiteral("loans"), on); return;
    case Command::BarPlan: m_bar->setSectionEnabled(QStringLiteral("plan"), on); return;
    case Command::BarReports: m_bar->setSectionEnabled(QStringLiteral("reports"), on); return;
    default: break;
    }
    if (auto it = m_actions.find(command); it != m_actions.end())
        it->second->setEnabled(on);
    if (command == Command::GoReports && m_searchAction)
        m_searchAction->setEnabled(on && hasPage(QStringLiteral("search")));
}

void MainWindow::setCommandEnabled(Command command, bool enabled)
{
    m_wanted[command] = enabled;
    refreshCommand(command);
    // PDF and CSV go with HTML: pages set the items they have always set.
    if (command == Command::SaveHtml)
        for (Command c : {Command::SavePdf, Command::SaveCsv}) {
            m_wanted[c] = enabled;
            refreshCommand(c);
        }
}

void MainWindow::registerPage(const QString& key, const QString& fixedTitle, PageFactory factory)
{
    m_pages.insert(key, {fixedTitle, std::move(factory)});
    for (auto& [command, wanted] : m_wanted)
        refreshCommand(command);
}

void MainWindow::keepPageBehind(const QString& front, const QString& behind)
{
    m_keptBehind.insert(front, behind);
}

void MainWindow::registerDialog(const QString& key, DialogRunner runner)
{
    m_dialogs.insert(key, std::move(runner));
    for (auto& [command, wanted] : m_wanted)
        refreshCommand(command);
}

void MainWindow::openDialog(const QString& key)
{
    if (auto it = m_dialogs.find(key); it != m_dialogs.end()) {
        const FocusReturn focusBack;
        (*it)(*this, this);
    }
}

void MainWindow::exportJournal()
{
    if (!m_db)
        return;
    const QFileInfo household(m_db->path());
    const QString path = m_prompter->saveFileName(
        QStringLiteral("Экспорт журнала"), QStringLiteral("Журнал ledger (*.journal)"),
        household.dir().filePath(household.completeBaseName() + QStringLiteral(".journal")));
    if (path.isEmpty())
        return;
    m_runner.runFileCommand([this, &path] {
        const QString text = documents::householdJournal(store::loadHouseholdBooks(*m_db));
        writeFileBytes(path, text.toUtf8());
    });
}

void MainWindow::showAbout()
{
    AboutWindow about(m_help, this);
    about.exec();
}

QString MainWindow::currentPath() const
{
    return m_db ? m_db->path() : QString();
}

void MainWindow::updateTitle()
{
    setWindowTitle(m_db ? kProduct + QStringLiteral(" - ") + m_db->path() : kProduct);
}

void MainWindow::setPageTitle(const QString& title)
{
    m_bar->setTitle(title);
}

void MainWindow::setHomeActive(bool active)
{
    m_bar->setHomeActive(active);
}

void MainWindow::updateHistoryButtons()
{
    m_bar->setBackActive(m_history.canGoBack());
    m_bar->setForwardActive(m_history.canGoForward());
}

// ---- file commands --------------------------------------------------------------------------

std::unique_ptr<store::Database> MainWindow::openWithPassword(const QString& path)
{
    QString typed;
    store::FileKey key;
    // Only a password tells an encrypted household from a foreign file: it is asked first, and
    // nothing is written until the key opens the file.
    if (store::inspectFile(path) == store::FileKind::Foreign && store::mayBeEncrypted(path)) {
        for (;;) {
            const auto reply = m_prompter->askPassword(typed);
            if (!reply)
                return nullptr;
            typed = *reply;
            {
                const BusyCursor busy; // the key takes a moment to make
                key = store::FileKey::forFile(path, typed);
            }
            if (key.opens(path))
                break;
            m_prompter->message(kProduct, kWrongPassword);
        }
    }
    auto db = store::Database::open(path, key);
    const QString stored = key.encrypts() ? store::kNoPassword : db->storedPassword();
    if (stored != store::kNoPassword) {
        for (;;) {
            const auto reply = m_prompter->askPassword(typed);
            if (!reply)
                return nullptr;
            typed = *reply;
            if (store::passwordMatches(stored, typed))
                break;
            m_prompter->message(kProduct, kWrongPassword);
        }
    }
    const QDateTime now(today(), QTime::currentTime());
    if (db->needsUpgrade()) {
        // Before the upgrade, so the copy holds the file as it was.
        QString failure;
        {
            const BusyCursor busy; // the copy and the upgrade each read the whole file once
            try {
                store::backupIfDue(*db, m_backupFolder, now);
            } catch (const store::StoreError& e) {
                failure = e.message();
            }
        }
        if (!failure.isEmpty())
            m_prompter->message(kProduct, failure + kWithoutBackup, Prompter::Icon::Warning);
        const BusyCursor busy;
        db->upgrade();
    } else {
        startBackup(db->path(), db->key(), now);
    }
    // An older file guarded only the window with its password; it becomes the file's key.
    if (stored != store::kNoPassword)
        applyPassword(*db, typed);
    return db;
}

void MainWindow::switchTo(std::unique_ptr<store::Database> db)
{
    m_export.closePreview(); // its document belongs to the file being left
    m_history.clear();
    unloadAllPages();
    m_db = std::move(db);
    loadSequence(false);
}

void MainWindow::showAsLastTime()
{
    const QByteArray saved =
        QByteArray::fromBase64(readSetting(QStringLiteral("Window"), QStringLiteral("Geometry")).toLatin1());
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        show();
        return;
    }
    showMaximized();
}

void MainWindow::start(const QString& commandLineFile)
{
    // Whatever comes first (a password prompt), the window behind it is drawn whole.
    if (isVisible() && !m_page) {
        showEntry({QStringLiteral("main"), QString()});
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (commandLineFile.isEmpty()) {
        loadSequence(true);
        return;
    }
    std::unique_ptr<store::Database> db;
    const bool ok = m_runner.runFileCommand([&] {
        if (store::inspectFile(commandLineFile) == store::FileKind::Missing)
            throw store::StoreError(QStringLiteral("Файл не найден:\n%1").arg(commandLineFile));
        db = openWithPassword(commandLineFile);
    });
    m_db = ok ? std::move(db) : nullptr;
    loadSequence(false);
}

void MainWindow::loadSequence(bool readRemembered)
{
    if (!m_db && readRemembered) {
        const QString remembered = readSetting(QStringLiteral("Files"), QStringLiteral("Last"));
        if (!remembered.isEmpty() && QFileInfo::exists(remembered)) {
            std::unique_ptr<store::Database> db;
            bool cancelled = false;
            m_runner.runFileCommand([&] {
                db = openWithPassword(remembered);
                cancelled = !db;
            });
            if (cancelled)
                writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), QString());
            m_db = std::move(db);
        }
    }
    if (m_db && !QFileInfo::exists(m_db->path()))
        m_db.reset();
    m_history.push({QStringLiteral("main"), QString()});
    updateTitle();
    updateEditMenu(); // a file opened anew starts with an empty history
    showEntry(*m_history.current());
    updateHistoryButtons();
}

void MainWindow::newFile()
{
    // Next to the open household, else in the user's documents, never in the program's folder.
    const QString folder = m_db ? QFileInfo(m_db->path()).absolutePath()
                                : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = m_prompter->saveFileName(QStringLiteral("Создать новую базу данных"), kDbFilterSave, folder);
    if (path.isEmpty())
        return;
    std::unique_ptr<store::Database> db;
    if (!m_runner.runFileCommand([&] {
            if (m_db && store::isSameFile(m_db->path(), path))
                throw store::StoreError(QStringLiteral("Этот файл сейчас открыт. Выберите для новой базы данных другое имя."));
            store::createHousehold(path);
            db = store::Database::open(path);
        }))
        return;
    switchTo(std::move(db));
}

void MainWindow::openFile()
{
    const QString path = m_prompter->openFileName(QStringLiteral("Открыть базу данных"), kDbFilterOpen);
    if (!path.isEmpty())
        openPath(path);
}

void MainWindow::openPath(const QString& path)
{
    m_history.clear();
    updateHistoryButtons();
    std::unique_ptr<store::Database> db;
    bool refused = false;
    m_runner.runFileCommand([&] {
        try {
            db = openWithPassword(path);
        } catch (const store::StoreError&) {
            refused = true;
            closeFile();
            throw;
        }
    });
    if (db)
        switchTo(std::move(db));
    else if (!refused)
        return; // cancelled at the password prompt: the previous file stays open
}

void MainWindow::closeFile()
{
    m_history.clear();
    writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), QString());
    switchTo(nullptr);
}

void MainWindow::saveAs()
{
    if (!m_db)
        return;
    const QString path = m_prompter->saveFileName(QStringLiteral("Создать новую базу данных"), kDbFilterSave, m_db->path());
    if (path.isEmpty())
        return;
    std::unique_ptr<store::Database> copy;
    if (!m_runner.runFileCommand([&] {
            store::saveCopy(*m_db, path); // an encrypted household's copy has its key
            copy = store::Database::open(path, m_db->key());
            copy->upgrade();
        }))
        return;
    m_db.reset();
    switchTo(std::move(copy));
}

void MainWindow::showBackups()
{
    BackupsDialog dialog(store::listBackups(m_backupFolder, m_db ? m_db->path() : QString()), this);
    if (dialog.exec() == QDialog::Accepted && dialog.chosen())
        restoreBackup(*dialog.chosen());
}

void MainWindow::restoreBackup(const store::Backup& backup)
{
    const QString preset = m_db ? m_db->path()
                                : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(backup.household + QStringLiteral(".vxl"));
    const QString target = m_prompter->saveFileName(QStringLiteral("Восстановить базу данных из копии"), kDbFilterSave, preset);
    if (target.isEmpty())
        return;
    if (m_db && store::isSameFile(m_db->path(), target)
        && !m_prompter->question(kProduct, QStringLiteral("Заменить открытую базу данных копией от %1? Все изменения, "
                                                           "сделанные после нее, будут потеряны.")
                                               .arg(store::shortDate(backup.taken.date())
                                                    + backup.taken.toString(QStringLiteral(" HH:mm")))))
        return;
    // An encrypted copy opens with the open household's key when it was taken under it, else
    // with the password it was taken under.
    store::FileKey key;
    if (store::inspectFile(backup.path) == store::FileKind::Foreign && store::mayBeEncrypted(backup.path)) {
        if (m_db && m_db->key().encrypts() && m_db->key().opens(backup.path)) {
            key = m_db->key();
        } else {
            QString typed;
            for (;;) {
                const auto reply = m_prompter->askPassword(typed);
                if (!reply)
                    return;
                typed = *reply;
                {
                    const BusyCursor busy;
                    key = store::FileKey::forFile(backup.path, typed);
                }
                if (key.opens(backup.path))
                    break;
                m_prompter->message(kProduct, kWrongPassword);
            }
        }
    }
    // The copy replaces the target in one rename, so a failure leaves the old file as it was.
    if (!m_runner.runFileCommand([&] { store::restoreBackup(backup.path, target, key); }))
        return;
    openPath(target);
    // Said, since the copy may now stand open under another name than the file before it.
    if (m_db && store::isSameFile(m_db->path(), target))
        m_prompter->message(kProduct, QStringLiteral("База данных восстановлена из копии от %1.\nОткрыт файл: %2")
                                          .arg(store::shortDate(backup.taken.date()) +
                                                   backup.taken.toString(QStringLiteral(" HH:mm")),
                                               QDir::toNativeSeparators(target)));
}

void MainWindow::changePassword()
{
    if (!m_db)
        return;
    const auto reply = m_prompter->askNewPassword();
    if (!reply)
        return;
    // Not an undoable action: the file is written anew, outside any transaction.
    m_runner.runFileCommand([&] { applyPassword(*m_db, *reply); });
}

void MainWindow::applyPassword(store::Database& db, const QString& password)
{
    waitForBackup(); // the copy reads the file being replaced
    const store::FileKey oldKey = db.key();
    {
        const BusyCursor busy;
        QProgressDialog progress(QStringLiteral("Запись базы данных с новым паролем..."), QString(), 0, 100, this);
        progress.setWindowTitle(kProduct);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(700);
        db.setPassword(password, [&](int percent) { progress.setValue(percent); });
    }
    // The household's copies follow it: encrypted with the new key, or plain again.
    const QStringList failed =
        store::rekeyBackups(m_backupFolder, db.path(), oldKey, db.key());
    if (!failed.isEmpty())
        m_prompter->message(kProduct,
                            QStringLiteral("Не удалось записать с новым паролем резервные копии:\n%1")
                                .arg(failed.join(QLatin1Char('\n'))),
                            Prompter::Icon::Warning);
}

void MainWindow::requestNewFile()
{
    QTimer::singleShot(0, this, &MainWindow::newFile);
}

void MainWindow::requestOpenFile()
{
    QTimer::singleShot(0, this, qOverload<>(&MainWindow::openFile));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), currentPath());
    m_export.closePreview();
    writeSetting(QStringLiteral("Window"), QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    unloadAllPages();
    event->accept();
}

// ---- pages and navigation -------------------------------------------------------------------

void MainWindow::unloadPage(Page* page)
{
    if (!page)
        return;
    page->hide();
    page->setParent(nullptr);
    page->deleteLater(); // a page may be unloading itself from one of its own slots
}

void MainWindow::unloadAllPages()
{
    if (m_page)
        m_host->removeWidget(m_page);
    unloadPage(m_page.data());
    unloadPage(m_behind.data());
    m_page = nullptr;
    m_behind = nullptr;
    m_pageKey.clear();
    m_behindKey.clear();
}

Page* MainWindow::buildPage(const PageDef& def, const HistoryEntry& entry)
{
    Page* page = def.factory(*this, entry);
    page->hide();
    page->setParent(centralWidget());
    return page;
}

bool MainWindow::showEntry(const HistoryEntry& entry)
{
    auto it = m_pages.find(entry.key);
    if (it == m_pages.end())
        return false;
    m_bar->setTitle(it->fixedTitle.isEmpty() ? entry.title : it->fixedTitle);

    // The page to keep hidden behind the new one, and a kept page that comes back to the front.
    QPointer<Page> reused, behind;
    const QString behindKey = m_keptBehind.value(entry.key);
    if (m_behind && m_behindKey == entry.key)
        reused = m_behind;
    if (!behindKey.isEmpty()) {
        if (m_page && m_pageKey == behindKey)
            behind = m_page;
        else if (m_behind && m_behindKey == behindKey)
            behind = m_behind;
    }
    if (m_page)
        m_host->removeWidget(m_page);
    for (Page* old : {m_page.data(), m_behind.data()})
        if (old && old != reused && old != behind)
            unloadPage(old);
    if (behind)
        behind->hide();
    else if (!behindKey.isEmpty())
        if (auto b = m_pages.find(behindKey); b != m_pages.end())
            behind = buildPage(*b, {behindKey, QString()});
    m_behind = behind;
    m_behindKey = behind ? behindKey : QString();

    Page* page = reused ? reused.data() : buildPage(*it, entry);
    m_host->addWidget(page);
    m_page = page;
    m_pageKey = entry.key;
    m_pageEntry = entry;
    setHomeActive(entry.key != QLatin1String("main"));
    if (!reused)
        page->refr(); // a kept page shows again as it was left
    page->show();
    refreshCommand(Command::SaveCsv);
    if (entry.key == QLatin1String("main") && !m_homeShownOnce) {
        m_homeShownOnce = true;
        Q_EMIT homeShown();
    }
    return true;
}

void MainWindow::reloadPage()
{
    if (const HistoryEntry* e = m_history.current())
        showEntry(*e);
}

void MainWindow::resetHistoryToCurrent()
{
    const HistoryEntry here = m_pageEntry;
    m_history.clear();
    m_history.push({QStringLiteral("main"), QString()});
    if (!here.key.isEmpty() && here.key != QLatin1String("main"))
        m_history.push(here);
    m_historyReset = true;
    updateHistoryButtons();
}

void MainWindow::previewDocument(const QString& html)
{
    m_export.preview(html);
}

void MainWindow::exportDocument(const QString& content, ExportFormat format, const QString& name)
{
    m_export.save(content, format, name);
}

void MainWindow::navigate(const QString& key, const QString& title)
{
    if (!hasPage(key))
        return;
    m_history.push({key, title});
    showEntry(*m_history.current());
    updateHistoryButtons();
}

void MainWindow::sectionLink(const QString& key)
{
    if (!hasPage(key) || !m_db)
        return;
    if (m_history.sectionLink(key))
        showEntry(*m_history.current());
    updateHistoryButtons();
}

void MainWindow::goHome()
{
    if (m_history.home())
        showEntry(*m_history.current());
    else
        m_bar->setTitle(QStringLiteral("Главная"));
    updateHistoryButtons();
}

bool MainWindow::stepTo(const std::optional<HistoryEntry>& entry)
{
    if (!entry)
        return false;
    m_historyStep = true;
    m_historyReset = false;
    const bool shown = showEntry(*entry);
    m_historyStep = false;
    return shown && !m_historyReset; // a reset history already points at the page shown
}

void MainWindow::goBack()
{
    if (stepTo(m_history.peekBack()))
        m_history.stepBack();
    updateHistoryButtons();
}

void MainWindow::goForward()
{
    if (stepTo(m_history.peekForward()))
        m_history.stepForward();
    updateHistoryButtons();
}

} // namespace vx::frame
