/*
 * Builds and drives the panel that creates and changes income, expense and transfer entries for
 * one account. The constructor lays out two field groups, one for income and expense and one for
 * transfers, and only one is shown at a time; chooseType switches between them and carries the
 * date and amount across. startCreate and startChange fill the fields, transferAccountsChosen
 * reads the chosen accounts' currencies from the store and recomputes the received amount, and the
 * two typed handlers convert between sent and received amounts. entry collects the visible group
 * into a store::Entry, and ok hands it to the inherited save with check, create and change
 * callbacks that record the written row IDs in m_written. setAccount must come before startCreate,
 * which uses m_account to read the last entry type and to preselect the transfer source.
 */
#include "pages/accounts/money_editor.h"

#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "pages/register/editor_parts.h"
#include "store/kinds.h"
#include "store/limits.h"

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

// A value outside the three listed cases falls through to an empty title.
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

// Anything that is not income maps to the expense book, transfers included; chooseType and ok only
// call this for income or expense, so no transfer ever reaches it.
store::KindBook bookOf(EntryType type)
{
    return type == EntryType::Income ? store::KindBook::Income : store::KindBook::Expense;
}
} // namespace

MoneyEditor::MoneyEditor(frame::Frame& frame, QWidget* parent) : EditorPanel(frame, parent)
{
    setFixedHeight(184);
    QVBoxLayout* column = this->column();
    addTitle();
    // The index that addTypeButtons passes back selects from this array, so its order must match
    // the captions: 0 income, 1 expense, 2 transfer, the same numbering that checkType and
    // typeButton(2) rely on.
    const EntryType types[] = {EntryType::Income, EntryType::Expense, EntryType::Transfer};
    addTypeButtons({QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Перевод")}, 8,
                   [this, types](int i) { chooseType(types[i]); })
        ->addStretch();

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
    // The kind chooser lives only in the income and expense group; transfers have no kind.
    placeKindChooser(plain, 1, 2, "Picture13");
    placeAmount(plain, 2, 0, "Picture14", QStringLiteral("valuta"));
    placeCaption(plain, 2, 2, {"Picture19", "Комментарий", "Не обязательное поле.", "Комментарий:", "Label7"});
    m_comment = new QLineEdit(m_plainFields);
    m_comment->setObjectName(QStringLiteral("Text1"));
    m_comment->setMaxLength(250);
    plain->addWidget(m_comment, 2, 3);
    // Column 3, the comment field, takes all spare width.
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
    m_source = makeAccountList(QStringLiteral("Combo4"), m_transferFields);
    tr->addWidget(m_source, 1, 3);
    placeCaption(
        tr, 1, 4,
        {"Picture17", "На счет", "Выберите счет на который будет осуществляться перевод.", "На счет:", "Label18"});
    m_target = makeAccountList(QStringLiteral("Combo3"), m_transferFields);
    tr->addWidget(m_target, 1, 5);
    placeCaption(tr, 2, 0, {"Picture18", "Сумма", "Укажите сумму перевода.", "Сумма:", "Label19"});
    // ravno right after valuta1, TextLineDecimal4 and valuta2 90 twips (6 px) after the one before.
    auto* amounts = new QHBoxLayout;
    // Zero spacing, so the only gaps between the amount widgets are the explicit addSpacing calls
    // below.
    amounts->setSpacing(0);
    m_sourceAmount = amountField(QStringLiteral("TextLineDecimal3"), m_transferFields);
    // Starts empty; setAccount and transferAccountsChosen fill it with a currency sign.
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
    // The second amount and its sign stay hidden until transferAccountsChosen finds a target in
    // another currency; the whole transfer group stays hidden until chooseType selects a transfer.
    m_equals->hide();
    m_targetAmount->hide();
    m_targetSign->hide();
    m_transferFields->hide();
    column->addWidget(m_transferFields);
    column->addStretch();

    // activated is emitted only when the user picks an item, not on setCurrentIndex, so every
    // place that sets the accounts from code calls transferAccountsChosen itself.
    connect(m_source, &QComboBox::activated, this, &MoneyEditor::transferAccountsChosen);
    connect(m_target, &QComboBox::activated, this, &MoneyEditor::transferAccountsChosen);
    // Only the amount field that holds focus drives the conversion; an amount set from code into
    // the other field is not converted back, even if that field reports a change.
    connect(m_sourceAmount, &controls::TextLine::GotFocus, this, [this] { m_typingSource = true; });
    connect(m_sourceAmount, &controls::TextLine::LostFocus, this, [this] { m_typingSource = false; });
    connect(m_targetAmount, &controls::TextLine::GotFocus, this, [this] { m_typingTarget = true; });
    connect(m_targetAmount, &controls::TextLine::LostFocus, this, [this] { m_typingTarget = false; });
    connect(m_sourceAmount, &controls::TextLine::change, this, &MoneyEditor::sourceAmountTyped);
    connect(m_targetAmount, &controls::TextLine::change, this, &MoneyEditor::targetAmountTyped);

    // Links each field that the store's check can name in a refusal to the widget that edits it.
    focusOnRefusal(store::EntryField::Amount, amount());
    focusOnRefusal(store::EntryField::Source, m_source);
    focusOnRefusal(store::EntryField::Target, m_target);
    focusOnRefusal(store::EntryField::TransferAmount, m_sourceAmount);
    focusOnRefusal(store::EntryField::Kind, kindChooser());

    addButtons();
    // Command6 and Command7: Enter and Esc anywhere in the panel.
    installEnterEscape(QStringLiteral("Command6"), QStringLiteral("Command7"));
}

// m_account is the account new entries are written to and the name preselected as transfer source;
// the sign goes beside both the plain amount and the sent transfer amount.
void MoneyEditor::setAccount(const QString& account, const QString& sign)
{
    m_account = account;
    this->sign()->setText(sign);
    m_sourceSign->setText(sign);
}

void MoneyEditor::updateTitle()
{
    showTitle(QString::fromUtf8(typeName(m_type)));
}

// Both groups are reset to today, no chosen transfer accounts and zero amounts before the type is
// chosen, so the date and amount that chooseType carries between the groups are these fresh
// values.
void MoneyEditor::startCreate()
{
    beginCreate();
    m_date->setDate(frame().today());
    m_transferDate->setDate(frame().today());
    m_source->setCurrentIndex(-1);
    m_target->setCurrentIndex(-1);
    kindChooser()->setEditText(QString());
    amount()->setText(QStringLiteral("0.00"));
    m_sourceAmount->setText(QStringLiteral("0.00"));
    m_comment->clear();
    // Called directly because setCurrentIndex emits no activated; with both accounts cleared the
    // second amount hides, and the source sign keeps the account sign from setAccount.
    transferAccountsChosen();
    // The type last used in this account, read from the file (so an undone entry no longer
    // counts); an expense in an account without entries, the commonest kind of entry.
    EntryType type = EntryType::Expense;
    // A failed read is caught by tryRead and its result discarded, which leaves the expense
    // default.
    if (store::Database* db = frame().database())
        (void)frame::ActionRunner::tryRead([&] {
            if (const auto last = store::lastEntryType(*db, m_account))
                type = *last;
        });
    // With at most one account in the list there is no other account to transfer to: a remembered
    // transfer falls back to expense and the transfer button is disabled.
    if (type == EntryType::Transfer && m_source->count() <= 1)
        type = EntryType::Expense;
    chooseType(type);
    typeButton(2)->setEnabled(m_source->count() > 1);
    m_date->setFocus();
}

void MoneyEditor::startChange(qint64 id, const store::Entry& e)
{
    beginChange(id);
    m_source->setCurrentIndex(-1);
    m_target->setCurrentIndex(-1);
    // An entry that already is a transfer keeps the button enabled even with one account left, so
    // it can still be shown in its own group.
    typeButton(2)->setEnabled(m_source->count() > 1 || e.type == EntryType::Transfer);
    if (e.type == EntryType::Transfer) {
        // The type is chosen first because chooseType copies values from the plain group; the
        // entry's own values overwrite them afterwards.
        chooseType(EntryType::Transfer);
        m_transferDate->setDate(e.date);
        m_source->setCurrentIndex(m_source->findText(e.source, Qt::MatchExactly));
        m_target->setCurrentIndex(m_target->findText(e.target, Qt::MatchExactly));
        m_sourceAmount->setMoney(e.amount);
        // This recomputes the received amount from the rates; the stored target amount then
        // overwrites it, so the saved figure wins over a recalculated one.
        transferAccountsChosen();
        m_targetAmount->setMoney(e.targetAmount);
        m_transferDate->setFocus();
        return;
    }
    chooseType(e.type);
    m_date->setDate(e.date);
    kindChooser()->setEditText(e.kind);
    amount()->setMoney(e.amount);
    m_comment->setText(e.comment);
    m_date->setFocus();
}

void MoneyEditor::chooseType(EntryType type)
{
    const EntryType before = m_type;
    m_type = type;
    // The checked button follows the array order of the constructor: income 0, expense 1, transfer
    // 2.
    checkType(int(type == EntryType::Income ? 0 : type == EntryType::Expense ? 1 : 2));
    if (type == EntryType::Transfer) {
        // Only a switch of type fills the fields: a second click keeps what was typed and chosen.
        if (before == EntryType::Transfer && !m_transferFields->isHidden()) {
            updateTitle();
            return;
        }
        // The typed date and amount carry over from the plain group; only a new entry preselects
        // the register's account as source, while a change gets its accounts from startChange
        // afterwards.
        m_transferDate->setDate(m_date->date());
        m_sourceAmount->setText(amount()->text());
        if (!isChanging()) {
            m_source->setCurrentIndex(m_source->findText(m_account, Qt::MatchExactly));
        }
        transferAccountsChosen();
        m_plainFields->hide();
        m_transferFields->show();
    } else {
        showKinds(bookOf(type));
        // Back from a transfer, the transfer date and sent amount return to the plain fields;
        // switching between income and expense leaves every field as typed.
        if (before == EntryType::Transfer) {
            m_date->setDate(m_transferDate->date());
            amount()->setText(m_sourceAmount->text());
        }
        m_transferFields->hide();
        m_plainFields->show();
    }
    updateTitle();
}

void MoneyEditor::transferAccountsChosen()
{
    // Both accounts are read from the combos, so choosing either one re-reads the currencies of
    // both.
    const QString source = chosenText(m_source);
    const QString target = chosenText(m_target);
    store::Database* db = frame().database();
    // Without an open file, with neither account chosen or after a failed read, m_currencies is
    // the default value.
    m_currencies = {};
    if (db && (!source.isEmpty() || !target.isEmpty()))
        m_currencies = frame()
                           .actions()
                           .read([&] { return store::transferCurrencies(*db, source, target); })
                           .value_or(store::TransferCurrencies());
    // With no source chosen, the sign set by setAccount stays.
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
    // Converts the sent amount into the received one only while the sent field has focus.
    if (m_typingSource)
        m_targetAmount->setMoney(store::transferTargetAmount(m_sourceAmount->money(), m_currencies));
}

void MoneyEditor::targetAmountTyped()
{
    // The reverse conversion, received into sent, again only while that field has focus.
    if (m_typingTarget)
        m_sourceAmount->setMoney(store::transferSourceAmount(m_targetAmount->money(), m_currencies));
}

store::Entry MoneyEditor::entry() const
{
    store::Entry e;
    e.type = m_type;
    // Only the visible group is read: a transfer carries no kind or comment, and income or expense
    // carry no accounts or received amount.
    if (m_type == EntryType::Transfer) {
        e.date = m_transferDate->date();
        e.source = chosenText(m_source);
        e.target = chosenText(m_target);
        e.amount = m_sourceAmount->money();
        e.targetAmount = m_targetAmount->money();
    } else {
        e.date = m_date->date();
        e.kind = kindChooser()->currentText();
        e.amount = amount()->money();
        e.comment = m_comment->text();
    }
    return e;
}

void MoneyEditor::ok()
{
    const store::Entry e = entry();
    const bool isTransfer = e.type == EntryType::Transfer;
    // Cleared first, so after a refused or failed save written() holds nothing from an earlier
    // save.
    m_written.clear();
    // A reserved kind gets here only as the unchanged kind of an older row: never offered.
    const bool offersKind = !isTransfer && !store::isReservedDescription(e.kind);
    // Each callback captures its own copy of the entry. check is given whether this is a change
    // and of which row; create writes under the register's account, change writes over the edited
    // ID, and both fill m_written.
    save({.check = [this, e](store::Database& db) {
              return refusal(store::checkEntry(db, e, isChanging(), editingId()));
          },
          .create = [this, e](store::Database& db) { return store::createEntry(db, m_account, e, &m_written); },
          .created = isTransfer ? QStringLiteral("создание перевода") : QStringLiteral("создание записи"),
          .change = [this, e](store::Database& db) { return store::changeEntry(db, editingId(), e, &m_written); },
          .changed = isTransfer ? QStringLiteral("изменение перевода") : QStringLiteral("изменение записи"),
          .kindBook = offersKind ? std::optional(bookOf(e.type)) : std::nullopt,
          .kind = e.kind});
}

} // namespace vx::pages
