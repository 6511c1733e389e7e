#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vx::frame {

// Reads the program's own pages; a text file (the licence) is shown as it is laid out.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

// The program's own help window: the help page and the licence, links between sections, back and
// forward, and search in the page (Ctrl+F, Enter or F3 for the next match). Addresses that lead
// outside the program's folder go to `openOutside`, which says when the desktop cannot open them.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(std::function<void(const QUrl&)> openOutside, QWidget* parent = nullptr);

    void showPage(const QUrl& url); // a local file, with a section as its fragment
    HelpBrowser* browser() const { return m_browser; }
    void showFind();
    bool findNext(); // from the cursor on, wrapping round once; false when the text is not in the page

private:
    void follow(const QUrl& link);
    HelpBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
    QWidget* m_findBar;
    QLineEdit* m_findText;
    QLabel* m_notFound;
    std::function<void(const QUrl&)> m_openOutside;
};

} // namespace vx::frame
