/*
 * Shows a modal frameless dialog that creates or changes an account. The constructor builds a
 * title band, an explanation, three rows (name, amount, currency) each with a hint picture, and
 * OK/Отмена. It then fills the currency list through the frame's read runner. setAccount switches
 * the dialog to change mode by storing a nonzero m_accountId and loading the fields; 0 means
 * create. accept() first checks the input with store::checkAccount, then writes through
 * actions().run, and closes only after a successful write. It records the trimmed name for the
 * caller.
 */
#include "pages/accounts/account_dialog.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/hint.h"
#include "frame/prompter.h"
#include "store/currencies.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vx::pages {

namespace {
const QString kNameHintTitle = QStringLiteral("Название счета");
const QString kNameHint = QStringLiteral("В это поле Вам необходимо ввести название создаваемого/изменяемого счета.");
const QString kAmountHintTitle = QStringLiteral("Текущая сумма");
const QString kAmountHint =
    QStringLiteral("В это поле Вам необходимо ввести текущую сумму, т.е. остаток денег на счете в данный момент.");
const QString kCurrencyHintTitle = QStringLiteral("Валюта");
const QString kCurrencyHint = QStringLiteral("Выберите валюту в которой будет учитываться создаваемый/изменяемый "
                                             "счет. Добавить новую валюту Вы можете в справочнике валют.");

// Create and Change get short captions. CreateFirst falls through to the full "Создать счет".
QString modeCaption(AccountDialog::Mode mode)
{
    switch (mode) {
    case AccountDialog::Mode::Create:
        return QStringLiteral("Создать");
    case AccountDialog::Mode::Change:
        return QStringLiteral("Изменить");
    case AccountDialog::Mode::CreateFirst:
        break;
    }
    return QStringLiteral("Создать счет");
}

// A field's row: the "?" picture, the caption and the field.
void addRow(QGridLayout* grid, int row, frame::HintPicture* hint, const char* hintName, const QString& caption,
            const char* captionName, QWidget* field)
{
    hint->setObjectName(QString::fromLatin1(hintName));
    // The caption belongs to the field's parent widget, and setBuddy ties the caption to its
    // field.
    auto* label = new QLabel(caption, field->parentWidget());
    label->setObjectName(QString::fromLatin1(captionName));
    label->setBuddy(field);
    grid->addWidget(hint, row, 0, Qt::AlignVCenter);
    grid->addWidget(label, row, 1);
    grid->addWidget(field, row, 2);
}
} // namespace

