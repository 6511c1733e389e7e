/*
 * A frameless, fixed-size dialog that lists one reference book in a grid and lets the user create,
 * edit or delete its rows, with a column of three options that switch to another book. load()
 * orders the book's fields for Tab and then calls refr(), which reads the rows through the frame's
 * actions into BookModel and shows the no-records panel when the book is empty. Creating or
 * editing sets m_editing (0 for a new row, otherwise the row's id), shortens and disables the grid
 * and opens the editor panel under it; ok() checks, asks, writes, refreshes and closes it. Enter
 * and Esc reach enterKey() and escKey() through two hidden buttons, and these branch on whether
 * the editor is open.
 */
#include "refbooks/book_dialog.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/panels.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::refbooks {

namespace {
// Sizes in pixels, 15 twips each.
constexpr int kWidth = 537;              // 8055 twips
constexpr int kHeight = 293;             // 4395 twips
constexpr int kBrowsingGridHeight = 219; // 3285 twips
constexpr int kRowHeight = 21;           // 315 twips
// One width serves the caption and every option button, so the chooser column keeps one straight
// edge.
constexpr int kChooserWidth = 124;

const QColor kStripColor(255, 255, 255);
// Used for the border of the checked option and for the window edge that paintEvent draws.
const QColor kLineColor(0, 101, 134);

// Plain text format keeps any markup-like characters in the text literal; bold is applied to the
// label's own font, so its size and family stay as they are.
QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

controls::Button* flatButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new controls::Button(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(75);
    return b;
}
} // namespace

