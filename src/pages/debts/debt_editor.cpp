#include "pages/debts/debt_editor.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "pages/register/editor_parts.h"
#include "pages/register/editor_panel.h"
#include "store/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vx::pages {

using namespace editor_parts;

DebtEditor::DebtEditor(frame::Frame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("new_record"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(6);
    m_title = titleStrip(QStringLiteral("Label3"), this);
    column->addWidget(m_title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    column->addLayout(grid);
    auto* fields = this;
    grid->addWidget(caption(QStringLiteral("Введите необходимые данные:"), QStringLiteral("Label5"), fields), 0, 0, 1,
                    6);

    placeCaption(grid, 1, 0, "Picture1", "Дата займа", "В это поле Вам необходимо ввести дату займа.",
                 "Дата займа:", "Label6");
    m_lent = datePicker(QStringLiteral("DTPicker1"), fields);
    grid->addWidget(m_lent, 1, 1);
    placeCaption(grid, 1, 2, "Picture7", "Дата возврата",
                 "В это поле Вам необходимо ввести дату возврата долга, если дата возврата неизвестна, тогда "
                 "поставьте галочку 'Бессрочный'",
                 "Дата возврата:", "Label7");
    // The return date and, while "Бессрочный" is ticked, the caption in its place.
    auto* returnCell = new QWidget(fields);
    auto* returnStack = new QStackedLayout(returnCell);
    m_return = datePicker(QStringLiteral("DTPicker2"), returnCell);
    m_noTermCaption = caption(QStringLiteral("Бессрочный"), QStringLiteral("Label27"), returnCell);
    returnStack->addWidget(m_return);
    returnStack->addWidget(m_noTermCaption);
    grid->addWidget(returnCell, 1, 3);
    m_noTerm = new QCheckBox(QStringLiteral("Бессрочный"), fields);
    m_noTerm->setObjectName(QStringLiteral("Check2"));
    grid->addWidget(hintedCell("Picture15", "Бессрочный",
                               "Если Вы не знаете дату возврата долга, тогда поставьте здесь галочку.", m_noTerm, fields),
                    1, 4, 1, 2);

    placeCaption(grid, 2, 0, "Picture8", "Счет", "Выберите счет с которого или на который осуществлялся займ.",
                 "Счет:", "Label8");
    m_account = new QComboBox(fields);
    m_account->setObjectName(QStringLiteral("Combo2"));
    m_account->setMinimumWidth(130);
    grid->addWidget(m_account, 2, 1);
    placeCaption(grid, 2, 2, "Picture9", "Описание",
                 "Здесь Вы можете ввести краткое описание записи. Например: 'Занял на телевизор у Олмира'",
                 "Описание:", "Label9");
    m_description = new controls::TextLine(fields);
    m_description->setObjectName(QStringLiteral("Text1"));
    m_description->setMaxLength(200);
    grid->addWidget(m_description, 2, 3, 1, 3);

    placeCaption(grid, 3, 0, "Picture11", "Сумма", "В это поле Вы должны ввести сумму долга.", "Сумма:", "Label10");
    auto* amountRow = new QHBoxLayout;
    m_amount = amountField(QStringLiteral("TextLineDecimal1"), fields);
    m_sign = caption(QString(), QStringLiteral("valuta"), fields);
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_sign);
    amountRow->addStretch();
    grid->addLayout(amountRow, 3, 1);
    m_repaid = new QCheckBox(QStringLiteral("Погашен"), fields);
    m_repaid->setObjectName(QStringLiteral("Check1"));
    grid->addWidget(hintedCell("Picture14", "Погашен",
                               "Поставьте здесь галочку, если долг погашен, причем не обязательно, чтобы сумма "
                               "возвратов по этому долгу равнялась сумме долга.",
                               m_repaid, fields),
                    3, 2, 1, 2);
    m_spent = new QCheckBox(QStringLiteral("Уже потрачен"), fields);
    m_spent->setObjectName(QStringLiteral("Check3"));
    grid->addWidget(hintedCell("Picture16", "Уже потрачен",
                               "Если Вы заняли деньги, но уже их потратили на что-то, то поставье здесь галочку и "
                               "сумма долга спишется со счета с которым связан этот долг.",
                               m_spent, fields, &m_spentHint),
                    3, 4, 1, 2);
    grid->setColumnStretch(5, 1);

    const auto buttons = editor_panel::addRuleAndButtons(
        column, this, {QStringLiteral("Frame4"), QStringLiteral("Command5"), QStringLiteral("Command4")});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    column->addStretch();

    connect(m_ok, &controls::Button::Click, this, &DebtEditor::ok);
    connect(m_cancel, &controls::Button::Click, this, &DebtEditor::cancel);
    connect(m_account, &QComboBox::currentIndexChanged, this, &DebtEditor::accountChosen);
    connect(m_noTerm, &QCheckBox::toggled, this, &DebtEditor::noTermToggled);
    setTabOrder(m_lent, m_return);
    setTabOrder(m_return, m_noTerm);
    setTabOrder(m_noTerm, m_account);
    setTabOrder(m_account, m_description);
    setTabOrder(m_description, m_amount);
    setTabOrder(m_amount, m_repaid);
    setTabOrder(m_repaid, m_spent);
    setTabOrder(m_spent, m_ok);
    setTabOrder(m_ok, m_cancel);
}

void DebtEditor::setAccounts(const QStringList& names)
{
    m_account->clear();
    m_account->addItems(names);
    m_account->setCurrentIndex(-1);
}

QString DebtEditor::title() const
{
    return m_title->text();
}

void DebtEditor::startCreate()
{
    m_changing = false;
    m_editingId = 0;
    const bool borrowed = m_kind == store::DebtKind::YouOwe;
    m_spent->setVisible(borrowed);
    m_spentHint->setVisible(borrowed);
    m_account->setCurrentIndex(-1);
    m_repaid->setChecked(false); // "Бессрочный" and "Уже потрачен" keep what they had
    m_description->setText(QString());
    m_lent->setDate(m_frame.today());
    m_return->setDate(m_frame.today());
    m_amount->setText(QStringLiteral("0.00"));
    m_title->setText(QStringLiteral("Создать запись - ") + store::debtKindText(m_kind));
    noTermToggled();
    m_lent->setFocus();
}

void DebtEditor::startChange(qint64 id, const store::Debt& d)
{
    m_changing = true;
    m_editingId = id;
    m_spent->hide();
    m_spentHint->hide();
    m_repaid->setChecked(d.repaid);
    m_title->setText(QStringLiteral("Изменить запись - ") + store::debtKindText(m_kind));
    m_lent->setDate(d.lent);
    m_return->setDate(d.returnDate.value_or(d.lent));
    m_noTerm->setChecked(!d.returnDate);
    m_account->setCurrentIndex(m_account->findText(d.account, Qt::MatchExactly));
    accountChosen();
    m_description->setText(d.description);
    m_amount->setMoney(d.amount);
    noTermToggled();
    m_lent->setFocus();
}

void DebtEditor::accountChosen()
{
    const QString account = m_account->currentIndex() >= 0 ? m_account->currentText() : QString();
    QString sign;
    if (store::Database* db = m_frame.database(); db && !account.isEmpty())
        m_frame.actions().run(nullptr, [&] { sign = store::transferCurrencies(*db, account, account).sourceSign; });
    m_sign->setText(sign);
}

void DebtEditor::noTermToggled()
{
    m_return->setVisible(!m_noTerm->isChecked());
    m_noTermCaption->setVisible(m_noTerm->isChecked());
}

store::Debt DebtEditor::debt() const
{
    store::Debt d;
    d.kind = m_kind;
    d.lent = m_lent->date();
    if (!m_noTerm->isChecked())
        d.returnDate = m_return->date();
    d.account = m_account->currentIndex() >= 0 ? m_account->currentText() : QString();
    d.description = m_description->text();
    d.amount = m_amount->money();
    d.repaid = m_repaid->isChecked();
    d.spent = !m_changing && m_spent->isVisibleTo(this) && m_spent->isChecked();
    return d;
}

void DebtEditor::focusField(store::DebtField field)
{
    switch (field) {
    case store::DebtField::LentDate:
        m_lent->setFocus();
        break;
    case store::DebtField::Account:
        m_account->setFocus();
        break;
    case store::DebtField::Amount:
        m_amount->setFocus();
        break;
    }
}

void DebtEditor::ok()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    const store::Debt d = debt();
    std::optional<store::DebtProblem> problem;
    if (!m_frame.actions().run(nullptr, [&] { problem = store::checkDebt(*db, d, m_changing); }))
        return;
    if (problem) {
        m_frame.prompter().message(store::kAttentionTitle, problem->message);
        focusField(problem->field);
        return;
    }
    qint64 id = m_editingId;
    const QString actionName = m_changing ? QStringLiteral("изменение долга") : QStringLiteral("создание долга");
    const bool written = m_frame.actions().run(db, actionName, [&] {
        if (m_changing)
            store::changeDebt(*db, m_editingId, d);
        else
            id = store::createDebt(*db, d);
    });
    if (written)
        Q_EMIT saved(id);
}

void DebtEditor::enter()
{
    if (m_cancel->hasFocus())
        cancel();
    else
        ok();
}

void DebtEditor::cancel()
{
    Q_EMIT cancelled();
}

} // namespace vx::pages
