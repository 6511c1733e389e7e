/*
 * Shows the register of one debt kind and runs its editing. On top of RegisterPage it adds kind
 * switching, account and currency filters and sort options to the left menu, a total line and a
 * Возвраты button under the grid, and one panel area holding both DebtEditor and RepaymentsPanel,
 * showing one at a time. m_mode decides what Enter and Esc do; create, change, repayments and
 * delete start only from Browsing, and closePanels returns to it. refr builds a DebtView from the
 * filters, loads the register through the action runner and hands it to DebtModel; documents and
 * CSV are built from the same loaded rows.
 */
#include "pages/debts/loans_show_page.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "pages/debts/debt_editor.h"
#include "pages/debts/debt_model.h"
#include "pages/debts/repayments_panel.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/amounts.h"

#include <QComboBox>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx::pages {

using frame::Command;

namespace {
// The kind items follow the items RegisterPage already put in the menu, so their indexes start
// right after MenuPrint.
enum DebtMenuItem { MenuOwedToYou = MenuPrint + 1, MenuYouOwe };
} // namespace

// A kind text that debtKindOf does not recognise falls back to OwedToYou.
LoansShowPage::LoansShowPage(frame::Frame& frame, const QString& kind, QWidget* parent)
    : RegisterPage(frame, parent), m_kind(store::debtKindOf(kind).value_or(store::DebtKind::OwedToYou)),
      m_model(new DebtModel(m_kind, this))
{
    setObjectName(QStringLiteral("loans_show"));
    setWindowTitle(store::debtKindText(m_kind));

    addHeading(QStringLiteral("Долги"));
    for (const store::DebtKind k : {store::DebtKind::OwedToYou, store::DebtKind::YouOwe})
        leftMenu()->addItem(store::debtKindText(k));
    connect(leftMenu(), &frame::LeftMenu::triggered, this, [this](int index) {
        if (index == MenuOwedToYou || index == MenuYouOwe)
            switchKind(index == MenuOwedToYou ? store::DebtKind::OwedToYou : store::DebtKind::YouOwe);
    });
    addHeading(QStringLiteral("Вид"));
    m_accounts = addChooser(QStringLiteral("Счет:"), QStringLiteral("Label13"), QStringLiteral("Combo1"));
    m_currencies = addChooser(QStringLiteral("Валюта:"), QStringLiteral("Label11"), QStringLiteral("Combo3"));
    addSortOptions(QStringLiteral("Option4"), QStringLiteral("Option5"));
    finishLeftPanel();

    setModel(m_model);
    m_total = addLineBelow(QStringLiteral("Label1"));
    m_total->setText(QStringLiteral("Сумма: "));
    auto* returns = addButton(QStringLiteral("Возвраты"), QStringLiteral("Command6"));
    connect(returns, &controls::Button::Click, this, &LoansShowPage::openRepayments);

    m_panels = new QWidget(this);
    auto* panels = new QVBoxLayout(m_panels);
    panels->setContentsMargins(0, 0, 0, 0);
    m_editor = new DebtEditor(frame, m_panels);
    m_editor->setKind(m_kind);
    m_repayments = new RepaymentsPanel(frame, m_panels);
    panels->addWidget(m_editor);
    panels->addWidget(m_repayments);
    m_editor->hide();
    m_repayments->hide();
    setEditorPanel(m_panels);
    connect(m_editor, &DebtEditor::saved, this, &LoansShowPage::editorSaved);
    connect(m_editor, &DebtEditor::cancelled, this, &LoansShowPage::closePanels);
    connect(m_repayments, &RepaymentsPanel::changed, this, &LoansShowPage::repaymentsChanged);
    connect(m_repayments, &RepaymentsPanel::closed, this, &LoansShowPage::closePanels);

    // Command13 and Command14: Enter and Esc for the whole page.
    const struct {
        const char* name;
        QKeySequence key;
        bool enter;
    } keys[] = {{"Command13", QKeySequence(Qt::Key_Return), true},
                {"Command13", QKeySequence(Qt::Key_Enter), true},
                {"Command14", QKeySequence(Qt::Key_Escape), false}};
    // Return and keypad Enter share the name Command13; Esc is Command14.
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, this);
        shortcut->setObjectName(QString::fromLatin1(k.name));
        // The keys act while focus is anywhere inside the page, editor and panel fields included,
        // and not elsewhere.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, enter = k.enter] { enter ? this->enter() : escape(); });
    }
    // Widths are set before the first load; refr sets them again once rows exist, widening columns
    // for large amounts.
    applyColumnWidths();

    enableFileCommands();

    load();
    setCurrencyView(m_currencies);
    // activated fires only for the user's choice, so setting the account from code does not reload
    // the grid.
    connect(m_accounts, &QComboBox::activated, this, [this] {
        refr();
        selectOpeningRow();
    });
}

