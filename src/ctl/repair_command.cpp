// vantrelctl repair DIR [TABLE]: mends damaged table headers (a record
// count that hides records, a damaged field name) and rebuilds the tags.
#include <ostream>

#include "ctl/command.h"
#include "db/data_folder_database.h"
#include "db/table_lock_check.h"
#include "db/table_repair.h"

namespace vantrel::ctl {

int runRepair(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() > 2) throw CommandError("unexpected argument " + args[2]);
  std::vector<std::string> tables;
  if (args.size() == 2) tables.push_back(args[1]);
  auto database = db::openDataFolder(folder);
  db::RepairResult result = db::repairTables(*database, tables);
  if (!result.inUse.empty()) {
    err << "vantrelctl repair: cannot lock " << db::joinNames(result.inUse)
        << ": other users have these tables open; nothing was repaired\n";
    return kExitError;
  }
  for (const std::string& line : result.done) out << line << "\n";
  for (const std::string& f : result.failed) err << "vantrelctl repair: " << f << "\n";
  return result.failed.empty() ? kExitDone : kExitError;
}

}  // namespace vantrel::ctl
