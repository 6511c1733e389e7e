#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

namespace vx::controls {

// The program's flat button: a coloured surface with a caption and an optional picture whose look
// does not change when it takes the focus. Clicks arrive as Click (and QPushButton::clicked); key
// and mouse events as signals with the codes of TextLine (see text_line.h).
class Button : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QString ToolTipText READ toolTip WRITE setToolTip)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(QPixmap MouseIcon READ mouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
    Q_PROPERTY(QString Caption READ text WRITE setText)

public:
    static inline const QColor kBeige = QColor(0xD8, 0xD1, 0xAF);     // &H00AFD1D8, every page and dialog
    static inline const QColor kLightBlue = QColor(0xC0, 0xD2, 0xF1); // &H00F1D2C0, the About window

    explicit Button(const QString& caption = QStringLiteral("Command1"), QWidget* parent = nullptr);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& color);
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    QPixmap mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& icon);
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    void Refresh() { update(); }

Q_SIGNALS:
    void Click();
    void KeyDown(int& keyCode, int& shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    QColor m_back = kBeige;
    QPixmap m_picture, m_mouseIcon;
    int m_mousePointer = 0;
};

} // namespace vx::controls
