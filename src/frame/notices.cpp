#include "frame/notices.h"

#include "frame/prompter.h"

#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace vx::frame {

namespace {
QMainWindow* mainWindowOf(QWidget* widget)
{
    return widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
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

void sayWhereSaved(Prompter& prompter, const QString& path)
{
    prompter.message(QStringLiteral("Сохранено"),
                     QStringLiteral("Файл сохранен:\n") + QDir::toNativeSeparators(QDir::cleanPath(path)));
}

} // namespace vx::frame
