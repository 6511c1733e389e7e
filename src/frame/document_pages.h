#pragma once

#include <QColor>
#include <QLineF>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;

namespace vx::frame {

// A laid-out document cut into printed pages without splitting a table row: a page holds whole
// rows (a row taller than a page alone goes on over the next pages line by line), and the column
// titles, the table just above the document's first horizontal rule together with the rule, stand
// again at the top of every later page.
//
// A page is painted line by line from the document's own layout, so nothing of the rows beside
// it reaches the page, not even clipped away (a PDF would keep clipped text). What is painted is
// the text with its formats and the horizontal rules, which is all the program's documents hold;
// cell and page backgrounds and table borders are left out.
class DocumentPages {
public:
    // doc is laid out at its text width with no page height; pageHeight is in the same units.
    // The document must outlive this object.
    DocumentPages(const QTextDocument& doc, qreal pageHeight);

    int count() const { return int(m_pages.size()); }
    // Paints a page with its top left corner at the painter's origin, in document units.
    void paint(QPainter& painter, int page) const;

private:
    // A line of text, or a horizontal rule.
    struct Item {
        const QTextLayout* layout = nullptr; // nothing for a rule
        int line = 0;
        QPointF origin; // the layout's origin in the document
        QLineF rule;
        QColor ruleColour;
        qreal top = 0;
        qreal bottom = 0;
    };
    // Items that go on one page together: the lines of a table row, or a block outside tables,
    // together with whatever overlaps them.
    struct Band {
        std::vector<int> items;
        qreal top = 0;
        qreal bottom = 0;
        bool inTable = false;
    };
    struct Page {
        int first = 0; // bands [first, last)
        int last = 0;
        qreal shift = 0; // added to a band's document position on this page
        bool titles = false;
    };

    void collect(const QTextDocument& doc);
    void splitTallBands(qreal room);
    void paginate(qreal pageHeight, qreal margin);
    void paintBand(QPainter& painter, const Band& band, qreal shift) const;

    std::vector<Item> m_items;
    std::vector<Band> m_bands;
    std::vector<Page> m_pages;
    int m_firstRule = -1;  // the item of the first horizontal rule
    int m_titlesFirst = -1; // the column titles' bands [m_titlesFirst, m_titlesLast]; -1: none
    int m_titlesLast = -1;
    qreal m_titlesTop = 0;
    qreal m_titlesHeight = 0;
};

} // namespace vx::frame
