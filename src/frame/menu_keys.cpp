#include "frame/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace vx::frame {

namespace {
// The letters of the Latin keys, row by row, and the Cyrillic letters on the same keys.
const char16_t kLatin[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
const char16_t kCyrillic[] = u"йцукенгшщзхъфывапролджэячсмитьбюё";

// The letter marked with "&" in a menu text, lower case.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QChar latinLetter(const QKeyEvent* key)
{
    const QString text = key->text();
    if (text.size() == 1 && text[0].unicode() < 128)
        return text[0].toLower();
    // With Alt held some platforms give no text: the key code is the Latin capital.
    if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return QChar(char16_t(u'a' + (key->key() - Qt::Key_A)));
    return {};
}
} // namespace

MenuKeys::MenuKeys(QMenuBar* bar) : QObject(bar), m_bar(bar)
{
    qApp->installEventFilter(this);
}

MenuKeys::~MenuKeys()
{
    qApp->removeEventFilter(this);
}

QChar MenuKeys::cyrillicOnKey(QChar latin)
{
    const QChar lower = latin.toLower();
    for (int i = 0; kLatin[i]; ++i)
        if (kLatin[i] == lower.unicode())
            return QChar(kCyrillic[i]);
    return {};
}

bool MenuKeys::inOurWindow(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_bar->window()->isActiveWindow())
        return false;
    // A popup menu of the bar is a window of its own.
    return w->window() == m_bar->window() || qobject_cast<QMenu*>(w);
}

QAction* MenuKeys::barActionFor(QChar cyrillic) const
{
    for (QAction* a : m_bar->actions())
        if (a->isVisible() && a->isEnabled() && mnemonic(a->text()) == cyrillic)
            return a;
    return nullptr;
}

void MenuKeys::openMenu(QAction* menuAction)
{
    m_bar->setActiveAction(menuAction);
    if (QMenu* menu = menuAction->menu()) {
        // The first enabled item is chosen, as when the menu is opened with its letter.
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && a->isVisible()) {
                menu->setActiveAction(a);
                break;
            }
    }
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A click or another window breaks a tap. (Not a focus change: the menu bar takes the focus
    // on the press of Alt itself.)
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate)
        m_altAlone = false;
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType() || !inOurWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A shortcut override reaches the focus widget before the key press, which a shortcut
    // (Alt+Left) then takes: Alt held for it is no tap.
    if (type == QEvent::ShortcutOverride) {
        if (key->key() != Qt::Key_Alt)
            m_altAlone = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !qobject_cast<QMenu*>(watched)) {
            event->accept(); // keep F10 for the bar, whatever the focus widget does with it
            return true;
        }
        return false;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    if (type == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
            const bool tap = m_altAlone && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            m_altAlone = false;
            if (tap && !menu && !QApplication::activePopupWidget() && !m_bar->actions().isEmpty()) {
                // Once the bar has had the release as well: it leaves its own Alt state first.
                QTimer::singleShot(0, this, [this] {
                    if (!QApplication::activePopupWidget())
                        openMenu(m_bar->actions().first());
                });
                return false;
            }
        }
        return false;
    }

    // A key press.
    if (key->isAutoRepeat())
        return false;
    if (key->key() == Qt::Key_Alt) {
        m_altAlone = key->modifiers() == Qt::AltModifier || key->modifiers() == Qt::NoModifier;
        return false;
    }
    m_altAlone = false;
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !menu && !m_bar->actions().isEmpty()) {
        openMenu(m_bar->actions().first());
        return true;
    }
    const QChar latin = latinLetter(key);
    const QChar cyrillic = latin.isNull() ? QChar() : cyrillicOnKey(latin);
    if (cyrillic.isNull())
        return false;
    if (menu && (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // In an open menu a letter chooses the item marked with it: hand the menu its Cyrillic letter.
        bool marked = false;
        for (QAction* a : menu->actions())
            marked = marked || mnemonic(a->text()) == cyrillic;
        if (!marked)
            return false;
        QKeyEvent cyr(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(cyrillic));
        QCoreApplication::sendEvent(menu, &cyr);
        return true;
    }
    if (!menu && key->modifiers() == Qt::AltModifier) {
        if (QAction* a = barActionFor(cyrillic)) {
            openMenu(a);
            return true;
        }
    }
    return false;
}

} // namespace vx::frame
