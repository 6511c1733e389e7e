#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// `vexalor share FILE FOLDER`, `vexalor join FOLDER NEW` and `vexalor sync [--status] FILE`: a
// household shared between computers through a folder their sync tool copies, without a window.
Subcommand shareCommand();
Subcommand joinCommand();
Subcommand syncCommand();

} // namespace vx::cli