void LoansShowPage::load()
{
    ViewLists lists = readViewLists();
    fillAccountFilter(m_accounts, lists.accounts);
    // The editor offers the same accounts as the filter.
    m_editor->setAccounts(lists.accounts);
    fillCurrencyView(m_currencies, std::move(lists.currencies));
}

void LoansShowPage::refr()
{
    // The no-records notice is cleared first, so without a database it is not left showing.
    showNoRecords(false);
    store::Database* db = m_frame.database();
    if (!db)
        return;
    store::DebtView view;
    view.kind = m_kind;
    view.order = sortOrder();
    view.account = filterAccount();
    // With no currency chosen, the view's currencyId stays unset.
    if (const store::Currency* c = chosenCurrency())
        view.currencyId = c->id;
    // A failed read gives an empty register, so the grid empties and the no-records notice shows.
    store::DebtRegister reg =
        m_frame.actions().read([&] { return store::loadDebtRegister(*db, view, m_frame.today()); }).value_or(store::DebtRegister());
    // The total is read before the register is moved into the model.
    m_total->setText(store::shownAmounts(reg.totalLine));
    const bool empty = reg.rows.empty();
    m_model->setRegister(m_kind, std::move(reg));
    applyColumnWidths();
    showNoRecords(empty);
    rowsShown();
}

void LoansShowPage::applyColumnWidths()
{
    // One width per DebtModel column in Column order; Id, Kind, PostingId and Sign get 0.
    setColumnWidths({0, 0, 1300, 1300, 1000, 0, -1, 1200, 1200, 1200, 1000, 0});
    // Large amounts widen their column rather than lose their digits.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const store::DebtRow& r = m_model->row(row);
        widenColumnToFit(DebtModel::Sum, r.sumText());
        widenColumnToFit(DebtModel::Returned, r.returnedText());
        widenColumnToFit(DebtModel::Owed, r.owedText());
    }
}

std::optional<int> LoansShowPage::openingRow() const
{
    if (m_model->rowCount() == 0)
        return std::nullopt;
    // Which row is newest depends on the sort order in use, so newestIndex is given it.
    return int(m_model->reg().newestIndex(sortOrder()));
}

bool LoansShowPage::selectMostOverdue()
{
    // Among due rows the smallest daysLeft wins, e.g. of -3 and -10 it picks -10; ties keep the
    // earlier row because the test is strict.
    int found = -1;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->row(row).due() && (found < 0 || m_model->row(row).daysLeft < m_model->row(found).daysLeft))
            found = row;
    if (found >= 0)
        selectRow(found);
    return found >= 0;
}

void LoansShowPage::switchKind(store::DebtKind kind)
{
    // Panels close first, so the editor never holds a debt of the old kind.
    closePanels();
    m_kind = kind;
    m_editor->setKind(kind);
    m_frame.setPageTitle(store::debtKindText(kind));
    setWindowTitle(store::debtKindText(kind));
    refr();
    selectOpeningRow();
}

documents::DebtRegisterView LoansShowPage::shownRegister() const
{
    // The grid's cells come from the same rows, so filter, order and currency view carry over.
    documents::DebtRegisterView view = documents::debtRegisterView(m_model->reg(), m_kind);
    // Group spaces are removed from the shown total, e.g. "1 250" becomes "1250".
    view.totalLine = QString(m_total->text()).remove(QChar(store::kGroupSpace)); // the document keeps plain amounts
    return view;
}

std::optional<QString> LoansShowPage::document(frame::DocumentUse use) const
{
    switch (use) {
    case frame::DocumentUse::Save:
        return documents::debtRegisterDocument(shownRegister(), documents::DebtDocument::Saved, m_frame.today());
    case frame::DocumentUse::Print:
        return documents::debtRegisterDocument(shownRegister(), documents::DebtDocument::Printed, m_frame.today());
    case frame::DocumentUse::FileMenu:
        return documents::fileMenuDocument(shownRegister(), m_frame.today());
    }
    // Reached only for a use value outside the three cases above.
    return std::nullopt;
}

