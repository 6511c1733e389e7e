/*
 * Shows one month's budget: a row per kind with its limit, what was spent and the share, with
 * month navigation, a currency choice and a panel for adding a limit to a kind. Every change (an
 * edited limit, a new or removed limit, copying the previous month, filling by the average) is a
 * store call made through the frame's action runner, and then refr loads the whole BudgetView for
 * the month and currency again. The month and currency shown last are kept in a function-local
 * static with the database path, so a new page on the same file opens where the last one stopped.
 * Limit edits reach the page as limitEdited and are written later in a queued call, after the grid
 * has closed its editor.
 */
#include "pages/budget/budget_page.h"

#include "controls/button.h"
#include "controls/date_picker.h"
#include "controls/grid.h"
#include "controls/panels.h"
#include "controls/text_line.h"
#include "documents/budget_document.h"
#include "file/database.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"
#include "frame/prompter.h"
#include "pages/budget/budget_model.h"
#include "pages/page_layout.h"
#include "store/kinds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx::pages {

using store::MoneySide;

namespace {
// What the page showed last, for the file it showed it of.
struct Shown {
    QString path;
    QDate month;
    qint64 currency = 0;
};
// One instance per process, shared by every budget page made.
Shown& shown()
{
    static Shown s;
    return s;
}
} // namespace

