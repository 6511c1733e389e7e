/*
 * Remembers the focused widget and active window at construction and gives focus back to them
 * once, on restore, at destruction or after a zero-delay timer; each restore clears both pointers,
 * so later calls do nothing.
 */
#include "frame/focus_return.h"

#include <QApplication>
#include <QTimer>
#include <memory>

namespace vx::frame {

FocusReturn::FocusReturn() : m_widget(QApplication::focusWidget()), m_window(QApplication::activeWindow())
{
    if (!m_window && m_widget)
        m_window = m_widget->window();
}

FocusReturn::~FocusReturn()
{
    restore();
}

void FocusReturn::restore()
{
    if (m_window && m_window->isVisible()) {
        // Never taken from another program the user went to.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            m_window->activateWindow();
        if (m_widget && m_widget->isVisible() && m_widget->isEnabled() && m_widget->window() == m_window)
            m_widget->setFocus(Qt::ActiveWindowFocusReason);
    }
    m_widget = nullptr;
    m_window = nullptr;
}

void FocusReturn::restoreLater()
{
    // The copy takes the pointers and this object forgets them, so its destructor leaves the focus
    // alone.
    auto later = std::make_shared<FocusReturn>();
    later->m_widget = m_widget;
    later->m_window = m_window;
    forget();
    QTimer::singleShot(0, qApp, [later] { later->restore(); });
}

} // namespace vx::frame
