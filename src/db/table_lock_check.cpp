#include "db/table_lock_check.h"

#include "engine/error.h"

namespace vantrel::db {

std::vector<std::string> tablesInUse(engine::Database& db, const std::vector<std::string>& tables) {
  std::vector<std::string> inUse;
  for (const std::string& name : tables) {
    if (!db.tableExists(name)) continue;
    try {
      engine::OpenOptions exclusive;
      exclusive.exclusive = true;
      db.open(name, exclusive);
    } catch (const engine::Error& e) {
      // Any other failure comes after the exclusive lock was granted: the
      // table is free, and the job that follows reports what is wrong with it.
      if (e.code() == engine::ErrorCode::kTableInUse) inUse.push_back(name);
    }
  }
  return inUse;
}

std::string joinNames(const std::vector<std::string>& names, const std::string& separator) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += separator;
    out += n;
  }
  return out;
}

}  // namespace vantrel::db
