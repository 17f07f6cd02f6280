/*
 * Runs the administrator's Reset on one data folder and turns its outcome into the window's text.
 * Refusals come first and change nothing. A running update stops it, and so does any table from
 * the full definition list that another program holds. Only after both checks pass does it put
 * back the tables of an interrupted update and remove the update batch file, the update flag file
 * and the company index. Last, it syncs the folder.
 */
#include "app/admin_reset.h"

#include "db/structure_update.h"
#include "db/table_definitions.h"
#include "db/table_lock_check.h"
#include "engine/database.h"
#include "engine/file_system.h"

namespace vantrel::app {

ResetOutcome resetDataFolder(const std::string& folder) {
  ResetOutcome outcome;
  engine::FileSystem& fs = engine::FileSystem::standard();
  // This is checked before the folder is opened as a database. A running update therefore returns
  // without any table being touched.
  if (db::updateIsRunning(fs, folder)) {
    outcome.status = ResetOutcome::Status::kUpdateRunning;
    return outcome;
  }
  engine::Database database(folder);
  std::vector<std::string> tables;
  for (const engine::TableDefinition& def : db::allTableDefinitions()) tables.push_back(def.name);
  outcome.inUse = db::tablesInUse(database, tables);
  if (!outcome.inUse.empty()) {
    outcome.status = ResetOutcome::Status::kTablesInUse;
    return outcome;
  }
  outcome.putBack = db::putBackInterruptedUpdate(database);
  // Each file is removed only if it exists, so running Reset again on a clean folder does not
  // fail.
  for (const char* file : {"UPDATE.BAT", db::kUpdateFlagFileName, "COMPANY.CDX"}) {
    const std::string path = engine::resolvePath(fs, folder, file);
    if (fs.exists(path)) fs.remove(path);
  }
  // The sync makes the removals durable before kDone is reported.
  fs.syncDirectory(folder);
  return outcome;
}

std::string resetOutcomeText(const ResetOutcome& outcome) {
  switch (outcome.status) {
    case ResetOutcome::Status::kUpdateRunning:
      return std::string(db::kUpdateRunningMessage) + "\nNothing was reset.";
    case ResetOutcome::Status::kTablesInUse:
      return "These tables are still open in another program: " + db::joinNames(outcome.inUse) + ".\n" +
             kEveryoneOutText + "\nNothing was reset.";
    case ResetOutcome::Status::kDone:
      break;
  }
  // kDone leaves the switch and gets the shared done text. The putBack list appears in none of the
  // texts.
  return kResetDoneText;
}

}  // namespace vantrel::app
