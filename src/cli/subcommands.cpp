#include "cli/check_command.h"
#include "cli/command_line.h"
#include "cli/export_command.h"
#include "cli/find_command.h"
#include "cli/import_command.h"
#include "cli/report_command.h"
#include "cli/share_command.h"

namespace vx::cli {

// Each subcommand lives in a file of its own and is listed here.
const std::vector<Subcommand>& subcommands()
{
    static const std::vector<Subcommand> all = {
        exportSubcommand(),
        reportCommand(),
        checkCommand(),
        findCommand(),
        importCommand(),
        shareCommand(),
        joinCommand(),
        syncCommand(),
    };
    return all;
}

} // namespace vx::cli
