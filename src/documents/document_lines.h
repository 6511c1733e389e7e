#pragma once

#include <QString>
#include <QStringList>

// The line-per-statement writing the page documents share (internal to src/documents).
namespace vx::documents::detail {

class DocumentLines {
public:
    // The opening line with the title and the heading line; both texts already escaped.
    DocumentLines(const QString& title, const QString& heading);

    DocumentLines& operator<<(const QString& line)
    {
        m_lines << line;
        return *this;
    }
    // The document, every line ended by CR LF.
    QString text() const;
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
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
