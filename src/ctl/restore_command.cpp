// vantrelctl restore DIR SOURCE: the restore of the Restore Data window.
// Refuses while anyone has a table open; swaps the backup in only when
// every file copied, then rebuilds the indexes.
#include <ostream>

#include "ctl/command.h"
#include "db/backup.h"
#include "db/data_folder_database.h"
#include "db/reindex.h"
#include "db/table_lock_check.h"

namespace vantrel::ctl {

int runRestore(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() < 2 || args[1].empty()) throw CommandError("the backup folder to restore from is missing");
  if (args.size() > 2) throw CommandError("unexpected argument " + args[2]);
  auto database = db::openDataFolder(folder);
  db::RestoreResult r = db::restoreTables(*database, args[1]);
  switch (r.status) {
    case db::RestoreStatus::kDone:
      break;
    case db::RestoreStatus::kSameFolder:
      err << "vantrelctl restore: " << db::kSameFolderMessage << "\n";
      return kExitError;
    case db::RestoreStatus::kMissingFolder:
      err << "vantrelctl restore: " << db::folderMissingMessage(args[1]) << "\n";
      return kExitError;
    case db::RestoreStatus::kInUse:
      err << "vantrelctl restore: cannot lock " << db::joinNames(r.inUse)
          << ": other users have these tables open; nothing was restored\n";
      return kExitError;
    case db::RestoreStatus::kFailed:
      err << "vantrelctl restore: " << db::kRestoreFailedMessage << " " << r.detail
          << "; nothing was restored\n";
      return kExitError;
  }
  out << "restored " << r.restored.size() << " tables from " << args[1] << "\n";
  db::ReindexResult reindex = db::reindexAll(*database);
  if (!reindex.inUse.empty()) {
    err << "vantrelctl restore: cannot lock " << db::joinNames(reindex.inUse)
        << " to rebuild the indexes: run vantrelctl reindex when everyone is out\n";
    return kExitError;
  }
  for (const std::string& f : reindex.failed) err << "vantrelctl restore: " << f << "\n";
  out << "rebuilt the indexes of " << reindex.done.size() << " tables\n";
  return reindex.failed.empty() ? kExitDone : kExitError;
}

}  // namespace vantrel::ctl
