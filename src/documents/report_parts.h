#pragma once

#include "documents/report_document.h"
#include "documents/reports.h"
#include "store/amounts.h"

// Pieces the report builders share.
namespace vx::documents::parts {

inline const QString kTitleOpener = QStringLiteral("Отчет от ");
inline const QString kTotalLabel = QStringLiteral("Итог:");

// Starts a report document: title "Отчет от " + today, the heading and the column header table.
inline DocumentWriter startReport(Report& report, const ReportParams& params, const QString& heading, int width,
                                  const std::vector<DocumentColumn>& columns)
{
    report.title = kTitleOpener + store::longDate(params.today);
    report.heading = heading;
    DocumentWriter w(kTitleOpener, store::longDate(params.today), heading);
    w.header(width, columns);
    for (const DocumentColumn& c : columns)
        report.columns << c.caption;
    return w;
}

// A data row, kept for the table as well.
inline void addRow(Report& report, DocumentWriter& w, const QStringList& cells, bool emptyLineAfter = true)
{
    report.rows.push_back(cells);
    w.row(cells, emptyLineAfter);
}

inline void finish(Report& report, DocumentWriter& w)
{
    w.close();
    report.html = w.text();
}

// A chart of rows labelled 1 … count, each holding zero in every column.
inline ChartSeries numberedChart(int count, int columns)
{
    ChartSeries c;
    for (int r = 1; r <= count; ++r) {
        c.rowLabels << QString::number(r);
        c.values.push_back(std::vector<double>(size_t(columns), 0.0));
    }
    return c;
}

// The key of a period row: the date of the day "dd.MM.yyyy", or the month's name.
inline QString periodKey(const ReportParams& p, int key)
{
    return p.byMonths ? store::monthName(key) : store::shortDate(QDate(p.year, p.month, key));
}

} // namespace vx::documents::parts
