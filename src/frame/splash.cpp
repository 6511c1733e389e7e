/*
 * Shows a frameless splash window of fixed size 420×240. The constructor centres it on the primary
 * screen, and paintEvent draws the whole picture by hand: a vertical blue gradient, a large bold
 * title, a smaller subtitle and a faint outline.
 */
#include "frame/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace vx::frame {

Splash::Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Vexalor 5.0"));
    setFixedSize(420, 240);
    // Without a primary screen (null) the window keeps its default position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Splash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0, 64, 106));
    g.setColorAt(1, QColor(0, 101, 134));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"), 30, QFont::Bold);
    p.setFont(f);
    // Growing the rect 30 px upward moves its centre from y 120 to y 105, so the title sits 15 px
    // above the middle.
    p.drawText(rect().adjusted(0, -30, 0, 0), Qt::AlignCenter, QStringLiteral("Vexalor 5.0"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    // The rect from y 60 to y 240 has its centre at y 150, which puts the subtitle 30 px below the
    // middle.
    p.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter, QStringLiteral("Домашняя бухгалтерия"));
    p.setPen(QColor(255, 255, 255, 120));
    // Shrinking by one pixel keeps the right and bottom edges of the outline inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vx::frame
