#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace vx::controls {
class Button;
}

// The bottom of an editor panel that opens under a register's grid: the sunken rule, the
// OK/Отмена pair, and Enter/Esc anywhere in the panel. The names are the caller's, since each
// panel's tests find these widgets by them.
namespace vx::pages::editor_panel {

struct Buttons {
    controls::Button* ok;
    controls::Button* cancel;
};

struct Names {
    QString rule;
    QString ok;
    QString cancel;
};

// Adds the rule and the right-aligned OK and Отмена (84 px at least) to column; trailingSpace is
// the gap kept right of Отмена.
Buttons addRuleAndButtons(QVBoxLayout* column, QWidget* parent, const Names& names, int trailingSpace = 4);

// Enter (both keys, shortcut enterName) and Esc (escapeName) anywhere in panel. Enter on a
// focused Отмена presses Отмена, as in any dialog.
void installEnterEscape(QWidget* panel, const QString& enterName, const QString& escapeName,
                        const controls::Button* cancelButton, std::function<void()> accept,
                        std::function<void()> reject);

} // namespace vx::pages::editor_panel
