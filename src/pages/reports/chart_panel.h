#pragma once

#include "documents/chart_series.h"

#include <QWidget>
#include <map>

class QRadioButton;

namespace vx::frame {
class Prompter;
}

namespace vx::pages {

class ChartView;

// The kind box `Picture1`: header "График" and the options Option1, Option4, Option6, Option5,
// Option7, Option8, white on the dark left bar (it paints that bar's colour itself, so it looks
// the same beside the chart or moved into the page's left menu).
class ChartKindBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartKindBox)
public:
    explicit ChartKindBox(QWidget* parent = nullptr);

    QRadioButton* option(documents::ChartKind kind) const { return m_options.at(kind); }
    documents::ChartKind kind() const { return m_kind; }
    // Selects the option without asking anything else; emits kindChosen when it changes.
    void select(documents::ChartKind kind);
    // All six enabled, then those of the set disabled.
    void setDisabledKinds(const std::set<documents::ChartKind>& disabled);

Q_SIGNALS:
    void kindChosen(documents::ChartKind kind);

private:
    std::map<documents::ChartKind, QRadioButton*> m_options;
    documents::ChartKind m_kind = documents::ChartKind::Bar2D;
};

// The "График" view of the report page: the kind box on a dark strip and the chart `MSChart1`
// beside it. The report page calls showChart with the series its report built; a page with a left
// menu of its own takes the box into it with takeKindBox() (the box keeps working wherever it
// stands). saveAsBmp and print serve the page's left menu and the frame's File menu.
class ChartPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartPanel)
public:
    ChartPanel(frame::Prompter& prompter, QWidget* parent = nullptr);

    // Starts from the design state (all kinds offered), then takes the report's kind and the
    // kinds it does not offer. A series whose kind is disabled shows the first one offered.
    void showChart(const documents::ChartSeries& series);

    ChartView* chart() const { return m_chart; }
    ChartKindBox* kindBox() const { return m_kindBox; }
    // Hands the box over to be placed elsewhere and drops the strip it stood on.
    ChartKindBox* takeKindBox();

public Q_SLOTS:
    // "Сохранить как BMP...": the chart goes to the clipboard, the save dialog asks for a BMP
    // (or PNG) file and the picture is written at its on-screen size. False when cancelled or
    // failed (a message says why). The working folder is left as it was.
    bool saveAsBmp();
    // "Печать...": the print dialog with one copy; the chart alone, scaled to the page.
    bool print();
    // The chart picture to the clipboard.
    void copy();

private:
    frame::Prompter& m_prompter;
    QWidget* m_strip;
    ChartKindBox* m_kindBox;
    ChartView* m_chart;
};

// The same commands for a chart anywhere (the frame's File menu reaches them through the page).
bool saveChartPicture(const ChartView& chart, frame::Prompter& prompter, QWidget* where);
bool printChartWithDialog(const ChartView& chart, QWidget* parent);

} // namespace vx::pages
