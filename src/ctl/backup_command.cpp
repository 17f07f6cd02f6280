// vantrelctl backup DIR TARGET: the backup of the Backup Data window, for
// scheduled backups. Runs while others work; a table someone holds
// exclusively (an update, a reindex) ends it as a failure.
#include <ostream>

#include "ctl/command.h"
#include "db/backup.h"
#include "db/data_folder_database.h"

namespace vantrel::ctl {

int runBackup(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() < 2 || args[1].empty()) throw CommandError("the backup folder is missing");
  if (args.size() > 2) throw CommandError("unexpected argument " + args[2]);
  auto database = db::openDataFolder(folder);
  db::BackupResult r = db::backupTables(*database, args[1]);
  switch (r.status) {
    case db::BackupStatus::kDone:
      out << "backed up " << r.copied.size() << " files to " << args[1] << "\n";
      return kExitDone;
    case db::BackupStatus::kSameFolder:
      err << "vantrelctl backup: " << db::kSameFolderMessage << "\n";
      break;
    case db::BackupStatus::kCannotCreate:
      err << "vantrelctl backup: " << db::cannotCreateMessage(args[1]) << ": " << r.detail << "\n";
      break;
    case db::BackupStatus::kFailed:
      err << "vantrelctl backup: " << db::kBackupFailedMessage << " " << r.detail << "\n";
      break;
  }
  return kExitError;
}

}  // namespace vantrel::ctl
