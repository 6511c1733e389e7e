#include "pages/accounts/money_editor.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "pages/register/editor_panel.h"
#include "pages/register/editor_parts.h"
#include "store/error.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::pages {

using store::EntryType;
using namespace editor_parts;

namespace {
const char* const kDateHint = "Укажите дату создаваемой записи.";

QComboBox* accountList(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumWidth(130);
    return c;
}

const char* typeName(EntryType type)
{
    switch (type) {
    case EntryType::Income:
        return "Приход";
    case EntryType::Expense:
        return "Расход";
    case EntryType::Transfer:
        return "Перевод";
    }
    return "";
}
} // namespace

MoneyEditor::MoneyEditor(frame::Frame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("new_record"));
    setAutoFillBackground(true);
    setFixedHeight(184);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(6);

    m_title = caption(QString(), QStringLiteral("Label3"), this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAutoFillBackground(true);
    m_title->setStyleSheet(QStringLiteral("background-color: rgb(216, 209, 175); padding: 2px 6px;"));
    column->addWidget(m_title);

    auto* types = new QHBoxLayout;
    types->setSpacing(4);
    types->addWidget(caption(QStringLiteral("Выберите тип записи:"), QStringLiteral("Label4"), this));
    types->addSpacing(8);
    m_income = typeOption(QStringLiteral("Приход"), QStringLiteral("Option1"), this);
    m_expense = typeOption(QStringLiteral("Расход"), QStringLiteral("Option2"), this);
    m_transfer = typeOption(QStringLiteral("Перевод"), QStringLiteral("Option3"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QPushButton* b : {m_income, m_expense, m_transfer}) {
        group->addButton(b);
        types->addWidget(b);
    }
    m_income->setChecked(true);
    types->addStretch();
    column->addLayout(types);
    connect(m_income, &QPushButton::clicked, this, [this] { chooseType(EntryType::Income); });
    connect(m_expense, &QPushButton::clicked, this, [this] { chooseType(EntryType::Expense); });
    connect(m_transfer, &QPushButton::clicked, this, [this] { chooseType(EntryType::Transfer); });

    // Income and expense.
    m_plainFields = new QWidget(this);
    m_plainFields->setObjectName(QStringLiteral("Picture4"));
    auto* plain = new QGridLayout(m_plainFields);
    plain->setContentsMargins(0, 0, 0, 0);
    plain->setHorizontalSpacing(8);
    plain->addWidget(caption(QStringLiteral("Введите необходимые данные:"), QStringLiteral("Label5"), m_plainFields), 0,
                     0, 1, 4);
    placeCaption(plain, 1, 0, {"Picture12", "Дата", kDateHint, "Дата:", "Label6"});
    m_date = datePicker(QStringLiteral("DTPicker1"), m_plainFields);
    plain->addWidget(m_date, 1, 1);
    placeCaption(plain, 1, 2,
                 {"Picture13", "Вид",
                  "Здесь Вам необходимо выбрать вид прихода/расхода или ввести новый. Виды приходов/расходов Вы "
                  "можете отредактировать в справочнике.",
                  "Вид:", "Label9"});
    m_kind = new QComboBox(m_plainFields);
    m_kind->setObjectName(QStringLiteral("Combo2"));
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->setMaxVisibleItems(16);
    plain->addWidget(m_kind, 1, 3);
    placeCaption(plain, 2, 0, {"Picture14", "Сумма", "Укажите сумму прихода/расхода.", "Сумма:", "Label8"});
    auto* amountRow = new QHBoxLayout;
    m_amount = amountField(QStringLiteral("TextLineDecimal1"), m_plainFields);
    m_sign = caption(QString(), QStringLiteral("valuta"), m_plainFields);
    amountRow->addWidget(m_amount);
    amountRow->addWidget(m_sign);
    amountRow->addStretch();
    plain->addLayout(amountRow, 2, 1);
    placeCaption(plain, 2, 2, {"Picture19", "Комментарий", "Не обязательное поле.", "Комментарий:", "Label7"});
    m_comment = new QLineEdit(m_plainFields);
    m_comment->setObjectName(QStringLiteral("Text1"));
    m_comment->setMaxLength(250);
    plain->addWidget(m_comment, 2, 3);
    plain->setColumnStretch(3, 1);
    column->addWidget(m_plainFields);

    // Transfer.
    m_transferFields = new QWidget(this);
    m_transferFields->setObjectName(QStringLiteral("Picture3"));
    auto* tr = new QGridLayout(m_transferFields);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->setHorizontalSpacing(8);
    tr->addWidget(caption(QStringLiteral("Введите необходимые данные:"), QStringLiteral("Label16"), m_transferFields),
                  0, 0, 1, 6);
    placeCaption(tr, 1, 0, {"Picture15", "Дата", kDateHint, "Дата:", "Label17"});
    m_transferDate = datePicker(QStringLiteral("DTPicker3"), m_transferFields);
    tr->addWidget(m_transferDate, 1, 1);
    placeCaption(
        tr, 1, 2,
        {"Picture16", "Со счета", "Выберите счет с которого будет осуществляться перевод.", "Со счета:", "Label20"});
    m_source = accountList(QStringLiteral("Combo4"), m_transferFields);
    tr->addWidget(m_source, 1, 3);
    placeCaption(
        tr, 1, 4,
        {"Picture17", "На счет", "Выберите счет на который будет осуществляться перевод.", "На счет:", "Label18"});
    m_target = accountList(QStringLiteral("Combo3"), m_transferFields);
    tr->addWidget(m_target, 1, 5);
    placeCaption(tr, 2, 0, {"Picture18", "Сумма", "Укажите сумму перевода.", "Сумма:", "Label19"});
    // ravno right after valuta1, TextLineDecimal4 and valuta2 90 twips (6 px) after the one before.
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(0);
    m_sourceAmount = amountField(QStringLiteral("TextLineDecimal3"), m_transferFields);
    m_sourceSign = caption(QString(), QStringLiteral("valuta1"), m_transferFields);
    m_equals = caption(QStringLiteral(" = "), QStringLiteral("ravno"), m_transferFields);
    m_targetAmount = amountField(QStringLiteral("TextLineDecimal4"), m_transferFields);
    m_targetSign = caption(QString(), QStringLiteral("valuta2"), m_transferFields);
    amounts->addWidget(m_sourceAmount);
    amounts->addSpacing(6);
    amounts->addWidget(m_sourceSign);
    amounts->addWidget(m_equals);
    amounts->addSpacing(6);
    amounts->addWidget(m_targetAmount);
    amounts->addSpacing(6);
    amounts->addWidget(m_targetSign);
    amounts->addStretch();
    tr->addLayout(amounts, 2, 1, 1, 5);
    tr->setColumnStretch(6, 1);
    m_equals->hide();
    m_targetAmount->hide();
    m_targetSign->hide();
    m_transferFields->hide();
    column->addWidget(m_transferFields);
    column->addStretch();

    connect(m_source, &QComboBox::activated, this, &MoneyEditor::transferAccountsChosen);
    connect(m_target, &QComboBox::activated, this, &MoneyEditor::transferAccountsChosen);
    connect(m_sourceAmount, &controls::TextLine::GotFocus, this, [this] { m_typingSource = true; });
    connect(m_sourceAmount, &controls::TextLine::LostFocus, this, [this] { m_typingSource = false; });
    connect(m_targetAmount, &controls::TextLine::GotFocus, this, [this] { m_typingTarget = true; });
    connect(m_targetAmount, &controls::TextLine::LostFocus, this, [this] { m_typingTarget = false; });
    connect(m_sourceAmount, &controls::TextLine::change, this, &MoneyEditor::sourceAmountTyped);
    connect(m_targetAmount, &controls::TextLine::change, this, &MoneyEditor::targetAmountTyped);

    const auto buttons = editor_panel::addRuleAndButtons(
        column, this, {QStringLiteral("Frame4"), QStringLiteral("Command5"), QStringLiteral("Command4")});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &controls::Button::Click, this, &MoneyEditor::ok);
    connect(m_cancel, &controls::Button::Click, this, &MoneyEditor::cancel);
    // Command6 and Command7: Enter and Esc anywhere in the panel.
    editor_panel::installEnterEscape(this, QStringLiteral("Command6"), QStringLiteral("Command7"), m_cancel,
                                     [this] { ok(); }, [this] { cancel(); });
}

