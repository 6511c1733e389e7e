/*
 * Builds the help window: a tool row, a browser that also reads plain text files as preformatted
 * HTML, and a hidden search bar. Links never open by themselves; follow resolves each against the
 * page shown, keeps existing local files in the browser and hands every other address to the
 * callback. The back and forward buttons follow the browser's history signals, and search runs
 * from the cursor, wrapping to the top once.
 */
#include "frame/help_window.h"

#include "frame/program_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx::frame {

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Only local .txt pages are converted; everything else, images of an HTML page included, goes
    // to QTextBrowser.
    if (type == QTextDocument::HtmlResource && name.isLocalFile()
        && name.toLocalFile().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        QFile file(name.toLocalFile());
        // An unreadable file gives an empty QVariant, the same as no resource.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // WhiteSpacePre escapes the text and keeps its line breaks and spacing, so the licence
        // keeps its layout.
        return QString(QStringLiteral("<html><body>") + Qt::convertFromPlainText(QString::fromUtf8(file.readAll()), Qt::WhiteSpacePre)
            + QStringLiteral("</body></html>"));
    }
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(std::function<void(const QUrl&)> openOutside, QWidget* parent)
    : QWidget(parent, Qt::Window), m_openOutside(std::move(openOutside))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Справка по Vexalor 5.0"));
    setWindowIcon(programIcon());
    resize(820, 640);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto* tools = new QHBoxLayout;
    auto tool = [&](const QString& text, const QString& name, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        tools->addWidget(b);
        return b;
    };
    m_back = tool(QStringLiteral("← Назад"), QStringLiteral("helpBack"), QStringLiteral("Назад (Alt+Влево)"));
    m_forward = tool(QStringLiteral("Вперед →"), QStringLiteral("helpForward"), QStringLiteral("Вперед (Alt+Вправо)"));
    QToolButton* home = tool(QStringLiteral("Содержание"), QStringLiteral("helpHome"), QString());
    QToolButton* find = tool(QStringLiteral("Найти..."), QStringLiteral("helpFind"), QStringLiteral("Поиск на странице (Ctrl+F)"));
    tools->addStretch();
    column->addLayout(tools);

    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // With the browser not opening links, every click reaches follow through anchorClicked.
    m_browser->setOpenLinks(false);
    column->addWidget(m_browser, 1);

    m_findBar = new QWidget(this);
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(new QLabel(QStringLiteral("Найти:"), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("findText"));
    findRow->addWidget(m_findText, 1);
    auto* next = new QToolButton(m_findBar);
    next->setText(QStringLiteral("Далее"));
    findRow->addWidget(next);
    m_notFound = new QLabel(QStringLiteral("Не найдено"), m_findBar);
    m_notFound->setObjectName(QStringLiteral("notFound"));
    m_notFound->hide();
    findRow->addWidget(m_notFound);
    auto* hideFind = new QToolButton(m_findBar);
    hideFind->setText(QStringLiteral("✕"));
    hideFind->setToolTip(QStringLiteral("Закрыть поиск (Esc)"));
    findRow->addWidget(hideFind);
    m_findBar->hide();
    column->addWidget(m_findBar);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // Disabled until the browser's history signals say there is somewhere to go.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, m_browser, &QTextBrowser::home);
    connect(find, &QToolButton::clicked, this, &HelpWindow::showFind);
    connect(next, &QToolButton::clicked, this, &HelpWindow::findNext);
    connect(m_findText, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    // Editing the search text hides a "not found" left from the last search.
    connect(m_findText, &QLineEdit::textChanged, m_notFound, &QWidget::hide);
    connect(hideFind, &QToolButton::clicked, this, [this] {
        m_findBar->hide();
        m_browser->setFocus();
    });

    // Shortcuts take the window as parent, so they work anywhere inside it.
    auto shortcut = [this](const QKeySequence& key, auto slot) {
        auto* s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Find, [this] { showFind(); });
    shortcut(QKeySequence::FindNext, [this] { findNext(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_browser->backward(); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { m_browser->forward(); });
    // Esc first closes the search bar and returns focus to the page; only a second Esc closes the
    // window.
    shortcut(QKeySequence(Qt::Key_Escape), [this] {
        if (m_findBar->isVisible()) {
            m_findBar->hide();
            m_browser->setFocus();
        } else {
            close();
        }
    });
}

void HelpWindow::showPage(const QUrl& url)
{
    m_browser->setSource(url);
    // A section given as fragment is scrolled to once the page is loaded.
    if (!url.fragment().isEmpty())
        m_browser->scrollToAnchor(url.fragment());
}

void HelpWindow::follow(const QUrl& link)
{
    // Relative links such as #section or license.txt are resolved against the page shown.
    const QUrl url = m_browser->source().resolved(link);
    // A local file that does not exist is passed to the callback too, not shown blank.
    if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
        m_browser->setSource(url);
    else
        m_openOutside(url);
}

void HelpWindow::showFind()
{
    m_findBar->show();
    m_findText->setFocus();
    // Selecting the old text lets typing replace it.
    m_findText->selectAll();
}

bool HelpWindow::findNext()
{
    const QString text = m_findText->text();
    // Empty text searches nothing and leaves the "not found" label as it was.
    if (text.isEmpty())
        return false;
    bool found = m_browser->find(text);
    // The second search from the start covers the part above the cursor; if the text is nowhere,
    // the cursor stays at the start.
    if (!found) { // wrap round to the top once
        QTextCursor top = m_browser->textCursor();
        top.movePosition(QTextCursor::Start);
        m_browser->setTextCursor(top);
        found = m_browser->find(text);
    }
    m_notFound->setVisible(!found);
    return found;
}

} // namespace vx::frame
