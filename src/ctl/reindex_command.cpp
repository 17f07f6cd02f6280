// vantrelctl reindex DIR
#include <ostream>

#include "ctl/command.h"
#include "db/data_folder_database.h"
#include "db/reindex.h"
#include "db/table_lock_check.h"

namespace vantrel::ctl {

// Takes exactly the folder. If any table is locked by another user, the command rebuilds nothing
// and exits with an error. Otherwise each per-table failure goes to stderr, the count of rebuilt
// tables goes to stdout, and any failure makes the exit code an error.
int runReindex(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() > 1) throw CommandError("unexpected argument " + args[1]);
  auto databasePtr = db::openDataFolder(folder);
  engine::Database& database = *databasePtr;
  db::ReindexResult result = db::reindexAll(database);
  if (!result.inUse.empty()) {
    err << "vantrelctl reindex: cannot lock " << db::joinNames(result.inUse)
        << ": other users have these tables open; nothing was rebuilt\n";
    return kExitError;
  }
  for (const std::string& f : result.failed) err << "vantrelctl reindex: " << f << "\n";
  out << "rebuilt the indexes of " << result.done.size() << " tables\n";
  return result.failed.empty() ? kExitDone : kExitError;
}

}  // namespace vantrel::ctl
