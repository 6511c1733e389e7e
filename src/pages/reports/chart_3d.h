#pragma once

#include "pages/reports/chart_style.h"

class QPainter;

namespace vx::pages::chart {

// The 3D kinds (bar, line, area) drawn with QPainter alone: an oblique projection of the series
// extruded into depth, over walls and a floor with a grid, so the drawing is the same on screen,
// offscreen and on paper. Bars of several columns stand side by side; lines and areas stand one
// behind the other, the largest at the back.
void paintChart3D(QPainter& painter, const QRectF& rect, const ChartSeries& series, ChartKind kind,
                  ChartGeometry* geometry = nullptr);

} // namespace vx::pages::chart
