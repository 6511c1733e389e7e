#pragma once

#include <QColor>
#include <QLabel>

namespace vx::frame {

// A text that acts as a link: its own colour, another colour and optional underline while the
// mouse is over it, the hand pointer while enabled, and a clicked signal.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QColor normal, QColor hover, bool underlineOnHover, QWidget* parent = nullptr);
    void setColors(QColor normal, QColor hover);
    void setDisabledColor(QColor color) { m_disabled = color; applyLook(); }
    // Reachable with Tab and opened with Enter or Space; the focused link looks as under the mouse.
    void setTabReachable(bool reachable);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyLook();
    QColor m_normal, m_hover, m_disabled = QColor(192, 192, 192);
    bool m_underline;
    bool m_over = false;
};

} // namespace vx::frame
