#include "frame/notices.h"

#include "frame/prompter.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace vx::frame {

namespace {
QMainWindow* mainWindowOf(QWidget* widget)
{
    if (auto* own = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr)
        return own;
    // A dialog or a window of its own: the program's main window, the one with the menu bar.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<QMainWindow*>(top); w && w->isVisible() && w->menuWidget())
            return w;
    return nullptr;
}
} // namespace

void showStatus(QWidget* widget, const QString& text)
{
    if (QMainWindow* w = mainWindowOf(widget))
        w->statusBar()->showMessage(text);
}

QString statusText(QWidget* widget)
{
    QMainWindow* w = mainWindowOf(widget);
    return w ? w->statusBar()->currentMessage() : QString();
}

void sayWhereSaved(QWidget* widget, const QString& path)
{
    showStatus(widget, QStringLiteral("Файл сохранен: ") + QDir::toNativeSeparators(QDir::cleanPath(path)));
}

} // namespace vx::frame
