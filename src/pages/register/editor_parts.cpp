/*
 * Builds the small widgets the editor panels share: plain-text captions, the bold title strip,
 * cells that pair a hint picture with content, date and amount fields, account lists and checkable
 * type buttons. Each builder sets the object name passed in and parents the widget to the given
 * parent or to the grid's widget. The builders keep no state of their own. offerNewKind first
 * reads the kind book through the frame's action runner, and only then asks its question through
 * the frame's prompter.
 */
#include "pages/register/editor_parts.h"

#include "controls/date_picker.h"
#include "controls/text_line.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/hint.h"
#include "frame/prompter.h"
#include "store/kinds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vx::pages::editor_parts {

QLabel* caption(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text, so a caption never renders markup that its text happens to contain.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* titleStrip(const QString& name, QWidget* parent)
{
    QLabel* title = caption(QString(), name, parent);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("background-color: rgb(216, 209, 175); padding: 2px 6px;"));
    return title;
}

QWidget* hintedCell(const char* picture, const char* hintTitle, const char* hintText, QWidget* content,
                    QWidget* parent, QWidget** hintOut)
{
    auto* cell = new QWidget(parent);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* hint = new frame::HintPicture(QString::fromUtf8(hintTitle), QString::fromUtf8(hintText), cell);
    // The picture's object name is read as Latin-1, while the hint title and text are read as
    // UTF-8.
    hint->setObjectName(QString::fromLatin1(picture));
    line->addWidget(hint);
    // With a null content the cell holds only the picture, and the stretch keeps it at the left
    // edge.
    if (content)
        line->addWidget(content);
    line->addStretch();
    if (hintOut)
        *hintOut = hint;
    return cell;
}

void placeCaption(QGridLayout* grid, int row, int column, const char* picture, const char* hintTitle,
                  const char* hintText, const char* text, const char* name)
{
    // The widget the grid lays out becomes the parent of both the caption and its cell.
    QWidget* parent = grid->parentWidget();
    grid->addWidget(hintedCell(picture, hintTitle, hintText,
                               caption(QString::fromUtf8(text), QString::fromLatin1(name), parent), parent),
                    row, column);
}

void placeCaption(QGridLayout* grid, int row, int column, const Caption& c)
{
    placeCaption(grid, row, column, c.picture, c.hintTitle, c.hintText, c.text, c.name);
}

QDateEdit* datePicker(const QString& name, QWidget* parent)
{
    auto* d = new controls::DatePicker(parent);
    d->setObjectName(name);
    d->setFixedWidth(100);
    return d;
}

controls::TextLineDecimal* amountField(const QString& name, QWidget* parent)
{
    auto* f = new controls::TextLineDecimal(parent);
    f->setObjectName(name);
    // Starts at 0.00, so an untouched amount reads as zero.
    f->setText(QStringLiteral("0.00"));
    f->setFixedWidth(100);
    return f;
}

AmountRow amountWithSign(const QString& amountName, const QString& signName, QWidget* parent)
{
    // The row layout has no parent; the caller adds it to a layout of its own, which then owns it.
    AmountRow a{new QHBoxLayout, amountField(amountName, parent), caption(QString(), signName, parent)};
    a.row->addWidget(a.field);
    a.row->addWidget(a.sign);
    a.row->addStretch();
    return a;
}

QComboBox* accountList(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumWidth(130);
    return c;
}

QPushButton* typeOption(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    // Not auto-default, so it never becomes a default button that Enter would press.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

bool offerNewKind(frame::Frame& frame, store::KindBook book, const QString& kind)
{
    if (kind.isEmpty())
        return false;
    const bool known =
        frame.actions().read([&] { return store::bookHasKind(*frame.database(), book, kind); }).value_or(true);
    if (known)
        return false;
    // Any book other than Income is named as the expense book in the question.
    const QString what = book == store::KindBook::Income ? QStringLiteral("прихода") : QStringLiteral("расхода");
    return frame.prompter().question(QStringLiteral("Справочник ") + what,
                                     QStringLiteral("Введенный Вами вид ") + what +
                                         QStringLiteral(" отсутсвует в справочнике видов ") + what +
                                         QStringLiteral(".\nЖелаете добавить его в справочник?"));
}

} // namespace vx::pages::editor_parts
