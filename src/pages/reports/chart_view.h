#pragma once

#include "documents/chart_series.h"

#include <QImage>
#include <QWidget>

class QChartView;

namespace vx::pages {

// The chart of the report page (`MSChart1`): draws a report's series in one of the six kinds.
// The 2D kinds are a live Qt chart with the value of a bar, point or slice under the mouse as a
// tooltip; the 3D kinds are painted by the program's own renderer. Changing the kind redraws the
// same series.
class ChartView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartView)
public:
    explicit ChartView(QWidget* parent = nullptr);

    void setSeries(const documents::ChartSeries& series);
    const documents::ChartSeries& series() const { return m_series; }
    void setKind(documents::ChartKind kind);
    documents::ChartKind kind() const { return m_kind; }

    // The chart as drawn now, at the size it has on screen (for saving, copying and printing).
    QImage picture() const;
    QSize pictureSize() const;

    QSize sizeHint() const override { return {760, 430}; }
    QSize minimumSizeHint() const override { return {578, 327}; } // 8670 × 4905 twips

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showValue(const QString& description, bool entered);

    documents::ChartSeries m_series;
    documents::ChartKind m_kind = documents::ChartKind::Bar2D;
    QChartView* m_chart2D;
};

} // namespace vx::pages
