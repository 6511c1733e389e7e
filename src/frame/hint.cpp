/*
 * Shows one modal hint dialog at a time, opened from small question-mark pictures placed beside
 * fields. A left click released on a HintPicture calls showHint with the picture's top-level
 * window. showHint reuses the dialog held in g_open, or builds a new one with a FocusReturn. It
 * then fills in the title and text, centres the dialog on the screen and focuses its close button.
 * The dialog closes as soon as it is deactivated, and on hiding it calls restoreLater on its
 * FocusReturn; when another window of the application took the activation, event calls forget
 * first.
 */
#include "frame/hint.h"

#include "controls/button.h"
#include "frame/focus_return.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vx::frame {

namespace {
// Becomes null once the open dialog is destroyed. WA_DeleteOnClose makes each close end in
// deletion, so a later showHint builds a fresh dialog.
QPointer<HintWindow> g_open;

QPixmap questionMark()
{
    QPixmap pm(13, 13); // 195 twips
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 64, 160));
    p.setBrush(QColor(60, 120, 220));
    // The 12-pixel circle starts at 0.5, so its one-pixel outline spans 0 to 13 and falls on whole
    // pixels inside the 13×13 pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}
} // namespace

HintWindow::HintWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("helper"));
    setWindowTitle(QStringLiteral("Подсказка"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(376, 188); // 5640 × 2820 twips
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, Qt::white);
    pp.setColor(QPalette::Base, Qt::white);
    panel->setPalette(pp);
    auto* panelColumn = new QVBoxLayout(panel);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    head->addWidget(icon);
    m_title = new QLabel(panel);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont tf(QStringLiteral("Arial"));
    tf.setPointSizeF(11.25);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setWordWrap(true);
    head->addWidget(m_title, 1);
    panelColumn->addLayout(head);
    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    // The text never takes focus, so the close button focused in showHint keeps it.
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelColumn->addWidget(m_text, 1);
    column->addWidget(panel, 1);

    m_close = new controls::Button(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("Button1"));
    connect(m_close, &controls::Button::Click, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addSpacing(8);
    column->addLayout(buttons);
}

HintWindow* HintWindow::showHint(QWidget* parent, const QString& title, const QString& text)
{
    HintWindow* w = g_open.data();
    if (!w) {
        auto focusReturn = std::make_unique<FocusReturn>();
        w = new HintWindow(parent);
        w->m_focusReturn = std::move(focusReturn);
        g_open = w;
    }
    w->setHint(title, text);
    // Centres on the parent's screen, or on the primary screen when there is no parent. For an
    // available area of 1920×1040 at 0,0 the centre is (959,519), and the dialog's rect centre is
    // (187,93), so the dialog moves to (772,426).
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->show();
    // Raised and activated even when reused, so a second hint brings the same window forward with
    // its new text.
    w->raise();
    w->activateWindow();
    w->m_close->setFocus();
    return w;
}

HintWindow* HintWindow::current() { return g_open.data(); }

void HintWindow::setHint(const QString& title, const QString& text)
{
    m_title->setText(title);
    m_text->setPlainText(text);
}

QString HintWindow::title() const { return m_title->text(); }
QString HintWindow::text() const { return m_text->toPlainText(); }

HintWindow::~HintWindow() = default;

bool HintWindow::event(QEvent* event)
{
    // Another window of this or another program became active: the hint has been read, and the
    // focus stays where the user took it.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // Another of this program's windows took the focus: it stays there. (Closing itself,
        // the hint is deactivated with no window active yet, and gives the field its focus back.)
        if (m_focusReturn && QApplication::activeWindow())
            m_focusReturn->forget();
        // Closing hides the window, so hideEvent still calls restoreLater after any forget above.
        close();
    }
    return QDialog::event(event);
}

void HintWindow::hideEvent(QHideEvent* event)
{
    // The base class handles the hide first; only then is the focus return requested, through
    // restoreLater rather than here.
    QDialog::hideEvent(event);
    // Closed by "Закрыть" or Esc: back to the field, once this window is gone.
    if (m_focusReturn)
        m_focusReturn->restoreLater();
}

HintPicture::HintPicture(const QString& title, const QString& text, QWidget* parent)
    : QLabel(parent), m_title(title), m_text(text)
{
    setPixmap(questionMark());
    setFixedSize(13, 13);
    setCursor(Qt::PointingHandCursor);
}

void HintPicture::setHint(const QString& title, const QString& text)
{
    m_title = title;
    m_text = text;
}

void HintPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the picture counts, so pressing and dragging off it shows nothing.
    // window() makes the top-level window the parent, which picks the screen to centre on.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        HintWindow::showHint(window(), m_title, m_text);
    QLabel::mouseReleaseEvent(event);
}

} // namespace vx::frame
