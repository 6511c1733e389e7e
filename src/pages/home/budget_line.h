#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vx::store { class Database; }
namespace vx::frame {
class Frame;
class LinkLabel;
} // namespace vx::frame

namespace vx::pages {

// The home page's budget line for the current month: "Бюджет на декабрь: израсходовано X из Y"
// in the base currency, and under it each kind of expense over its limit in red, a link to the
// budget page. Hidden while the month has no limit.
class BudgetLine final : public QWidget {
    Q_OBJECT
public:
    BudgetLine(frame::Frame& frame, QWidget* parent);
    // Reads the month of today (three statements); a failure is the caller's to report.
    void showMonthOf(store::Database& db);
    void clear();

    QString text() const;
    QStringList overKinds() const;

private:
    frame::Frame& m_frame;
    QLabel* m_text;
    QVBoxLayout* m_kinds;
    std::vector<frame::LinkLabel*> m_links;
};

} // namespace vx::pages
