/*
 * Builds the planning editor's form and moves a store::PlanEntry in and out of it. The constructor
 * lays out the type buttons, the four periodicity radio buttons, and the date, account, kind and
 * amount fields. It also ties each checked store field to its widget, so that a refused save puts
 * the focus there. startCreate and startChange first mark the panel as creating or changing,
 * because the title depends on that mode, and then fill the widgets. entry() reads the widgets
 * back, and ok() passes the entry to EditorPanel::save together with the check, create and change
 * steps.
 */
#include "pages/planning/plan_editor.h"

#include "controls/text_line.h"
#include "frame/frame.h"
#include "pages/register/editor_parts.h"
#include "store/kinds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx::pages {

using store::Periodicity;
using store::PlanType;

using namespace editor_parts;

namespace {

// Income plans take their kinds from the income book; every other type takes them from the expense
// book.
store::KindBook bookOf(PlanType type)
{
    return type == PlanType::Income ? store::KindBook::Income : store::KindBook::Expense;
}

} // namespace

PlanEditor::PlanEditor(frame::Frame& frame, QWidget* parent) : EditorPanel(frame, parent)
{
    QVBoxLayout* column = this->column();
    addTitle();
    column->addWidget(caption(QStringLiteral("Выберите периодичность занесения и введите необходимые данные:"),
                              QStringLiteral("Label5"), this));

    // The type and the periodicity side by side.
    QHBoxLayout* choices = addTypeButtons({QStringLiteral("Приход"), QStringLiteral("Расход")}, 0, [this](int i) {
        // The first caption is income, so index 0 means income and any other index means expense.
        chooseType(i == 0 ? PlanType::Income : PlanType::Expense);
    });
    choices->addSpacing(16);
    choices->addWidget(hintedCell("Picture17", "Периодичность", "Выберите периодичность занесения записи.", nullptr, this));
    const char* periods[] = {"Один раз", "Каждый день", "Каждую неделю", "Каждый месяц"};
    auto* periodGroup = new QButtonGroup(this);
    // Radio i stands for Periodicity(i + 1), and setPeriodicity and periodicity() rely on this
    // order. The names start at Option3 because the two type buttons are already Option1 and
    // Option2.
    for (int i = 0; i < 4; ++i) {
        m_periods[i] = new QRadioButton(QString::fromUtf8(periods[i]), this);
        m_periods[i]->setObjectName(QStringLiteral("Option%1").arg(i + 3));
        periodGroup->addButton(m_periods[i]);
        choices->addWidget(m_periods[i]);
    }
    m_periods[0]->setChecked(true);
    choices->addStretch();

    m_automatic = new QCheckBox(QStringLiteral("Заносить автоматически"), this);
    m_automatic->setObjectName(QStringLiteral("Check1"));
    // The box is hidden, but startCreate and startChange still set its state, and entry() writes
    // that state into the entry.
    m_automatic->hide();

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    column->addLayout(fields);
    placeCaption(fields, 0, 0, {"Picture3", "Дата", "Укажите дату занесения записи.", "Дата занесения:", "Label6"});
    m_date = datePicker(QStringLiteral("DTPicker1"), this);
    fields->addWidget(m_date, 0, 1);
    placeCaption(fields, 0, 2,
                 {"Picture9", "Счет", "Выберите счет на который необходимо заносить запись.", "Заносить на счет:",
                  "Label7"});
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(makeAccountChooser(QStringLiteral("Combo4"), this));
    accountRow->addWidget(makeBalanceLine(QStringLiteral("Label1"), this));
    accountRow->addStretch();
    fields->addLayout(accountRow, 0, 3);
    placeKindChooser(fields, 1, 0, "Picture12");
    kindChooser()->setMinimumWidth(160);
    placeAmount(fields, 1, 2, "Picture13", QStringLiteral("valuta1"));
    fields->setColumnStretch(3, 1);

    // When the store refuses a save for one of these fields, EditorPanel::save moves the focus to
    // the widget given here.
    focusOnRefusal(store::PlanField::Account, accountChooser());
    focusOnRefusal(store::PlanField::Amount, amount());
    focusOnRefusal(store::PlanField::Kind, kindChooser());

    addButtons();
    // Command7 and Command8: Enter and Esc anywhere in the panel.
    installEnterEscape(QStringLiteral("Command7"), QStringLiteral("Command8"));
}

void PlanEditor::startCreate()
{
    beginCreate();
    m_automatic->setChecked(false);
    setPeriodicity(Periodicity::Once);
    accountChooser()->setCurrentIndex(-1);
    // If the index was already -1, no currentIndexChanged fires, so the balance and sign are
    // refreshed by hand here.
    accountChosen();
    kindChooser()->setEditText(QString());
    chooseType(m_type); // the type stays as last used
    showTitle(QStringLiteral("Планирование")); // the page's title until a type is chosen
    m_date->setDate(frame().today());
    amount()->setText(QStringLiteral("0.00"));
    m_date->setFocus();
}

void PlanEditor::startChange(qint64 id, const store::PlanEntry& e)
{
    beginChange(id);
    chooseType(e.type);
    m_date->setDate(e.date);
    // findText gives -1 for an account that is not in the list, which leaves no account chosen.
    accountChooser()->setCurrentIndex(accountChooser()->findText(e.account, Qt::MatchExactly));
    accountChosen();
    kindChooser()->setEditText(e.kind);
    amount()->setMoney(e.amount);
    m_automatic->setChecked(e.automatic);
    setPeriodicity(e.periodicity);
    m_date->setFocus();
}

void PlanEditor::chooseType(PlanType type)
{
    m_type = type;
    checkType(type == PlanType::Income ? 0 : 1);
    showKinds(bookOf(type));
    showTitle(type == PlanType::Income ? QStringLiteral("Приход") : QStringLiteral("Расход"));
}

void PlanEditor::setPeriodicity(Periodicity p)
{
    // Radio i is Periodicity(i + 1), so p must lie between 1 and 4 or the index leaves the array.
    m_periods[int(p) - 1]->setChecked(true);
}

Periodicity PlanEditor::periodicity() const
{
    for (int i = 0; i < 4; ++i)
        if (m_periods[i]->isChecked())
            return Periodicity(i + 1);
    // This is reached only if no radio is checked; the group is exclusive and the first radio
    // starts checked.
    return Periodicity::Once;
}

store::PlanEntry PlanEditor::entry() const
{
    store::PlanEntry e;
    e.type = m_type;
    e.date = m_date->date();
    // chosenText gives an empty account when none is picked, even if the list has items.
    e.account = chosenText(accountChooser());
    e.kind = kindChooser()->currentText();
    e.amount = amount()->money();
    e.periodicity = periodicity();
    e.automatic = m_automatic->isChecked();
    return e;
}

void PlanEditor::ok()
{
    const store::PlanEntry e = entry();
    // The lambdas hold copies of e, so save checks and writes exactly what was read here. A change
    // returns the edited id, which stays the same. kindBook and kind let save offer, before
    // writing, to add the typed kind to that book.
    save({.check = [e](store::Database& db) { return refusal(store::checkPlan(db, e)); },
          .create = [e](store::Database& db) { return store::createPlan(db, e); },
          .created = QStringLiteral("создание плановой записи"),
          .change =
              [this, e](store::Database& db) {
                  store::changePlan(db, editingId(), e);
                  return editingId();
              },
          .changed = QStringLiteral("изменение плановой записи"),
          .kindBook = bookOf(e.type),
          .kind = e.kind});
}

} // namespace vx::pages
