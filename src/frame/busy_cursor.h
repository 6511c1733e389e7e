#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vx::frame {

// The wait cursor while a write or an upgrade runs (a rename of a large account takes a moment).
// Gone before any message about the outcome, since the scope ends as an exception leaves it.
// Nothing without a GUI application (the command line).
class BusyCursor {
public:
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace vx::frame
