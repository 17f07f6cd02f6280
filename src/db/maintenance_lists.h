// The fixed lists of the maintenance jobs: the tables the structure update
// converts (also the tables the lock check tries), in order, and the data
// module cursors the reindex rebuilds, in order.
#pragma once

#include <string>
#include <vector>

namespace vantrel::db {

const std::vector<std::string>& conversionList();
const std::vector<std::string>& reindexCursorList();

}  // namespace vantrel::db
