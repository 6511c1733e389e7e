/*
 * Holds the shared parts of the record editors under the grids. Free helpers draw the rule with OK
 * and Cancel and bind Enter and Escape. EditorPanel builds the title, type buttons, account lists,
 * kind chooser and amount row, which subclasses place in their own layouts. beginCreate or
 * beginChange must come first, because the title and save read the mode they set. save checks
 * through the store, focuses the refused field, offers a new kind, writes everything in one action
 * and emits saved(id), while cancel emits cancelled().
 */
#include "pages/register/editor_panel.h"

#include "controls/button.h"
#include "controls/text_line.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "pages/register/editor_parts.h"
#include "store/kinds.h"
#include "store/plans.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx::pages::editor_panel {

Buttons addRuleAndButtons(QVBoxLayout* column, QWidget* parent, const Names& names, int trailingSpace)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(names.rule);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    auto* row = new QHBoxLayout;
    // The stretch pushes the buttons to the right; a positive trailingSpace keeps a gap after
    // Cancel.
    row->addStretch();
    Buttons b{new controls::Button(QStringLiteral("OK"), parent),
              new controls::Button(QStringLiteral("Отмена"), parent)};
    b.ok->setObjectName(names.ok);
    b.cancel->setObjectName(names.cancel);
    for (controls::Button* button : {b.ok, b.cancel}) {
        button->setMinimumWidth(84);
        row->addWidget(button);
    }
    if (trailingSpace > 0)
        row->addSpacing(trailingSpace);
    column->addLayout(row);
    return b;
}

void installEnterEscape(QWidget* panel, const QString& enterName, const QString& escapeName,
                        const controls::Button* cancelButton, std::function<void()> accept,
                        std::function<void()> reject)
{
    // Both Return and keypad Enter map to the enter action and share its object name.
    const struct {
        const QString& name;
        QKeySequence key;
        bool enter;
    } keys[] = {{enterName, QKeySequence(Qt::Key_Return), true},
                {enterName, QKeySequence(Qt::Key_Enter), true},
                {escapeName, QKeySequence(Qt::Key_Escape), false}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, panel);
        shortcut->setObjectName(k.name);
        // With this context the keys work while focus is anywhere inside the panel, not only on
        // the panel itself.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, panel,
                         [cancelButton, accept, reject, enter = k.enter] {
                             // Enter while Cancel has focus cancels instead of accepting.
                             if (enter && !cancelButton->hasFocus())
                                 accept();
                             else
                                 reject();
                         });
    }
}

} // namespace vx::pages::editor_panel

namespace vx::pages {

using namespace editor_parts;

EditorPanel::EditorPanel(frame::Frame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("new_record"));
    setAutoFillBackground(true);
    m_column->setContentsMargins(0, 4, 0, 6);
    m_column->setSpacing(6);
}

void EditorPanel::setAccounts(const QStringList& names)
{
    // Every list registered through makeAccountList is refilled and left with no account chosen.
    for (QComboBox* list : m_accountLists) {
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
    }
}

QString EditorPanel::title() const
{
    return m_title->text();
}

void EditorPanel::cancel()
{
    Q_EMIT cancelled();
}

void EditorPanel::enter()
{
    // Enter with Cancel focused cancels, following the same rule as the Enter shortcut.
    if (m_cancel->hasFocus())
        cancel();
    else
        ok();
}

void EditorPanel::beginCreate()
{
    m_changing = false;
    // A new entry has no id, so editingId() reads 0 until beginChange sets one.
    m_editingId = 0;
}

void EditorPanel::beginChange(qint64 id)
{
    m_changing = true;
    m_editingId = id;
}

void EditorPanel::addTitle()
{
    m_title = titleStrip(QStringLiteral("Label3"), this);
    m_column->addWidget(m_title);
}

void EditorPanel::showTitle(const QString& what)
{
    // This reads m_changing, so beginCreate or beginChange must run before it.
    m_title->setText((m_changing ? QStringLiteral("Изменить запись - ") : QStringLiteral("Создать запись - ")) + what);
}

QHBoxLayout* EditorPanel::addTypeButtons(const QStringList& captions, int gap, std::function<void(int)> chosen)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(caption(QStringLiteral("Выберите тип записи:"), QStringLiteral("Label4"), this));
    if (gap > 0)
        row->addSpacing(gap);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < captions.size(); ++i) {
        QPushButton* b = typeOption(captions[i], QStringLiteral("Option%1").arg(i + 1), this);
        group->addButton(b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [chosen, i] { chosen(i); });
        // m_types keeps the buttons in caption order, so checkType(index) uses the same indices
        // the chosen callback receives.
        m_types.push_back(b);
    }
    // captions must not be empty, because the first type starts checked.
    m_types.front()->setChecked(true);
    m_column->addLayout(row);
    return row;
}

void EditorPanel::checkType(int index)
{
    // index must be within the captions given to addTypeButtons.
    m_types[size_t(index)]->setChecked(true);
}

QComboBox* EditorPanel::makeAccountList(const QString& name, QWidget* parent)
{
    QComboBox* list = accountList(name, parent);
    m_accountLists.push_back(list);
    return list;
}

QComboBox* EditorPanel::makeAccountChooser(const QString& name, QWidget* parent)
{
    m_account = makeAccountList(name, parent);
    // Every change of the chosen account reloads its balance and currency sign.
    connect(m_account, &QComboBox::currentIndexChanged, this, &EditorPanel::accountChosen);
    return m_account;
}