BudgetPage::BudgetPage(frame::Frame& frame, QWidget* parent) : Page(frame, parent)
{
    setObjectName(QStringLiteral("budget"));
    setWindowTitle(QStringLiteral("Бюджет"));
    QHBoxLayout* row = pageRow(this);
    m_menu = recordMenu(frame, QStringLiteral("Лимит"), this);
    m_menu->item(MenuAdd)->setText(QStringLiteral("Добавить вид"));
    m_menu->addHeading(QStringLiteral("Месяц"));
    // These two items are handled as MenuCopy and MenuAverage in the triggered switch below.
    m_menu->addItem(QStringLiteral("Скопировать с прошлого месяца"));
    m_menu->addItem(QStringLiteral("Заполнить по среднему за 3 месяца"));
    m_menu->addHeading(QStringLiteral("Валюта:"));
    m_currency = new QComboBox(m_menu);
    m_currency->setObjectName(QStringLiteral("Combo3"));
    m_menu->addWidget(m_currency);
    m_menu->addStretch();
    row->addWidget(m_menu);

    QVBoxLayout* col = contentColumn(row, this);
    QWidget* content = col->parentWidget();
    auto* monthRow = new QHBoxLayout;
    auto* previous = new controls::Button(QStringLiteral("<"), content);
    previous->setObjectName(QStringLiteral("Command1"));
    previous->setToolTip(QStringLiteral("Предыдущий месяц"));
    m_monthLabel = boldLabel(QString(), "Label1", content);
    m_monthLabel->setMinimumWidth(140);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    auto* next = new controls::Button(QStringLiteral(">"), content);
    next->setObjectName(QStringLiteral("Command2"));
    next->setToolTip(QStringLiteral("Следующий месяц"));
    m_picker = new controls::DatePicker(content);
    m_picker->setObjectName(QStringLiteral("DTPicker1"));
    monthRow->addWidget(previous);
    monthRow->addWidget(m_monthLabel);
    monthRow->addWidget(next);
    monthRow->addSpacing(12);
    monthRow->addWidget(m_picker);
    monthRow->addStretch();
    col->addLayout(monthRow);

    m_grid = new controls::Grid(content);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_model = new BudgetModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new BudgetDelegate(m_grid));
    // Editing opens on a double-click or the edit key; only the limit column actually gets an
    // editor.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(BudgetModel::Kind, QHeaderView::Stretch);
    col->addWidget(m_grid, 1);
    // The no-records panel sits over the grid; refr shows or hides it and resizes it to match the
    // grid.
    m_empty = controls::makeNoRecordsPanel(m_grid);
    m_totals = plainLabel(QString(), "Label12", content);
    m_totals->setWordWrap(true);
    col->addWidget(m_totals);

    m_panel = new QWidget(content);
    m_panel->setObjectName(QStringLiteral("new_record"));
    auto* panelRow = new QHBoxLayout(m_panel);
    m_side = new QComboBox(m_panel);
    m_side->setObjectName(QStringLiteral("Combo1"));
    m_side->addItems({QStringLiteral("Расход"), QStringLiteral("Доход")});
    m_kind = new QComboBox(m_panel);
    m_kind->setObjectName(QStringLiteral("Combo2"));
    m_kind->setMinimumWidth(180);
    m_amount = new controls::TextLineDecimal(m_panel);
    m_amount->setObjectName(QStringLiteral("TextLineDecimal1"));
    m_amount->setMinimumWidth(100);
    auto* ok = new controls::Button(QStringLiteral("OK"), m_panel);
    ok->setObjectName(QStringLiteral("Command5"));
    auto* cancel = new controls::Button(QStringLiteral("Отмена"), m_panel);
    cancel->setObjectName(QStringLiteral("Command4"));
    panelRow->addWidget(plainLabel(QStringLiteral("Тип:"), "Label4", m_panel));
    panelRow->addWidget(m_side);
    panelRow->addWidget(plainLabel(QStringLiteral("Вид:"), "Label9", m_panel));
    panelRow->addWidget(m_kind, 1);
    panelRow->addWidget(plainLabel(QStringLiteral("Лимит:"), "Label5", m_panel));
    panelRow->addWidget(m_amount);
    panelRow->addWidget(ok);
    panelRow->addWidget(cancel);
    col->addWidget(m_panel);
    // The new-limit panel stays hidden until addKind opens it.
    m_panel->hide();

    connect(m_menu, &frame::LeftMenu::triggered, this, [this](int index) {
        switch (index) {
        case MenuAdd: addKind(); break;
        case MenuChange: changeSelected(); break;
        case MenuRemove: removeSelected(); break;
        case MenuSaveHtml: exportFromMenu(false); break;
        case MenuPrint: exportFromMenu(true); break;
        case MenuCopy: copyPrevious(); break;
        case MenuAverage: fillAverage(); break;
        default: break;
        }
    });
    connect(previous, &controls::Button::Click, this, [this] { showMonth(m_month.addMonths(-1)); });
    connect(next, &controls::Button::Click, this, [this] { showMonth(m_month.addMonths(1)); });
    connect(m_picker, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // A date in the month already shown changes nothing; only a different month reloads.
        if (store::budgetMonth(d) != m_month)
            showMonth(d);
    });
    // activated fires only when the user chooses, so filling the combo in the constructor does not
    // reload anything.
    connect(m_currency, &QComboBox::activated, this, [this] { refr(); });
    connect(m_model, &BudgetModel::limitEdited, this, [this](int r, store::Money amount) { setLimit(r, amount); });
    connect(m_side, &QComboBox::currentIndexChanged, this, [this] { showKinds(); });
    connect(ok, &controls::Button::Click, this, [this] { saveNewKind(); });
    connect(cancel, &controls::Button::Click, this, [this] { closePanel(); });
    // Insert and Delete act only while the grid itself has focus.
    for (auto [key, slot] : {std::pair{QKeySequence(Qt::Key_Insert), &BudgetPage::addKind},
                             std::pair{QKeySequence(Qt::Key_Delete), &BudgetPage::removeSelected}}) {
        auto* s = new QShortcut(key, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(s, &QShortcut::activated, this, slot);
    }
    // Return, Enter and Escape act while the panel or any of its children has focus.
    for (auto [key, slot] : {std::pair{QKeySequence(Qt::Key_Return), &BudgetPage::saveNewKind},
                             std::pair{QKeySequence(Qt::Key_Enter), &BudgetPage::saveNewKind},
                             std::pair{QKeySequence(Qt::Key_Escape), &BudgetPage::closePanel}}) {
        auto* s = new QShortcut(key, m_panel, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    }

    store::Database* db = m_frame.database();
    const bool same = db && shown().path == db->path();
    // The remembered month is used only for the same file and only if it is valid; otherwise the
    // page opens on today's month.
    m_month = same && shown().month.isValid() ? shown().month : store::budgetMonth(m_frame.today());
    if (db)
        m_frame.actions().run(nullptr, [&] {
            // Each currency's id is stored as the item data, which chosenCurrency reads back.
            for (const store::Currency& c : store::listCurrencies(*db))
                m_currency->addItem(c.name, c.id);
        });
    if (same)
        m_currency->setCurrentIndex(std::max(0, m_currency->findData(shown().currency)));
    refr();
}

const store::BudgetView& BudgetPage::view() const
{
    return m_model->view();
}

qint64 BudgetPage::chosenCurrency() const
{
    // Gives 0 when nothing is chosen, which is why the writes below fall back to the view's
    // currency.
    return m_currency->currentData().toLongLong();
}

int BudgetPage::selectedRow() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // -1 means no row is selected; with a selection, the first selected row is used.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void BudgetPage::showMonth(const QDate& month)
{
    m_month = store::budgetMonth(month);
    refr();
}

void BudgetPage::refr()
{
    // SaveHtml and Print are enabled and SaveBmp is disabled.
    for (frame::Command c : {frame::Command::SaveHtml, frame::Command::Print, frame::Command::SaveBmp})
        m_frame.setCommandEnabled(c, c != frame::Command::SaveBmp);
    m_monthLabel->setText(documents::budgetMonthText(m_month));
    {
        // The blocker keeps setDate from firing dateChanged, which would otherwise call showMonth
        // and then refr from inside refr.
        const QSignalBlocker block(m_picker);
        if (store::budgetMonth(m_picker->date()) != m_month)
            m_picker->setDate(m_month);
    }
    store::Database* db = m_frame.database();
    if (!db)
        return;
    // The month and currency are recorded before loading, so they are kept even if the load fails.
    shown() = {db->path(), m_month, chosenCurrency()};
    const int keep = std::max(0, selectedRow());
    store::BudgetView loaded;
    // If the load fails, the grid keeps the view it had.
    if (!m_frame.actions().run(nullptr, [&] { loaded = store::loadBudget(*db, m_month, chosenCurrency()); }))
        return;
    m_model->reset(std::move(loaded));
    m_empty->setVisible(m_model->rowCount() == 0);
    m_empty->resize(m_grid->size());
    m_totals->setText(documents::budgetTotalLines(view()).join(QLatin1Char('\n')));
    if (m_model->rowCount() > 0)
        m_grid->selectRow(std::min(keep, m_model->rowCount() - 1));
}

void BudgetPage::setLimit(int row, store::Money amount)
{
    store::Database* db = m_frame.database();
    if (!db || row < 0 || row >= m_model->rowCount())
        return;
    // Copied, because refr will reset the model before the queued write runs.
    const store::BudgetRow r = m_model->rowAt(row);
    const QDate month = m_month;
    // With no currency chosen, the limit is written in the currency the view was loaded in.
    const qint64 currency = chosenCurrency() ? chosenCurrency() : view().currency.id;
    // Deferred: the grid is still closing its editor.
    QMetaObject::invokeMethod(this, [this, db, r, month, amount, currency] {
        m_frame.actions().run(db, QStringLiteral("изменение лимита"),
                              [&] { store::setLimit(*db, month, r.side, r.kind, amount, currency); });
        refr();
    }, Qt::QueuedConnection);
}

void BudgetPage::addKind()
{
    if (!m_frame.database())
        return;
    m_panel->show();
    showKinds();
    // A new limit starts at zero.
    m_amount->setText(QStringLiteral("0.00"));
    m_kind->setFocus();
}

void BudgetPage::showKinds()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    // Index 1 of the side combo is the income item, so it lists income kinds; index 0 lists
    // expense kinds.
    const store::KindBook book = m_side->currentIndex() == 1 ? store::KindBook::Income : store::KindBook::Expense;
    m_kind->clear();
    m_frame.actions().run(nullptr, [&] {
        for (const store::Kind& k : store::listKinds(*db, book))
            m_kind->addItem(k.name);
    });
}

