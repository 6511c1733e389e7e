#include "frame/document_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

namespace vx::frame {

namespace {

// Less than a hair: bands that merely touch do not overlap.
constexpr qreal kTouch = 0.01;

bool overlap(qreal top1, qreal bottom1, qreal top2, qreal bottom2)
{
    return top1 < bottom2 - kTouch && top2 < bottom1 - kTouch;
}

// What keeps lines together: the row of the innermost table, or the block itself.
struct RowKey {
    const QTextTable* table = nullptr;
    int row = -1;
    int block = -1;
    bool operator==(const RowKey&) const = default;
};

} // namespace

DocumentPages::DocumentPages(const QTextDocument& doc, qreal pageHeight)
{
    collect(doc);
    const qreal margin = doc.documentMargin();
    // The column titles: the table row just above the first rule, and the rule, repeated when
    // they leave room for the rows.
    if (m_firstRule >= 0) {
        const auto ruleBand = std::find_if(m_bands.begin(), m_bands.end(), [&](const Band& b) {
            return std::find(b.items.begin(), b.items.end(), m_firstRule) != b.items.end();
        });
        const int rule = int(ruleBand - m_bands.begin());
        // The row may share the rule's band when the two overlap.
        const int first = ruleBand->inTable ? rule : rule - 1;
        if (first >= 0 && m_bands[size_t(first)].inTable) {
            const qreal top = m_bands[size_t(first)].top;
            const qreal end = size_t(rule + 1) < m_bands.size() ? m_bands[size_t(rule + 1)].top : ruleBand->bottom;
            if (end - top < pageHeight / 2) {
                m_titlesFirst = first;
                m_titlesLast = rule;
                m_titlesTop = top;
                m_titlesHeight = end - top;
            }
        }
    }
    splitTallBands(pageHeight - margin - m_titlesHeight);
    paginate(pageHeight, margin);
}

void DocumentPages::collect(const QTextDocument& doc)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    RowKey lastKey;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QTextLayout* tl = block.layout();
        // blockBoundingRect places the layout's position at the block's place in the document.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QTextTable* table = QTextCursor(block).currentTable();
        const RowKey key = table ? RowKey{table, table->cellAt(block.position()).row(), -1}
                                 : RowKey{nullptr, -1, block.blockNumber()};

        std::vector<Item> items;
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            Item item;
            item.layout = tl;
            item.line = i;
            item.origin = origin;
            item.top = origin.y() + line.y();
            item.bottom = item.top + line.height();
            items.push_back(item);
        }
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            // Where and how wide the document's own layout draws it.
            const QRectF r = tl->boundingRect().translated(origin);
            const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(r.width());
            const qreal y = block.length() == 1 ? r.top() + r.height() / 2 : r.bottom();
            const qreal middle = r.left() + r.width() / 2;
            Item rule;
            rule.rule = QLineF(middle - width / 2, y, middle + width / 2, y);
            rule.ruleColour = format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color()
                                                                                : QColor(Qt::black);
            rule.top = std::min(r.top(), y);
            rule.bottom = std::max(r.bottom(), y);
            if (m_firstRule < 0)
                m_firstRule = int(m_items.size() + items.size());
            items.push_back(rule);
        }

        for (const Item& item : items) {
            const int index = int(m_items.size());
            m_items.push_back(item);
            if (!m_bands.empty() && key == lastKey) {
                Band& band = m_bands.back();
                band.items.push_back(index);
                band.top = std::min(band.top, item.top);
                band.bottom = std::max(band.bottom, item.bottom);
            } else {
                m_bands.push_back(Band{{index}, item.top, item.bottom, table != nullptr});
            }
            lastKey = key;
            // Whatever overlaps goes on the same page (the cells of a row, a table in a cell).
            while (m_bands.size() >= 2) {
                Band& last = m_bands.back();
                Band& before = m_bands[m_bands.size() - 2];
                if (!overlap(before.top, before.bottom, last.top, last.bottom))
                    break;
                before.items.insert(before.items.end(), last.items.begin(), last.items.end());
                before.top = std::min(before.top, last.top);
                before.bottom = std::max(before.bottom, last.bottom);
                before.inTable = before.inTable || last.inTable;
                m_bands.pop_back();
            }
        }
    }
}

