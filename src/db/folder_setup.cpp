/*
 * Creates the folder, then creates each non-work table that is missing from its definition,
 * sorting table names into created and kept. Last, it appends one COMPANY record stamped with
 * kTableVersion when that table is empty.
 */
#include "db/folder_setup.h"

#include "db/data_folder_database.h"
#include "db/table_definitions.h"
#include "engine/file_system.h"

namespace vantrel::db {

SetupReport createMissingTables(const std::string& folder) {
  engine::FileSystem& fs = engine::FileSystem::standard();
  fs.createDirectories(folder);
  auto dbPtr = openDataFolder(folder);
  engine::Database& db = *dbPtr;
  SetupReport report;
  for (const engine::TableDefinition& def : allTableDefinitions()) {
    if (isWorkTable(def.name)) continue;
    if (db.tableExists(def.name)) {
      report.kept.push_back(def.name);
      continue;
    }
    db.createTable(def.name, def);
    report.created.push_back(def.name);
  }

  auto company = db.open("COMPANY");
  // The record is added only to an empty table, so running setup a second time adds no second
  // company.
  if (company->recordCount() == 0) {
    company->append();
    company->setString("LASTUPD", kTableVersion);
    company->setInteger("CO_DIM", 194);
    company->setInteger("CO_DIMI", 166);
    company->post();
  }
  return report;
}

}  // namespace vantrel::db
