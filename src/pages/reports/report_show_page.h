#pragma once

#include "documents/reports.h"
#include "frame/frame.h"

#include <optional>

class QLabel;
class QRadioButton;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;

namespace vx::frame { class LeftMenu; }

namespace vx::pages {

// report_show: the report chosen on the catalogue, as a document or as its chart. Reached
// through Back or Forward, or when the report has nothing to show, it shows the panel
// "Невозможно вывести отчет" instead.
class ReportShowPage : public frame::Page {
    Q_OBJECT
public:
    // The left menu's items.
    enum MenuItem { MenuSaveHtml, MenuSaveBmp, MenuPageSetup, MenuPrint };

    explicit ReportShowPage(frame::Frame& frame, QWidget* parent = nullptr);
    void refr() override;

    // The report shown; nothing while the panel is shown.
    const std::optional<documents::Report>& report() const { return m_report; }
    bool showsPanel() const;
    bool showsChart() const;

    // "Отчет" / "График".
    void showDocumentView();
    void showChartView();
    // "Сохранить как HTML...": the document under a name the user chooses.
    void saveAsHtml();

protected:
    // The chart area of the "График" view; the chart widget draws the series here.
    virtual void showChart(const documents::ChartSeries& series);
    QWidget* chartArea() const { return m_chartArea; }

private:
    void build();
    void showPanel();
    void menuTriggered(int index);
    void setViewCommands(bool chart);

    std::optional<documents::Report> m_report;
    frame::LeftMenu* m_menu = nullptr;
    QRadioButton* m_documentOption = nullptr; // Option2
    QRadioButton* m_chartOption = nullptr;    // Option3
    QStackedWidget* m_views = nullptr;
    QTextBrowser* m_browser = nullptr;        // WebBrowser1
    QWidget* m_chartArea = nullptr;           // MSChart1
    QLabel* m_chartPlaceholder = nullptr;
    QWidget* m_panel = nullptr;               // Picture2
};

} // namespace vx::pages
