#pragma once

#include <QString>

class QDateEdit;
class QGridLayout;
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

// Small builders the money, debt and repayment editors share.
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
// One of the checkable buttons that choose an entry's type (Приход, Расход, Перевод).
QPushButton* typeOption(const QString& text, const QString& name, QWidget* parent);

// Whether a typed kind is missing from its book and the user agreed to add it ("Справочник прихода"
// / "Справочник расхода" question). An empty kind is never offered.
bool offerNewKind(frame::Frame& frame, store::KindBook book, const QString& kind);

} // namespace vx::pages::editor_parts
