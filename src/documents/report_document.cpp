#include "documents/report_document.h"

#include "documents/html.h"
#include "store/error.h"

#include <QFile>
#include <QSaveFile>

namespace vx::documents {

namespace {
const QString kCaptionCell = QStringLiteral("<FONT FACE=Arial color=#0000FF SIZE=2><b>%1</b></FONT></TD>");
const QString kValueCell = QStringLiteral("<FONT FACE=Arial SIZE=2>%1</FONT></TD>");
const QString kBoldCell = QStringLiteral("<FONT FACE=Arial SIZE=2><b>%1</b></FONT></TD>");
} // namespace

DocumentWriter::DocumentWriter(const QString& titleOpener, const QString& titleText, const QString& heading)
{
    m_lines << QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><TITLE>")
                   + htmlEscape(titleOpener + titleText) + QStringLiteral("</TITLE></HEAD><BODY BGCOLOR=#ffffff>");
    m_lines << QStringLiteral("<p align=CENTER><B><FONT FACE=Arial SIZE=5>") + htmlEscape(heading)
                   + QStringLiteral("</FONT></B><br><br>");
    m_lines << QStringLiteral("<br><br>") << QStringLiteral("<CENTER>");
}

void DocumentWriter::header(int width, const std::vector<DocumentColumn>& columns)
{
    m_columns = columns;
    const QString table = QStringLiteral("<TABLE BORDER=0 WIDTH=%1>").arg(width);
    m_lines << table;
    for (size_t i = 0; i < columns.size(); ++i) {
        m_lines << (i == 0 ? QStringLiteral("<TR>") : QString()) + columns[i].opener;
        m_lines << kCaptionCell.arg(htmlEscape(columns[i].caption));
    }
    m_lines << QStringLiteral("</TR></table>") << QStringLiteral("<hr width=%1>").arg(width) << table;
}

void DocumentWriter::row(const QStringList& values, bool emptyLineAfter)
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_lines << (i == 0 ? QStringLiteral("<tr>") : QString()) + m_columns[i].opener;
        m_lines << kValueCell.arg(i < size_t(values.size()) ? htmlEscape(values[int(i)]) : QString());
    }
    m_lines << QStringLiteral("</TR>");
    if (emptyLineAfter)
        m_lines << QString();
}

void DocumentWriter::totalRow(const std::vector<TotalCell>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        m_lines << (i == 0 ? QStringLiteral("<tr>") : QString()) + cells[i].opener;
        m_lines << kBoldCell.arg(htmlEscape(cells[i].text));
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

QString DocumentWriter::text() const
{
    QString out;
    for (const QString& line : m_lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QByteArray DocumentWriter::bytes() const
{
    return toWindows1251(text());
}

void writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw store::StoreError(QStringLiteral("Не удалось записать файл \"%1\".").arg(path));
}

} // namespace vx::documents
