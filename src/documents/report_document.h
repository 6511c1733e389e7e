#pragma once

#include "documents/document_lines.h"

#include <QString>
#include <QStringList>
#include <vector>

// The HTML skeleton every document of the program shares: the opening line with its title, the
// centred heading, the column header table, the rule, the body table, data rows, a total row and
// the closing lines. Every text handed in is the program's or the user's plain text: the writer
// escapes it. Lines end in CR LF and the file is Windows-1251.
namespace vx::documents {

// A column: its cell opener without the row opener (e.g. "<TD WIDTH=100 VALIGN=TOP align=right>")
// and its caption.
struct DocumentColumn {
    QString opener;
    QString caption;
};

// A cell of a total row: its opener and its bold text.
struct TotalCell {
    QString opener;
    QString text;
};

// The document as the report view shows it on screen: the amounts of right-aligned cells (the
// figures) grouped by thousands (store::shownAmounts). Files, print and CSV keep the document as
// written.
QString shownDocument(const QString& html);

class DocumentWriter {
public:
    // Line 1 to 4: titleOpener is the literal start of the title ("Отчет от "), titleText the rest.
    DocumentWriter(const QString& titleOpener, const QString& titleText, const QString& heading);

    // Lines 5 to 7.
    void header(int width, const std::vector<DocumentColumn>& columns);
    // One data row; the first column's opener gets "<tr>" in front. Some documents leave out the
    // empty line after a row.
    void row(const QStringList& values, bool emptyLineAfter = true);
    // "<tr>" + first cell, then the others, then "</TR>".
    void totalRow(const std::vector<TotalCell>& cells);
    // A literal line of the program's own markup (a table break and the like).
    void markup(const QString& line);
    // Lines 10 and 11.
    void close();

    const QStringList& lines() const { return m_lines.lines(); }
    // The lines joined by CR LF, each line ended.
    QString text() const { return m_lines.text(); }

private:
    std::vector<DocumentColumn> m_columns;
    detail::DocumentLines m_lines;
};

} // namespace vx::documents
