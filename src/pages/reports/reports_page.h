#pragma once

#include "documents/reports.h"
#include "frame/frame.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace vx::controls { class Button; }
namespace vx::frame {
class LeftMenu;
class LinkLabel;
} // namespace vx::frame

namespace vx::pages {

// reports: the catalogue of the reports with the parameter panel of the selected one. It
// stays alive, hidden, behind the report page, which reads its choices (params()).
class ReportsPage : public frame::Page {
    Q_OBJECT
public:
    explicit ReportsPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;

    // Selects report i (0…8): the selection box, accnum and the panel's shape.
    void selectReport(int index);
    int selectedReport() const { return m_selected; } // accnum
    // What the chosen report is to be built from.
    documents::ReportParams params() const;
    // "Показать": checks the kinds and hands the report over to the report page.
    void showReport();
    // Double click or Enter on a report: its parameters with "Показать" focused; a report without
    // parameters is shown at once.
    void openParameters(int index);
    // Another page's way in: the report with the period of that month (or its year).
    void choose(documents::ReportId id, const QDate& month, bool byMonths);
    // The year box gets the typed year when it is one, else the current year.
    void checkYear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel(QWidget* parent);
    void periodKindChanged();
    void accountChanged();
    void kindsOptionChanged();
    void fillAccounts(bool withAllAccounts);
    void fillKinds(bool income);
    void setAllTicks(int mode); // 0 untick, 1 tick, 2 invert
    void placeSelection();
    documents::ReportPanel panel() const;

    bool m_loaded = false;
    int m_selected = 0;
    frame::LeftMenu* m_menu = nullptr;
    QWidget* m_list = nullptr;          // Picture3, the keyboard catcher around the rows
    QFrame* m_selection = nullptr;      // Shape1
    std::vector<QWidget*> m_rows;
    std::vector<frame::LinkLabel*> m_links; // reports_link(i)
    std::vector<QLabel*> m_descriptions;    // desc(i)
    QFrame* m_panel = nullptr;           // new_record
    QLabel* m_caption = nullptr;         // Label3
    QComboBox* m_periodKind = nullptr;   // Combo1
    QWidget* m_yearRow = nullptr;
    QLineEdit* m_year = nullptr;         // Text1
    QToolButton* m_yearUp = nullptr;     // UpDown1
    QToolButton* m_yearDown = nullptr;
    QComboBox* m_month = nullptr;        // Combo2
    QComboBox* m_account = nullptr;      // Combo3
    QComboBox* m_currency = nullptr;     // Combo4
    QRadioButton* m_allKinds = nullptr;  // Option1
    QRadioButton* m_someKinds = nullptr; // Option2
    QGroupBox* m_kindsBox = nullptr;     // Frame1
    QListWidget* m_kinds = nullptr;      // List1
    QCheckBox* m_transfers = nullptr;    // Check1
    QCheckBox* m_debts = nullptr;        // Check2, the reports by kind
    controls::Button* m_show = nullptr;  // Command5
    bool m_accountsWithAll = false;      // Combo3 starts with "* (Все счета)"
};

} // namespace vx::pages
