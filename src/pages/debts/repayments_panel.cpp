/*
 * Lists one debt's repayments in a grid with a total line below, and swaps that list and its
 * command buttons for an inline editor when a repayment is created or changed. open stores the
 * debt id, hides the editor and reloads; refresh reads the repayments through the frame's action
 * runner and feeds the model, the total label and the editor's currency sign from one list. ok and
 * remove write through the action runner, reload, reselect a row and emit changed. m_changing and
 * m_editingId carry the mode and the row chosen by create or change over to ok, so they must be
 * set before the editor is shown.
 */
#include "pages/debts/repayments_panel.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/panels.h"
#include "controls/text_line.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "pages/debts/debt_model.h"
#include "pages/register/editor_panel.h"
#include "pages/register/editor_parts.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vx::pages {

using namespace editor_parts;

RepaymentsPanel::RepaymentsPanel(frame::Frame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_model(new RepaymentModel(this))
{
    setObjectName(QStringLiteral("return_view"));
    setAutoFillBackground(true);
    // The list and the editor share this fixed height; both are added with stretch 1, and
    // showEditor keeps only one of them visible at a time.
    setFixedHeight(196);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(4);
    QLabel* title = titleStrip(QStringLiteral("Label2"), this);
    title->setText(QStringLiteral("Возвраты"));
    column->addWidget(title);

    // The list.
    m_list = new QWidget(this);
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    m_grid = new controls::Grid(m_list);
    m_grid->setObjectName(QStringLiteral("Grid2"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(21);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Hides every model column numbered from Id to DebtId inclusive, so this loop depends on those
    // columns being numbered consecutively in RepaymentModel.
    for (int c = RepaymentModel::Id; c <= RepaymentModel::DebtId; ++c)
        m_grid->setColumnHidden(c, true);
    m_grid->horizontalHeader()->resizeSection(RepaymentModel::Date, 80);
    m_grid->horizontalHeader()->resizeSection(RepaymentModel::Amount, 120);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The filter catches Insert and Delete on the grid; see eventFilter below.
    m_grid->installEventFilter(this);
    // A double-click does the same as the Изменить button.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { change(); });
    m_norec = controls::makeNoRecordsPanel(m_list);
    m_norec->setObjectName(QStringLiteral("norec2"));
    // The grid and the no-records panel share one layout cell, so the panel sits centred over the
    // empty grid; refresh raises it whenever it is shown.
    auto* cell = new QGridLayout;
    cell->addWidget(m_grid, 0, 0);
    cell->addWidget(m_norec, 0, 0, Qt::AlignCenter);
    listColumn->addLayout(cell, 1);
    m_total = new QLabel(QStringLiteral("Сумма: "), m_list);
    m_total->setTextFormat(Qt::PlainText); // carries the currency sign the user typed
    m_total->setObjectName(QStringLiteral("Label15"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setFrameShape(QFrame::Panel);
    m_total->setFrameShadow(QFrame::Sunken);
    listColumn->addWidget(m_total);
    column->addWidget(m_list, 1);

    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->addStretch();
    // Each entry maps a button caption and object name to a member slot. The buttons are added in
    // this order after a stretch, so they line up at the right edge.
    const struct {
        const char* caption;
        const char* name;
        void (RepaymentsPanel::*slot)();
    } commands[] = {{"Создать", "Command10", &RepaymentsPanel::create},
                    {"Изменить", "Command9", &RepaymentsPanel::change},
                    {"Удалить", "Command7", &RepaymentsPanel::remove},
                    {"Закрыть", "Command8", &RepaymentsPanel::closePanel}};
    for (const auto& c : commands) {
        auto* b = new controls::Button(QString::fromUtf8(c.caption), m_buttons);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setMinimumWidth(84);
        buttons->addWidget(b);
        connect(b, &controls::Button::Click, this, c.slot);
    }
    column->addWidget(m_buttons);

    // The editor.
    m_editor = new QWidget(this);
    m_editor->setObjectName(QStringLiteral("Picture5"));
    auto* editorColumn = new QVBoxLayout(m_editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    m_editorTitle = titleStrip(QStringLiteral("Label4"), m_editor);
    editorColumn->addWidget(m_editorTitle);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    editorColumn->addLayout(fields);
    fields->addWidget(caption(QStringLiteral("Введите необходимые данные:"), QStringLiteral("Label3"), m_editor), 0, 0,
                      1, 3);
    placeCaption(fields, 1, 0, "Picture12", "Дата", "В этом поле Вам необходимо указать дату возврата.",
                 "Дата:", "Label5");
    m_date = datePicker(QStringLiteral("DTPicker3"), m_editor);
    fields->addWidget(m_date, 1, 1);
    placeCaption(fields, 2, 0, "Picture13", "Сумма", "В это поле Вам необходимо ввести сумму возврата.",
                 "Сумма:", "Label6");
    const AmountRow amountRow = amountWithSign(QStringLiteral("TextLineDecimal2"), QStringLiteral("valuta1"), m_editor);
    m_amount = amountRow.field;
    m_sign = amountRow.sign;
    fields->addLayout(amountRow.row, 2, 1);
    fields->setColumnStretch(2, 1);
    const auto editorButtons = editor_panel::addRuleAndButtons(
        editorColumn, m_editor, {QStringLiteral("Frame1"), QStringLiteral("Command11"), QStringLiteral("Command12")},
        0);
    auto* okButton = editorButtons.ok;
    // m_cancel is kept so that enter() can tell whether Enter was pressed with focus on Cancel.
    auto* cancelButton = m_cancel = editorButtons.cancel;
    editorColumn->addStretch();
    connect(okButton, &controls::Button::Click, this, &RepaymentsPanel::ok);
    connect(cancelButton, &controls::Button::Click, this, &RepaymentsPanel::cancel);
    column->addWidget(m_editor, 1);
    // The editor starts hidden, and isEditing reads its visibility.
    m_editor->hide();
}

bool RepaymentsPanel::isEditing() const
{
    // isVisibleTo(this) rather than isVisible(), so the answer does not depend on whether the
    // panel itself is on screen.
    return m_editor->isVisibleTo(this);
}

QString RepaymentsPanel::title() const
{
    return m_editorTitle->text();
}

void RepaymentsPanel::open(qint64 debtId)
{
    m_debtId = debtId;
    // Hiding the editor first drops any half-filled editor left over from a previous debt. The
    // last row is then selected: with 3 repayments that is row 2, and with none selectRow does
    // nothing.
    showEditor(false);
    refresh();
    selectRow(m_model->rowCount() - 1);
    m_grid->setFocus();
}

void RepaymentsPanel::refresh()
{
    store::RepaymentList list;
    // Without a database, or when the read fails (value_or), the list stays empty. The total, the
    // sign and the model are then reset from that empty list, and the no-records panel shows.
    if (store::Database* db = m_frame.database())
        list = m_frame.actions().read([&] { return store::loadRepayments(*db, m_debtId); }).value_or(store::RepaymentList());
    m_total->setText(list.totalLine());
    // The debt's currency sign goes to the editor's sign label beside the amount field.
    m_sign->setText(list.sign);
    m_model->setList(m_debtId, std::move(list));
    m_norec->setVisible(m_model->rowCount() == 0);
    // The panel shares the grid's cell, so it must be raised to be drawn above the grid.
    if (m_norec->isVisible())
        m_norec->raise();
}

int RepaymentsPanel::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RepaymentsPanel::selectRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // Keeps the row in range. If the last of 4 rows (row 3) was deleted, 3 rows remain and row 3
    // becomes row 2; a row of -1 becomes 0.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    const QModelIndex index = m_model->index(row, RepaymentModel::Date);
    // Selects the whole row and makes it current, because currentRow reads the current index.
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

void RepaymentsPanel::showEditor(bool shown)
{
    m_editor->setVisible(shown);
    m_list->setVisible(!shown);
    m_buttons->setVisible(!shown);
}

void RepaymentsPanel::create()
{
    // With m_changing false, ok creates a new row and passes no existing id to excessAfter.
    m_changing = false;
    m_editingId = 0;
    m_editorTitle->setText(QStringLiteral("Создать запись"));
    m_date->setDate(m_frame.today());
    m_amount->setText(QStringLiteral("0.00"));
    showEditor(true);
    m_date->setFocus();
}

void RepaymentsPanel::change()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The grid's row number indexes list().rows directly.
    const store::Repayment& r = m_model->list().rows[size_t(row)];
    m_changing = true;
    m_editingId = r.id;
    m_editorTitle->setText(QStringLiteral("Изменить запись"));
    m_date->setDate(r.date);
    m_amount->setMoney(r.amount);
    showEditor(true);
    m_date->setFocus();
}

void RepaymentsPanel::ok()
{
    store::Database* db = m_frame.database();
    // Without a database nothing happens and the editor stays open.
    if (!db)
        return;
    const QDate date = m_date->date();
    const store::Money amount = m_amount->money();
    // A non-empty result is the reason the amount is refused; the editor stays open with focus on
    // the amount.
    if (const auto message = store::checkRepayment(amount, m_changing)) {
        m_frame.prompter().message(store::kAttentionTitle, *message);
        m_amount->setFocus();
        return;
    }
    // Repaying more than was lent stays possible (interest), but never unnoticed.
    const store::RepaymentList& list = m_model->list();
    if (const auto excess = list.excessAfter(amount, m_changing ? std::optional<qint64>(m_editingId) : std::nullopt)) {
        // Uses the plain amount when the list has no sign. A full stop is added only when the text
        // lacks one, so "50.00" becomes "50.00." before "Записать возврат?" is appended.
        QString over = list.sign.isEmpty() ? excess->text() : excess->withSign(list.sign);
        if (!over.endsWith(QLatin1Char('.'))) // "руб." ends the sentence itself
            over += QLatin1Char('.');
        // Declining writes nothing and returns the user to the amount field.
        if (!m_frame.prompter().question(QStringLiteral("Подтверждение"),
                                         QStringLiteral("Сумма возвратов превысит сумму долга на %1 Записать возврат?")
                                             .arg(over))) {
            m_amount->setFocus();
            return;
        }
    }
    // For a change, id stays the edited row's id; for a create, the lambda replaces it with the
    // new row's id. Either way the reselect after refresh finds the written row.
    qint64 id = m_editingId;
    const QString actionName = m_changing ? QStringLiteral("изменение возврата") : QStringLiteral("создание возврата");
    const bool written = m_frame.actions().run(db, actionName, [&] {
        if (m_changing)
            store::changeRepayment(*db, m_editingId, date, amount);
        else
            id = store::createRepayment(*db, m_debtId, date, amount);
    });
    // A failed write leaves the editor open and the list as it was.
    if (!written)
        return;
    // Refresh comes before the reselect, so indexOf searches the reloaded list. changed is emitted
    // last, so the page sees the write already listed.
    refresh();
    showEditor(false);
    if (const auto row = m_model->list().indexOf(id))
        selectRow(int(*row));
    Q_EMIT changed();
    m_grid->setFocus();
}

void RepaymentsPanel::cancel()
{
    showEditor(false);
    m_grid->setFocus();
}

void RepaymentsPanel::remove()
{
    const int row = currentRow();
    store::Database* db = m_frame.database();
    if (row < 0 || !db) {
        m_grid->setFocus();
        return;
    }
    // The id is taken before the confirmation dialog, while the row still matches the list.
    const qint64 id = m_model->list().rows[size_t(row)].id;
    // The && short-circuits: the delete runs only after the user confirms, and the reload only
    // after the delete succeeds.
    if (m_frame.prompter().question(QStringLiteral("Подтверждение"), QStringLiteral("Желаете удалить запись?")) &&
        m_frame.actions().run(db, QStringLiteral("удаление возврата"), [&] { store::deleteRepayment(*db, id); })) {
        refresh();
        showEditor(false);
        // Stays at the same position; selectRow's clamp moves the selection up when the last row
        // was deleted.
        selectRow(row);
        Q_EMIT changed();
    }
    m_grid->setFocus();
}

void RepaymentsPanel::closePanel()
{
    showEditor(false);
    Q_EMIT closed();
}

void RepaymentsPanel::enter()
{
    // In the editor, Enter on a focused Cancel cancels, and anywhere else it saves. In the list,
    // Enter opens the current row for change.
    if (isEditing() && m_cancel->hasFocus())
        cancel();
    else if (isEditing())
        ok();
    else
        change();
}

void RepaymentsPanel::escape()
{
    // The first Esc closes the editor, and a second closes the panel.
    if (isEditing())
        cancel();
    else
        closePanel();
}

bool RepaymentsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are handled. Returning true keeps the grid from also handling
    // Insert and Delete; every other event goes to the base class.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert) {
            create();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            remove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::pages
