// Where the program's own files are. In a build tree everything sits beside
// the program file. In an installed tree (the program in <prefix>/bin, its
// shared files in <prefix>/share/vantrel) the shipped report layouts are in
// share/vantrel/reports and helper programs in lib/vantrel, and the program
// folder is never a data folder. A helper program in lib/vantrel finds the
// same files.
#pragma once

#include <string>

namespace vantrel::db {

// The folder of the running program file.
std::string programFolder();

// Whether the running program is an installed one (see above).
bool runsInstalled();

// The folder of the shipped report layouts (B_*.rpt, WB_*.rpt).
std::string shippedReportsFolder();

// Full path of a helper program such as vantrelctl-report.
std::string helperProgram(const std::string& name);

}  // namespace vantrel::db
