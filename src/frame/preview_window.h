#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

class QPrinter;
class QTextBrowser;

namespace vx::controls {
class Button;
}

namespace vx::frame {

class ActionRunner;
class Prompter;

// pr: the print preview, a top-level window of its own that shows a page's document and
// prints it, sets up the page, or saves it as HTML or PDF. Printed pages carry the document
// alone, without header or footer; nothing outside the program's own state is written.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(Prompter& prompter, ActionRunner& actions, QWidget* frameWindow);

    // Shows the document (maximized, in front; the document replaces the one shown before).
    void showDocument(const QString& html);
    const QString& html() const { return m_html; }
    QTextBrowser* browser() const { return m_browser; }

    // Button1 "Печать": the print dialog, then the document on the chosen printer.
    void print();
    // Button2 "Установки печати": the page set-up dialog; the choice holds until the program ends.
    void pageSetup();
    // Button3 "Сохранить как HTML": the document's bytes as they are, under a name the user picks.
    void saveHtml();
    // Button4 "Сохранить как PDF".
    void savePdf();

    // The dialogs behind print() and pageSetup(); true when the user went on. Tests replace them.
    std::function<bool(QPrinter&, QWidget*)> askPrinter;
    std::function<bool(QPrinter&, QWidget*)> askPageSetup;

private:
    Prompter& m_prompter;
    ActionRunner& m_actions;
    QTextBrowser* m_browser;
    QString m_html;
};

} // namespace vx::frame
