/*
 * Keeps the window's page slot. Pages and dialogs are registered by key. One page is shown and at
 * most one more is kept hidden behind it, and the history is moved through by navigate,
 * sectionLink, goHome, goBack and goForward. Each of these updates m_history and then calls
 * showEntry, which builds or reuses pages and sets the bar's title; updateHistoryButtons then
 * copies the history's back and forward state into the bar. stepTo clears m_historyReset before
 * showing, so that a resetHistoryToCurrent during the show stops goBack and goForward from also
 * stepping the reset history.
 */
#include "frame/main_window.h"

#include "frame/focus_return.h"
#include "frame/navigation_bar.h"

#include <QVBoxLayout>

// The page slot: the pages and dialogs the program registers, the one current page (and the one
// kept behind it), and moving through the history.
namespace vx::frame {

void MainWindow::registerPage(const QString& key, const QString& fixedTitle, PageFactory factory)
{
    m_pages.insert(key, {fixedTitle, std::move(factory)});
    // Every command in m_wanted is refreshed, so that one depending on this key can update now
    // that it is registered.
    for (auto& [command, wanted] : m_wanted)
        refreshCommand(command);
}

void MainWindow::keepPageBehind(const QString& front, const QString& behind)
{
    // Maps a front page's key to the key of the page kept hidden behind it; showEntry reads this
    // on every show.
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
        // Held for the whole run of the dialog, until the runner returns.
        const FocusReturn focusBack;
        (*it)(*this, this);
    }
}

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
    // Only the current page was added to m_host; the page behind is only parented to m_pageHolder,
    // so it is not removed from the host.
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
    // Built hidden and parented to the holder; showEntry adds the front page to m_host itself.
    Page* page = def.factory(*this, entry);
    page->hide();
    page->setParent(m_pageHolder);
    return page;
}

bool MainWindow::showEntry(const HistoryEntry& entry)
{
    auto it = m_pages.find(entry.key);
    if (it == m_pages.end())
        return false;
    // A page's fixed title wins; the entry's own title is used only when the page registered an
    // empty one.
    m_bar->setTitle(it->fixedTitle.isEmpty() ? entry.title : it->fixedTitle);

    // The page to keep hidden behind the new one, and a kept page that comes back to the front.
    QPointer<Page> reused, behind;
    const QString behindKey = m_keptBehind.value(entry.key);
    // For example, with keepPageBehind(A, B), showing A while B is current keeps B as m_behind;
    // showing B next finds m_behindKey == B and brings that same page back without rebuilding it.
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
    // Every old page that neither comes to the front nor stays behind is unloaded.
    for (Page* old : {m_page.data(), m_behind.data()})
        if (old && old != reused && old != behind)
            unloadPage(old);
    // A page that stays behind is hidden; if none exists yet but a behind key is set, one is built
    // with an empty title.
    if (behind)
        behind->hide();
    else if (!behindKey.isEmpty())
        if (auto b = m_pages.find(behindKey); b != m_pages.end())
            behind = buildPage(*b, {behindKey, QString()});
    m_behind = behind;
    // The key is kept only when a page exists for it, so an unregistered behind key leaves both
    // members empty.
    m_behindKey = behind ? behindKey : QString();

    Page* page = reused ? reused.data() : buildPage(*it, entry);
    m_host->addWidget(page);
    m_page = page;
    m_pageKey = entry.key;
    m_pageEntry = entry;
    // The home picture is active on every page except "main".
    setHomeActive(entry.key != QLatin1String("main"));
    if (!reused)
        page->refr(); // a kept page shows again as it was left
    page->show();
    refreshCommand(Command::SaveCsv);
    // homeShown is emitted only the first time "main" is shown.
    if (entry.key == QLatin1String("main") && !m_homeShownOnce) {
        m_homeShownOnce = true;
        Q_EMIT homeShown();
    }
    return true;
}

void MainWindow::reloadPage()
{
    // The current page is normally not m_behind, so showEntry unloads it and builds and refreshes
    // it again.
    if (const HistoryEntry* e = m_history.current())
        showEntry(*e);
}

void MainWindow::resetHistoryToCurrent()
{
    // The history becomes [main, here], or just [main] when the current page is main or none is
    // shown.
    const HistoryEntry here = m_pageEntry;
    m_history.clear();
    m_history.push({QStringLiteral("main"), QString()});
    if (!here.key.isEmpty() && here.key != QLatin1String("main"))
        m_history.push(here);
    // Read by stepTo: a step that caused this reset must not step the history as well.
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
    // An unknown key adds nothing to the history.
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
    // When the history reports no move, only the title is set back.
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
    // The step is taken only after its page was shown, so a page that fails to show leaves the
    // position unchanged.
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

} // namespace vx::frame
