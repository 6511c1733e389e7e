#pragma once

#include "cli/command_line.h"

namespace vx::cli {

// `vexalor import --account NAME [--dry-run] [--format text|csv] [--allow-unfiled] STATEMENT
// FILE.vxl`: a bank statement read with the rules, history and duplicate check of the import
// dialog. --dry-run writes nothing and lists each row with its proposed kind, why, and whether it
// is a duplicate; otherwise the ticked rows with a kind are written in one transaction, and those
// without one are left out and named (status 1) unless --allow-unfiled.
Subcommand importCommand();

} // namespace vx::cli