void MoneyEditor::setAccount(const QString& account, const QString& sign)
{
    m_account = account;
    m_sign->setText(sign);
    m_sourceSign->setText(sign);
}

void MoneyEditor::setAccounts(const QStringList& names)
{
    for (QComboBox* list : {m_source, m_target}) {
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
}

QString MoneyEditor::title() const
{
    return m_title->text();
}

void MoneyEditor::updateTitle()
{
    m_title->setText((m_changing ? QStringLiteral("Изменить запись - ") : QStringLiteral("Создать запись - ")) +
                     QString::fromUtf8(typeName(m_type)));
}

void MoneyEditor::startCreate()
{
    m_changing = false;
    m_editingId = 0;
    m_date->setDate(m_frame.today());
    m_transferDate->setDate(m_frame.today());
    m_source->setCurrentIndex(-1);
    m_target->setCurrentIndex(-1);
    m_kind->setEditText(QString());
    m_amount->setText(QStringLiteral("0.00"));
    m_sourceAmount->setText(QStringLiteral("0.00"));
    m_comment->clear();
    transferAccountsChosen();
    // The type chosen last time, unless it was a transfer.
    chooseType(m_type == EntryType::Transfer ? EntryType::Income : m_type);
    m_transfer->setEnabled(m_source->count() > 1);
    m_date->setFocus();
}

void MoneyEditor::startChange(qint64 id, const store::Entry& e)
{
    m_changing = true;
    m_editingId = id;
    m_source->setCurrentIndex(-1);
    m_target->setCurrentIndex(-1);
    m_transfer->setEnabled(m_source->count() > 1 || e.type == EntryType::Transfer);
    if (e.type == EntryType::Transfer) {
        chooseType(EntryType::Transfer);
        m_transferDate->setDate(e.date);
        m_source->setCurrentIndex(m_source->findText(e.source, Qt::MatchExactly));
        m_target->setCurrentIndex(m_target->findText(e.target, Qt::MatchExactly));
        m_sourceAmount->setMoney(e.amount);
        transferAccountsChosen();
        m_targetAmount->setMoney(e.targetAmount);
        m_transferDate->setFocus();
        return;
    }
    chooseType(e.type);
    m_date->setDate(e.date);
    m_kind->setEditText(e.kind);
    m_amount->setMoney(e.amount);
    m_comment->setText(e.comment);
    m_date->setFocus();
}

void MoneyEditor::chooseType(EntryType type)
{
    const EntryType before = m_type;
    m_type = type;
    (type == EntryType::Income ? m_income : type == EntryType::Expense ? m_expense : m_transfer)->setChecked(true);
    if (type == EntryType::Transfer) {
        // Only a switch of type fills the fields: a second click keeps what was typed and chosen.
        if (before == EntryType::Transfer && !m_transferFields->isHidden()) {
            updateTitle();
            return;
        }
        m_transferDate->setDate(m_date->date());
        m_sourceAmount->setText(m_amount->text());
        if (!m_changing) {
            m_source->setCurrentIndex(m_source->findText(m_account, Qt::MatchExactly));
        }
        transferAccountsChosen();
        m_plainFields->hide();
        m_transferFields->show();
    } else {
        reloadKinds();
        if (before == EntryType::Transfer) {
            m_date->setDate(m_transferDate->date());
            m_amount->setText(m_sourceAmount->text());
        }
        m_transferFields->hide();
        m_plainFields->show();
    }
    updateTitle();
}

void MoneyEditor::reloadKinds()
{
    const QString kind = m_kind->currentText();
    std::vector<store::Kind> kinds;
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] {
            kinds =
                store::listKinds(*db, m_type == EntryType::Income ? store::KindBook::Income : store::KindBook::Expense);
        });
    m_kind->clear();
    for (const store::Kind& k : kinds)
        m_kind->addItem(k.name);
    m_kind->setEditText(kind);
}

