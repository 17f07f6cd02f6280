// Opens the database of a data folder with the table definitions of this
// program registered, so that a foreign or damaged index file of one of
// our tables is rebuilt from its tags instead of stopping the program.
#pragma once

#include <memory>
#include <string>

#include "engine/database.h"

namespace vantrel::db {

std::unique_ptr<engine::Database> openDataFolder(const std::string& folder);

}  // namespace vantrel::db
