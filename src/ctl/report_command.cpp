// vantrelctl report: hands its arguments to vantrelctl-report, the helper
// program that paints with Qt (beside this one in a build, in lib/vantrel
// when installed), so that every other command starts without loading Qt's
// libraries.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "ctl/command.h"
#include "db/program_files.h"

namespace vantrel::ctl {

int runReport(const Args& args, std::ostream& out, std::ostream& err) {
  const std::string renderer = db::helperProgram("vantrelctl-report");
  std::error_code ec;
  if (!std::filesystem::exists(renderer, ec))
    throw CommandError("reports cannot be made here: the report renderer " + renderer + " is not installed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(renderer.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  out.flush();
  err.flush();
  ::execv(renderer.c_str(), argv.data());
  throw CommandError("cannot start " + renderer + ": " + std::strerror(errno));
}

}  // namespace vantrel::ctl