QLabel* EditorPanel::makeBalanceLine(const QString& name, QWidget* parent)
{
    m_balance = caption(QString(), name, parent);
    return m_balance;
}

QComboBox* EditorPanel::makeKindChooser(QWidget* parent)
{
    m_kind = new QComboBox(parent);
    m_kind->setObjectName(QStringLiteral("Combo2"));
    m_kind->setEditable(true);
    // Typed text is never added to the list; a new kind reaches the book only through save.
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->setMaxVisibleItems(16);
    return m_kind;
}

QHBoxLayout* EditorPanel::makeAmountRow(const QString& signName, QWidget* parent)
{
    const AmountRow a = amountWithSign(QStringLiteral("TextLineDecimal1"), signName, parent);
    m_amount = a.field;
    m_sign = a.sign;
    return a.row;
}

void EditorPanel::placeKindChooser(QGridLayout* grid, int row, int column, const char* picture)
{
    placeCaption(grid, row, column,
                 {picture, "Вид",
                  "Здесь Вам необходимо выбрать вид прихода/расхода или ввести новый. Виды приходов/расходов Вы "
                  "можете отредактировать в справочнике.",
                  "Вид:", "Label9"});
    grid->addWidget(makeKindChooser(grid->parentWidget()), row, column + 1);
}

void EditorPanel::placeAmount(QGridLayout* grid, int row, int column, const char* picture, const QString& signName)
{
    placeCaption(grid, row, column, {picture, "Сумма", "Укажите сумму прихода/расхода.", "Сумма:", "Label8"});
    grid->addLayout(makeAmountRow(signName, grid->parentWidget()), row, column + 1);
}

void EditorPanel::addButtons()
{
    const auto buttons = editor_panel::addRuleAndButtons(
        m_column, this, {QStringLiteral("Frame4"), QStringLiteral("Command5"), QStringLiteral("Command4")});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &controls::Button::Click, this, &EditorPanel::ok);
    connect(m_cancel, &controls::Button::Click, this, &EditorPanel::cancel);
}

void EditorPanel::installEnterEscape(const QString& enterName, const QString& escapeName)
{
    editor_panel::installEnterEscape(this, enterName, escapeName, m_cancel, [this] { ok(); }, [this] { cancel(); });
}

QString EditorPanel::chosenText(const QComboBox* list)
{
    // With no entry chosen the result is empty, whatever text the box shows.
    return list->currentIndex() >= 0 ? list->currentText() : QString();
}

void EditorPanel::accountChosen()
{
    const QString account = chosenText(m_account);
    AccountShown shown;
    // No database or no account leaves both texts empty, and so does a failed read, through
    // value_or.
    if (store::Database* db = m_frame.database(); db && !account.isEmpty())
        shown = m_frame.actions().read([&] { return readAccount(*db, account); }).value_or(AccountShown());
    if (m_balance)
        m_balance->setText(shown.balance);
    // m_balance is optional but m_sign is not, so makeAmountRow must have run before an account is
    // chosen.
    m_sign->setText(shown.sign);
}

EditorPanel::AccountShown EditorPanel::readAccount(store::Database& db, const QString& account) const
{
    AccountShown shown;
    // The balance is read only when the panel has a balance line.
    if (m_balance)
        shown.balance = store::balanceLine(db, account);
    shown.sign = store::accountSign(db, account);
    return shown;
}

void EditorPanel::showKinds(store::KindBook book)
{
    // The typed kind stays when the list changes under it.
    const QString kind = m_kind->currentText();
    std::vector<store::Kind> kinds;
    if (store::Database* db = m_frame.database())
        kinds = m_frame.actions().read([&] { return store::listKinds(*db, book); }).value_or(std::vector<store::Kind>());
    m_kind->clear();
    for (const store::Kind& k : kinds)
        m_kind->addItem(k.name);
    // setEditText puts back the text that clear() removed.
    m_kind->setEditText(kind);
}

void EditorPanel::save(const Save& s)
{
    store::Database* db = m_frame.database();
    if (!db)
        return;
    const auto checked = m_frame.actions().read([&] { return s.check(*db); });
    // A failed check read stops the save with nothing written.
    if (!checked)
        return;
    if (const std::optional<Refusal>& refused = *checked) {
        m_frame.prompter().message(store::kAttentionTitle, refused->message);
        // Every widget registered for the refused field gets focus in turn, so the last one
        // registered keeps it.
        for (const auto& [field, widget] : m_refusalFocus)
            if (field == refused->field)
                widget->setFocus();
        return;
    }
    // Only editors that pass a kind book are asked about a new kind, and the answer is taken
    // before the write begins.
    const bool addKind = s.kindBook && offerNewKind(m_frame, *s.kindBook, s.kind);
    qint64 id = 0;
    const bool written = m_frame.actions().run(db, m_changing ? s.changed : s.created, [&] {
        // The new kind is added in the same action, before the entry is written.
        if (addKind)
            store::spradd(*db, *s.kindBook, s.kind);
        id = m_changing ? s.change(*db) : s.create(*db);
    });
    // saved(id) follows only a successful write.
    if (written)
        Q_EMIT saved(id);
}

} // namespace vx::pages
