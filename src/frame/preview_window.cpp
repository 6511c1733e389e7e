/*
 * A preview window of its own, owned by the frame window. The constructor puts four buttons over a
 * QTextBrowser, showDocument keeps the HTML and displays it, and each button works on that kept
 * text. Printing and PDF both use the shared printPageLayout(), which pageSetup changes. Every
 * print or write runs through ActionRunner::run.
 */
#include "frame/preview_window.h"

#include "controls/button.h"
#include "documents/html.h"
#include "frame/action_runner.h"
#include "frame/document_printing.h"
#include "frame/document_zoom.h"
#include "frame/notices.h"
#include "frame/prompter.h"

#include <QHBoxLayout>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vx::frame {

namespace {
const QString kHtmlFilter = QStringLiteral("Документ HTML (*.htm *.html)");
const QString kPdfFilter = QStringLiteral("Документ PDF (*.pdf)");
} // namespace

PreviewWindow::PreviewWindow(Prompter& prompter, ActionRunner& actions, QWidget* frameWindow)
    : QWidget(frameWindow, Qt::Window), m_prompter(prompter), m_actions(actions)
{
    setObjectName(QStringLiteral("pr"));
    setWindowTitle(QStringLiteral("Просмотр"));
    if (frameWindow)
        setWindowIcon(frameWindow->windowIcon());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Each row gives a caption, an object name and a slot; the loop makes one button per row, in
    // this order.
    const struct {
        const char* caption;
        const char* name;
        void (PreviewWindow::*slot)();
    } defs[] = {
        {"Печать", "Button1", &PreviewWindow::print},
        {"Установки печати", "Button2", &PreviewWindow::pageSetup},
        {"Сохранить как HTML", "Button3", &PreviewWindow::saveHtml},
        {"Сохранить как PDF", "Button4", &PreviewWindow::savePdf},
    };
    for (const auto& d : defs) {
        // The captions are Cyrillic UTF-8 literals, hence fromUtf8; the names are plain ASCII.
        auto* b = new controls::Button(QString::fromUtf8(d.caption), this);
        b->setObjectName(QString::fromLatin1(d.name));
        connect(b, &controls::Button::Click, this, d.slot);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // The zoom helper has the window as its parent, which owns and deletes it.
    new DocumentZoom(m_browser, this, QStringLiteral("PreviewZoom"));
    m_browser->setOpenLinks(false); // the documents link nowhere; nothing is fetched
    column->addWidget(m_browser, 1);

    // The real dialogs by default; a test assigns its own before pressing a button.
    askPrinter = runPrintDialog;
    askPageSetup = runPageSetupDialog;
}

void PreviewWindow::showDocument(const QString& html)
{
    // The buttons use m_html, the text as given, not what the browser would give back.
    m_html = html;
    m_browser->setHtml(html);
    showMaximized();
    raise();
    activateWindow();
}

void PreviewWindow::print()
{
    // Before any document is shown, Печать and both saves do nothing; page set-up still works.
    if (m_html.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(printPageLayout());
    printer.setDocName(windowTitle());
    if (!askPrinter(printer, this))
        return;
    m_actions.run(nullptr, [&] { printHtml(m_html, printer); });
}

void PreviewWindow::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(printPageLayout());
    // Only an accepted dialog stores its layout, which later prints and PDFs then use.
    if (askPageSetup(printer, this))
        printPageLayout() = printer.pageLayout();
}

void PreviewWindow::saveHtml()
{
    if (m_html.isEmpty())
        return;
    // No name is proposed; the dialog adds htm, the filter's first suffix, to a name typed without
    // one.
    const QString path = m_prompter.saveFileName(QStringLiteral("Сохранить как HTML"), kHtmlFilter, QString());
    if (!path.isEmpty() && m_actions.run(nullptr, [&] { writeFileBytes(path, documents::toWindows1251(m_html)); }))
        sayWhereSaved(this, path);
}

void PreviewWindow::savePdf()
{
    if (m_html.isEmpty())
        return;
    const QString path = m_prompter.saveFileName(QStringLiteral("Сохранить как PDF"), kPdfFilter, QString());
    if (!path.isEmpty() && m_actions.run(nullptr, [&] { writePdf(m_html, path, printPageLayout()); }))
        sayWhereSaved(this, path);
}

} // namespace vx::frame
