#pragma once

#include <QString>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace vx::frame {
class Frame;
}
namespace vx::store {
enum class KindBook;
}
namespace vx::controls {
class TextLineDecimal;
}

// Small builders the editor panels (money, plan, debt, repayment) share.
namespace vx::pages::editor_parts {

QLabel* caption(const QString& text, const QString& name, QWidget* parent);
// The bold title strip of an editor panel.
QLabel* titleStrip(const QString& name, QWidget* parent);
// A "?" picture with its hint, then content (if any), in a cell of its own; hintOut gets the picture.
QWidget* hintedCell(const char* picture, const char* hintTitle, const char* hintText, QWidget* content,
                    QWidget* parent, QWidget** hintOut = nullptr);
// A "?" picture with its hint, then the caption, in one cell of the grid.
void placeCaption(QGridLayout* grid, int row, int column, const char* picture, const char* hintTitle,
                  const char* hintText, const char* text, const char* name);
struct Caption {
    const char* picture;
    const char* hintTitle;
    const char* hintText;
    const char* text;
    const char* name;
};
void placeCaption(QGridLayout* grid, int row, int column, const Caption& c);
QDateEdit* datePicker(const QString& name, QWidget* parent);
controls::TextLineDecimal* amountField(const QString& name, QWidget* parent);
// An amount field with the currency sign after it, in a row of their own.
struct AmountRow {
    QHBoxLayout* row;
    controls::TextLineDecimal* field;
    QLabel* sign;
};
AmountRow amountWithSign(const QString& amountName, const QString& signName, QWidget* parent);
// A list of the household's accounts (filled by the editor's setAccounts).
QComboBox* accountList(const QString& name, QWidget* parent);
// One of the checkable buttons that choose an entry's type (Приход, Расход, Перевод).
QPushButton* typeOption(const QString& text, const QString& name, QWidget* parent);

// Whether a typed kind is missing from its book and the user agreed to add it ("Справочник прихода"
// / "Справочник расхода" question). An empty kind is never offered.
bool offerNewKind(frame::Frame& frame, store::KindBook book, const QString& kind);

} // namespace vx::pages::editor_parts
