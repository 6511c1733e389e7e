/*
 * Scales a text view's font by whole steps and keeps the step in the settings. The constructor
 * reads the stored step, applies it, and hooks Ctrl+wheel on the viewport and four shortcuts on
 * the scope; each path ends in zoomBy, which clamps, applies and writes the setting only when the
 * step really changes.
 */
#include "frame/document_zoom.h"

#include "frame/settings.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vx::frame {

namespace {
const QString kSection = QStringLiteral("View");
constexpr double kStepFactor = 1.12;
} // namespace

DocumentZoom::DocumentZoom(QTextBrowser* view, QWidget* scope, const QString& settingKey)
    : QObject(view), m_view(view), m_key(settingKey)
{
    setObjectName(QStringLiteral("documentZoom"));
    // A font set in pixels reports no point size, so 9 points is the base then.
    m_basePoints = view->font().pointSizeF() > 0 ? view->font().pointSizeF() : 9.0;
    // A missing or unreadable setting gives 0 from toInt, the base size; a stored 40 is clamped to
    // kLargest.
    m_step = std::clamp(readSetting(kSection, m_key, QStringLiteral("0")).toInt(), kSmallest, kLargest);
    apply();
    // The wheel reaches the viewport; QTextEdit would zoom a read-only view by itself, unremembered.
    view->viewport()->installEventFilter(this);
    const struct {
        QKeySequence key;
        int by;
    } keys[] = {{QKeySequence::ZoomIn, 1},
                {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
                {QKeySequence::ZoomOut, -1},
                {QKeySequence(Qt::CTRL | Qt::Key_0), 0}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // A by of 0 marks Ctrl+0, which returns to step 0.
        connect(shortcut, &QShortcut::activated, this, [this, by = k.by] { by == 0 ? reset() : zoomBy(by); });
    }
}

void DocumentZoom::zoomBy(int steps)
{
    const int next = std::clamp(m_step + steps, kSmallest, kLargest);
    if (next == m_step)
        return;
    m_step = next;
    apply();
    writeSetting(kSection, m_key, QString::number(m_step));
}

void DocumentZoom::reset()
{
    zoomBy(-m_step);
}

void DocumentZoom::apply()
{
    QFont f = m_view->font();
    // Step 3 gives 1.12 cubed, about 1.40, so 9 points become about 12.6.
    f.setPointSizeF(m_basePoints * std::pow(kStepFactor, m_step));
    m_view->setFont(f);
}

bool DocumentZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Touchpads send small deltas: they add up here, only whole notches of 120 are used
            // and the rest is carried; truncation toward zero turns -130 into one notch down with
            // -10 kept.
            m_wheel += wheel->angleDelta().y();
            const int notches = m_wheel / QWheelEvent::DefaultDeltasPerStep;
            m_wheel -= notches * QWheelEvent::DefaultDeltasPerStep;
            if (notches != 0)
                zoomBy(notches);
            // Eaten even short of a notch, so the view neither zooms by itself nor scrolls.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vx::frame