void DocumentPages::splitTallBands(qreal room)
{
    std::vector<Band> bands;
    int titlesFirst = -1;
    for (size_t b = 0; b < m_bands.size(); ++b) {
        const Band& band = m_bands[b];
        const bool titles = m_titlesFirst >= 0 && int(b) >= m_titlesFirst && int(b) <= m_titlesLast;
        if (int(b) == m_titlesFirst)
            titlesFirst = int(bands.size());
        if (band.bottom - band.top <= room || titles) {
            bands.push_back(band);
            continue;
        }
        // A row taller than a page: its lines, side by side where they overlap, go on one by one.
        std::vector<int> items = band.items;
        std::stable_sort(items.begin(), items.end(),
                         [&](int a, int c) { return m_items[size_t(a)].top < m_items[size_t(c)].top; });
        const size_t start = bands.size();
        for (int index : items) {
            const Item& item = m_items[size_t(index)];
            if (bands.size() > start && overlap(bands.back().top, bands.back().bottom, item.top, item.bottom)) {
                bands.back().items.push_back(index);
                bands.back().bottom = std::max(bands.back().bottom, item.bottom);
            } else {
                bands.push_back(Band{{index}, item.top, item.bottom, band.inTable});
            }
        }
    }
    m_bands = std::move(bands);
    if (m_titlesFirst >= 0) { // the titles are never split, but the bands above them may be
        m_titlesLast = titlesFirst + (m_titlesLast - m_titlesFirst);
        m_titlesFirst = titlesFirst;
    }
}

void DocumentPages::paginate(qreal pageHeight, qreal margin)
{
    size_t i = 0;
    while (i < m_bands.size()) {
        Page page;
        page.first = int(i);
        qreal start = 0;   // the document's position at the page's top
        qreal offset = 0;  // where it lands on the page
        if (!m_pages.empty()) {
            page.titles = m_titlesFirst >= 0 && int(i) > m_titlesLast;
            start = m_bands[i].top;
            offset = margin + (page.titles ? m_titlesHeight : 0);
        }
        size_t j = i;
        while (j < m_bands.size() && offset + m_bands[j].bottom - start <= pageHeight)
            ++j;
        if (j == i)
            ++j; // a single line taller than the page
        page.last = int(j);
        page.shift = offset - start;
        m_pages.push_back(page);
        i = j;
    }
    if (m_pages.empty())
        m_pages.push_back(Page{});
}

void DocumentPages::paint(QPainter& painter, int index) const
{
    const Page& page = m_pages.at(size_t(index));
    if (page.titles) {
        // Right above the page's first row, as far from it as in the document.
        const qreal top = page.shift + m_bands[size_t(page.first)].top - m_titlesHeight;
        for (int b = m_titlesFirst; b <= m_titlesLast; ++b)
            paintBand(painter, m_bands[size_t(b)], top - m_titlesTop);
    }
    for (int b = page.first; b < page.last; ++b)
        paintBand(painter, m_bands[size_t(b)], page.shift);
}

void DocumentPages::paintBand(QPainter& painter, const Band& band, qreal shift) const
{
    for (int index : band.items) {
        const Item& item = m_items[size_t(index)];
        painter.save();
        if (item.layout) {
            painter.setPen(Qt::black); // text without a colour of its own
            item.layout->lineAt(item.line).draw(&painter, item.origin + QPointF(0, shift));
        } else {
            painter.setPen(item.ruleColour);
            painter.drawLine(item.rule.translated(0, shift));
        }
        painter.restore();
    }
}

} // namespace vx::frame
