/*
 * Runs searches as the user types into the criteria fields and shows the found entries in a
 * sortable grid, with a count and totals. Each change restarts a short timer. When it fires,
 * startSearch reads the fields into a query and runs the search on a worker thread over a separate
 * reader connection, which sends rows back in pieces. takePieces and apply take those pieces on
 * the GUI thread and drop any from a superseded run by comparing generations. searchFinished
 * restarts a search that was interrupted or overtaken, and the same rows feed the HTML, print and
 * CSV output.
 */
#include "pages/search/search_page.h"

#include "controls/grid.h"
#include "documents/search_document.h"
#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "pages/accounts/money_show_page.h"
#include "pages/page_layout.h"
#include "pages/search/search_model.h"
#include "store/accounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>

namespace vx::pages {

using frame::Command;

namespace {
// Holds a query handed over by presetNext. The next page constructed takes it and clears it at the
// same time, so it fills only one page.
std::optional<store::SearchQuery> pendingPreset;
const QString kAllAccounts = QStringLiteral("Все счета");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
enum SearchMenuItem { SearchSaveHtml, SearchPrint };

// A bound the user typed: nothing when the field is empty; a field that cannot be read is
// marked and asks nothing.
std::optional<store::Money> amountOf(const QLineEdit* field, bool& bad)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A comma is accepted as the decimal mark by turning it into a dot before parsing. An unparsed
    // text returns no bound and sets bad.
    auto m = store::Money::parse(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
    bad = bad || !m;
    return m;
}

std::optional<QDate> dateOf(const QLineEdit* field, bool& bad)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(t, kDateFormat);
    // A text not in day.month.year form, or a day that does not exist, such as day 31 of February,
    // sets bad and asks nothing.
    bad = bad || !d.isValid();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

void markField(QLineEdit* field, bool bad)
{
    // An empty style sheet restores the field's normal look once its text is readable.
    field->setStyleSheet(bad ? QStringLiteral("QLineEdit { background: #FFD8D8; }") : QString());
}
} // namespace

void SearchPage::presetNext(const store::SearchQuery& query)
{
    pendingPreset = query;
}

SearchPage::SearchPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent), m_preset(std::exchange(pendingPreset, std::nullopt))
{
    setObjectName(QStringLiteral("search"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* row = pageRow(this);
    m_menu = new frame::LeftMenu(this);
    m_menu->addHeading(QStringLiteral("Найдено"));
    m_menu->addItem(QStringLiteral("Сохранить как HTML"));
    m_menu->addItem(QStringLiteral("Печать"));
    m_menu->addStretch();
    // The export call is told to print only for the print item's index.
    connect(m_menu, &frame::LeftMenu::triggered, this, [this](int i) { exportFromMenu(i == SearchPrint); });
    row->addWidget(m_menu);

    QVBoxLayout* column = contentColumn(row, this);
    QWidget* right = column->parentWidget();
    auto* form = new QGridLayout;
    column->addLayout(form);
    const auto field = [right](const char* name, int width) {
        auto* f = new QLineEdit(right);
        f->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            f->setFixedWidth(width);
        return f;
    };
    m_text = field("Text1", 0);
    m_text->setPlaceholderText(QStringLiteral("вид, описание или комментарий"));
    m_wholeKind = new QCheckBox(QStringLiteral("Вид целиком"), right);
    m_wholeKind->setObjectName(QStringLiteral("Check5"));
    m_minAmount = field("Text2", 110);
    m_maxAmount = field("Text3", 110);
    m_from = field("Text4", 110);
    m_to = field("Text5", 110);
    for (QLineEdit* d : {m_from, m_to})
        d->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    m_account = new QComboBox(right);
    m_account->setObjectName(QStringLiteral("Combo1"));
    m_income = new QCheckBox(QStringLiteral("Приход"), right);
    m_expense = new QCheckBox(QStringLiteral("Расход"), right);
    m_transfers = new QCheckBox(QStringLiteral("Переводы"), right);
    m_debts = new QCheckBox(QStringLiteral("Долги"), right);
    // The boxes are numbered Check1 to Check4 in order, and all four start ticked.
    int n = 1;
    for (QCheckBox* box : {m_income, m_expense, m_transfers, m_debts}) {
        box->setObjectName(QStringLiteral("Check%1").arg(n++));
        box->setChecked(true);
    }
    const auto caption = [right](const QString& text) { return new QLabel(text, right); };
    form->addWidget(caption(QStringLiteral("Текст:")), 0, 0);
    form->addWidget(m_text, 0, 1, 1, 3);
    form->addWidget(m_wholeKind, 0, 4);
    form->addWidget(caption(QStringLiteral("Сумма от:")), 1, 0);
    form->addWidget(m_minAmount, 1, 1);
    form->addWidget(caption(QStringLiteral("до:")), 1, 2);
    form->addWidget(m_maxAmount, 1, 3);
    form->addWidget(caption(QStringLiteral("Дата с:")), 2, 0);
    form->addWidget(m_from, 2, 1);
    form->addWidget(caption(QStringLiteral("по:")), 2, 2);
    form->addWidget(m_to, 2, 3);
    form->addWidget(caption(QStringLiteral("Счет:")), 3, 0);
    form->addWidget(m_account, 3, 1, 1, 3);
    auto* kinds = new QHBoxLayout;
    for (QCheckBox* box : {m_income, m_expense, m_transfers, m_debts})
        kinds->addWidget(box);
    kinds->addStretch();
    form->addLayout(kinds, 4, 1, 1, 4);
    form->setColumnStretch(5, 1);

    m_count = boldLabel(QString(), "Label1", right);
    column->addWidget(m_count);
    m_grid = new controls::Grid(right);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_model = new SearchModel(this);
    m_grid->setModel(m_model);
    m_grid->setSortingEnabled(true);
    // Sorting is on from the start, by column 0 ascending; the model sorts column 0 by date.
    m_grid->sortByColumn(0, Qt::AscendingOrder);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(2, 220);
    // The filter lets Enter in the grid open the current entry, as a double click does.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { openEntry(i.row()); });
    column->addWidget(m_grid, 1);
    m_totals = new QLabel(right);
    m_totals->setObjectName(QStringLiteral("Label2"));
    m_totals->setTextFormat(Qt::PlainText);
    column->addWidget(m_totals);

    // Typing searches after a short pause, so a word typed quickly is searched once.
    m_typing.setSingleShot(true);
    m_typing.setInterval(150);
    connect(&m_typing, &QTimer::timeout, this, &SearchPage::startSearch);
    for (QLineEdit* f : {m_text, m_minAmount, m_maxAmount, m_from, m_to})
        connect(f, &QLineEdit::textChanged, this, &SearchPage::changed);
    for (QCheckBox* box : {m_wholeKind, m_income, m_expense, m_transfers, m_debts})
        connect(box, &QCheckBox::toggled, this, &SearchPage::changed);
    // activated fires only on a user's choice, so fill setting the account does not start a
    // search.
    connect(m_account, &QComboBox::activated, this, &SearchPage::changed);
    // Pieces are taken as the worker adds them. The finish handler then takes any that are left
    // and decides whether to restart.
    connect(&m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &SearchPage::takePieces);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &SearchPage::searchFinished);
}

SearchPage::~SearchPage()
{
    // The thread keeps the connection until it ends; interrupted, it ends at once.
    if (m_running && m_reader)
        store::interruptSearch(*m_reader);
}

void SearchPage::refr()
{
    m_frame.setCommandEnabled(Command::GoHome, true);
    m_frame.setCommandEnabled(Command::SaveBmp, false);
    store::Database* db = m_frame.database();
    // The account list and any preset are applied once, on the first refresh that has a database.
    // The preset comes after the accounts so its account can be found in the list.
    if (!m_filled && db) {
        m_filled = true;
        m_account->clear();
        m_account->addItem(kAllAccounts);
        m_frame.actions().run(nullptr, [&] { m_account->addItems(store::accountNames(*db)); });
        if (m_preset)
            fill(*m_preset);
    }
    // Each refresh updates the commands and summary, then searches again if any criterion is set,
    // so the rows are read afresh.
    setFileCommands();
    showSummary();
    if (asksAnything())
        startSearch();
    m_text->setFocus();
}

void SearchPage::fill(const store::SearchQuery& q)
{
    // Blocking the fields' signals keeps filling from restarting the typing timer. The account
    // combo needs no blocker, as setCurrentIndex does not emit activated.
    const QSignalBlocker blocks[] = {QSignalBlocker(m_text), QSignalBlocker(m_wholeKind), QSignalBlocker(m_minAmount),
                                     QSignalBlocker(m_maxAmount), QSignalBlocker(m_from), QSignalBlocker(m_to),
                                     QSignalBlocker(m_income), QSignalBlocker(m_expense), QSignalBlocker(m_transfers),
                                     QSignalBlocker(m_debts)};
    m_text->setText(q.text);
    m_wholeKind->setChecked(q.wholeKind);
    m_minAmount->setText(q.minAmount ? q.minAmount->text() : QString());
    m_maxAmount->setText(q.maxAmount ? q.maxAmount->text() : QString());
    m_from->setText(q.from ? q.from->toString(kDateFormat) : QString());
    m_to->setText(q.to ? q.to->toString(kDateFormat) : QString());
    // An account not in the list falls back to all accounts at index 0.
    const int account = q.account.isEmpty() ? 0 : m_account->findText(q.account);
    m_account->setCurrentIndex(account < 0 ? 0 : account);
    m_income->setChecked(q.income);
    m_expense->setChecked(q.expense);
    m_transfers->setChecked(q.transfers);
    m_debts->setChecked(q.debts);
}

store::SearchQuery SearchPage::query() const
{
    store::SearchQuery q;
    q.text = m_text->text();
    q.wholeKind = m_wholeKind->isChecked();
    bool badMin = false, badMax = false, badFrom = false, badTo = false;
    q.minAmount = amountOf(m_minAmount, badMin);
    q.maxAmount = amountOf(m_maxAmount, badMax);
    q.from = dateOf(m_from, badFrom);
    q.to = dateOf(m_to, badTo);
    // Building the query marks each unreadable field and clears the mark on a readable or empty
    // one, on every call.
    markField(m_minAmount, badMin);
    markField(m_maxAmount, badMax);
    markField(m_from, badFrom);
    markField(m_to, badTo);
    // Index 0 is all accounts, which is sent as an empty name.
    q.account = m_account->currentIndex() > 0 ? m_account->currentText() : QString();
    q.income = m_income->isChecked();
    q.expense = m_expense->isChecked();
    q.transfers = m_transfers->isChecked();
    q.debts = m_debts->isChecked();
    return q;
}

bool SearchPage::asksAnything() const
{
    // True when any field differs from a default-constructed query. Computing it also re-marks the
    // fields.
    return !(query() == store::SearchQuery());
}

void SearchPage::changed()
{
    // Restarting the single-shot timer delays the search until the changes pause for its interval.
    m_typing.start();
}

void SearchPage::startSearch()
{
    m_typing.stop();
    store::Database* db = m_frame.database();
    if (!db)
        return;
    if (m_running) {
        // The rows it would bring are stale: they are dropped, it is stopped, and the search
        // starts again when it ends.
        m_again = true;
        // Bumping the generation makes apply drop every piece still coming from the running
        // search.
        ++m_generation;
        store::interruptSearch(*m_reader);
        return;
    }
    const store::SearchQuery q = query();
    if (q == store::SearchQuery()) {
        // With nothing asked, the grid is emptied and the prompt shown, without touching the
        // database.
        m_shown = q;
        m_partial = false;
        m_model->setResult({}, {});
        showSummary();
        setFileCommands();
        return;
    }
    // The reader connection is opened on first need and kept for later searches. If opening fails,
    // no search starts.
    if (!m_reader) {
        m_frame.actions().run(nullptr, [&] { m_reader = store::Database::openReader(db->path(), db->key()); });
        if (!m_reader)
            return;
    }
    // m_fresh makes the first piece of this run replace the old rows, and m_taken restarts at the
    // first result of the new future.
    m_running = true;
    m_cancelled = false;
    m_fresh = true;
    m_taken = 0;
    m_shown = q;
    m_count->setText(QStringLiteral("Поиск..."));
    // Each run gets its own generation, which is carried in every piece it sends.
    const qint64 generation = ++m_generation;
    // The worker touches no widget; everything it produces goes out as pieces through the promise.
    m_watcher.setFuture(QtConcurrent::run([reader = m_reader, q, generation, pacing = m_pacing](QPromise<PiecePtr>& promise) {
        QHash<QString, store::AccountCurrency> currencies;
        const auto send = [&](store::SearchResult&& part, bool last, const QString& error) {
            promise.addResult(std::make_shared<Piece>(Piece{generation, last, std::move(part), currencies, error}));
        };
        store::SearchResult rest;
        // Currencies are read before the search, so every piece carries them. A failure inside is
        // caught and returned as text.
        const auto failure = frame::ActionRunner::tryRead([&] {
            currencies = store::accountCurrencies(*reader);
            rest = store::searchEntries(
                *reader, q, store::kSearchRowLimit, [&](store::SearchResult&& batch) { send(std::move(batch), false, {}); },
                pacing);
        });
        // The last piece is always sent after the batches. It carries the rows not yet sent and
        // the error text, which is empty on success.
        send(std::move(rest), true, failure.value_or(QString()));
    }));
}

void SearchPage::takePieces()
{
    const QFuture<PiecePtr> future = m_watcher.future();
    // Takes every result not yet taken, in the order added, whatever range the signal named.
    while (m_taken < future.resultCount())
        apply(*future.resultAt(m_taken++));
}

void SearchPage::apply(Piece& piece)
{
    // The cancelled flag of a run's last piece is kept even when the piece is stale, so
    // searchFinished can decide whether to restart.
    if (piece.last)
        m_cancelled = piece.part.cancelled;
    if (piece.generation != m_generation || piece.part.cancelled)
        return;
    // On a read failure the rows shown so far stay, they are no longer marked partial, and the
    // failure is reported.
    if (!piece.error.isEmpty()) {
        m_partial = false;
        showSummary();
        m_frame.actions().readFailed(piece.error);
        return;
    }
    // Rows stay partial until the last piece; meanwhile the summary shows a running count and the
    // file commands stay off.
    m_partial = !piece.last;
    // The first piece of a run replaces the model's rows and currencies and selects the top row.
    // Later pieces are appended and sorted in.
    if (std::exchange(m_fresh, false)) {
        m_model->setResult(std::move(piece.part), std::move(piece.currencies));
        if (m_model->rowCount() > 0)
            m_grid->selectRow(0);
    } else {
        m_model->append(std::move(piece.part));
    }
    showSummary();
    setFileCommands();
}

void SearchPage::searchFinished()
{
    // A finish reported late for a scan already taken (searchNow) is not this one's.
    if (!m_running || !m_watcher.isFinished())
        return;
    // Pieces not yet taken are taken before the run is marked over.
    takePieces();
    m_running = false;
    // A run overtaken by a change, or one whose last piece reported it cancelled, runs again with
    // the fields as they now stand.
    if (m_again || m_cancelled) {
        m_again = false;
        startSearch();
    }
}

void SearchPage::searchNow()
{
    startSearch();
    // Blocks until no search is running, waiting out each restart in turn. Finished signals that
    // arrive later find nothing running and return.
    while (m_running) {
        m_watcher.waitForFinished();
        searchFinished();
    }
}

void SearchPage::showSummary()
{
    if (m_shown == store::SearchQuery()) {
        m_count->setText(QStringLiteral("Введите текст, сумму, даты или выберите счет"));
        m_totals->clear();
        return;
    }
    const QStringList lines = documents::searchSummary(m_model->result(), m_model->currencies());
    // While pieces are still coming, the first line shows the count so far. The remaining summary
    // lines go to the totals label.
    m_count->setText(m_partial ? QStringLiteral("Найдено пока: %1").arg(m_model->result().found) : lines.value(0));
    m_totals->setText(lines.mid(1).join(QLatin1Char('\n')));
}

void SearchPage::setFileCommands()
{
    // A document of rows still coming would say less than the search finds.
    const bool rows = m_model->rowCount() > 0 && !m_partial;
    m_frame.setCommandEnabled(Command::SaveHtml, rows);
    m_frame.setCommandEnabled(Command::Print, rows);
    // Every menu item follows the same rule as the commands.
    for (int i = 0; i < m_menu->count(); ++i)
        m_menu->item(i)->setEnabled(rows);
}

void SearchPage::openEntry(int row)
{
    const store::FoundEntry* e = m_model->entryAt(row);
    if (!e)
        return;
    // The entry to show is set before navigating, so it is in place when the page for the entry's
    // account opens.
    MoneyShowPage::openNextOnEntry(e->id);
    m_frame.navigate(QStringLiteral("moneyshow"), e->account);
}

documents::SearchView SearchPage::shownView() const
{
    documents::SearchView view;
    view.criteria = documents::searchCriteria(m_shown);
    // Rows are taken in the order shown, so the output keeps the grid's current sort.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const store::FoundEntry* e = m_model->entryAt(r);
        const QString sign = m_model->currencies().value(e->account).sign;
        view.rows.push_back(documents::searchCells(*e, sign));
        view.signs.push_back(sign);
    }
    view.summary = documents::searchSummary(m_model->result(), m_model->currencies());
    return view;
}

std::optional<QString> SearchPage::document(frame::DocumentUse) const
{
    if (m_model->rowCount() == 0)
        return std::nullopt;
    return documents::searchDocument(shownView(), m_frame.today());
}

bool SearchPage::hasCsv() const
{
    return m_model->rowCount() > 0;
}

QString SearchPage::csv() const
{
    return documents::searchCsv(shownView());
}

bool SearchPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current row, the index's row is -1, which entryAt turns into null, so
            // nothing opens; Enter is consumed either way.
            openEntry(m_grid->currentIndex().row());
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

} // namespace vx::pages
