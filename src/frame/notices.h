#pragma once

#include <QString>

class QWidget;

namespace vx::frame {

class Prompter;

// Shows text on the status line of the main window that holds widget (made when first needed),
// where it stays until the next notice replaces it.
void showStatus(QWidget* widget, const QString& text);
// The status line's text, empty when nothing was said.
QString statusText(QWidget* widget);

// Tells the user where a document was just written, on the status line of the window that holds
// widget (or of the program's main window, for a window without one): no box to close.
void sayWhereSaved(QWidget* widget, const QString& path);

} // namespace vx::frame
