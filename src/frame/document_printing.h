#pragma once

#include <QString>

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace vx::frame {

// The page set-up chosen with "Установки печати" in this run of the program; it is used by
// printing and by PDF output alike, and kept nowhere else (A4 portrait until changed).
QPageLayout& printPageLayout();

// The system's print dialog for a document (no "selection" choice); true when the user prints.
bool runPrintDialog(QPrinter& printer, QWidget* parent);
// The page set-up dialog; true when the user agreed (the caller keeps printer.pageLayout()).
bool runPageSetupDialog(QPrinter& printer, QWidget* parent);

// Paints an HTML document onto the pages of a printer or PDF writer, page by page: the
// document and nothing else, no header, footer or page number. Tables keep the size they have
// on screen; a page break never splits a table row, and the column titles stand at the top of
// every page (DocumentPages).
void printHtml(const QString& html, QPagedPaintDevice& device);

// Writes the document as a PDF file with the given page set-up, whole or not at all, never over a
// household or a device (store::writeDocumentFile). Throws store::StoreError with a Russian message.
void writePdf(const QString& html, const QString& path, const QPageLayout& layout);

// Writes the bytes whole or not at all, never over a household or a device
// (store::writeDocumentFile). Throws store::StoreError with a Russian message.
void writeFileBytes(const QString& path, const QByteArray& bytes);

// The program's own copy of a shown document (report.htm, output.htm in the per-user folder).
// An encrypted household's documents stay off the disk: no copy is written, and one an earlier
// document left there is removed.
void writeOutputCopy(const QString& name, const QByteArray& bytes, bool encryptedHousehold);
// Removes every such copy (report.htm, output.htm): done the moment a household becomes
// encrypted and whenever an encrypted one is opened, so none of its figures stays in the clear.
void removeOutputCopies();

} // namespace vx::frame
