#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vx::frame {
class Frame;
class LeftMenu;
} // namespace vx::frame

namespace vx::pages {

// Paints the page white and gives it the row, without margins, that holds its dark left bar and
// its contents side by side.
QHBoxLayout* pageRow(QWidget* page);
// The page's contents beside its left bar: a widget taking the rest of the row, with the pages'
// margins. Returns its column; the widget is the column's parentWidget().
QVBoxLayout* contentColumn(QHBoxLayout* row, QWidget* page);

// A label that shows its text literally (account names and currency signs come from the user).
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent, bool bold = false);
inline QLabel* boldLabel(const QString& text, const char* name, QWidget* parent)
{
    return plainLabel(text, name, parent, true);
}

// The items every record page's left bar starts with, in this order.
enum RecordMenuItem { MenuCreate, MenuChange, MenuDelete, MenuSaveHtml, MenuPrint };

// A left bar with the record section (heading, then "Создать", "Изменить", "Удалить") and the
// "Таблица" section ("Сохранить как HTML", "Печать"), which act on the page's document
// (frame::Page::exportFromMenu). Pages add their own sections after it.
frame::LeftMenu* recordMenu(frame::Frame& frame, const QString& heading, QWidget* page);

} // namespace vx::pages
