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

Q_SIGNALS:
    void triggered(int index);

private:
    QVBoxLayout* m_column;
    std::vector<LinkLabel*> m_items;
};

} // namespace vx::frame
