#pragma once

#include "documents/reports.h"
#include "frame/frame.h"

#include <optional>

class QLabel;
class QTextCursor;
class QRadioButton;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;

namespace vx::frame { class LeftMenu; }

namespace vx::pages {

class ChartKindBox;
class ChartPanel;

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
    // "Сохранить как BMP..." (chart view only).
    void saveAsBmp();
    // "Печать...": the document in the report view, the chart alone in the chart view.
    void print();
    // "Настройки печати...": the page set-up that printing and PDF use in this run.
    void pageSetup();

    ChartPanel* chartPanel() const { return m_chartPanel; }
    ChartKindBox* kindBox() const { return m_kindBox; }

    // The File menu acts on the view shown: the document (HTML, PDF, CSV of the report's table,
    // print) in the report view, the chart (BMP, print) in the chart view.
    std::optional<QString> document(frame::DocumentUse use) const override;
    bool hasCsv() const override;
    QString csv() const override;
    QString documentName() const override;
    void fileCommand(frame::Command command) override;
    QString helpSection() const override { return showsChart() ? QStringLiteral("charts") : QStringLiteral("reports"); }

    // A report by kind: the kind of the row under the cursor (empty for "Без вида"), and the
    // search for its entries (double click or Enter on the row).
    std::optional<QString> kindAt(const QTextCursor& cursor) const;
    void searchKind(const QString& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showPanel();
    void menuTriggered(int index);
    void setViewCommands(bool chart);

    std::optional<documents::Report> m_report;
    documents::ReportParams m_params;
    QString m_caption; // the report's name, offered for saved files
    frame::LeftMenu* m_menu = nullptr;
    QRadioButton* m_documentOption = nullptr; // Option2
    QRadioButton* m_chartOption = nullptr;    // Option3
    QStackedWidget* m_views = nullptr;
    QTextBrowser* m_browser = nullptr;        // WebBrowser1
    ChartPanel* m_chartPanel = nullptr;       // holds MSChart1
    ChartKindBox* m_kindBox = nullptr;        // Picture1, in the left menu
    QWidget* m_panel = nullptr;               // Picture2
};

} // namespace vx::pages
