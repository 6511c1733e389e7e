/*
 * Draws the strip at the top of the window: back, forward and home pictures with their captions,
 * five section links, the page title and a decoration at the right. The glyphs and the decoration
 * are painted once into pixmaps. Each Picture holds an active and a grey pixmap and swaps between
 * them in setActive. Clicks become the bar's signals (backClicked, forwardClicked, homeClicked,
 * and sectionClicked with a section key). The window sets the state back through setBackActive,
 * setForwardActive, setHomeActive, setTitle and setSectionEnabled.
 */
#include "frame/navigation_bar.h"

#include "controls/panels.h"
#include "frame/link_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::frame {

namespace {
// Caption colour of an inactive picture.
const QColor kGrey(192, 192, 192);
// In pixels: 4500 twips at 15 twips per pixel, the same ratio as the bar's 65-pixel (975-twip)
// height.
constexpr int kDecorationMinLeft = 300;

enum class Glyph { Back, Forward, Home };

// A 32x32 glyph; when active it is orange for Home and green for the arrows, and grey when
// inactive, with an outline 150% darker than the fill.
QPixmap drawGlyph(Glyph g, bool active)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = active ? (g == Glyph::Home ? QColor(230, 160, 40) : QColor(40, 140, 60)) : QColor(170, 170, 170);
    p.setPen(QPen(fill.darker(150), 1.5));
    p.setBrush(fill);
    // The roof's peak is at (16,3) and its base at y=16; the body runs from y 16 to 29, and the
    // white door ends on the body's bottom edge.
    if (g == Glyph::Home) {
        QPainterPath roof;
        roof.moveTo(16, 3);
        roof.lineTo(30, 16);
        roof.lineTo(2, 16);
        roof.closeSubpath();
        p.drawPath(roof);
        p.drawRect(7, 16, 18, 13);
        p.setBrush(Qt::white);
        p.drawRect(13, 20, 6, 9);
    } else {
        // A 28-pixel disc with a 2-pixel margin; the arrow is white on it.
        p.drawEllipse(2, 2, 28, 28);
        QPainterPath arrow;
        const bool left = g == Glyph::Back;
        // Back points left, from tip x=7 through head base 17 to tail 25; Forward mirrors it about
        // x=16 (25, 15, 7). The head spans y 8 to 24 and the shaft y 13 to 19, both centred on
        // y=16.
        const double tip = left ? 7 : 25, base = left ? 17 : 15, tail = left ? 25 : 7;
        arrow.moveTo(tip, 16);
        arrow.lineTo(base, 8);
        arrow.lineTo(base, 13);
        arrow.lineTo(tail, 13);
        arrow.lineTo(tail, 19);
        arrow.lineTo(base, 19);
        arrow.lineTo(base, 24);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    }
    return pm;
}

// Coins and a rising line, at the right of the bar.
QPixmap drawDecoration()
{
    // The decoration has the bar's 65-pixel height. The gradient runs from transparent grey at the
    // left to dark grey at the right edge.
    QPixmap pm(150, 65);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fade(0, 0, pm.width(), 0);
    fade.setColorAt(0, QColor(128, 128, 128, 0));
    fade.setColorAt(1, QColor(90, 90, 90));
    p.fillRect(pm.rect(), fade);
    // Stack i holds 3+2i+1 coins (4, 6 and 8), drawn from the lowest up so each upper coin
    // overlaps the one below. The tops sit at y 32, 26 and 20, so the stacks grow taller to the
    // right.
    for (int i = 0; i < 3; ++i) {
        const QRectF coin(70 + i * 22, 38 - i * 6, 26, 12);
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(235, 190, 60));
        for (int layer = 3 + i * 2; layer >= 0; --layer)
            p.drawEllipse(coin.translated(0, layer * 3 - 6));
    }
    p.setPen(QPen(QColor(255, 255, 128), 2));
    // The line rises from left to right, from y=50 to y=10.
    p.drawPolyline(QPolygonF({QPointF(12, 50), QPointF(32, 40), QPointF(48, 44), QPointF(66, 22), QPointF(80, 10)}));
    return pm;
}

class PictureLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // Acts on the release of the left button, and only while enabled, so an inactive picture
    // ignores clicks.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (isEnabled() && e->button() == Qt::LeftButton && onClick)
            onClick();
    }
};
} // namespace

// The picture and its caption, with both pixmaps kept so setActive only swaps them.
struct NavigationBar::Picture {
    PictureLabel* picture;
    LinkLabel* caption;
    QPixmap active, grey;

