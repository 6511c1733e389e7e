#pragma once

#include "documents/home_figures.h"

#include <QWidget>

namespace vx::pages {

// The home page's bars of this month's spending by kind: each kind's name, a bar in proportion to
// the largest and the amount. A click (or Enter) opens the report behind it.
class SpendingChart final : public QWidget {
    Q_OBJECT
public:
    explicit SpendingChart(QWidget* parent = nullptr);
    void setBars(std::vector<documents::SpendingBar> bars);
    const std::vector<documents::SpendingBar>& bars() const { return m_bars; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowHeight() const;
    std::vector<documents::SpendingBar> m_bars;
};

// Twelve month-end figures as bars around the zero line, the last one darker. Clickable.
class Sparkline final : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);
    void setValues(std::vector<double> values, const QString& tip);
    const std::vector<double>& values() const { return m_values; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<double> m_values;
};

} // namespace vx::pages
