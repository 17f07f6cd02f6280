// vantrelctl report: hands its arguments to vantrelctl-report, the program
// beside this one that paints with Qt, so that every other command starts
// without loading Qt's libraries.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "ctl/command.h"

namespace vantrel::ctl {

int runReport(const Args& args, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string renderer = (self.parent_path() / "vantrelctl-report").string();
  if (ec || !std::filesystem::exists(renderer))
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
