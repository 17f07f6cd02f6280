/*
 * Holds the start-up checks that work on tables directly. repairCompanyRecord fixes the company
 * record through a cursor the caller already opened. tablesMissingIndexFiles walks the data
 * module's cursor catalogue to find tables whose .CDX index file is absent.
 */
#include "app/startup_checks.h"

#include <set>

#include "app/company_settings.h"
#include "db/cursor_catalog.h"
#include "db/table_definitions.h"
#include "engine/file_system.h"

namespace vantrel::app {

void repairCompanyRecord(engine::Cursor& company, ui::Prompt& prompt) {
  // Only the last record goes per call, so three records take two starts to come down to one.
  if (company.recordCount() > 1) {
    company.last();
    company.deleteRecord();
    prompt.warning(kExtraCompanyRecordMessage);
  }
  company.first();
  // An empty table is left alone, and nothing is appended.
  if (!company.hasRecord()) return;
  bool badVersion = !isValidTableVersion(company.asString("LASTUPD"));
  bool noDims = company.asInteger("CO_DIM") == 0 || company.asInteger("CO_DIMI") == 0;
  if (!badVersion && !noDims) return;
  // The record is edited and posted only when a field needs a value, so a sound record is never
  // rewritten.
  company.edit();
  if (badVersion) company.setString("LASTUPD", "7.00");
  if (noDims) {
    company.setInteger("CO_DIM", 194);
    company.setInteger("CO_DIMI", 166);
  }
  company.post();
}

std::vector<std::string> tablesMissingIndexFiles(engine::Database& database) {
  static const std::set<std::string> kSkipped = {"INVOICET", "DATATEMP", "QBOOKARD", "VANTREL_SCHEDULE"};
  engine::FileSystem& fs = database.fileSystem();
  std::vector<std::string> missing;
  std::set<std::string> seen;
  for (const db::CursorSpec& cursorInfo : db::cursorCatalog()) {
    const engine::TableDefinition* def = db::findTableDefinition(cursorInfo.table);
    // A table named by several catalogue cursors is checked once, because seen.insert returns
    // false on repeats.
    if (!def || kSkipped.count(def->name) || !seen.insert(def->name).second) continue;
    if (def->tags.empty() || !database.tableExists(def->name)) continue;
    // The index file is looked for in the database folder, named after the table with .CDX.
    if (!fs.exists(engine::resolvePath(fs, database.path(), def->name + ".CDX")))
      missing.push_back(def->name);
  }
  return missing;
}

}  // namespace vantrel::app
