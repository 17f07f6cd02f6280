/*
 * Rebuilds the indexes of the tables on the reindex list while a ClosedCursors guard keeps the
 * data module's own cursors closed, so the lock check only finds other users. A failed lock check
 * returns at once with nothing rebuilt. For each listed cursor whose table exists, the old index
 * files are deleted and the tags are rebuilt on an exclusive cursor. An engine::Error records the
 * cursor name and the loop moves on, calling step after every cursor.
 */
#include "db/data_module_reindex.h"

#include "db/closed_cursors.h"
#include "db/cursor_catalog.h"
#include "db/maintenance_lists.h"
#include "db/table_definitions.h"
#include "db/table_lock_check.h"
#include "engine/error.h"
#include "engine/file_system.h"

namespace vantrel::db {

// The lines of the message are separated by carriage returns.
std::string lockCheckMessage(const std::vector<std::string>& locked) {
  return "Cannot lock files " + joinNames(locked) + "\r" +
         "Please make sure everyone is out from the program." + "\r" +
         "Also stop VANTREL_SCHEDULER if you are using it.";
}

std::string reindexFailureMessage(const std::vector<std::string>& failed) {
  return "Warning - Unable to index \r\r" + joinNames(failed, ",  ") + "\r\r" +
         "Make sure no one is in entering data and try again.";
}

std::vector<std::string> oldIndexFiles(const std::string& table) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kOld = {
      {"AGENTS", {"Agents.Ntx"}},
      {"AGTAUDIT", {"AgtAudDA.ntx", "AgtAudDT.ntx", "AgtAudPT.ntx", "AgtAudPU.ntx"}},
      {"COMPANY", {"COMPANY.Ntx"}},
      {"CUSTOMER", {"Customer.Ntx", "CustomN.Ntx"}},
      {"DIALDAT", {"DialDat.Ntx", "DialDat2.Ntx", "DialDat3.Ntx"}},
      {"DIALDAT2", {"DialDat.Ntx", "DialDat2.Ntx", "DialDat3.Ntx"}},
      {"DIALDAT3", {"DialDat.Ntx", "DialDat2.Ntx", "DialDat3.Ntx"}},
      {"DIMS", {"Dims.Ntx"}},
      {"HAWB",
       {"Hawb.Ntx", "HawbA.Ntx", "HawbC.Ntx", "HawbI.Ntx", "HawbCCN.Ntx", "HawbSTAT.Ntx", "HawbDATE.Ntx",
        "HawbINVD.Ntx", "HawbDA.Ntx"}},
      {"HAWBIMPO", {"HAWBIMPO.Ntx"}},
      {"HAWBT", {"HawbT.Ntx", "HawbTA.Ntx"}},
      {"HAWBTI", {"HawbTI.Ntx"}},
      {"INTERNAT", {"Internat.Ntx"}},
      {"LOOKUP", {"Lookup.Ntx", "LupValue.Ntx"}},
      {"MASTERWB", {"MastrWbA.Ntx", "MastrWbC.Ntx", "MastrWbD.Ntx", "MastrWbV.Ntx"}},
      {"MSTDTLWB", {"MstDtlWb.Ntx"}},
      {"NOTES", {"Notes.Ntx"}},
      {"RMA", {"Rma.Ntx", "RmaNum.Ntx"}},
      {"REPORTS", {"Reports.Ntx"}},
      {"QBOOKAR", {"QBOOKAR.NTX", "QBOOKARI.NTX"}},
      {"QUOTE", {"Quote.Ntx"}},
      {"ZIPCODE", {"ZipCode.Ntx", "ZipCode2.Ntx"}},
  };
  // The table name must match exactly; a table that is not listed gives an empty list, so no files
  // are deleted.
  for (const auto& [name, files] : kOld)
    if (name == table) return files;
  return {};
}

DataModuleReindexResult reindexDataModule(DataModule& data,
                                          const std::function<void(int, const std::string&)>& step) {
  DataModuleReindexResult result;
  engine::Database& db = data.database();
  // Our own cursors are closed before the lock check, or it would find
  // every table the program itself has open; they reopen as they were.
  ClosedCursors closed(data);
  result.locked = tablesInUse(db, conversionList());
  if (!result.locked.empty()) return result;

  engine::FileSystem& fs = db.fileSystem();
  int i = 0;
  for (const std::string& name : reindexCursorList()) {
    const CursorSpec* cursorInfo = findCursorSpec(name);
    const engine::TableDefinition* def = findTableDefinition(cursorInfo->table);
    try {
      if (db.tableExists(cursorInfo->table)) {
        // Each old file name is resolved against the database folder before removal.
        for (const std::string& old : oldIndexFiles(def->name))
          fs.remove(engine::resolvePath(fs, db.path(), old));
        engine::OpenOptions exclusive;
        exclusive.exclusive = true;
        // The exclusive cursor is a temporary, destroyed at the end of this statement before the
        // next table is handled.
        db.open(cursorInfo->table, exclusive)->reindex(def->tags);
      }
    } catch (const engine::Error&) {
      result.failed.push_back(name);
    }
    // step also runs for failed and missing tables, so i counts every cursor on the list.
    if (step) step(++i, name);
  }
  return result;
}

}  // namespace vantrel::db
