#pragma once

#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace vx::frame {

class LinkLabel;

// The dark left bar of the pages and its menu: white items menu(0)…menu(n) that turn light
// yellow and underlined under the mouse, the others white. Pages add their items, headings and
// controls from the top down and handle triggered(index) themselves.
class LeftMenu : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kBarColor = QColor(48, 48, 56);
    static inline const QColor kHover = QColor(255, 255, 128);
    // The bar is 2100 twips wide unless its captions need more (a chooser's longest account, a
    // long item), up to kWidestBar; past that a caption wraps or is cut as before.
    static constexpr int kNarrowestBar = 140;
    static constexpr int kWidestBar = 280;

    explicit LeftMenu(QWidget* parent = nullptr);

    // Appends menu(count()) and returns its index.
    int addItem(const QString& text);
    // A section title above a group of items.
    void addHeading(const QString& text);
    // Any other control on the bar (filters, options).
    void addWidget(QWidget* widget);
    void addSpacing(int pixels);
    void addStretch();

    int count() const { return int(m_items.size()); }
    LinkLabel* item(int index) const { return m_items.at(size_t(index)); }
    // The width the captions ask for, within the two bounds above.
    int neededWidth() const;

Q_SIGNALS:
    void triggered(int index);

protected:
    bool event(QEvent* event) override;

private:
    void fitWidth();

    QVBoxLayout* m_column;
    std::vector<LinkLabel*> m_items;
};

} // namespace vx::frame
