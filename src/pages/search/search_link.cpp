/*
 * Adds a heading and one item to a left menu; triggering that item navigates the frame to the
 * search page, while triggers of other items are ignored here.
 */
#include "pages/search/search_link.h"

#include "frame/frame.h"
#include "frame/left_menu.h"
#include "frame/link_label.h"

namespace vx::pages {

void addSearchLink(frame::LeftMenu* menu, frame::Frame& frame)
{
    menu->addHeading(QStringLiteral("Поиск"));
    const int item = menu->addItem(QStringLiteral("Найти записи"));
    menu->item(item)->setObjectName(QStringLiteral("searchLink"));
    QObject::connect(menu, &frame::LeftMenu::triggered, menu, [&frame, item](int index) {
        if (index == item)
            frame.navigate(QStringLiteral("search"));
    });
}

} // namespace vx::pages
