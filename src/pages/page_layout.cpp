/*
 * Builds the layout pieces the pages share. pageRow gives a white page a row with no margins.
 * contentColumn puts a contents widget with the pages' margins into that row and lets it stretch.
 * plainLabel makes labels that show text literally, and recordMenu fills a left bar with the
 * record items and then the table items, in the order the RecordMenuItem enum lists them.
 */
#include "pages/page_layout.h"

#include "controls/panels.h"
#include "frame/frame.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace vx::pages {

QHBoxLayout* pageRow(QWidget* page)
{
    controls::fillBackground(page, Qt::white);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QVBoxLayout* contentColumn(QHBoxLayout* row, QWidget* page)
{
    auto* contents = new QWidget(page);
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(6);
    // Stretch factor 1 lets the contents widget take all the width the left bar leaves.
    row->addWidget(contents, 1);
    return column;
}

frame::LeftMenu* recordMenu(frame::Frame&, const QString& heading, QWidget* page)
{
    auto* menu = new frame::LeftMenu(page);
    menu->addHeading(heading);
    menu->addItem(QStringLiteral("Создать"));
    menu->addItem(QStringLiteral("Изменить"));
    menu->addItem(QStringLiteral("Удалить"));
    menu->addHeading(QStringLiteral("Таблица"));
    menu->addItem(QStringLiteral("Сохранить как HTML"));
    menu->addItem(QStringLiteral("Печать"));
    return menu;
}

} // namespace vx::pages
