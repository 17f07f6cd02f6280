/*
 * Repairs tables in three phases: it resolves names to defined tables present in the folder, runs
 * the lock check over all of them, then repairs each one in turn. Each table gets one line in done
 * or failed.
 */
#include "db/table_repair.h"

#include "db/reindex.h"
#include "db/table_definitions.h"
#include "db/table_lock_check.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::db {

RepairResult repairTables(engine::Database& db, const std::vector<std::string>& named,
                          const std::function<void(int, int, const std::string&)>& progress) {
  RepairResult result;
  std::vector<std::string> tables;
  for (const std::string& name : named) {
    // Names are upper-cased for the lookup; an unknown or absent table goes to failed, and the
    // others still proceed.
    const engine::TableDefinition* def = findTableDefinition(engine::asciiUpper(name));
    if (!def || !db.tableExists(def->name))
      result.failed.push_back(name + ": not a table of this data folder");
    else
      tables.push_back(def->name);
  }
  // With no names given, the list from existingTables is used, so no resolution failures are
  // reported.
  if (named.empty()) tables = existingTables(db);
  result.inUse = tablesInUse(db, tables);
  // An early return can still carry resolution failures in failed, but done is then empty.
  if (!result.inUse.empty()) return result;
  int step = 0;
  for (const std::string& name : tables) {
    if (progress) progress(step++, static_cast<int>(tables.size()), name);
    try {
      engine::Database::Repair r = db.repairTable(name, *findTableDefinition(name));
      std::string line = name + ": ";
      // For example: "HAWB: the header counted 10 records, the file holds 12; index rebuilt".
      if (r.countBefore != r.countAfter)
        line += "the header counted " + std::to_string(r.countBefore) + " records, the file holds " +
                std::to_string(r.countAfter) + "; ";
      for (const std::string& rename : r.renamed) line += "field name " + rename + "; ";
      line += "index rebuilt";
      result.done.push_back(line);
    } catch (const engine::Error& e) {
      result.failed.push_back(name + ": " + e.what());
    }
  }
  return result;
}

}  // namespace vantrel::db
