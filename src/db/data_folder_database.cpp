/*
 * Creates the database on the folder and registers every table definition before any table is
 * opened.
 */
#include "db/data_folder_database.h"

#include "db/table_definitions.h"

namespace vantrel::db {

std::unique_ptr<engine::Database> openDataFolder(const std::string& folder) {
  auto db = std::make_unique<engine::Database>(folder);
  db->setKnownDefinitions(allTableDefinitions());
  return db;
}

}  // namespace vantrel::db
