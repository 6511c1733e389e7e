#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// vexalor export accounts|register ACCOUNT|plans [--account A] [--currency C] [--order asc|desc]
//                --format html|pdf|csv --output FILE FILE.vxl
// The page documents without a window: the same HTML, PDF and CSV the pages print and save.
Subcommand exportSubcommand();

} // namespace vx::cli