void BudgetPage::closePanel()
{
    m_panel->hide();
    m_grid->setFocus();
}

void BudgetPage::saveNewKind()
{
    store::Database* db = m_frame.database();
    // The Return and Enter shortcuts do nothing while the panel is hidden.
    if (!db || !m_panel->isVisible())
        return;
    if (m_kind->currentText().trimmed().isEmpty()) {
        m_frame.prompter().message(store::kAttentionTitle, QStringLiteral("Выберите вид из справочника."));
        m_kind->setFocus();
        return;
    }
    const MoneySide side = m_side->currentIndex() == 1 ? MoneySide::Income : MoneySide::Expense;
    const QString kind = m_kind->currentText();
    const store::Money amount = m_amount->money();
    const qint64 currency = chosenCurrency() ? chosenCurrency() : view().currency.id;
    // If the write fails, the panel stays open with what was typed.
    if (!m_frame.actions().run(db, QStringLiteral("добавление лимита"),
                               [&] { store::setLimit(*db, m_month, side, kind, amount, currency); }))
        return;
    closePanel();
    refr();
    // After the reload, the row with the new limit's side and kind is selected; the loop does not
    // stop, so the last match wins.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->rowAt(r).side == side && m_model->rowAt(r).kind == kind)
            m_grid->selectRow(r);
}

