#include "frame/document_printing.h"

#include "documents/output_folder.h"
#include "file/document_file.h"
#include "file/error.h"
#include "frame/document_pages.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

namespace vx::frame {

QPageLayout& printPageLayout()
{
    static QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                              QPageLayout::Millimeter);
    return layout;
}

bool runPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

bool runPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void printHtml(const QString& html, QPagedPaintDevice& device)
{
    QTextDocument doc;
    doc.setHtml(html);
    // The document is laid out as on the screen and scaled to the device's resolution, so a
    // 600-pixel table is as wide on paper as in the preview.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double screenDpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double scale = device.logicalDpiX() / screenDpi;
    const QSize page(device.width(), device.height()); // the paintable area, margins left out
    const QSizeF pageOnScreen(page.width() / scale, page.height() / scale);
    // One long page, cut into printed pages between rows by DocumentPages rather than by the
    // document's own pagination, which breaks a row of two lines between its lines.
    doc.setTextWidth(pageOnScreen.width());
    const DocumentPages pages(doc, pageOnScreen.height());

    QPainter painter(&device);
    if (!painter.isActive())
        throw store::StoreError(QStringLiteral("Не удалось начать печать."));
    painter.scale(scale, scale);
    for (int i = 0; i < pages.count(); ++i) {
        if (i > 0)
            device.newPage();
        pages.paint(painter, i);
    }
}

void writePdf(const QString& html, const QString& path, const QPageLayout& layout)
{
    store::writeDocumentFile(path, [&](const QString& temporary) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary);
        printer.setPageLayout(layout);
        printer.setCreator(QStringLiteral("Vexalor"));
        try {
            printHtml(html, printer);
        } catch (const store::StoreError&) {
            throw store::StoreError(QStringLiteral("Не удалось записать файл:\n%1").arg(QFileInfo(path).absoluteFilePath()));
        }
    });
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    store::writeDocumentFile(path, bytes);
}

void writeOutputCopy(const QString& name, const QByteArray& bytes, bool encryptedHousehold)
{
    const QString path = documents::outputPath(name);
    if (!encryptedHousehold) {
        writeFileBytes(path, bytes);
        return;
    }
    QFile::remove(path);
}

} // namespace vx::frame
