#include "pages/planning/plan_editor.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "pages/register/editor_panel.h"
#include "pages/register/editor_parts.h"
#include "store/error.h"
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

// The "?" picture with its hint, and the field's caption beside it.
QWidget* hinted(const char* picture, const char* hintTitle, const char* hintText, const QString& text,
                const QString& name, QWidget* parent)
{
    return hintedCell(picture, hintTitle, hintText, text.isEmpty() ? nullptr : caption(text, name, parent), parent);
}

store::KindBook bookOf(PlanType type)
{
    return type == PlanType::Income ? store::KindBook::Income : store::KindBook::Expense;
}

} // namespace

PlanEditor::PlanEditor(frame::Frame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("new_record"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(6);

    m_title = titleStrip(QStringLiteral("Label3"), this);
    column->addWidget(m_title);
    column->addWidget(caption(QStringLiteral("Выберите периодичность занесения и введите необходимые данные:"),
                              QStringLiteral("Label5"), this));

    // The type and the periodicity side by side.
    auto* choices = new QHBoxLayout;
    choices->setSpacing(4);
    choices->addWidget(caption(QStringLiteral("Выберите тип записи:"), QStringLiteral("Label4"), this));
    m_income = typeOption(QStringLiteral("Приход"), QStringLiteral("Option1"), this);
    m_expense = typeOption(QStringLiteral("Расход"), QStringLiteral("Option2"), this);
    auto* types = new QButtonGroup(this);
    for (QPushButton* b : {m_income, m_expense}) {
        types->addButton(b);
        choices->addWidget(b);
    }
    m_income->setChecked(true);
    connect(m_income, &QPushButton::clicked, this, [this] { chooseType(PlanType::Income); });
    connect(m_expense, &QPushButton::clicked, this, [this] { chooseType(PlanType::Expense); });
    choices->addSpacing(16);
    choices->addWidget(hinted("Picture17", "Периодичность", "Выберите периодичность занесения записи.", QString(),
                              QString(), this));
    const char* periods[] = {"Один раз", "Каждый день", "Каждую неделю", "Каждый месяц"};
    auto* periodGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_periods[i] = new QRadioButton(QString::fromUtf8(periods[i]), this);
        m_periods[i]->setObjectName(QStringLiteral("Option%1").arg(i + 3));
        periodGroup->addButton(m_periods[i]);
        choices->addWidget(m_periods[i]);
    }
    m_periods[0]->setChecked(true);
    choices->addStretch();
    column->addLayout(choices);

    m_automatic = new QCheckBox(QStringLiteral("Заносить автоматически"), this);
    m_automatic->setObjectName(QStringLiteral("Check1"));
    m_automatic->hide();

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->addWidget(hinted("Picture3", "Дата", "Укажите дату занесения записи.", QStringLiteral("Дата занесения:"),
                             QStringLiteral("Label6"), this),
                      0, 0);
    m_date = datePicker(QStringLiteral("DTPicker1"), this);
    fields->addWidget(m_date, 0, 1);
    fields->addWidget(hinted("Picture9", "Счет", "Выберите счет на который необходимо заносить запись.",
                             QStringLiteral("Заносить на счет:"), QStringLiteral("Label7"), this),
                      0, 2);
    auto* accountRow = new QHBoxLayout;
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("Combo4"));
    m_account->setMinimumWidth(130);
    m_balance = caption(QString(), QStringLiteral("Label1"), this);
    accountRow->addWidget(m_account);
    accountRow->addWidget(m_balance);
    accountRow->addStretch();
    fields->addLayout(accountRow, 0, 3);
    fields->addWidget(hinted("Picture12", "Вид",
                             "Здесь Вам необходимо выбрать вид прихода/расхода или ввести новый. Виды "
                             "приходов/расходов Вы можете отредактировать в справочнике.",
                             QStringLiteral("Вид:"), QStringLiteral("Label9"), this),
                      1, 0);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("Combo2"));
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->setMaxVisibleItems(16);
    m_kind->setMinimumWidth(160);
    fields->addWidget(m_kind, 1, 1);
    fields->addWidget(hinted("Picture13", "Сумма", "Укажите сумму прихода/расхода.", QStringLiteral("Сумма:"),
                             QStringLiteral("Label8"), this),
                      1, 2);
    auto* amountRow = new QHBoxLayout;
    m_amount = amountField(QStringLiteral("TextLineDecimal1"), this);
    m_sign = caption(QString(), QStringLiteral("valuta1"), this);
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_sign);
    amountRow->addStretch();
    fields->addLayout(amountRow, 1, 3);
    fields->setColumnStretch(3, 1);
    column->addLayout(fields);
    connect(m_account, &QComboBox::currentIndexChanged, this, &PlanEditor::accountChosen);

    const auto buttons = editor_panel::addRuleAndButtons(
        column, this, {QStringLiteral("Frame4"), QStringLiteral("Command5"), QStringLiteral("Command4")});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &controls::Button::Click, this, &PlanEditor::ok);
    connect(m_cancel, &controls::Button::Click, this, &PlanEditor::cancel);
    // Command7 and Command8: Enter and Esc anywhere in the panel.
    editor_panel::installEnterEscape(this, QStringLiteral("Command7"), QStringLiteral("Command8"), m_cancel,
                                     [this] { ok(); }, [this] { cancel(); });
}

