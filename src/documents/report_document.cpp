/*
 * Writes the HTML shared by all documents. The constructor puts down the title and heading. header
 * stores the columns, writes the caption table and the rule, and opens the body table. row and
 * totalRow then add rows, markup adds raw lines, and close ends the document. row relies on header
 * having run: before that no columns are stored and it writes only "</TR>". shownDocument regroups
 * the figures of a finished text for the screen.
 */
#include "documents/report_document.h"

#include "documents/html.h"
#include "store/amounts.h"

#include <QRegularExpression>

namespace vx::documents {

using detail::boldCell;
using detail::captionCell;
using detail::valueCell;

QString shownDocument(const QString& html)
{
    // Each cell's text is the line after its opener (see row and totalRow).
    static const QRegularExpression rightOpener(QStringLiteral("<TD[^>]*align=right[^>]*>$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Only a line that starts with '<' and directly follows a right-aligned opener is changed, so
    // left-aligned texts and openers stay as written.
    QStringList lines = html.split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (rightOpener.match(lines[i - 1]).hasMatch() && lines[i].startsWith(QLatin1Char('<')))
            lines[i] = store::shownAmounts(lines[i]);
    return lines.join(QStringLiteral("\r\n"));
}

DocumentWriter::DocumentWriter(const QString& titleOpener, const QString& titleText, const QString& heading)
    : m_lines(htmlEscape(titleOpener + titleText), htmlEscape(heading))
{
    m_lines << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>");
}

void DocumentWriter::header(int width, const std::vector<DocumentColumn>& columns)
{
    m_columns = columns;
    const QString table = QStringLiteral("<TABLE BORDER=0 WIDTH=%1>").arg(width);
    m_lines << table;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Only the first column's opener carries "<TR>"; each opener and each caption is a line of
        // its own.
        m_lines << (i == 0 ? QStringLiteral("<TR>") : QString()) + columns[i].opener;
        m_lines << captionCell(htmlEscape(columns[i].caption));
    }
    // The captions sit in their own table, closed before the rule; the body then opens a second
    // table of the same width.
    m_lines << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=%1>").arg(width) << table;
}

void DocumentWriter::row(const QStringList& values, bool emptyLineAfter)
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_lines << (i == 0 ? QStringLiteral("<tr>") : QString()) + m_columns[i].opener;
        // Missing values give empty cells, and values beyond the column count are dropped.
        m_lines << valueCell(i < size_t(values.size()) ? values[int(i)] : QString());
    }
    m_lines << QStringLiteral("</TR>");
    if (emptyLineAfter)
        m_lines << QString();
}

void DocumentWriter::totalRow(const std::vector<TotalCell>& cells)
{
    // Each cell brings its own opener, so a total row may have fewer cells or other widths than
    // the header.
    for (size_t i = 0; i < cells.size(); ++i) {
        m_lines << (i == 0 ? QStringLiteral("<tr>") : QString()) + cells[i].opener;
        m_lines << boldCell(cells[i].text);
    }
    m_lines << QStringLiteral("</TR>");
}

void DocumentWriter::markup(const QString& line)
{
    m_lines << line;
}

void DocumentWriter::close()
{
    m_lines << QStringLiteral("</center></table><p></p>") << QStringLiteral("</body></html>");
}

} // namespace vx::documents