void BudgetPage::changeSelected()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    // Changing a limit opens the limit cell's editor, the same path as a double-click.
    const QModelIndex cell = m_model->index(r, BudgetModel::Limit);
    m_grid->setCurrentIndex(cell);
    m_grid->edit(cell);
}

void BudgetPage::removeSelected()
{
    store::Database* db = m_frame.database();
    const int r = selectedRow();
    if (!db || r < 0)
        return;
    const store::BudgetRow row = m_model->rowAt(r);
    // A row with no limit only shows that kind's entries, so there is nothing to remove.
    if (!row.limitId) {
        m_frame.prompter().message(store::kAttentionTitle,
                                   QStringLiteral("У вида \"%1\" нет лимита на этот месяц: строка показывает его записи.")
                                       .arg(row.kind));
        return;
    }
    if (!m_frame.prompter().question(QStringLiteral("Подтверждение"), QStringLiteral("Желаете удалить запись?")))
        return;
    // The month is reloaded whether or not the removal succeeded.
    m_frame.actions().run(db, QStringLiteral("удаление лимита"), [&] { store::removeLimit(*db, row.limitId); });
    refr();
}

void BudgetPage::copyPrevious()
{
    if (store::Database* db = m_frame.database()) {
        m_frame.actions().run(db, QStringLiteral("копирование бюджета"), [&] { store::copyPreviousMonth(*db, m_month); });
        refr();
    }
}

void BudgetPage::fillAverage()
{
    if (store::Database* db = m_frame.database()) {
        // Filling by the average uses the same currency fallback as the limit writes.
        const qint64 currency = chosenCurrency() ? chosenCurrency() : view().currency.id;
        m_frame.actions().run(db, QStringLiteral("заполнение бюджета"),
                              [&] { store::fillByAverage(*db, m_month, currency); });
        refr();
    }
}

std::optional<QString> BudgetPage::document(frame::DocumentUse) const
{
    if (!m_frame.database())
        return std::nullopt;
    // The document is built from the view already loaded, in the chosen currency, without reading
    // again.
    return documents::budgetDocument(view(), m_frame.today());
}

bool BudgetPage::hasCsv() const
{
    // CSV is offered whenever a file is open, even for a month with no rows.
    return m_frame.database() != nullptr;
}

QString BudgetPage::csv() const
{
    return documents::budgetCsv(view());
}

QString BudgetPage::documentName() const
{
    return QStringLiteral("Бюджет ") + documents::budgetMonthText(m_month);
}

} // namespace vx::pages