void PlanEditor::setAccounts(const QStringList& names)
{
    m_account->clear();
    m_account->addItems(names);
    m_account->setCurrentIndex(-1);
}

QString PlanEditor::title() const
{
    return m_title->text();
}

void PlanEditor::updateTitle()
{
    m_title->setText((m_changing ? QStringLiteral("Изменить запись - ") : QStringLiteral("Создать запись - ")) +
                     (m_type == PlanType::Income ? QStringLiteral("Приход") : QStringLiteral("Расход")));
}

void PlanEditor::startCreate()
{
    m_changing = false;
    m_editingId = 0;
    m_automatic->setChecked(false);
    setPeriodicity(Periodicity::Once);
    m_account->setCurrentIndex(-1);
    accountChosen();
    m_kind->setEditText(QString());
    chooseType(m_type); // the type stays as last used
    m_date->setDate(m_frame.today());
    m_amount->setText(QStringLiteral("0.00"));
    m_date->setFocus();
}

void PlanEditor::startChange(qint64 id, const store::PlanEntry& e)
{
    m_changing = true;
    m_editingId = id;
    chooseType(e.type);
    m_date->setDate(e.date);
    m_account->setCurrentIndex(m_account->findText(e.account, Qt::MatchExactly));
    accountChosen();
    m_kind->setEditText(e.kind);
    m_amount->setMoney(e.amount);
    m_automatic->setChecked(e.automatic);
    setPeriodicity(e.periodicity);
    m_date->setFocus();
}

void PlanEditor::chooseType(PlanType type)
{
    m_type = type;
    (type == PlanType::Income ? m_income : m_expense)->setChecked(true);
    reloadKinds();
    updateTitle();
}

void PlanEditor::reloadKinds()
{
    // The typed kind stays when the list changes under it.
    const QString kind = m_kind->currentText();
    std::vector<store::Kind> kinds;
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] { kinds = store::listKinds(*db, bookOf(m_type)); });
    m_kind->clear();
    for (const store::Kind& k : kinds)
        m_kind->addItem(k.name);
    m_kind->setEditText(kind);
}

void PlanEditor::accountChosen()
{
    QString line;
    QString sign;
    store::Database* db = m_frame.database();
    if (db && m_account->currentIndex() >= 0) {
        const QString name = m_account->currentText();
        m_frame.actions().run(nullptr, [&] {
            line = store::balanceLine(*db, name);
            sign = store::accountSign(*db, name);
        });
    }
    m_balance->setText(line);
    m_sign->setText(sign);
}

void PlanEditor::setPeriodicity(Periodicity p)
{
    m_periods[int(p) - 1]->setChecked(true);
}

Periodicity PlanEditor::periodicity() const
{
    for (int i = 0; i < 4; ++i)
        if (m_periods[i]->isChecked())
            return Periodicity(i + 1);
    return Periodicity::Once;
}

store::PlanEntry PlanEditor::entry() const
{
    store::PlanEntry e;
    e.type = m_type;
    e.date = m_date->date();
    e.account = m_account->currentIndex() >= 0 ? m_account->currentText() : QString();
    e.kind = m_kind->currentText();
    e.amount = m_amount->money();
    e.periodicity = periodicity();
    e.automatic = m_automatic->isChecked();
    return e;
}

void PlanEditor::focusField(store::PlanField field)
{
    switch (field) {
    case store::PlanField::Account:
        m_account->setFocus();
        break;
    case store::PlanField::Amount:
        m_amount->setFocus();
        break;
    case store::PlanField::Kind:
        m_kind->setFocus();
        break;
    }
}

bool PlanEditor::wantsNewKind(const store::PlanEntry& e)
{
    return editor_parts::offerNewKind(m_frame, bookOf(e.type), e.kind);
}

void PlanEditor::ok()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    const store::PlanEntry e = entry();
    std::optional<store::PlanProblem> problem;
    if (!m_frame.actions().run(nullptr, [&] { problem = store::checkPlan(*db, e); }))
        return;
    if (problem) {
        m_frame.prompter().message(store::kAttentionTitle, problem->message);
        focusField(problem->field);
        return;
    }
    const bool addKind = wantsNewKind(e);
    qint64 id = m_editingId;
    const QString actionName = m_changing ? QStringLiteral("изменение плановой записи") : QStringLiteral("создание плановой записи");
    const bool written = m_frame.actions().run(db, actionName, [&] {
        if (addKind)
            store::spradd(*db, bookOf(e.type), e.kind);
        if (m_changing)
            store::changePlan(*db, m_editingId, e);
        else
            id = store::createPlan(*db, e);
    });
    if (written)
        Q_EMIT saved(id);
}

void PlanEditor::cancel()
{
    Q_EMIT cancelled();
}

} // namespace vx::pages
