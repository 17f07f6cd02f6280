// Repair of tables whose header was damaged: a record count that hides
// records, a field name with a flipped bit. The count is taken from the
// file and the name from this program's definition, then the tags are
// rebuilt. Needs everyone out of the tables it mends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

struct RepairResult {
  std::vector<std::string> inUse;   // tables others hold open: nothing was repaired
  std::vector<std::string> failed;  // tables whose repair failed, with the reason
  std::vector<std::string> done;    // one line per table: what it found and did
};

// Repairs the named tables (every system table of the folder when none is
// named). Runs the lock check first and repairs nothing while any of them
// is in use; a table that fails is reported and the others go on.
RepairResult repairTables(engine::Database& db, const std::vector<std::string>& tables = {},
                          const std::function<void(int, int, const std::string&)>& progress = {});

}  // namespace vantrel::db
