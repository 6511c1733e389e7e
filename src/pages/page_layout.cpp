#include "pages/page_layout.h"

#include <QHBoxLayout>
#include <QWidget>

namespace vx::pages {

QHBoxLayout* pageRow(QWidget* page)
{
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace vx::pages
