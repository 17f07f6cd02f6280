// vantrelctl restore DIR SOURCE [--partial]: the restore of the Restore
// Data window. Refuses a backup that did not finish, holds no table, holds
// a damaged one or (without --partial) lacks tables the folder has, and
// refuses while anyone has a table open; swaps the backup in only when
// every file copied, and keeps the replaced files until the indexes are
// rebuilt.
#include <ostream>

#include "ctl/command.h"
#include "db/backup.h"
#include "db/data_folder_database.h"
#include "db/reindex.h"
#include "db/table_lock_check.h"

namespace vantrel::ctl {

int runRestore(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() < 2 || args[1].empty() || args[1].front() == '-')
    throw CommandError("the backup folder to restore from is missing");
  db::RestoreOptions options;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] != "--partial") throw CommandError("unexpected argument " + args[i]);
    options.partial = true;
  }
  auto database = db::openDataFolder(folder);
  db::ReindexResult reindex;
  options.finish = [&]() -> std::string {
    reindex = db::reindexAll(*database);
    if (!reindex.inUse.empty())
      return "cannot lock " + db::joinNames(reindex.inUse) + " to rebuild the indexes";
    return "";
  };
  db::RestoreResult r = db::restoreTables(*database, args[1], {}, options);
  switch (r.status) {
    case db::RestoreStatus::kDone:
      break;
    case db::RestoreStatus::kSameFolder:
      err << "vantrelctl restore: " << db::kSameFolderMessage << "\n";
      return kExitError;
    case db::RestoreStatus::kMissingFolder:
      err << "vantrelctl restore: " << db::folderMissingMessage(args[1]) << "\n";
      return kExitError;
    case db::RestoreStatus::kIncomplete:
    case db::RestoreStatus::kEmpty:
    case db::RestoreStatus::kDamaged:
      err << "vantrelctl restore: " << db::restoreRefusalMessage(r, args[1]) << "\n";
      return kExitError;
    case db::RestoreStatus::kPartial:
      err << "vantrelctl restore: " << db::restoreRefusalMessage(r, args[1])
          << " Nothing was restored; restore the tables it holds with --partial.\n";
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
  if (!r.missing.empty()) out << "kept the current " << db::joinNames(r.missing) << "\n";
  for (const std::string& f : reindex.failed) err << "vantrelctl restore: " << f << "\n";
  out << "rebuilt the indexes of " << reindex.done.size() << " tables\n";
  return reindex.failed.empty() ? kExitDone : kExitError;
}

}  // namespace vantrel::ctl
