#include "frame/left_menu.h"

#include "frame/link_label.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::frame {

LeftMenu::LeftMenu(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("leftMenu"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBarColor);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFixedWidth(kNarrowestBar); // 2100 twips, widened by fitWidth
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

int LeftMenu::neededWidth() const
{
    const QMargins margins = m_column->contentsMargins();
    int widest = 0;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* w = m_column->itemAt(i)->widget();
        if (!w) // hidden ones count too: the bar keeps its width when a page shows them
            continue;
        int width = w->sizeHint().width();
        // A wrapping label asks for a narrow width; its caption on one line is what it needs.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
            width = label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left() +
                    label->contentsMargins().right() + 2 * label->margin() + 1;
        widest = std::max(widest, width);
    }
    return std::clamp(widest + margins.left() + margins.right(), int(kNarrowestBar), int(kWidestBar));
}

void LeftMenu::fitWidth()
{
    const int width = neededWidth();
    if (width != this->width() || minimumWidth() != width)
        setFixedWidth(width);
}

bool LeftMenu::event(QEvent* event)
{
    // A child's size hint changed (items added to a chooser, a control shown): fit before laying out.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitWidth();
    return QWidget::event(event);
}

void LeftMenu::addSpacing(int pixels) { m_column->addSpacing(pixels); }
void LeftMenu::addStretch() { m_column->addStretch(); }

} // namespace vx::frame