AccountDialog::AccountDialog(frame::Frame& frame, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_frame(frame), m_mode(mode)
{
    setObjectName(QStringLiteral("add_acc"));
    setWindowTitle(modeCaption(mode)); // not visible: the window has no caption bar
    setModal(true);
    setFixedSize(327, 165); // 4905 × 2475 twips
    // The #add_acc selector limits the border and background to the dialog itself, so they do not
    // cascade to its child widgets.
    setStyleSheet(QStringLiteral("QDialog#add_acc { border: 1px solid #00406A; background: #F4F1E6; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 6);
    column->setSpacing(4);
    // Both create modes show "Создать счет"; only Change shows "Изменить счет".
    m_title = new QLabel(mode == Mode::Change ? QStringLiteral("Изменить счет") : QStringLiteral("Создать счет"), this);
    m_title->setObjectName(QStringLiteral("Label4"));
    m_title->setStyleSheet(QStringLiteral("background: #00406A; color: white; font-weight: bold; padding: 3px 6px;"));
    column->addWidget(m_title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(4);
    auto* text = new QLabel(QStringLiteral("Введите наименование счета, текущий остаток и выберите валюту в которой "
                                           "будет вестись учет на этом счете."),
                            this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    body->addWidget(text);

    m_name = new controls::TextLine(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    // Account names are limited to 25 characters at input.
    m_name->setMaxLength(25);
    m_amount = new controls::TextLineDecimal(this);
    m_amount->setObjectName(QStringLiteral("TextLineDecimal1"));
    m_amount->setMoney(store::Money());
    m_currency = new QComboBox(this);
    m_currency->setObjectName(QStringLiteral("Combo1"));
    m_currency->setEditable(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    addRow(grid, 0, new frame::HintPicture(kNameHintTitle, kNameHint, this), "Picture3", QStringLiteral("Название:"),
           "Label2", m_name);
    addRow(grid, 1, new frame::HintPicture(kAmountHintTitle, kAmountHint, this), "Picture4",
           QStringLiteral("Текущая сумма:"), "Label3", m_amount);
    addRow(grid, 2, new frame::HintPicture(kCurrencyHintTitle, kCurrencyHint, this), "Picture5",
           QStringLiteral("Валюта:"), "Label5", m_currency);
    grid->setColumnStretch(2, 1);
    body->addLayout(grid);
    body->addStretch();

    // Enter presses OK as the default button; Esc reaches reject() like Отмена.
    auto* ok = new controls::Button(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new controls::Button(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &controls::Button::Click, this, &QDialog::accept);
    connect(cancel, &controls::Button::Click, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    body->addLayout(buttons);
    column->addLayout(body, 1);

    // The currencies in stored order; in create modes none is chosen.
    if (store::Database* db = m_frame.database()) {
        const std::vector<store::Currency> currencies =
            m_frame.actions().read([&] { return store::listCurrencies(*db); }).value_or(std::vector<store::Currency>());
        for (const store::Currency& c : currencies)
            m_currency->addItem(c.name, c.id);
    }
    // Index -1 means no currency is chosen, which chosenCurrency reports as 0. In change mode,
    // setAccount then selects the account's currency.
    m_currency->setCurrentIndex(-1);

    // The dialog is centred on the parent's screen, or on the primary screen when there is no
    // parent. A null screen leaves the position unchanged.
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    m_name->setFocus();
}

void AccountDialog::setAccount(const store::Account& account)
{
    m_accountId = account.id;
    m_name->setText(account.name);
    m_amount->setMoney(account.start);
    // If the stored currency is not in the list, findData returns -1 and no currency is selected.
    m_currency->setCurrentIndex(m_currency->findData(account.currencyId));
}

qint64 AccountDialog::chosenCurrency() const
{
    // 0 stands for "none chosen" and goes to checkAccount like any other id.
    return m_currency->currentIndex() < 0 ? 0 : m_currency->currentData().toLongLong();
}

void AccountDialog::focusField(store::AccountField field)
{
    switch (field) {
    case store::AccountField::Name:
        m_name->setFocus();
        return;
    case store::AccountField::Amount:
        m_amount->setFocus();
        return;
    case store::AccountField::Currency:
        m_currency->setFocus();
        return;
    }
}

void AccountDialog::accept()
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    // The amount is passed as the raw field text, and checkAccount decides whether it is valid.
    const store::AccountInput input{m_name->text(), m_amount->text(), chosenCurrency()};
    // checked is an outer optional that is empty when the read itself failed. Its inner optional
    // holds a problem when the input is refused.
    const auto checked = m_frame.actions().read([&] { return store::checkAccount(*db, input, m_accountId); });
    // A failed read keeps the dialog open with its contents.
    if (!checked)
        return;
    // For refused input, the message is shown and the focus moves to the faulty field. The dialog
    // stays open.
    if (const std::optional<store::AccountProblem>& problem = *checked) {
        m_frame.prompter().message(problem->title, problem->message, frame::Prompter::Icon::None);
        focusField(problem->field);
        return;
    }
    // A nonzero m_accountId selects both the change path and its action name.
    const QString actionName = m_accountId != 0 ? QStringLiteral("изменение счета") : QStringLiteral("создание счета");
    const bool saved = m_frame.actions().run(db, actionName, [&] {
        if (m_accountId != 0)
            store::changeAccount(*db, m_accountId, input);
        else
            store::createAccount(*db, input);
    });
    // A failed write keeps the dialog and its fields as they are.
    if (!saved)
        return;
    // The trimmed name is kept so the caller can find the new row through an exact name match.
    m_savedName = input.name.trimmed();
    QDialog::accept();
}

void AccountDialog::keyPressEvent(QKeyEvent* event)
{
    // A button that has the focus takes Enter itself: Enter on "Отмена" cancels.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only plain Enter, or Enter on the keypad, is handled here. Enter combined with any other
    // modifier goes to QDialog's own handling.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier))
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isVisible()) {
            focused->click();
            return;
        }
    QDialog::keyPressEvent(event);
}

void AccountDialog::runCreate(frame::Frame& frame, QWidget* parent)
{
    // The result is not checked. Callers such as createFirstAccount rebuild their view afterwards
    // anyway.
    AccountDialog dialog(frame, Mode::CreateFirst, parent);
    dialog.exec();
}

} // namespace vx::pages
