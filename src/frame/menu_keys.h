#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace vx::frame {

// The menu bar from any keyboard: F10 and a tap of Alt open the first menu ("Файл"); with a Latin
// layout an Alt+letter opens the menu whose Cyrillic letter sits on the same key (Alt+A is Alt+Ф),
// and a letter in an open menu chooses its item the same way. Watches the whole application,
// since the key goes to whichever widget has the focus; acts only for the bar's own window.
class MenuKeys final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuKeys)
public:
    explicit MenuKeys(QMenuBar* bar);
    ~MenuKeys() override;

    // The Cyrillic letter on the key of a Latin letter in the usual layouts (f gives а, a gives ф);
    // a null QChar for anything else.
    static QChar cyrillicOnKey(QChar latin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inOurWindow(QObject* watched) const;
    void openMenu(QAction* menuAction);
    QAction* barActionFor(QChar cyrillic) const;

    QMenuBar* m_bar;
    bool m_altAlone = false; // Alt is down and nothing else happened since
};

} // namespace vx::frame
