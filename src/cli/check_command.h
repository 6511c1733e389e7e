#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// `vexalor check [--repair] FILE.vxl`: SQLite's integrity check and the kept account totals
// against the entries. Exit status 0 when the file is sound, 1 with the findings otherwise.
Subcommand checkCommand();

} // namespace vx::cli
