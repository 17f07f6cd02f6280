// The reindex of the Index window and of start-up: the data module's open
// cursors are closed, the lock check runs, then every table of the reindex
// list loses its index files and gets its tags built again on an exclusive
// cursor; the cursors reopen as they were.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/data_module.h"

namespace vantrel::db {

struct DataModuleReindexResult {
  std::vector<std::string> locked;  // lock check failed: nothing was rebuilt
  std::vector<std::string> failed;  // cursor names whose tables could not be rebuilt
};

// "Cannot lock files ..." for a failed lock check.
std::string lockCheckMessage(const std::vector<std::string>& locked);
// "Warning - Unable to index ..." for the failure list.
std::string reindexFailureMessage(const std::vector<std::string>& failed);

// step(i, name) is called after each cursor (i = 1..30).
DataModuleReindexResult reindexDataModule(DataModule& data,
                                          const std::function<void(int, const std::string&)>& step = {});

// The old single-key index files of a table, deleted before its tags are built.
std::vector<std::string> oldIndexFiles(const std::string& table);

}  // namespace vantrel::db
