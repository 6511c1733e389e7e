#pragma once

#include <QColor>
#include <QPushButton>

namespace vx::controls {

// The program's flat button: a coloured surface with a caption whose look does not change when
// it takes the focus.
class Button : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString Caption READ text WRITE setText)

public:
    static inline const QColor kBeige = QColor(0xD8, 0xD1, 0xAF);    // &H00AFD1D8
    static inline const QColor kLightBlue = QColor(0xC0, 0xD2, 0xF1); // &H00F1D2C0

    explicit Button(const QString& caption = QStringLiteral("Command1"), QWidget* parent = nullptr);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& color);

private:
    void applyLook();
    QColor m_back = kBeige;
};

} // namespace vx::controls
