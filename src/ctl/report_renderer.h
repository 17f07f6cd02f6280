// The report renderer of vantrelctl report, run as its own program.
#pragma once

#include <iosfwd>

#include "ctl/command.h"

namespace vantrel::ctl {

// The report command's work: args are those after "report".
int renderReport(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace vantrel::ctl
