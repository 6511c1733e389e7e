#include "documents/reports.h"

#include "documents/text_table.h"

// A report for a terminal: its heading and its tables as aligned columns of UTF-8 text.
namespace vx::documents {

namespace {
std::vector<QStringList> totalRows(const QStringList& total)
{
    return total.isEmpty() ? std::vector<QStringList>() : std::vector<QStringList>{total};
}
} // namespace

QByteArray Report::text() const
{
    QStringList out;
    out << flatText(heading) << QString();
    appendTextTable(out, columns, rows, totalRows(total), amountColumns);
    for (const ReportTable& t : moreTables) {
        out << QString() << flatText(t.caption) << QString();
        appendTextTable(out, t.columns, t.rows, totalRows(t.total), t.amountColumns);
    }
    return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace vx::documents
