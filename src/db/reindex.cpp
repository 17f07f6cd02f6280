/*
 * The tables are taken from the definitions, in definition order, keeping only those present in
 * the folder. The lock check runs first, and nothing starts while any table is in use. Each table
 * is then opened exclusively and rebuilt from its definition's tags, and its name is collected as
 * done or failed.
 */
#include "db/reindex.h"

#include "db/table_definitions.h"
#include "db/table_lock_check.h"
#include "engine/error.h"

namespace vantrel::db {

std::vector<std::string> existingTables(engine::Database& db) {
  std::vector<std::string> names;
  for (const auto& def : allTableDefinitions())
    if (db.tableExists(def.name)) names.push_back(def.name);
  return names;
}

ReindexResult reindexAll(engine::Database& db,
                         const std::function<void(int, int, const std::string&)>& progress) {
  ReindexResult result;
  std::vector<std::string> tables = existingTables(db);
  result.inUse = tablesInUse(db, tables);
  if (!result.inUse.empty()) return result;
  int step = 0;
  for (const std::string& name : tables) {
    if (progress) progress(step++, static_cast<int>(tables.size()), name);
    try {
      // A table that cannot be opened exclusively, or whose rebuild throws, lands in failed with
      // the engine's message, and the loop goes on.
      engine::OpenOptions exclusive;
      exclusive.exclusive = true;
      auto cursor = db.open(name, exclusive);
      cursor->reindex(findTableDefinition(name)->tags);
      result.done.push_back(name);
    } catch (const engine::Error& e) {
      result.failed.push_back(name + ": " + e.what());
    }
  }
  return result;
}

}  // namespace vantrel::db
