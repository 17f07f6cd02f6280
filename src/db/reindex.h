// Rebuilding every index of the data folder from the table definitions.
// Needs every other user out of the tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

struct ReindexResult {
  std::vector<std::string> inUse;   // tables others hold open: nothing was rebuilt
  std::vector<std::string> failed;  // tables whose rebuild failed, with the reason
  std::vector<std::string> done;
};

// Runs the lock check over every existing table first; when any table is in
// use, rebuilds nothing and reports them. Otherwise rebuilds each table's
// tags in order; a failing table is reported and the others go on.
// progress(step, steps, table) is called before each table.
ReindexResult reindexAll(engine::Database& db,
                         const std::function<void(int, int, const std::string&)>& progress = {});

// Every system table that exists in the folder, in definition order.
std::vector<std::string> existingTables(engine::Database& db);

}  // namespace vantrel::db
