/*
 * Builds the white "no records" panel that covers an empty grid, and gives any widget a solid
 * background colour. fillBackground turns on auto-fill and sets the palette's Window role; the
 * panel factory uses it for its frame. makeNoRecordsPanel returns the panel hidden and owned by
 * its parent, so the caller shows and places it.
 */
#include "controls/panels.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vx::controls {

void fillBackground(QWidget* widget, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
}

QWidget* makeNoRecordsPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("norec"));
    panel->setFrameShape(QFrame::Box);
    fillBackground(panel, Qt::white);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);
    auto* none = new QLabel(QStringLiteral("Нет записей"), panel);
    QFont f = none->font();
    f.setBold(true);
    // Enlarges the heading to 1.6 times its current size, e.g. 9 pt becomes 14.4 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    none->setFont(f);
    QPalette red = none->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    none->setPalette(red);
    // The stretches before and after the labels keep the three lines centred vertically.
    column->addStretch();
    column->addWidget(none);
    column->addWidget(new QLabel(QStringLiteral("В базе данных нет записей по вашему запросу"), panel));
    column->addWidget(new QLabel(QStringLiteral("Нажмите кнопку \"Создать\", чтобы добавить запись."), panel));
    column->addStretch();
    // Runs after every label exists, so the heading and both hint lines are all centred
    // horizontally.
    for (QLabel* l : panel->findChildren<QLabel*>())
        l->setAlignment(Qt::AlignCenter);
    panel->hide();
    return panel;
}

} // namespace vx::controls
