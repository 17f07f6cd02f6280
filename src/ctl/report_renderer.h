// The report renderer of vantrelctl report, run as its own program.
#pragma once

#include <iosfwd>

#include "ctl/command.h"

namespace vantrel::ctl {

// Painting needs a Qt application; without a display it runs offscreen.
void ensureGuiApplication();

// The report command's work: args are those after "report".
int renderReport(const Args& args, std::ostream& out, std::ostream& err);

// vantrelctl invoice with --pdf: args are those after "invoice".
int renderInvoices(const Args& args, std::ostream& out, std::ostream& err);

// vantrelctl labels: args are those after "labels".
int renderLabels(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace vantrel::ctl
