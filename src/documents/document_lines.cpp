/*
 * Collects the lines of an HTML page and supplies the endings of its table cells. The first
 * constructor stores the page head and the centred heading. The second also keeps an output
 * callback and sends those two lines through the stream operator. finish passes any pending block
 * to the callback and empties it. text joins the stored lines.
 */
#include "documents/document_lines.h"

#include "documents/html.h"

#include <utility>

namespace vx::documents::detail {

DocumentLines::DocumentLines(const QString& title, const QString& heading)
{
    m_lines << QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=windows-1251\"><TITLE>") +
                   title + QStringLiteral("</TITLE></HEAD><BODY BGCOLOR=#ffffff>")
            << QStringLiteral("<p align=CENTER><B><FONT FACE=Arial SIZE=5>") + heading +
                   QStringLiteral("</FONT></B><br><br>");
}

DocumentLines::DocumentLines(const QString& title, const QString& heading, const TextOut& out)
    : DocumentLines(title, heading)
{
    m_out = &out;
    // std::exchange empties m_lines first, so the two lines go through the operator instead of
    // staying stored.
    for (const QString& line : std::exchange(m_lines, {}))
        *this << line;
}

void DocumentLines::finish()
{
    if (m_out && !m_block.isEmpty()) {
        (*m_out)(m_block);
        m_block.resize(0);
    }
}

QString DocumentLines::text() const
{
    // Every line, the last one included, ends with CRLF.
    return m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString captionCell(const QString& caption)
{
    // The caption is not escaped and may carry markup; values are escaped.
    return QStringLiteral("<FONT FACE=Arial color=#0000FF SIZE=2><b>") + caption + QStringLiteral("</b></FONT></TD>");
}

QString valueCell(const QString& value)
{
    return QStringLiteral("<FONT FACE=Arial SIZE=2>") + htmlEscape(value) + QStringLiteral("</FONT></TD>");
}

QString registerCell(const QString& value)
{
    return QStringLiteral("<FONT FACE=Arial SIZE=2>") + htmlEscape(value) + QStringLiteral("</b></FONT></TD>");
}

QString boldCell(const QString& value)
{
    return QStringLiteral("<FONT FACE=Arial SIZE=2><b>") + htmlEscape(value) + QStringLiteral("</b></FONT></TD>");
}

} // namespace vx::documents::detail
