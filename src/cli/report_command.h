#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// `vexalor report NAME [...] FILE.vxl` and `vexalor report --list`; with `--chart FILE.png|FILE.bmp
// [--kind K] [--size WxH]` it draws the report's chart into the file (on the offscreen platform).
Subcommand reportCommand();

} // namespace vx::cli
