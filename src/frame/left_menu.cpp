#include "frame/left_menu.h"

#include "frame/link_label.h"

#include <QVBoxLayout>

namespace vx::frame {

LeftMenu::LeftMenu(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("leftMenu"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBarColor);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFixedWidth(140); // 2100 twips
    m_column->setContentsMargins(8, 12, 6, 12);
    m_column->setSpacing(4);
}

int LeftMenu::addItem(const QString& text)
{
    const int index = count();
    auto* item = new LinkLabel(text, Qt::white, kHover, true, this);
    item->setObjectName(QStringLiteral("menu(%1)").arg(index));
    item->setWordWrap(true);
    connect(item, &LinkLabel::clicked, this, [this, index] { Q_EMIT triggered(index); });
    m_column->addWidget(item);
    m_items.push_back(item);
    return index;
}

void LeftMenu::addHeading(const QString& text)
{
    auto* heading = new QLabel(text, this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192);"));
    m_column->addSpacing(6);
    m_column->addWidget(heading);
}

void LeftMenu::addWidget(QWidget* widget)
{
    widget->setParent(this);
    m_column->addWidget(widget);
}

void LeftMenu::addSpacing(int pixels) { m_column->addSpacing(pixels); }
void LeftMenu::addStretch() { m_column->addStretch(); }

} // namespace vx::frame
