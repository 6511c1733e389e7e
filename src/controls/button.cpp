#include "controls/button.h"

namespace vx::controls {

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setCursor(Qt::ArrowCursor);
    applyLook();
}

void Button::setBackColor(const QColor& color)
{
    m_back = color;
    applyLook();
}

void Button::applyLook()
{
    // One-pixel border in every state: focus must not change the look.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; padding: 3px 10px; color: black; }"
                                 "QPushButton:pressed { background-color: %2; }"
                                 "QPushButton:disabled { color: #808080; }")
                      .arg(m_back.name(), m_back.darker(140).name()));
}

} // namespace vx::controls