    // The hand cursor shows only while the picture can be clicked.
    void setActive(bool on)
    {
        picture->setEnabled(on);
        picture->setPixmap(on ? active : grey);
        picture->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
        caption->setEnabled(on);
    }
};

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bar"));
    controls::fillBackground(this, QColor(128, 128, 128));
    setFixedHeight(65); // 975 twips

    // signal is a pointer to one of the bar's signals, emitted through this->*signal. Every
    // picture starts inactive.
    auto makePicture = [this](Glyph g, const char* pictureName, const QString& caption, const char* captionName,
                              auto signal) {
        auto* pic = new Picture{new PictureLabel(this), new LinkLabel(caption, Qt::white, Qt::white, false, this),
                                drawGlyph(g, true), drawGlyph(g, false)};
        pic->picture->setObjectName(QString::fromLatin1(pictureName));
        pic->caption->setObjectName(QString::fromLatin1(captionName));
        pic->caption->setDisabledColor(kGrey);
        pic->picture->setAlignment(Qt::AlignCenter);
        pic->caption->setAlignment(Qt::AlignCenter);
        pic->picture->onClick = [this, signal] { Q_EMIT(this->*signal)(); };
        pic->setActive(false);
        return pic;
    };
    m_back = makePicture(Glyph::Back, "Picture1", QStringLiteral("Назад"), "Label3", &NavigationBar::backClicked);
    m_forward = makePicture(Glyph::Forward, "Picture4", QStringLiteral("Вперед"), "Label4", &NavigationBar::forwardClicked);
    m_home = makePicture(Glyph::Home, "Picture5", QStringLiteral("Главная"), "Label5", &NavigationBar::homeClicked);
    // "Назад" and "Вперед" only show the state; the caption under Home is a link like its picture.
    connect(m_home->caption, &LinkLabel::clicked, this, &NavigationBar::homeClicked);

    // Three columns of picture over caption, a 16-pixel gap, then the links and title in a column
    // that takes all the remaining width.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    for (Picture* p : {m_back, m_forward, m_home}) {
        auto* col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(p->picture);
        col->addWidget(p->caption);
        row->addLayout(col);
    }
    row->addSpacing(16);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* linksStrip = new QWidget(this);
    controls::fillBackground(linksStrip, QColor(64, 64, 64));
    auto* links = new QHBoxLayout(linksStrip);
    links->setContentsMargins(8, 2, 8, 2);
    // This order must match keys in setSectionEnabled, since both use the same index into m_links.
    const struct { const char* name; const char* key; const char* text; } defs[] = {
        {"Label6", "money", "Деньги"}, {"Label7", "loans", "Долги"},
        {"Label8", "plan", "Планирование"}, {"Label9", "reports", "Отчеты и графики"},
        {"Label10", "budget", "Бюджет"}};
    for (int i = 0; i < 5; ++i) {
        auto* l = new LinkLabel(QString::fromUtf8(defs[i].text), Qt::white, QColor(255, 255, 128), true, linksStrip);
        l->setObjectName(QString::fromLatin1(defs[i].name));
        l->setDisabledColor(QColor(150, 150, 150));
        const QString key = QString::fromLatin1(defs[i].key);
        connect(l, &LinkLabel::clicked, this, [this, key] { Q_EMIT sectionClicked(key); });
        links->addWidget(l);
        m_links[i] = l;
    }
    links->addStretch();
    right->addWidget(linksStrip);

    m_title = new QLabel(QStringLiteral("Главная"), this);
    m_title->setObjectName(QStringLiteral("Label2"));
    m_title->setTextFormat(Qt::PlainText); // an account's name, shown literally
    QFont tf(QStringLiteral("Arial"));
    tf.setPointSizeF(13.5);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: rgb(0, 101, 134); background: #E8E8E0; padding: 2px 8px;"));
    right->addWidget(m_title);
    row->addLayout(right, 1);

    // The decoration is not in any layout. resizeEvent places it, and it passes mouse events
    // through to the widgets under it.
    m_decoration = new QLabel(this);
    m_decoration->setObjectName(QStringLiteral("decoration"));
    m_decoration->setPixmap(drawDecoration());
    m_decoration->setFixedSize(m_decoration->pixmap().size());
    m_decoration->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At the right edge, but never left of 4500 twips.
    m_decoration->move(std::max(kDecorationMinLeft, width() - m_decoration->width()), 0);
    m_decoration->raise();
}

void NavigationBar::setBackActive(bool active) { m_back->setActive(active); }
void NavigationBar::setForwardActive(bool active) { m_forward->setActive(active); }

void NavigationBar::setHomeActive(bool active)
{
    // The state is stored as well as shown on the picture.
    m_homeActive = active;
    m_home->setActive(active);
}

void NavigationBar::setTitle(const QString& title) { m_title->setText(title); }
QString NavigationBar::title() const { return m_title->text(); }

// A key not among the five changes nothing.
void NavigationBar::setSectionEnabled(const QString& key, bool enabled)
{
    static const char* keys[] = {"money", "loans", "plan", "reports", "budget"};
    for (int i = 0; i < 5; ++i)
        if (key == QLatin1String(keys[i]))
            m_links[i]->setEnabled(enabled);
}

} // namespace vx::frame
