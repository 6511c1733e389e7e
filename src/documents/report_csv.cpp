#include "documents/page_csv.h"
#include "documents/reports.h"

#include <algorithm>
#include <optional>

// A report's tables for a spreadsheet, as the pages write theirs: ";" between fields, amounts
// as numbers and their currency sign in a column of its own after the last amount.
namespace vx::documents {

namespace {
// "5.00 $, 100.00 руб." as its items; nothing when a part is no amount.
std::optional<QList<ShownAmount>> amountItems(const QString& cell)
{
    QList<ShownAmount> items;
    if (cell.isEmpty())
        return items;
    for (const QString& part : cell.split(QStringLiteral(", "))) {
        const auto a = splitShownAmount(part);
        if (!a)
            return std::nullopt;
        items << *a;
    }
    return items;
}

QString tableCsv(const QStringList& columns, const std::vector<QStringList>& rows, const QStringList& total,
                 const QList<int>& amountColumns)
{
    // The currency column stands after the last amount shown with a sign (a share is a number
    // without one), else after the last amount; a table without amounts has none.
    int last = -1;
    for (int c : amountColumns)
        last = std::max(last, c);
    int lastSigned = -1;
    const auto signedCells = [&](const QStringList& cells) {
        for (int c : amountColumns)
            if (c < cells.size() && c > lastSigned)
                if (const auto items = amountItems(cells[c]))
                    for (const ShownAmount& a : *items)
                        if (!a.sign.isEmpty())
                            lastSigned = c;
    };
    for (const QStringList& r : rows)
        signedCells(r);
    signedCells(total);
    if (lastSigned >= 0)
        last = lastSigned;
    const auto withCurrency = [last](QList<CsvField> fields, const QString& sign) {
        if (last >= 0)
            fields.insert(std::min<qsizetype>(last + 1, fields.size()), CsvField{sign});
        return fields;
    };

    QList<CsvField> header;
    for (const QString& c : columns)
        header.push_back({c});
    QString out = csvRecord(withCurrency(header, QStringLiteral("Валюта")));

    const auto record = [&](const QStringList& cells) {
        // The amounts of each currency the row holds; a total of several currencies becomes
        // one record per currency, so every amount stays a number beside its own sign.
        QStringList signs;
        std::vector<std::optional<QList<ShownAmount>>> items(size_t(cells.size()));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (!amountColumns.contains(int(i)))
                continue;
            items[size_t(i)] = amountItems(cells[i]);
            if (items[size_t(i)])
                for (const ShownAmount& a : *items[size_t(i)])
                    if (!signs.contains(a.sign))
                        signs << a.sign;
        }
        if (signs.isEmpty())
            signs << QString();
        QString text;
        for (const QString& sign : signs) {
            QList<CsvField> fields;
            for (qsizetype i = 0; i < cells.size(); ++i) {
                const auto& cellItems = items[size_t(i)];
                if (!amountColumns.contains(int(i)) || !cellItems) {
                    fields.push_back({cells[i]}); // a text, or an amount cell holding none ("-")
                    continue;
                }
                QString number;
                for (const ShownAmount& a : *cellItems)
                    if (a.sign == sign)
                        number = a.number;
                fields.push_back({number, true});
            }
            text += csvRecord(withCurrency(fields, sign));
        }
        return text;
    };
    for (const QStringList& r : rows)
        out += record(r);
    if (!total.isEmpty())
        out += record(total);
    return out;
}
} // namespace

QByteArray Report::csv() const
{
    QString text = tableCsv(columns, rows, total, amountColumns);
    for (const ReportTable& t : moreTables)
        text += QStringLiteral("\r\n") + tableCsv(t.columns, t.rows, t.total, t.amountColumns);
    return text.toUtf8();
}

} // namespace vx::documents
