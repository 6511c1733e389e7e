/*
 * Shows one account's register of entries in a grid, with a left panel to choose the account, the
 * display currency, the comments column and the sort order, and the MoneyEditor panel underneath
 * for creating and changing entries. refr first reads the currencies and the entry count;
 * registers at or above the background threshold are read on a worker thread with a reader
 * connection of its own, smaller ones at once on the GUI thread, and both paths end in
 * showRegister. While a background read runs, currency and sort changes are ignored, the account
 * chooser and table commands are disabled, and a further refresh is queued through m_readAgain.
 * After a save or delete, applyWritten patches the model with the written row IDs and falls back
 * to a full refr when that cannot be done.
 */
#include "pages/accounts/money_show_page.h"
#include "pages/search/search_link.h"

#include <utility>

#include "controls/grid.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "file/database.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "pages/accounts/money_editor.h"
#include "pages/accounts/register_model.h"
#include "store/accounts.h"
#include "store/currencies.h"

#include <QCheckBox>
#include <QtConcurrent/QtConcurrentRun>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <tuple>
#include <utility>

namespace vx::pages {

using frame::Command;

namespace {
const QString kViewSection = QStringLiteral("View");
const QString kCommentsKey = QStringLiteral("Comments");
// A single threshold for the whole program; setBackgroundRows changes it for every refresh that
// follows.
qint64 backgroundRows = MoneyShowPage::kBackgroundRows;
} // namespace

void MoneyShowPage::setBackgroundRows(qint64 rows)
{
    backgroundRows = rows;
}

namespace {
// One pending entry ID, taken and cleared by std::exchange in the next page's constructor, so it
// applies to that one page only.
std::optional<qint64> pendingEntry;
}

// A second call before any page is built replaces the first ID.
void MoneyShowPage::openNextOnEntry(qint64 id)
{
    pendingEntry = id;
}

MoneyShowPage::MoneyShowPage(frame::Frame& frame, const QString& account, QWidget* parent)
    : RegisterPage(frame, parent), m_account(account), m_model(new RegisterModel(this)),
      m_openOn(std::exchange(pendingEntry, std::nullopt))
{
    setObjectName(QStringLiteral("money_show"));
    setWindowTitle(account);
    m_model->setToday(frame.today());

    addHeading(QStringLiteral("Вид"));
    m_accounts = addChooser(QStringLiteral("Счет:"), QStringLiteral("Label13"), QStringLiteral("Combo5"));
    m_currencies = addChooser(QStringLiteral("Валюта:"), QStringLiteral("Label11"), QStringLiteral("Combo1"));
    auto* commentsRow = new QWidget;
    auto* commentsBox = new QHBoxLayout(commentsRow);
    commentsBox->setContentsMargins(0, 4, 0, 0);
    commentsBox->setSpacing(4);
    m_comments = new QCheckBox(commentsRow);
    m_comments->setObjectName(QStringLiteral("Check1"));
    auto* commentsCaption =
        new frame::LinkLabel(QStringLiteral("Показывать комментарии"), Qt::white, Qt::white, false, commentsRow);
    commentsCaption->setObjectName(QStringLiteral("Label15"));
    commentsCaption->setWordWrap(true);
    commentsCaption->setCursor(Qt::ArrowCursor);
    commentsBox->addWidget(m_comments, 0, Qt::AlignTop);
    commentsBox->addWidget(commentsCaption, 1);
    addPanelWidget(commentsRow);
    addSortOptions(QStringLiteral("Option4"), QStringLiteral("Option5"));
    addSearchLink(leftMenu(), m_frame);
    finishLeftPanel();

    m_startLine = addLineAbove(QStringLiteral("Label1"));
    m_endLine = addLineBelow(QStringLiteral("Label2"));
    setModel(m_model);

    m_editor = new MoneyEditor(frame, this);
    setEditorPanel(m_editor);
    connect(m_editor, &MoneyEditor::saved, this, &MoneyShowPage::editorSaved);
    connect(m_editor, &MoneyEditor::cancelled, this, [this] { closeEditor(); });

    // Comments are shown unless the stored setting is exactly "0"; a missing setting reads as "1".
    m_comments->setChecked(frame::readSetting(kViewSection, kCommentsKey, QStringLiteral("1")) != QLatin1String("0"));
    // clicked is emitted only for user clicks, not for setChecked, so showComments can set the box
    // without being called again.
    connect(m_comments, &QCheckBox::clicked, this, [this](bool on) { showComments(on); });
    connect(commentsCaption, &frame::LinkLabel::clicked, this, [this] { showComments(!m_comments->isChecked()); });
    applyColumnWidths();

    enableFileCommands();

    // Fills the choosers before the currency view is set up and before the account chooser is
    // connected; the rows themselves are not read here.
    load();
    setCurrencyView(m_currencies);
    connect(m_accounts, &QComboBox::activated, this, &MoneyShowPage::chooseAccount);
    connect(&m_reading, &QFutureWatcherBase::finished, this, &MoneyShowPage::backgroundReadFinished);
}

void MoneyShowPage::load()
{
    store::Database* db = m_frame.database();
    // Without an open file the choosers stay empty.
    if (!db)
        return;
    ViewLists lists = readViewLists();
    // The editor gets the same account list; its transfer lists and transfer button depend on it.
    m_editor->setAccounts(lists.accounts);
    m_accounts->addItems(lists.accounts);
    // An account name missing from the list leaves the chooser without a current item.
    m_accounts->setCurrentIndex(m_accounts->findText(m_account, Qt::MatchExactly));
    fillCurrencyView(m_currencies, std::move(lists.currencies));
}

void MoneyShowPage::refr()
{
    showNoRecords(false);
    store::Database* db = m_frame.database();
    if (!db)
        return;
    // The rows held go before the new ones are read.
    m_model->clear();
    // With m_loaded false, currency and sort changes go to the base class instead of the emptied
    // model.
    m_loaded = false;
    if (isLoading()) {
        m_readAgain = true; // read again once the running read is over
        return;
    }
    std::vector<store::Currency> currencies;
    qint64 entries = 0;
    // A failed read leaves no currencies and zero entries, which is below any positive threshold,
    // so the direct read runs.
    if (auto loaded = m_frame.actions().read(
            [&] { return std::pair(store::listCurrencies(*db), store::accountEntryCount(*db, m_account)); }))
        std::tie(currencies, entries) = std::move(*loaded);
    // The switch converts with the rates of the last read: a rate changed since comes in here.
    renewCurrencies(std::move(currencies));
    // A count equal to the threshold already goes to the worker thread.
    if (entries >= backgroundRows) {
        startBackgroundRead(*db);
        return;
    }
    std::optional<store::Register> reg = m_frame.actions().read([&] { return store::loadRegister(*db, m_account, sortOrder()); });
    // A failed read shows an empty register and leaves m_loaded false.
    m_loaded = reg.has_value();
    showRegister(std::move(reg).value_or(store::Register()));
}

void MoneyShowPage::startBackgroundRead(store::Database& db)
{
    showLoading(true);
    // The account cannot be changed while its rows are being read.
    m_accounts->setEnabled(false);
    showTableCommands(false); // nothing to print or save until the rows are there
    // The reading thread has a connection of its own and touches nothing of the page; a page
    // closed meanwhile leaves the rows to be dropped with the finished read.
    m_reading.setFuture(QtConcurrent::run([path = db.path(), key = db.key(), account = m_account, order = sortOrder()] {
        Loaded loaded;
        // A failure in the thread becomes error text in Loaded instead of leaving the thread.
        if (const auto failure = frame::ActionRunner::tryRead([&] {
                const auto reader = store::Database::openReader(path, key);
                loaded.reg = store::loadRegister(*reader, account, order);
            }))
            loaded.error = *failure;
        return loaded;
    }));
}

void MoneyShowPage::backgroundReadFinished()
{
    // Returns at once when no load is being shown, so a finish signal with nothing pending changes
    // nothing.
    if (!isLoading())
        return;
    // Taken, not copied: the watcher keeps no second register.
    Loaded loaded = m_reading.future().takeResult();
    showLoading(false);
    m_accounts->setEnabled(true);
    if (m_readAgain) {
        m_readAgain = false;
        loaded = Loaded(); // stale: gone before the next read, so two registers are never held
        refr();
        return;
    }
    // On failure the rows stay cleared, m_loaded stays false, and the table commands return before
    // the failure is reported.
    if (!loaded.error.isEmpty()) {
        showTableCommands(true);
        m_frame.actions().readFailed(loaded.error);
        return;
    }
    m_loaded = true;
    showRegister(std::move(loaded.reg));
    showTableCommands(true); // after the rows: CSV is offered for a register that has them
}

void MoneyShowPage::showRegister(store::Register reg)
{
    reg.setOrder(sortOrder()); // the order may have changed while the rows were read
    reg.showIn(shownCurrency());
    // The editor takes the account sign from each new register, so after an account switch it
    // shows the new account's currency.
    m_editor->setAccount(m_account, reg.accountSign());
    m_model->setRegister(std::move(reg));
    showRegisterState();
    rowsShown();
}

std::optional<store::ShownCurrency> MoneyShowPage::shownCurrency() const
{
    const store::Currency* c = chosenCurrency();
    // No chosen currency gives nullopt, and showIn receives that empty value.
    if (!c)
        return std::nullopt;
    return store::ShownCurrency{c->sign, c->rate};
}

void MoneyShowPage::showRegisterState()
{
    const store::Register& reg = m_model->reg();
    // For an account the file no longer has, both lines are blanked and the no-records notice
    // stays off even for an empty register.
    const bool found = reg.accountFound();
    m_startLine->setText(found ? reg.startLine() : QString());
    m_endLine->setText(found ? reg.endLine() : QString());
    applyColumnWidths();
    showNoRecords(found && reg.empty());
}

void MoneyShowPage::currencyViewChanged()
{
    if (isLoading())
        return; // the rows read are shown in the view chosen by then
    if (!m_loaded) {
        RegisterPage::currencyViewChanged();
        return;
    }
    // The row number is kept as it is: changing the shown currency moves no row.
    const int row = currentRow();
    m_model->showIn(shownCurrency());
    showRegisterState();
    if (row >= 0)
        selectRow(row);
}

void MoneyShowPage::sortOrderChanged()
{
    if (isLoading())
        return;
    if (!m_loaded) {
        RegisterPage::sortOrderChanged();
        return;
    }
    // Sorting moves rows, so the selection follows the selected entry's ID rather than its row
    // number.
    const std::optional<qint64> id = rowId(currentRow());
    m_model->setOrder(sortOrder());
    if (id)
        if (const std::optional<int> row = rowOfId(*id))
            selectRow(*row);
}

void MoneyShowPage::applyWritten(const std::vector<qint64>& ids)
{
    store::Database* db = m_frame.database();
    bool applied = false;
    // Without a file, before the rows are loaded, after a failed read or when the model cannot
    // apply the IDs, the whole register is read again.
    if (db && m_loaded)
        applied = m_frame.actions().read([&] { return m_model->applyWritten(*db, ids); }).value_or(false);
    if (applied)
        showRegisterState();
    else
        refr();
}

// The entry requested through openNextOnEntry if it is still in the register, otherwise the newest
// entry; nothing for an empty register.
std::optional<int> MoneyShowPage::openingRow() const
{
    if (m_model->reg().empty())
        return std::nullopt;
    if (m_openOn)
        if (const auto row = rowOfId(*m_openOn))
            return row;
    return int(m_model->reg().newestIndex());
}

void MoneyShowPage::chooseAccount(int index)
{
    const QString name = m_accounts->itemText(index);
    // The requested entry belonged to the old account, so the new one opens on its newest entry.
    m_openOn.reset();
    m_frame.setPageTitle(name);
    m_account = name;
    setWindowTitle(name);
    // The editor was filled for the old account, so it closes before the new rows are read.
    closeEditor();
    openOnStartRow(); // on the newest entry, once the rows are there
    refr();
    grid()->setFocus();
}

void MoneyShowPage::showComments(bool shown)
{
    m_comments->setChecked(shown);
    applyColumnWidths();
    // The choice is stored at once, so the next page opens with it.
    frame::writeSetting(kViewSection, kCommentsKey, shown ? QStringLiteral("1") : QStringLiteral("0"));
}

void MoneyShowPage::applyColumnWidths()
{
    // With comments hidden, the last width is 0 and the three widths before it grow.
    if (m_comments->isChecked())
        setColumnWidths({0, 0, 1000, -1, 1400, 1400, 1400, 1500});
    else
        setColumnWidths({0, 0, 1000, -1, 1500, 1500, 1500, 0});
    // Large amounts widen their column rather than lose their digits.
    for (const auto column : {RegisterModel::Income, RegisterModel::Expense, RegisterModel::Balance})
        widenColumnToFit(column, m_model->widestAmountText(column));
}

// Copies the grid's displayed text, so printouts, saved files and CSV follow the current currency
// view and order.
documents::AccountRegisterView MoneyShowPage::shownRegister() const
{
    documents::AccountRegisterView view;
    view.account = m_account;
    view.startLine = m_startLine->text();
    view.endLine = m_endLine->text();
    const int rows = m_model->rowCount();
    view.rows.reserve(size_t(rows));
    auto cell = [this](int row, int column) { return m_model->index(row, column).data().toString(); };
    for (int r = 0; r < rows; ++r)
        view.rows.push_back({cell(r, RegisterModel::Date), cell(r, RegisterModel::Description),
                             cell(r, RegisterModel::Income), cell(r, RegisterModel::Expense),
                             cell(r, RegisterModel::Balance)});
    return view;
}

std::optional<QString> MoneyShowPage::document(frame::DocumentUse use) const
{
    // An account the file no longer has shows nothing worth printing.
    if (!m_model->reg().accountFound())
        return std::nullopt;
    // The File menu gets its own document; every other use gets the account register document.
    if (use == frame::DocumentUse::FileMenu)
        return documents::fileMenuDocument(shownRegister(), m_frame.today());
    return documents::accountRegisterDocument(shownRegister(), m_frame.today());
}

bool MoneyShowPage::hasCsv() const
{
    return m_model->reg().accountFound();
}

QString MoneyShowPage::csv() const
{
    return documents::accountRegisterCsv(shownRegister());
}

QString MoneyShowPage::documentName() const
{
    return QStringLiteral("Баланс счета ") + m_account;
}

void MoneyShowPage::createRecord()
{
    // No entry is written for an account the file no longer has (a name from an old history entry).
    if (!m_frame.database() || !m_model->reg().accountFound())
        return;
    openEditor();
    m_editor->startCreate();
}

// The outer optional is empty after a failed read, and focus goes back to the grid; an empty inner
// value means the store refused the entry and nothing more is done.
void MoneyShowPage::changeRecord()
{
    store::Database* db = m_frame.database();
    const std::optional<qint64> id = rowId(currentRow());
    if (!db || !id)
        return;
    // Entries of the debt pages are refused with their own message.
    const auto entry = m_frame.actions().read([&] { return store::loadEntryForEdit(*db, *id); });
    if (!entry) {
        grid()->setFocus();
        return;
    }
    if (!*entry)
        return;
    openEditor();
    m_editor->startChange(*id, **entry);
}

void MoneyShowPage::deleteRecord()
{
    store::Database* db = m_frame.database();
    const int row = currentRow();
    const std::optional<qint64> id = rowId(row);
    if (!db || !id)
        return;
    // A failed read returns focus to the grid and deletes nothing.
    const auto loaded = m_frame.actions().read([&] { return store::deletionQuestion(*db, *id); });
    if (!loaded) {
        grid()->setFocus();
        return;
    }
    const std::optional<store::DeletionQuestion>& question = *loaded;
    // An empty question deletes nothing and leads straight to refr; a declined question returns
    // before anything is written.
    if (question && !m_frame.prompter().question(QStringLiteral("Подтверждение"), question->text)) {
        grid()->setFocus();
        return;
    }
    std::vector<qint64> removed;
    if (question && m_frame.actions().run(db, QStringLiteral("удаление записи"), [&] { removed = store::deleteEntry(*db, *id); }))
        applyWritten(removed);
    else
        refr();
    // Reselects the same row number, which after a deletion holds the row that took the deleted
    // one's place.
    selectRow(row);
    grid()->setFocus();
}

void MoneyShowPage::editorSaved(qint64 id)
{
    // Taken before the editor closes and the written rows change the model.
    const int row = currentRow();
    closeEditor(); // the currency view comes back in memory
    applyWritten(m_editor->written());
    // A transfer between two other accounts leaves no row here: the selection stays where it was.
    selectSaved(id ? std::optional(id) : std::nullopt, row);
}

} // namespace vx::pages
