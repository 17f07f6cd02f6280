// vantrelctl update DIR [--no-backup]: the structure update of the Update
// Database window, for scripted upgrades: the automatic backup into the
// data folder's Backup folder first (unless --no-backup), the conversion,
// then the reindex. Run it again after a failure or a crash: it resumes.
#include <ostream>

#include "ctl/command.h"
#include "db/backup.h"
#include "db/data_folder_database.h"
#include "db/reindex.h"
#include "db/structure_update.h"
#include "db/table_lock_check.h"

namespace vantrel::ctl {

int runUpdate(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  bool backup = true;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--no-backup")
      backup = false;
    else
      throw CommandError("unexpected argument " + args[i]);
  }
  auto database = db::openDataFolder(folder);
  db::UpdateOptions options;
  if (backup) {
    options.backup = [&] {
      std::string target = db::defaultBackupFolder(folder);
      db::BackupResult r = db::backupTables(*database, target);
      if (r.status == db::BackupStatus::kDone) {
        out << "backed up " << r.copied.size() << " files to " << target << "\n";
        return true;
      }
      err << "vantrelctl update: " << db::kBackupFailedMessage << " " << r.detail << "\n";
      return false;
    };
  }
  db::UpdateProgress progress;
  progress.status = [&](const std::string& text) { out << text << "\n"; };
  db::UpdateResult r = db::runStructureUpdate(*database, options, progress);
  for (const std::string& name : r.resumed)
    out << "resumed " << name << " from the " << name << ".BAK an earlier run left\n";
  if (r.status != db::UpdateStatus::kDone) {
    for (const std::string& m : r.messages) err << "vantrelctl update: " << terminalText(m) << "\n";
    if (!r.detail.empty()) err << "vantrelctl update: " << r.detail << "\n";
    return kExitError;
  }
  out << "converted " << r.converted.size() << " tables\n";
  db::ReindexResult reindex = db::reindexAll(*database);
  if (!reindex.inUse.empty()) {
    err << "vantrelctl update: cannot lock " << db::joinNames(reindex.inUse)
        << " to rebuild the indexes: run vantrelctl reindex when everyone is out\n";
    return kExitError;
  }
  for (const std::string& f : reindex.failed) err << "vantrelctl update: " << f << "\n";
  out << "rebuilt the indexes of " << reindex.done.size() << " tables\n";
  return reindex.failed.empty() ? kExitDone : kExitError;
}

}  // namespace vantrel::ctl
