/*
 * Builds the debt entry panel and fills it for a new or an existing debt, then hands the form to
 * the shared save path of EditorPanel. The constructor lays out a grid of captioned fields, ties
 * store refusals to the fields that should take focus, and fixes the tab order. startCreate or
 * startChange then sets every field for the kind held in m_kind, and must run before the panel is
 * used. On OK, debt() gathers the fields into one store::Debt and ok() passes check, create and
 * change steps to save(), with isChanging() telling them apart. The "Бессрочный" box swaps the
 * return-date picker for a caption through noTermToggled.
 */
#include "pages/debts/debt_editor.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "frame/frame.h"
#include "pages/register/editor_parts.h"
#include "store/entries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vx::pages {

using namespace editor_parts;

DebtEditor::DebtEditor(frame::Frame& frame, QWidget* parent) : EditorPanel(frame, parent)
{
    QVBoxLayout* column = this->column();
    addTitle();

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
    // The picker and its caption share one grid cell, so ticking "Бессрочный" swaps what the cell
    // shows without moving the other columns; noTermToggled chooses which of the two is visible.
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
    grid->addWidget(makeAccountChooser(QStringLiteral("Combo2"), fields), 2, 1);
    placeCaption(grid, 2, 2, "Picture9", "Описание",
                 "Здесь Вы можете ввести краткое описание записи. Например: 'Занял на телевизор у Олмира'",
                 "Описание:", "Label9");
    m_description = new controls::TextLine(fields);
    m_description->setObjectName(QStringLiteral("Text1"));
    m_description->setMaxLength(200);
    grid->addWidget(m_description, 2, 3, 1, 3);

    placeCaption(grid, 3, 0, "Picture11", "Сумма", "В это поле Вы должны ввести сумму долга.", "Сумма:", "Label10");
    grid->addLayout(makeAmountRow(QStringLiteral("valuta"), fields), 3, 1);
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
    // Column 5 takes all spare width, so the fields keep their sizes and the extra room collects
    // at the grid's right edge.
    grid->setColumnStretch(5, 1);

    // Each store::DebtField a check can refuse is paired with the control that should take focus
    // when that refusal comes back.
    focusOnRefusal(store::DebtField::LentDate, m_lent);
    focusOnRefusal(store::DebtField::Account, accountChooser());
    focusOnRefusal(store::DebtField::Amount, amount());

    addButtons();
    column->addStretch();

    // Toggling the box swaps the return picker and its caption at once, not only when the debt is
    // saved.
    connect(m_noTerm, &QCheckBox::toggled, this, &DebtEditor::noTermToggled);
    // Tab follows the grid in reading order, from the lent date through the fields to OK and then
    // Cancel.
    setTabOrder(m_lent, m_return);
    setTabOrder(m_return, m_noTerm);
    setTabOrder(m_noTerm, accountChooser());
    setTabOrder(accountChooser(), m_description);
    setTabOrder(m_description, amount());
    setTabOrder(amount(), m_repaid);
    setTabOrder(m_repaid, m_spent);
    setTabOrder(m_spent, okButton());
    setTabOrder(okButton(), cancelButton());
}

void DebtEditor::startCreate()
{
    beginCreate();
    // "Уже потрачен" applies only to borrowed money (YouOwe); for OwedToYou the box and its hint
    // are hidden, and debt() then reads spent as false because the box is not visible.
    const bool borrowed = m_kind == store::DebtKind::YouOwe;
    m_spent->setVisible(borrowed);
    m_spentHint->setVisible(borrowed);
    accountChooser()->setCurrentIndex(-1);
    // The two unchecked boxes keep their last state from one new debt to the next, so their
    // visible parts are brought in line by the noTermToggled call below.
    m_repaid->setChecked(false); // "Бессрочный" and "Уже потрачен" keep what they had
    m_description->setText(QString());
    // Both dates start at today; the return date is set even while its picker is hidden, so
    // unticking "Бессрочный" shows today rather than an old date.
    m_lent->setDate(frame().today());
    m_return->setDate(frame().today());
    amount()->setText(QStringLiteral("0.00"));
    showTitle(store::debtKindText(m_kind));
    // Called directly because no setChecked runs here, so toggled would not fire for the kept box
    // state.
    noTermToggled();
    m_lent->setFocus();
}

void DebtEditor::startChange(qint64 id, const store::Debt& d)
{
    beginChange(id);
    // Whether a debt was already spent is decided only at creation; debt() also forces spent to
    // false while changing.
    m_spent->hide();
    m_spentHint->hide();
    m_repaid->setChecked(d.repaid);
    showTitle(store::debtKindText(m_kind));
    m_lent->setDate(d.lent);
    // A debt with no return date still fills the hidden picker, with its lent date, so unticking
    // "Бессрочный" starts from there.
    m_return->setDate(d.returnDate.value_or(d.lent));
    // setChecked emits toggled only when the state changes; the explicit noTermToggled call below
    // covers the case where it stays the same.
    m_noTerm->setChecked(!d.returnDate);
    // findText returns -1 when the debt's account name is not in the list, which leaves the
    // chooser with nothing chosen.
    accountChooser()->setCurrentIndex(accountChooser()->findText(d.account, Qt::MatchExactly));
    accountChosen();
    m_description->setText(d.description);
    amount()->setMoney(d.amount);
    noTermToggled();
    m_lent->setFocus();
}

EditorPanel::AccountShown DebtEditor::readAccount(store::Database& db, const QString& account) const
{
    // Both sides of the transfer are the same account, so the source sign is simply that account's
    // currency sign; the second member is left empty.
    return {store::transferCurrencies(db, account, account).sourceSign, QString()};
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
    // returnDate stays empty while "Бессрочный" is ticked, which is how a debt without a term is
    // stored; startChange reads it back the same way.
    if (!m_noTerm->isChecked())
        d.returnDate = m_return->date();
    d.account = chosenText(accountChooser());
    d.description = m_description->text();
    d.amount = amount()->money();
    d.repaid = m_repaid->isChecked();
    // isVisibleTo(this) judges visibility relative to the panel, so it holds even before the panel
    // itself is shown; a box hidden for OwedToYou or for a change gives false even if it is still
    // ticked from earlier.
    d.spent = !isChanging() && m_spent->isVisibleTo(this) && m_spent->isChecked();
    return d;
}

void DebtEditor::ok()
{
    const store::Debt d = debt();
    // d is read once and captured by value, so check, create and change all work on the values
    // present when OK was pressed.
    save({.check = [this, d](store::Database& db) { return refusal(store::checkDebt(db, d, isChanging())); },
          .create = [d](store::Database& db) { return store::createDebt(db, d); },
          .created = QStringLiteral("создание долга"),
          .change =
              [this, d](store::Database& db) {
                  // A change keeps the debt's id, so the same id is returned to be reported as
                  // saved.
                  store::changeDebt(db, editingId(), d);
                  return editingId();
              },
          .changed = QStringLiteral("изменение долга")});
}

} // namespace vx::pages
