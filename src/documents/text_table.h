#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Tables for a terminal: aligned columns of UTF-8 text, the report's and the search's alike.
namespace vx::documents {

// A cell on one line: tabs and line breaks would break the columns, and other control characters
// (an escape sequence in a description) are shown as U+FFFD instead of reaching the terminal.
QString flatText(const QString& cell);

// Appends the column titles, a rule, the rows and, when there are any, a rule and the total rows
// under them. Amount columns are aligned to the right and group their thousands as the window
// does (documents and CSV keep the plain figures).
void appendTextTable(QStringList& out, const QStringList& columns, const std::vector<QStringList>& rows,
                     const std::vector<QStringList>& totals, const QList<int>& amountColumns);

} // namespace vx::documents
