/*
 * Turns a page's document into a preview or a saved file. Page's default commands ask the page for
 * its document, built for one DocumentUse, and pass it to the frame's previewDocument or
 * exportDocument. PageExport::preview first writes output.htm and then shows one reusable preview
 * window. PageExport::save asks for a file name built from the page's name and writes HTML, PDF or
 * CSV. Each write goes through ActionRunner::run, and a false result from it stops the step after
 * it.
 */
#include "frame/page_export.h"

#include "documents/html.h"
#include "documents/output_folder.h"
#include "frame/action_runner.h"
#include "frame/document_printing.h"
#include "frame/notices.h"
#include "frame/preview_window.h"
#include "frame/prompter.h"

namespace vx::frame {

namespace {
// Characters no file name may hold on the desktops the program runs on.
QString fileNameOf(QString name)
{
    // Example: "Отчет: май/июнь" becomes "Отчет_ май_июнь"; a name made only of spaces ends empty,
    // and save then proposes no file name.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return name.trimmed();
}
} // namespace

// ---- Page: the default document commands ----------------------------------------------------

std::optional<QString> Page::document(DocumentUse) const
{
    return std::nullopt;
}

void Page::fileCommand(Command command)
{
    // Print and Preview both only open the preview, where printing starts from its Печать button;
    // commands not listed are ignored.
    switch (command) {
    case Command::Print:
    case Command::Preview:
        if (const auto html = document(DocumentUse::FileMenu))
            m_frame.previewDocument(*html);
        break;
    case Command::SaveHtml:
    case Command::SavePdf:
        if (const auto html = document(DocumentUse::FileMenu))
            m_frame.exportDocument(*html, command == Command::SaveHtml ? ExportFormat::Html : ExportFormat::Pdf,
                                   documentName());
        break;
    // CSV needs no HTML document: hasCsv decides whether there is one, and csv() gives the text.
    case Command::SaveCsv:
        if (hasCsv())
            m_frame.exportDocument(csv(), ExportFormat::Csv, documentName());
        break;
    default:
        break;
    }
}

void Page::exportFromMenu(bool print)
{
    // print picks DocumentUse::Print and saving picks Save, so the page can tell these uses apart
    // from the File menu.
    const auto html = document(print ? DocumentUse::Print : DocumentUse::Save);
    if (!html)
        return;
    if (print)
        m_frame.previewDocument(*html);
    else
        m_frame.exportDocument(*html, ExportFormat::Html, documentName());
}

// ---- The frame's side ---------------------------------------------------------------------

PageExport::PageExport(Prompter& prompter, ActionRunner& actions, QWidget* frameWindow)
    : m_prompter(prompter), m_actions(actions), m_frameWindow(frameWindow)
{
}

PageExport::~PageExport()
{
    // Destroying the export also takes the preview window down.
    closePreview();
}

void PageExport::preview(const QString& html)
{
    // The output.htm copy is written first, and the window does not open when run reports failure.
    // m_encrypted && m_encrypted() passes false while no callback is set.
    if (!m_actions.run(nullptr, [&] {
            writeOutputCopy(QStringLiteral("output.htm"), documents::toWindows1251(html), m_encrypted && m_encrypted());
        }))
        return;
    // QPointer m_preview turns null once the window has closed and deleted itself, so the next
    // preview builds a new window.
    if (!m_preview) {
        m_preview = new PreviewWindow(m_prompter, m_actions, m_frameWindow);
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preview->showDocument(html);
}

void PageExport::save(const QString& content, ExportFormat format, const QString& name)
{
    const QString base = fileNameOf(name);
    QString path;
    switch (format) {
    case ExportFormat::Html: {
        // Converted once, so output.htm and the chosen file get the same Windows-1251 bytes.
        const QByteArray bytes = documents::toWindows1251(content);
        if (!m_actions.run(nullptr,
                           [&] { writeOutputCopy(QStringLiteral("output.htm"), bytes, m_encrypted && m_encrypted()); }))
            return;
        path = m_prompter.saveFileName(QStringLiteral("Сохранить как HTML"),
                                       QStringLiteral("Документ HTML (*.htm *.html)"),
                                       base.isEmpty() ? QString() : base + QStringLiteral(".htm"));
        // An empty path means the dialog was cancelled: nothing is written and nothing is shown.
        if (!path.isEmpty() && m_actions.run(nullptr, [&] { writeFileBytes(path, bytes); }))
            sayWhereSaved(m_frameWindow, path);
        return;
    }
    case ExportFormat::Pdf:
        path = m_prompter.saveFileName(QStringLiteral("Сохранить как PDF"), QStringLiteral("Документ PDF (*.pdf)"),
                                       base.isEmpty() ? QString() : base + QStringLiteral(".pdf"));
        // The PDF uses the page layout chosen in the preview window's page set-up.
        if (!path.isEmpty() && m_actions.run(nullptr, [&] { writePdf(content, path, printPageLayout()); }))
            sayWhereSaved(m_frameWindow, path);
        return;
    case ExportFormat::Csv:
        path = m_prompter.saveFileName(QStringLiteral("Сохранить как CSV"), QStringLiteral("Таблица CSV (*.csv)"),
                                       base.isEmpty() ? QString() : base + QStringLiteral(".csv"));
        // CSV is written as UTF-8, unlike the Windows-1251 HTML.
        if (!path.isEmpty() && m_actions.run(nullptr, [&] { writeFileBytes(path, content.toUtf8()); }))
            sayWhereSaved(m_frameWindow, path);
        return;
    }
}

PreviewWindow* PageExport::previewWindow() const
{
    return m_preview.data();
}

void PageExport::closePreview()
{
    // With WA_DeleteOnClose, close() only schedules deletion, so the pointer still holds the
    // window and the delete destroys it at once; a window already gone leaves m_preview null and
    // is skipped.
    if (m_preview) {
        m_preview->close();
        delete m_preview.data();
    }
}

} // namespace vx::frame
