#include "db/folder_check.h"

#include <set>

#include "db/table_definitions.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/index_file.h"

namespace vantrel::db {
namespace {

std::string indexPathFor(engine::FileSystem& fs, const std::string& dbfPath) {
  size_t slash = dbfPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : dbfPath.substr(0, slash);
  std::string base = dbfPath.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() > 4) base.resize(base.size() - 4);
  return engine::resolvePath(fs, dir, base + ".CDX");
}

// Checks the index file against what the table definition says it holds
// and against the table's record count. Reads only.
void checkIndex(engine::FileSystem& fs, const engine::TableDefinition& def, const std::string& dbfPath,
                uint64_t records, std::vector<std::string>& problems) {
  std::string cdx = indexPathFor(fs, dbfPath);
  std::string label = def.name + ".CDX";
  if (!fs.exists(cdx)) {
    if (!def.tags.empty()) problems.push_back(label + ": index file missing");
    return;
  }
  std::unique_ptr<engine::IndexFile> index;
  try {
    index = engine::IndexFile::open(fs, cdx);
  } catch (const engine::Error& e) {
    problems.push_back(label + ": " + e.what());
    return;
  }
  if (index->needsRebuild()) problems.push_back(label + ": a writer stopped in the middle of a change");
  if (index->tableRecordCount() != records)
    problems.push_back(label + ": written for " + std::to_string(index->tableRecordCount()) + " records, table has " +
                       std::to_string(records));
  for (const std::string& p : index->verify()) problems.push_back(label + ": " + p);
  for (const engine::TagDefinition& tag : def.tags) {
    int t = index->tagIndex(tag.name);
    if (t < 0) {
      problems.push_back(label + ": tag " + tag.name + " missing");
      continue;
    }
    if (!tag.condition.empty()) continue;
    uint64_t entries = 0;
    std::set<uint32_t> seen;
    auto it = index->newIterator(t);
    for (it->seekFirst(); it->valid(); it->next()) {
      ++entries;
      if (it->recordNumber() == 0 || it->recordNumber() > records || !seen.insert(it->recordNumber()).second) {
        problems.push_back(label + ": tag " + tag.name + " points at record " + std::to_string(it->recordNumber()));
        break;
      }
    }
    if (entries != records)
      problems.push_back(label + ": tag " + tag.name + " holds " + std::to_string(entries) + " entries for " +
                         std::to_string(records) + " records");
  }
}

void checkRecords(engine::Cursor& cursor, const std::string& label, std::vector<std::string>& problems) {
  for (uint32_t n = 1; n <= cursor.physicalRecordCount(); ++n) {
    try {
      if (!cursor.gotoRecord(n)) continue;  // deleted
      for (int f = 0; f < cursor.fieldCount(); ++f) cursor.value(f);
    } catch (const engine::Error& e) {
      problems.push_back(label + ": record " + std::to_string(n) + ": " + e.what());
      if (problems.size() > 1000) return;
    }
  }
}

}  // namespace

std::vector<std::string> checkFolder(const std::string& folder) {
  std::vector<std::string> problems;
  engine::Database db(folder);
  engine::FileSystem& fs = db.fileSystem();
  for (const engine::TableDefinition& def : allTableDefinitions()) {
    if (!db.tableExists(def.name)) {
      if (!isWorkTable(def.name)) problems.push_back(def.name + ".DBF: missing");
      continue;
    }
    std::string label = def.name + ".DBF";
    std::string path = db.tablePath(def.name);
    try {
      engine::OpenOptions readOnly;
      readOnly.readOnly = true;
      auto cursor = db.open(def.name, readOnly);
      uint64_t records = cursor->physicalRecordCount();
      const auto& fields = cursor->definition().fields;
      if (fields.size() != def.fields.size())
        problems.push_back(label + ": has " + std::to_string(fields.size()) + " fields, expected " +
                           std::to_string(def.fields.size()));
      checkIndex(fs, def, path, records, problems);
      checkRecords(*cursor, label, problems);
    } catch (const engine::Error& e) {
      problems.push_back(label + ": " + e.what());
    }
  }
  return problems;
}

}  // namespace vantrel::db
