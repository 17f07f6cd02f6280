// vantrelctl verify DIR: one line per problem; exit 0 clean, 1 not.
#include <ostream>

#include "ctl/command.h"
#include "db/folder_check.h"

namespace vantrel::ctl {

int runVerify(const Args& args, std::ostream& out, std::ostream&) {
  std::string folder = folderArgument(args, 0);
  if (args.size() > 1) throw CommandError("unexpected argument " + args[1]);
  std::vector<std::string> problems = db::checkFolder(folder);
  for (const std::string& p : problems) out << p << "\n";
  if (problems.empty()) out << "clean\n";
  return problems.empty() ? kExitDone : kExitCheckFailed;
}

}  // namespace vantrel::ctl
