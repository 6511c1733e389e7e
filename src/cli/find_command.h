#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// `vexalor find [--text T] [--kind K] [--from D] [--to D] [--min A] [--max A] [--account A]
// [--rows income,expense,transfer,debt] --format csv|html [--output FILE] FILE.vxl`: the search
// over every entry, as the page "Поиск" finds it, written as its document or CSV.
Subcommand findCommand();

} // namespace vx::cli
