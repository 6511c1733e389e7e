#pragma once

#include "documents/text_out.h"

#include <QString>
#include <QStringList>

// The line-per-statement writing the page documents share (internal to src/documents).
namespace vx::documents::detail {

class DocumentLines {
public:
    // The opening line with the title and the heading line; both texts already escaped.
    DocumentLines(const QString& title, const QString& heading);
    // The same, each line sent on to out as it comes, in blocks; finish() sends the rest. text()
    // and lines() then hold nothing.
    DocumentLines(const QString& title, const QString& heading, const TextOut& out);

    DocumentLines& operator<<(const QString& line)
    {
        if (!m_out) {
            m_lines << line;
            return *this;
        }
        m_block += line;
        m_block += QLatin1String("\r\n");
        if (m_block.size() >= 128 * 1024)
            finish();
        return *this;
    }
    void finish();
    // The document, every line ended by CR LF.
    QString text() const;
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    const TextOut* m_out = nullptr;
    QString m_block;
};

// "<FONT FACE=Arial color=#0000FF SIZE=2><b>" caption "</b></FONT></TD>"
QString captionCell(const QString& caption);
// "<FONT FACE=Arial SIZE=2>" escaped value "</FONT></TD>"
QString valueCell(const QString& value);
// The register documents' cell, closed with a "</b>" that has no opening tag.
QString registerCell(const QString& value);
// "<FONT FACE=Arial SIZE=2><b>" escaped value "</b></FONT></TD>"
QString boldCell(const QString& value);

} // namespace vx::documents::detail
