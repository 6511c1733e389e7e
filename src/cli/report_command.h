#pragma once

#include "cli/command_line.h"

#include <functional>

class QCommandLineParser;

namespace vx::documents { struct Report; }

namespace vx::cli {

// `vexalor report NAME [...] FILE.vxl` and `vexalor report --list`.
Subcommand reportCommand();

// Where the chart drawing plugs in its options (--chart FILE, --kind, --size WxH): addOptions
// adds them to the parser, and write, when the user asked for a chart, writes the picture of the
// report's series and returns the exit status. Both empty until the charts are part of the program.
struct ReportChartHook {
    std::function<void(QCommandLineParser&)> addOptions;
    // Returns nothing when no chart was asked for.
    std::function<std::optional<int>(const QCommandLineParser&, const documents::Report&)> write;
};
ReportChartHook& reportChartHook();

} // namespace vx::cli