QString LoansShowPage::csv() const
{
    return documents::debtRegisterCsv(shownRegister());
}

QString LoansShowPage::documentName() const
{
    return QStringLiteral("Долги (") + store::debtKindText(m_kind) + QLatin1Char(')');
}

void LoansShowPage::createRecord()
{
    // Only from Browsing; a request while a panel is open is ignored.
    if (!m_frame.database() || m_mode != Mode::Browsing)
        return;
    openEditor();
    // The account filter is locked while a panel is open, so a user's choice cannot reload the
    // grid under the debt being edited; closePanels unlocks it.
    m_accounts->setEnabled(false);
    m_mode = Mode::Editing;
    m_repayments->hide();
    m_editor->show();
    m_editor->startCreate();
}

void LoansShowPage::changeRecord()
{
    store::Database* db = m_frame.database();
    if (!db || m_mode != Mode::Browsing || m_model->rowCount() == 0)
        return;
    // The editor works on the debts' own amounts: the register shows them first.
    openEditor();
    m_accounts->setEnabled(false);
    m_mode = Mode::Editing;
    // A row without an id, or a debt that fails to load, closes the panel area again and returns
    // to Browsing.
    const std::optional<qint64> id = rowId(currentRow());
    std::optional<store::Debt> debt;
    if (id)
        debt = m_frame.actions().read([&] { return store::loadDebtForEdit(*db, *id); }).value_or(std::nullopt);
    if (!debt) {
        closePanels();
        return;
    }
    m_repayments->hide();
    m_editor->show();
    m_editor->startChange(*id, *debt);
}

void LoansShowPage::openRepayments()
{
    if (!m_frame.database() || m_mode != Mode::Browsing || m_model->rowCount() == 0)
        return;
    openEditor();
    m_accounts->setEnabled(false);
    m_mode = Mode::Repayments;
    const std::optional<qint64> id = rowId(currentRow());
    if (!id) {
        closePanels();
        return;
    }
    m_editor->hide();
    m_repayments->show();
    m_repayments->open(*id);
}

void LoansShowPage::deleteRecord()
{
    store::Database* db = m_frame.database();
    const int row = currentRow();
    const std::optional<qint64> id = rowId(row);
    if (!db || !id || m_mode != Mode::Browsing)
        return;
    const bool yes = m_frame.prompter().question(
        QStringLiteral("Подтверждение"),
        QStringLiteral(
            "При удалении этой записи, также удалятся все возвраты по этому долгу.\n\nЖелаете удалить запись?"));
    // Deletion runs only after a yes, and the grid reloads only when the run reports success;
    // selectRow(row) keeps the position, which now holds the next debt.
    if (yes && m_frame.actions().run(db, QStringLiteral("удаление долга"), [&] { store::deleteDebt(*db, *id); })) {
        refr();
        selectRow(row);
    }
    // Focus returns to the grid whether or not anything was deleted.
    grid()->setFocus();
}

void LoansShowPage::editorSaved(qint64 id)
{
    // The row is taken before closing and reloading, since refr replaces the model's rows.
    const int row = currentRow();
    closePanels();
    refr();
    // A debt of another account than the one chosen is not shown: the selection stays.
    selectSaved(id, row);
}

void LoansShowPage::closePanels()
{
    // From Browsing nothing happens, so a second call after the panels are closed does nothing.
    if (m_mode == Mode::Browsing)
        return;
    m_mode = Mode::Browsing;
    m_editor->hide();
    m_repayments->hide();
    m_accounts->setEnabled(true);
    closeEditor();
}

void LoansShowPage::repaymentsChanged()
{
    // The debt's Возвращено and Долг, at the same row position.
    const int row = currentRow();
    refr();
    selectRow(row);
}

void LoansShowPage::enter()
{
    switch (m_mode) {
    case Mode::Editing:
        m_editor->enter();
        break;
    case Mode::Repayments:
        m_repayments->enter();
        break;
    // In Browsing, Enter starts changing the current row's debt.
    case Mode::Browsing:
        changeRecord();
        break;
    }
}

void LoansShowPage::escape()
{
    // In Browsing, Esc does nothing.
    if (m_mode == Mode::Editing)
        m_editor->cancel();
    else if (m_mode == Mode::Repayments)
        m_repayments->escape();
}

} // namespace vx::pages
