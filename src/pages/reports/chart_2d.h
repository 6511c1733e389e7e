#pragma once

#include "documents/chart_series.h"

#include <functional>

class QChart;

namespace vx::pages::chart {

// Called when the mouse enters (true) or leaves (false) a bar, a point or a slice, with the
// description of its value.
using HoverHandler = std::function<void(const QString& description, bool entered)>;

// A Qt chart of the 2D kinds (bar, line, pie) for the series; without animation, so it draws
// the same on screen, offscreen and on paper. The caller owns it.
QChart* buildChart2D(const documents::ChartSeries& series, documents::ChartKind kind, const HoverHandler& hover = {});

} // namespace vx::pages::chart
