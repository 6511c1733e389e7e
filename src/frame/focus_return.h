#pragma once

#include <QPointer>
#include <QWidget>

namespace vx::frame {

// Puts the keyboard focus back where it was once a message, hint, book or other dialog closes,
// so F-keys, Tab and Esc work at once without a click. A window system without a window
// manager (or one that activates some other window) would otherwise leave it nowhere.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // Done now rather than at the end of the scope.
    void restore();
    // Done once the events now queued have run: for a window still on its way out.
    void restoreLater();
    // Leaves the focus where it is.
    void forget() { m_widget = nullptr; m_window = nullptr; }

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
};

} // namespace vx::frame