QString MoneyEditor::chosenAccount(const QComboBox* combo) const
{
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

void MoneyEditor::transferAccountsChosen()
{
    const QString source = chosenAccount(m_source);
    const QString target = chosenAccount(m_target);
    store::Database* db = m_frame.database();
    m_currencies = {};
    if (db && (!source.isEmpty() || !target.isEmpty()))
        m_frame.actions().run(nullptr, [&] { m_currencies = store::transferCurrencies(*db, source, target); });
    if (!source.isEmpty())
        m_sourceSign->setText(m_currencies.sourceSign);
    m_targetSign->setText(m_currencies.targetSign);
    m_targetAmount->setMoney(store::transferTargetAmount(m_sourceAmount->money(), m_currencies));
    // A second amount only for a chosen target kept in another currency.
    const bool second = !target.isEmpty() && m_sourceSign->text() != m_currencies.targetSign;
    m_equals->setVisible(second);
    m_targetAmount->setVisible(second);
    m_targetSign->setVisible(second);
}

void MoneyEditor::sourceAmountTyped()
{
    if (m_typingSource)
        m_targetAmount->setMoney(store::transferTargetAmount(m_sourceAmount->money(), m_currencies));
}

void MoneyEditor::targetAmountTyped()
{
    if (m_typingTarget)
        m_sourceAmount->setMoney(store::transferSourceAmount(m_targetAmount->money(), m_currencies));
}

store::Entry MoneyEditor::entry() const
{
    store::Entry e;
    e.type = m_type;
    if (m_type == EntryType::Transfer) {
        e.date = m_transferDate->date();
        e.source = chosenAccount(m_source);
        e.target = chosenAccount(m_target);
        e.amount = m_sourceAmount->money();
        e.targetAmount = m_targetAmount->money();
    } else {
        e.date = m_date->date();
        e.kind = m_kind->currentText();
        e.amount = m_amount->money();
        e.comment = m_comment->text();
    }
    return e;
}

void MoneyEditor::focusField(store::EntryField field)
{
    switch (field) {
    case store::EntryField::Amount:
        m_amount->setFocus();
        break;
    case store::EntryField::Source:
        m_source->setFocus();
        break;
    case store::EntryField::Target:
        m_target->setFocus();
        break;
    case store::EntryField::TransferAmount:
        m_sourceAmount->setFocus();
        break;
    case store::EntryField::Kind:
        m_kind->setFocus();
        break;
    }
}

bool MoneyEditor::wantsNewKind(const store::Entry& e)
{
    // A reserved kind gets here only as the unchanged kind of an older row: never offered.
    if (e.type == EntryType::Transfer || store::isReservedDescription(e.kind))
        return false;
    return editor_parts::offerNewKind(
        m_frame, e.type == EntryType::Income ? store::KindBook::Income : store::KindBook::Expense, e.kind);
}

void MoneyEditor::ok()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    const store::Entry e = entry();
    std::optional<store::EntryProblem> problem;
    if (!m_frame.actions().run(nullptr, [&] { problem = store::checkEntry(*db, e, m_changing, m_changing ? m_editingId : 0); }))
        return;
    if (problem) {
        m_frame.prompter().message(store::kAttentionTitle, problem->message);
        focusField(problem->field);
        return;
    }
    const bool addKind = wantsNewKind(e);
    qint64 id = 0;
    m_written.clear();
    const bool isTransfer = e.type == EntryType::Transfer;
    const QString actionName = m_changing ? (isTransfer ? QStringLiteral("изменение перевода") : QStringLiteral("изменение записи"))
                                          : (isTransfer ? QStringLiteral("создание перевода") : QStringLiteral("создание записи"));
    const bool written = m_frame.actions().run(db, actionName, [&] {
        if (addKind)
            store::spradd(*db, e.type == EntryType::Income ? store::KindBook::Income : store::KindBook::Expense,
                          e.kind);
        id = m_changing ? store::changeEntry(*db, m_editingId, e, &m_written)
                        : store::createEntry(*db, m_account, e, &m_written);
    });
    if (written)
        Q_EMIT saved(id);
}

void MoneyEditor::cancel()
{
    Q_EMIT cancelled();
}

} // namespace vx::pages
