// The lock check that maintenance jobs run before they touch the tables:
// every table of the folder is opened exclusively and closed again; the
// ones that fail are held open by someone else.
#pragma once

#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

// Names (upper case, no extension) of the existing tables in `tables` that
// cannot be opened exclusively right now.
std::vector<std::string> tablesInUse(engine::Database& db, const std::vector<std::string>& tables);

// "HAWB, CUSTOMER"
std::string joinNames(const std::vector<std::string>& names, const std::string& separator = ", ");

}  // namespace vantrel::db
