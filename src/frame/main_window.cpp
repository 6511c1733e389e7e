#include "frame/main_window.h"

#include "frame/menu_keys.h"

#include "controls/date_picker.h"
#include "file/database.h"
#include "file/error.h"
#include "file/household.h"
#include "frame/document_printing.h"
#include "frame/main_window_texts.h"
#include "frame/navigation_bar.h"
#include "frame/prompter.h"
#include "frame/settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

// The window built, the load sequence at start-up, and what is kept on closing. The menus, the
// file commands and the page slot are in main_window_menus.cpp, _files.cpp and _pages.cpp.
namespace vx::frame {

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
    // The page stands in a scroll area: on a small screen or a large scale a page taller or wider
    // than the window scrolls, instead of pushing its buttons out of sight or the window past the
    // screen's edge.
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Never a stop of its own: a click on a page's caption leaves the focus where it was.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_pageHolder = new QWidget(scroll);
    m_pageHolder->setObjectName(QStringLiteral("pageHolder"));
    m_host = new QVBoxLayout(m_pageHolder);
    m_host->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_pageHolder);
    column->addWidget(scroll, 1);
    setCentralWidget(central);
    connect(&m_backup, &QFutureWatcherBase::finished, this, &MainWindow::backupFinished);
    connect(m_bar, &NavigationBar::backClicked, this, &MainWindow::goBack);
    connect(m_bar, &NavigationBar::forwardClicked, this, &MainWindow::goForward);
    connect(m_bar, &NavigationBar::homeClicked, this, &MainWindow::goHome);
    connect(m_bar, &NavigationBar::sectionClicked, this, &MainWindow::sectionLink);
    buildMenu();
    new MenuKeys(menuBar());
    m_runner.setHistoryListener([this] { updateEditMenu(); });
    m_help.setOwner(this, m_prompter);
    m_export.setEncryptedHousehold([this] { return m_db && m_db->key().encrypts(); });
    resize(1024, 720);
    statusBar()->setObjectName(QStringLiteral("StatusBar")); // made now, so the pages never shrink later
    m_readOnlyNotice = new QLabel(kReadOnlyNotice, statusBar());
    m_readOnlyNotice->setObjectName(QStringLiteral("ReadOnlyNotice"));
    m_readOnlyNotice->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(m_readOnlyNotice);
    m_readOnlyNotice->hide();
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

QDate MainWindow::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

namespace {
const QString kWindowSection = QStringLiteral("Window");

// "x,y,width,height" or "left,top,right,bottom": four whole numbers.
QString fourNumbers(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

std::optional<std::array<int, 4>> readFourNumbers(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[size_t(i)] = parts[i].trimmed().toInt(&ok);
        if (!ok || std::abs(numbers[size_t(i)]) > 100000)
            return std::nullopt;
    }
    return numbers;
}
} // namespace

void MainWindow::showAsLastTime()
{
    const auto frame = readFourNumbers(readSetting(kWindowSection, QStringLiteral("Frame")));
    if (!frame || (*frame)[2] <= 0 || (*frame)[3] <= 0) {
        // Nothing kept, or only the state blob of earlier versions, which may hold a maximized
        // window's frame rounded past the screen: maximized, as on the first start.
        showMaximized();
        return;
    }
    const QRect kept((*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]);
    const auto edges = readFourNumbers(readSetting(kWindowSection, QStringLiteral("Edges"))).value_or(std::array<int, 4>{});
    const QMargins frameEdges(std::clamp(edges[0], 0, 100), std::clamp(edges[1], 0, 100), std::clamp(edges[2], 0, 100),
                              std::clamp(edges[3], 0, 100));
    // The screen it was on, if it is still there; cut down to that screen's free area (a smaller
    // screen, a larger scale).
    QScreen* s = QGuiApplication::screenAt(kept.center());
    if (!s)
        s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect fitted = s ? fittedInto(kept, s->availableGeometry()) : kept;
    setGeometry(fitted.marginsRemoved(frameEdges));
    if (readSetting(kWindowSection, QStringLiteral("Maximized")) == QLatin1String("1")) {
        showMaximized(); // the place above is where "Восстановить" brings it
        return;
    }
    show();
    fitToScreen(); // the window system's own frame may be wider than the one kept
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
    if (m_db && m_db->key().encrypts())
        removeOutputCopies(); // left by another household, or by this one before its password
    m_history.push({QStringLiteral("main"), QString()});
    updateTitle();
    updateEditMenu(); // a file opened anew starts with an empty history
    showEntry(*m_history.current());
    updateHistoryButtons();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    writeSetting(QStringLiteral("Files"), QStringLiteral("Last"), currentPath());
    m_export.closePreview();
    keepGeometry();
    unloadAllPages();
    event->accept();
}

QRect fittedInto(const QRect& frame, const QRect& available)
{
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() + 1 - r.height()));
    return r;
}

void MainWindow::keepGeometry()
{
    // The place the window has when not maximized, with its frame, cut down to its screen's free
    // area: a maximized frame is the screen's, which a fractional scale may round a pixel past it.
    const bool maximized = isMaximized() || isFullScreen();
    const QRect client = maximized ? normalGeometry() : geometry();
    const QRect frame = frameGeometry();
    const QMargins edges(std::max(0, geometry().left() - frame.left()), std::max(0, geometry().top() - frame.top()),
                         std::max(0, frame.right() - geometry().right()),
                         std::max(0, frame.bottom() - geometry().bottom()));
    QRect kept = client.isValid() ? client.marginsAdded(edges) : frame;
    if (const QScreen* s = screen())
        kept = fittedInto(kept, s->availableGeometry());
    writeSetting(kWindowSection, QStringLiteral("Frame"), fourNumbers(kept.x(), kept.y(), kept.width(), kept.height()));
    writeSetting(kWindowSection, QStringLiteral("Edges"),
                 fourNumbers(edges.left(), edges.top(), edges.right(), edges.bottom()));
    writeSetting(kWindowSection, QStringLiteral("Maximized"), maximized ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::fitToScreen()
{
    if (isMaximized() || isFullScreen())
        return;
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect fitted = fittedInto(frame, available);
    if (fitted == frame)
        return;
    // The frame's edges stay as they were around the client area.
    const QMargins edges(geometry().left() - frame.left(), geometry().top() - frame.top(),
                         frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    setGeometry(fitted.marginsRemoved(edges));
}

QString MainWindow::currentPath() const
{
    return m_db ? m_db->path() : QString();
}

void MainWindow::updateTitle()
{
    const bool readOnly = m_db && m_db->readOnly();
    QString title = m_db ? kProduct + QStringLiteral(" - ") + m_db->path() : kProduct;
    if (readOnly)
        title += QStringLiteral(" [") + kReadOnlyNotice + QLatin1Char(']');
    setWindowTitle(title);
    // Kept in the status line beside the passing notices, for as long as the file is open.
    m_readOnlyNotice->setVisible(readOnly);
    for (const Command c : {Command::Password, Command::Import})
        refreshCommand(c);
}

} // namespace vx::frame
