/*
 * Lays out rows of cells as fixed-width columns for a terminal. appendTextTable first flattens
 * each cell with flatText and groups thousands in the amount columns. It then measures every
 * column over the titles, rows and totals with columnsOf. Last, it pads each cell with padded,
 * joins the cells with two-space gaps, and puts rule lines of U+2500 under the titles and above
 * the totals.
 */
#include "documents/text_table.h"

#include "store/amounts.h"

#include <algorithm>

namespace vx::documents {

namespace {
const QString kGap = QStringLiteral("  ");

// Columns a text takes on a terminal: one a character, none for a combining mark, two for the
// wide scripts.
int columnsOf(const QString& text)
{
    // Each UTF-16 unit is weighed alone: a surrogate pair counts two at its high half and nothing
    // at its low half, and a letter followed by a combining accent counts one.
    int n = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate() || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        const char16_t u = c.unicode();
        n += (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                     || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) || c.isHighSurrogate()
                 ? 2
                 : 1;
    }
    return n;
}

QString padded(const QString& cell, int width, bool right)
{
    // A cell already wider than width gets no fill rather than a negative count; with width 8, the
    // right-aligned cell "12 345" gets two spaces in front of it.
    const QString fill(std::max(0, width - columnsOf(cell)), u' ');
    return right ? fill + cell : cell + fill;
}
} // namespace

QString flatText(const QString& cell)
{
    QString s = cell;
    for (QChar& c : s)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
        else if (c.category() == QChar::Other_Control) // an escape would drive the terminal, not be read
            c = QChar(QChar::ReplacementCharacter);
    return s;
}

void appendTextTable(QStringList& out, const QStringList& columns, const std::vector<QStringList>& rows,
                     const std::vector<QStringList>& totals, const QList<int>& amountColumns)
{
    // A terminal is a screen: amounts group their thousands as in the window.
    const auto shown = [&](const QStringList& r) {
        QStringList cells;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // value() yields an empty cell where a row is shorter than the titles, so a short row
            // still fills every column.
            const QString cell = flatText(r.value(i));
            cells << (amountColumns.contains(int(i)) ? store::shownAmounts(cell) : cell);
        }
        return cells;
    };
    std::vector<QStringList> shownRows, shownTotals;
    shownRows.reserve(rows.size());
    for (const QStringList& r : rows)
        shownRows.push_back(shown(r));
    for (const QStringList& r : totals)
        if (!r.isEmpty())
            shownTotals.push_back(shown(r));
    // Widths are measured on the cells as shown, after grouping, so the padding matches what is
    // printed.
    std::vector<int> widths(size_t(columns.size()), 0);
    const auto measure = [&](const QStringList& r) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], columnsOf(flatText(r.value(i))));
    };
    measure(columns);
    for (const QStringList& r : shownRows)
        measure(r);
    for (const QStringList& r : shownTotals)
        measure(r);
    const auto line = [&](const QStringList& r) {
        QStringList cells;
        for (qsizetype i = 0; i < columns.size(); ++i)
            cells << padded(flatText(r.value(i)), widths[size_t(i)], amountColumns.contains(int(i)));
        QString text = cells.join(kGap);
        // Drops the trailing blanks that left-aligned padding of the last columns leaves.
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    };
    QStringList rules;
    for (int w : widths)
        rules << QString(w, QChar(0x2500));
    out << line(columns) << rules.join(kGap);
    for (const QStringList& r : shownRows)
        out << line(r);
    if (!shownTotals.empty()) {
        out << rules.join(kGap);
        for (const QStringList& r : shownTotals)
            out << line(r);
    }
}

} // namespace vx::documents
