/*
 * Runs the planning page. The left bar filters by account and currency and sets the order. refr
 * loads a store::PlanRegister for that view into PlanModel, and the totals line and column widths
 * follow each load. Create and change open PlanEditor under the grid with the account filter
 * disabled; its saved or cancelled signal closes the editor and reselects a row. Delete and post
 * act on the current row through the frame's action runner and then reload. m_hasAccounts, set by
 * load, gates refreshing, creating, printing and CSV.
 */
#include "pages/planning/plan_show_page.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/notices.h"
#include "frame/prompter.h"
#include "pages/planning/plan_editor.h"
#include "pages/planning/plan_model.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/currencies.h"
#include "store/plans.h"

#include <QComboBox>
#include <QLabel>

namespace vx::pages {

using frame::Command;

namespace {
const QString kConfirmTitle = QStringLiteral("Подтверждение");
const QString kDeleteQuestion = QStringLiteral("Желаете удалить запись?");
} // namespace

PlanShowPage::PlanShowPage(frame::Frame& frame, QWidget* parent)
    : RegisterPage(frame, parent), m_model(new PlanModel(this))
{
    setObjectName(QStringLiteral("plan_show"));
    setWindowTitle(QStringLiteral("Планирование"));

    addHeading(QStringLiteral("Вид"));
    m_accounts = addChooser(QStringLiteral("Счет:"), QStringLiteral("Label13"), QStringLiteral("Combo1"));
    m_currencies = addChooser(QStringLiteral("Валюта:"), QStringLiteral("Label11"), QStringLiteral("Combo3"));
    addSortOptions(QStringLiteral("Option7"), QStringLiteral("Option8"));
    finishLeftPanel();

    m_totals = addLineBelow(QStringLiteral("Label12"));
    m_totals->setText(QStringLiteral("Сумма: "));
    m_post = addButton(QStringLiteral("Занести"), QStringLiteral("Command6"));
    connect(m_post, &controls::Button::Click, this, &PlanShowPage::post);
    setModel(m_model);

    m_editor = new PlanEditor(frame, this);
    setEditorPanel(m_editor);
    // stopEditing receives the saved id, or nullopt on cancel, which skips the reload and the
    // reselection.
    connect(m_editor, &PlanEditor::saved, this, [this](qint64 id) { stopEditing(id); });
    connect(m_editor, &PlanEditor::cancelled, this, [this] { stopEditing(std::nullopt); });
    applyColumnWidths();

    enableFileCommands();

    load();
    setCurrencyView(m_currencies);
    // activated fires only on a user choice, so filling the list in load does not trigger a
    // reload.
    connect(m_accounts, &QComboBox::activated, this, &PlanShowPage::chooseAccount);
}

void PlanShowPage::load()
{
    ViewLists lists = readViewLists();
    fillAccountFilter(m_accounts, lists.accounts);
    m_editor->setAccounts(lists.accounts);
    m_hasAccounts = !lists.accounts.isEmpty();
    if (!m_hasAccounts) {
        // Nothing to plan for: no statement runs and the grid stays hidden.
        grid()->hide();
        showNoRecords(false);
        return;
    }
    fillCurrencyView(m_currencies, std::move(lists.currencies));
}

void PlanShowPage::refr()
{
    store::Database* db = m_frame.database();
    // Without a database or any account there is nothing to load, and the grid keeps what it
    // showed.
    if (!db || !m_hasAccounts)
        return;
    store::PlanView view;
    view.account = filterAccount();
    if (const store::Currency* c = chosenCurrency())
        view.currencyId = c->id;
    view.order = sortOrder();

    auto loaded = m_frame.actions().read([&] { return store::loadPlanRegister(*db, view, m_frame.today()); });
    // A failed read leaves the grid, the totals and the widths as they were.
    if (!loaded)
        return;
    store::PlanRegister& reg = *loaded;
    m_totals->setText(reg.totalsLine);
    // This is taken before the move, because reg is moved-from afterwards.
    const bool empty = reg.rows.empty();
    m_model->setRegister(std::move(reg));
    // Widths follow the new rows, since the widest amount text may have changed.
    applyColumnWidths();
    showNoRecords(empty);
    rowsShown();
}

std::optional<QString> PlanShowPage::document(frame::DocumentUse use) const
{
    // Without accounts the page shows no table to print.
    if (!m_hasAccounts)
        return std::nullopt;
    // The grid's cells are the register's texts, so the view made from it is what is shown.
    const documents::PlanRegisterView view = documents::planRegisterView(m_model->reg());
    if (use == frame::DocumentUse::FileMenu)
        return documents::fileMenuDocument(view, m_frame.today());
    return documents::planRegisterDocument(view, m_frame.today());
}

bool PlanShowPage::hasCsv() const
{
    return m_hasAccounts;
}

QString PlanShowPage::csv() const
{
    return documents::planRegisterCsv(documents::planRegisterView(m_model->reg()));
}

void PlanShowPage::applyColumnWidths()
{
    // One width per PlanModel column in enum order: Id, Param and Sign get 0, and Kind gets -1.
    // Income and Expense then widen to fit their longest text.
    setColumnWidths({0, 1300, 1300, -1, 1500, 1500, 0, 1000, 0});
    for (const auto column : {PlanModel::Income, PlanModel::Expense})
        widenColumnToFit(column, m_model->widestAmountText(column));
}

std::optional<int> PlanShowPage::openingRow() const
{
    // The page opens on the entry with the latest planned date.
    if (const auto latest = m_model->reg().latestIndex())
        return int(*latest);
    return std::nullopt;
}

void PlanShowPage::chooseAccount()
{
    refr();
    selectOpeningRow();
    grid()->setFocus();
}

void PlanShowPage::startEditing()
{
    m_accounts->setEnabled(false);
    openEditor();
}

void PlanShowPage::stopEditing(std::optional<qint64> savedId)
{
    // The row is taken before closeEditor, which may reload the grid.
    const int row = currentRow();
    m_accounts->setEnabled(true);
    const bool refreshed = closeEditor();
    if (!savedId)
        return;
    // closeEditor reports whether it already reloaded; if it did not, the grid is reloaded here so
    // the saved entry appears.
    if (!refreshed)
        refr();
    // An entry of another account than the one shown leaves the selection where it was.
    selectSaved(savedId, row);
}

void PlanShowPage::createRecord()
{
    if (!m_frame.database() || !m_hasAccounts)
        return;
    startEditing();
    m_editor->startCreate();
}

void PlanShowPage::changeRecord()
{
    store::Database* db = m_frame.database();
    const std::optional<qint64> id = rowId(currentRow());
    if (!db || !id)
        return;
    // value_or turns a failed read and a missing entry into one case: no editing starts and focus
    // goes back to the grid.
    const std::optional<store::PlanEntry> entry =
        m_frame.actions().read([&] { return store::loadPlanForEdit(*db, *id); }).value_or(std::nullopt);
    if (!entry) {
        grid()->setFocus();
        return;
    }
    startEditing();
    m_editor->startChange(*id, *entry);
}

void PlanShowPage::deleteRecord()
{
    store::Database* db = m_frame.database();
    const int row = currentRow();
    const std::optional<qint64> id = rowId(row);
    if (!db || !id)
        return;
    // The delete runs only after the user confirms, and then the same row index is selected again
    // after the reload.
    if (m_frame.prompter().question(kConfirmTitle, kDeleteQuestion)) {
        m_frame.actions().run(db, QStringLiteral("удаление плановой записи"), [&] { store::deletePlan(*db, *id); });
        refr();
        selectRow(row);
    }
    grid()->setFocus();
}

void PlanShowPage::post()
{
    store::Database* db = m_frame.database();
    const int row = currentRow();
    const std::optional<qint64> id = rowId(row);
    // Nothing is posted while the editor is open.
    if (!db || !id || isEditing())
        return;
    const QDate today = m_frame.today();
    const std::optional<store::PostingInfo> info =
        m_frame.actions().read([&] { return store::postingInfo(*db, *id, today); }).value_or(std::nullopt);
    if (!info) {
        grid()->setFocus();
        return;
    }
    // settle stays false unless the entry is early and the user accepts deleting or moving it;
    // postPlan receives it as is.
    bool settle = false;
    // For an early entry the user must confirm first, and declining returns without posting.
    if (info->early()) {
        if (!m_frame.prompter().question(
                store::kAttentionTitle,
                QStringLiteral("Срок занесения еще не подошел.\nВы все равно желаете занести эту запись?"))) {
            grid()->setFocus();
            return;
        }
        // Posted early, a once-only entry has nothing left to plan: offer to delete it. A periodic
        // one left on its date would be due again and posted twice: offer to move it on.
        if (info->onceOnly)
            settle = m_frame.prompter().question(kConfirmTitle, kDeleteQuestion);
        else
            settle = m_frame.prompter().question(
                kConfirmTitle, QStringLiteral("Перенести запись на следующую дату (%1)?").arg(store::shortDate(info->nextDate)));
    }
    store::PostingResult result;
    // The status is shown only when the write succeeded, but the grid reloads either way.
    if (m_frame.actions().run(db, QStringLiteral("занесение плановой записи"),
                              [&] { result = store::postPlan(*db, *id, today, settle); }))
        frame::showStatus(this, store::postingSummary(result));
    refr();
    selectRow(row);
    grid()->setFocus();
}

} // namespace vx::pages