// Only the widgets are built here; the grid stays empty until load() is called.
BookDialog::BookDialog(frame::Frame& frame, Book book, Texts texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_frame(frame), m_book(book), m_texts(std::move(texts))
{
    setObjectName(dialogKey(book));
    setWindowTitle(m_texts.title);
    setFixedSize(kWidth, kHeight);

    auto* outer = new QVBoxLayout(this);
    // The 1-pixel margin leaves room for the edge that paintEvent draws around the frameless
    // window.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("titleStrip"));
    strip->setAutoFillBackground(true);
    QPalette sp = strip->palette();
    sp.setColor(QPalette::Window, kStripColor);
    strip->setPalette(sp);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(10, 5, 10, 5);
    auto* title = boldLabel(m_texts.title, strip);
    title->setObjectName(QStringLiteral("Label4"));
    stripRow->addWidget(title);
    outer->addWidget(strip);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    outer->addLayout(body, 1);

    // The book switch.
    auto* chooser = new QVBoxLayout;
    chooser->setSpacing(4);
    auto* chooserCaption = new QLabel(QStringLiteral("Выберите справочник:"), this);
    chooserCaption->setObjectName(m_texts.chooserName);
    chooserCaption->setWordWrap(true);
    chooserCaption->setFixedWidth(kChooserWidth);
    chooser->addWidget(chooserCaption);
    // The group's buttons are checkable, so only one option is checked at a time; option i stands
    // for kBooks[i], and only the book already open starts checked.
    auto* group = new QButtonGroup(this);
    const char* const optionTexts[] = {"Валюта", "Виды прихода", "Виды расхода"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QPushButton(QString::fromUtf8(optionTexts[i]), this);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        option->setCheckable(true);
        option->setAutoDefault(false);
        option->setFixedWidth(kChooserWidth);
        option->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; padding: 4px 8px; text-align: "
                           "left; color: black; }"
                           "QPushButton:checked { background-color: white; border: 1px solid %3; font-weight: bold; }")
                .arg(controls::Button::kBeige.name(), controls::Button::kBeige.darker(140).name(), kLineColor.name()));
        const Book target = kBooks[i];
        option->setChecked(target == m_book);
        group->addButton(option);
        // switchBook ignores the book already open; any other ends the dialog with accept.
        connect(option, &QPushButton::clicked, this, [this, target] { switchBook(target); });
        chooser->addWidget(option);
    }
    chooser->addStretch();
    body->addLayout(chooser);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    body->addLayout(right, 1);

    // The grid with norec laid over it.
    auto* gridArea = new QGridLayout;
    gridArea->setContentsMargins(0, 0, 0, 0);
    m_model = new BookModel(m_texts.headers, this);
    m_grid = new controls::Grid(this);
    m_grid->setModel(m_model);
    m_grid->setFixedHeight(kBrowsingGridHeight);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is hidden, so columnWidths[i] sizes column i+1: with widths {60, 120} and a header
    // hint of 80 for column 1, column 1 gets 80 and column 2 gets 120.
    m_grid->setColumnHidden(0, true);
    // Never narrower than the column's title in the header's own font, whatever the scale.
    for (size_t i = 0; i < m_texts.columnWidths.size(); ++i)
        m_grid->setColumnWidth(int(i) + 1, std::max(m_texts.columnWidths[i],
                                                    m_grid->horizontalHeader()->sectionSizeHint(int(i) + 1)));
    // Lets eventFilter take Insert and Delete before the grid handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { edit(); });
    gridArea->addWidget(m_grid, 0, 0);
    m_norec = controls::makeNoRecordsPanel(this);
    gridArea->addWidget(m_norec, 0, 0);
    right->addLayout(gridArea);

    // The editor panel, under the shortened grid.
    m_editor = new QFrame(this);
    m_editor->setObjectName(QStringLiteral("Picture3"));
    static_cast<QFrame*>(m_editor)->setFrameShape(QFrame::StyledPanel);
    auto* editorColumn = new QVBoxLayout(m_editor);
    editorColumn->setContentsMargins(8, 4, 8, 6);
    editorColumn->setSpacing(3);
    m_editorTitle = boldLabel(QString(), m_editor);
    m_editorTitle->setObjectName(QStringLiteral("Label1"));
    editorColumn->addWidget(m_editorTitle);
    auto* prompt = new QLabel(QStringLiteral("Введите необходимые данные:"), m_editor);
    prompt->setObjectName(QStringLiteral("Label3"));
    editorColumn->addWidget(prompt);
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_fields->setVerticalSpacing(3);
    m_fields->setColumnStretch(1, 1);
    editorColumn->addLayout(m_fields);
    auto* editorButtons = new QHBoxLayout;
    editorButtons->addStretch();
    m_okButton = flatButton(QStringLiteral("OK"), "Command5", m_editor);
    m_cancelButton = flatButton(QStringLiteral("Отмена"), "Command4", m_editor);
    connect(m_okButton, &controls::Button::Click, this, [this] { ok(); });
    connect(m_cancelButton, &controls::Button::Click, this, [this] { cancel(); });
    editorButtons->addWidget(m_okButton);
    editorButtons->addWidget(m_cancelButton);
    editorColumn->addLayout(editorButtons);
    // Stays hidden until openEditor; closeEditor hides it again.
    m_editor->hide();
    right->addWidget(m_editor);
    right->addStretch();

    auto* buttonRow = new QHBoxLayout;
    // The order fixes the roles: 0 create, 1 edit, 2 delete, 3 close (reject). Only the first
    // three sit on the left; the close button is pushed to the right.
    m_buttons = {
        flatButton(QStringLiteral("Создать"), "Button2", this), flatButton(QStringLiteral("Изменить"), "Button3", this),
        flatButton(QStringLiteral("Удалить"), "Button4", this), flatButton(QStringLiteral("Закрыть"), "Button1", this)};
    connect(m_buttons[0], &controls::Button::Click, this, [this] { create(); });
    connect(m_buttons[1], &controls::Button::Click, this, [this] { edit(); });
    connect(m_buttons[2], &controls::Button::Click, this, [this] { remove(); });
    connect(m_buttons[3], &controls::Button::Click, this, [this] { reject(); });
    for (int i = 0; i < 3; ++i)
        buttonRow->addWidget(m_buttons[size_t(i)]);
    buttonRow->addStretch();
    buttonRow->addWidget(m_buttons[3]);
    right->addLayout(buttonRow);

    // The keyboard's buttons: never seen, reached through Enter and Esc.
    m_command2 = new QPushButton(this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command1 = new QPushButton(this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    for (QPushButton* b : {m_command2, m_command1}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(m_command2, &QPushButton::clicked, this, [this] { enterKey(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { escKey(); });
}

BookDialog::~BookDialog() = default;

// Must be called after the book's fields are in m_fields, since the Tab chain is built from them.
void BookDialog::load()
{
    // Tab runs through the book's fields in the order they were added, then OK and Отмена.
    QWidget* previous = nullptr;
    for (int i = 0; i < m_fields->count(); ++i) {
        QWidget* w = m_fields->itemAt(i)->widget();
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    if (previous)
        setTabOrder(previous, m_okButton);
    // OK and Отмена end the chain even when the book has no focusable fields.
    setTabOrder(m_okButton, m_cancelButton);

    // The first selection comes from firstSelectedRow, given the row count just read.
    refr();
    selectRow(firstSelectedRow(m_model->rowCount()));
    focusGrid();
}

// With no open database, or a read that fails, the value_or default leaves the model empty rather
// than keeping the old rows.
void BookDialog::refr()
{
    store::Database* db = m_frame.database();
    std::vector<BookRow> rows;
    if (db)
        rows = m_frame.actions().read([&] { return readRows(*db); }).value_or(std::vector<BookRow>());
    m_model->setRows(std::move(rows));
    const bool empty = m_model->rowCount() == 0;
    m_norec->setVisible(empty);
    if (empty) {
        // No visible cell stays highlighted.
        m_grid->setCurrentIndex(QModelIndex());
        m_grid->setFocus();
    }
}

// Any row outside the model clears both the current index and the selection; this covers -1 from
// rowOf and the -1 that remove passes once the book is empty.
void BookDialog::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->setCurrentIndex(QModelIndex());
        m_grid->clearSelection();
        return;
    }
    m_grid->selectRow(row);
    // Scrolls to column 1 because column 0 is hidden.
    m_grid->scrollTo(m_model->index(row, 1));
}

// Goes by the current index, not the selection; -1 when there is none.
int BookDialog::selectedRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void BookDialog::focusGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

void BookDialog::create()
{
    openEditor(-1);
}

void BookDialog::edit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    openEditor(row);
}

// Row -1 means a new record and sets m_editing to 0. fillEditor gets the row and returns the
// widget to focus, or null. The grid is disabled so the edited row cannot change while the editor
// is open.
void BookDialog::openEditor(int row)
{
    m_editing = row < 0 ? 0 : m_model->idAt(row);
    QWidget* focus = fillEditor(row);
    for (controls::Button* b : m_buttons)
        b->hide();
    m_grid->setEnabled(false);
    m_grid->setFixedHeight(m_texts.editingGridHeight);
    m_editorTitle->setText(row < 0 ? m_texts.createTitle : m_texts.editTitle);
    m_editor->show();
    // The selected row stays in sight in the shortened grid.
    layout()->activate();
    if (m_grid->currentIndex().isValid())
        m_grid->scrollTo(m_grid->currentIndex());
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Emptying m_editing makes a later ok() do nothing until the editor is opened again.
void BookDialog::closeEditor()
{
    m_editing.reset();
    m_grid->setFixedHeight(kBrowsingGridHeight);
    m_editor->hide();
    m_grid->setEnabled(true);
    for (controls::Button* b : m_buttons)
        b->show();
    focusGrid();
}

// For example, "удаление" with the currencies book gives "удаление валюты"; any other book value
// returns the verb alone.
QString BookDialog::actionName(const QString& doing) const
{
    switch (m_book) {
    case Book::Currencies: return doing + QStringLiteral(" валюты");
    case Book::IncomeKinds: return doing + QStringLiteral(" вида прихода");
    case Book::ExpenseKinds: return doing + QStringLiteral(" вида расхода");
    }
    return doing;
}

// Returns at once when the editor is not open. Otherwise it works in four steps: check
// (read-only), a question from askBeforeWrite, the write, then a refresh that selects the row of
// the id that write returned.
void BookDialog::ok()
{
    store::Database* db = m_frame.database();
    if (!db || !m_editing)
        return;
    const qint64 editingId = *m_editing;
    const auto checked = m_frame.actions().read([&] { return check(*db, editingId); });
    // The outer optional is empty only when the read failed; the inner one holds a refusal.
    if (!checked)
        return; // the file could not be read: said, and the editor stays open
    // A refusal is shown as a message and moves the focus to the field it names; the editor stays
    // open.
    if (const std::optional<Refusal>& refusal = *checked) {
        m_frame.prompter().message(refusal->title, refusal->message, frame::Prompter::Icon::Information);
        if (refusal->field)
            refusal->field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!askBeforeWrite(*db, editingId))
        return;
    qint64 saved = 0;
    // An id of 0 names the action "добавление", any other id "изменение".
    if (!m_frame.actions().run(db, actionName(editingId == 0 ? QStringLiteral("добавление") : QStringLiteral("изменение")),
                                [&] { saved = write(*db, editingId); }))
        return; // the editor stays open with what was typed
    refr();
    closeEditor();
    selectRow(m_model->rowOf(saved));
}

void BookDialog::cancel()
{
    closeEditor();
}

// The && chain stops at the first step that yields false: the deletability check, the
// confirmation, then the delete itself. Whatever the outcome, the grid is enabled and focused
// again.
void BookDialog::remove()
{
    store::Database* db = m_frame.database();
    const int row = selectedRow();
    if (db && row >= 0) {
        const qint64 id = m_model->idAt(row);
        if (m_frame.actions().run(db, [&] { checkDeletable(*db, id); }) &&
            m_frame.prompter().question(QStringLiteral("Подтверждение"), QStringLiteral("Желаете удалить запись?")) &&
            m_frame.actions().run(db, actionName(QStringLiteral("удаление")), [&] { deleteRow(*db, id); })) {
            refr();
            // Keeps the same position, or the new last row: deleting row 4 of 5 leaves 4 rows and
            // selects min(4, 3) = 3.
            selectRow(std::min(row, m_model->rowCount() - 1));
        }
    }
    m_grid->setEnabled(true);
    focusGrid();
}

// Enter confirms the editor while it is open; otherwise it edits the current row.
void BookDialog::enterKey()
{
    if (isEditing())
        ok();
    else
        edit();
}

// Esc cancels the editor while it is open; otherwise it closes the dialog with reject.
void BookDialog::escKey()
{
    if (isEditing())
        cancel();
    else
        reject();
}

// The chosen book is kept in m_switchTo, and the dialog is accepted.
void BookDialog::switchBook(Book book)
{
    if (book == m_book)
        return;
    m_switchTo = book;
    accept();
}

bool BookDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare key or a keypad key counts, so Shift+Delete and Ctrl+Insert reach the grid
        // unchanged.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Insert) {
                create();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                remove();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BookDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is removed first, so keypad Enter counts as a plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A button that has the focus takes Enter itself, as "Отмена" should.
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isVisible())
                focused->click();
            else
                m_command2->click();
            return;
        case Qt::Key_Escape:
            m_command1->click();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void BookDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centers the window on the screen of its parent, or on the primary screen when it has no
    // parent.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    // While the editor is open, the focus stays where openEditor put it.
    if (!isEditing())
        focusGrid();
}

void BookDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Without a frame of its own the window draws its edge.
    QPainter p(this);
    p.setPen(kLineColor);
    // The rectangle is shrunk by one pixel on the right and bottom so the pen's line falls inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vx::refbooks
