/*
 * Builds the fixed-size about dialog from three parts, all owned by the dialog through Qt
 * parenting: a column with the product name and a subtitle, a grid of up to two link rows taken
 * from HelpLinks, and a row of two buttons. paintEvent paints a diagonal gradient and a
 * translucent stroke behind those widgets. The click handlers hold links by reference, so the
 * HelpLinks object must outlive the dialog.
 */
#include "frame/about_window.h"

#include "controls/button.h"
#include "frame/help.h"
#include "frame/link_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vx::frame {

// CustomizeWindowHint with only the title and close hints leaves the frame without minimize or
// maximize buttons.
AboutWindow::AboutWindow(HelpLinks& links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("О программе Vexalor"));
    // The size is fixed, so the stripe drawn in paintEvent always lands on the same corner.
    setFixedSize(420, 240);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 16, 12);
    auto* name = new QLabel(QStringLiteral("Vexalor 5.0"), this);
    name->setObjectName(QStringLiteral("productName"));
    QFont nf(QStringLiteral("Arial"));
    nf.setPointSizeF(13.5);
    nf.setBold(true);
    name->setFont(nf);
    column->addWidget(name);
    auto* what = new QLabel(QStringLiteral("Домашняя бухгалтерия"), this);
    column->addWidget(what);
    column->addSpacing(16);

    // The grid has no parent of its own; column takes it over when it is added below.
    auto* grid = new QGridLayout;
    // The lambda captures locals by reference, which is fine because it is only called within this
    // constructor. Each row passes the HelpLinks member to call on a click, so one lambda serves
    // both links.
    auto addLink = [&](int row, const QString& caption, const QString& address, const char* objectName,
                       void (HelpLinks::*open)()) {
        if (address.isEmpty()) // no address of our own to show: the line is left out
            return;
        grid->addWidget(new QLabel(caption, this), row, 0);
        auto* link = new LinkLabel(address, Qt::blue, Qt::blue, false, this);
        link->setObjectName(QString::fromLatin1(objectName));
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        connect(link, &LinkLabel::clicked, this, [&links, open] { (links.*open)(); });
        grid->addWidget(link, row, 1);
    };
    addLink(0, QStringLiteral("Веб-сайт:"), links.onlineAddress(), "siteLink", &HelpLinks::openOnline);
    addLink(1, QStringLiteral("E-mail:"), links.mailAddress(), "mailLink", &HelpLinks::openMail);
    // Only the link column stretches, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // The stretch pushes the buttons down to the bottom of the fixed height.
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* license = new controls::Button(QStringLiteral("Лицензионное соглашение"), this);
    license->setObjectName(QStringLiteral("Button1"));
    license->setBackColor(controls::Button::kLightBlue);
    // The help window that shows it would sit behind this modal window: this one closes first.
    connect(license, &controls::Button::Click, this, [this, &links] {
        accept();
        links.openLicense();
    });
    auto* close = new controls::Button(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Button2"));
    close->setBackColor(controls::Button::kLightBlue);
    connect(close, &controls::Button::Click, this, &QDialog::accept);
    // The leading stretch pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(license);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

void AboutWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(0xC0, 0xD2, 0xF1));
    p.fillRect(rect(), g);
    // The pen is 18 pixels wide with alpha 60 of 255. On the 420×240 window the line runs from
    // (300, 240) to (420, 120) and cuts across the bottom-right corner.
    p.setPen(QPen(QColor(0, 101, 134, 60), 18));
    p.drawLine(width() - 120, height(), width(), height() - 120);
}

} // namespace vx::frame
