#include "db/folder_check.h"

#include "db/table_definitions.h"
#include "engine/database.h"
#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/index_file.h"

namespace vantrel::db {
namespace {

// Records in the table by its header, read without opening the table:
// opening it would already mend a stale index.
uint32_t headerRecordCount(engine::FileSystem& fs, const std::string& dbfPath) {
  auto file = fs.open(dbfPath, engine::OpenMode::kReadOnly);
  unsigned char bytes[4] = {0, 0, 0, 0};
  file->readAt(engine::dbf::kCountOffset, bytes, sizeof bytes);
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// What a program opening the table would find wrong with its index file
// (and mend on the spot), and tags the definition has but the file lacks.
void checkIndexFile(engine::FileSystem& fs, const engine::TableDefinition& def, const std::string& dbfPath,
                    std::vector<std::string>& problems) {
  size_t slash = dbfPath.find_last_of('/');
  std::string cdx = engine::resolvePath(fs, dbfPath.substr(0, slash), def.name + ".CDX");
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
  uint32_t records = headerRecordCount(fs, dbfPath);
  if (index->tableRecordCount() != records)
    problems.push_back(label + ": written for " + std::to_string(index->tableRecordCount()) +
                       " records, the table has " + std::to_string(records));
  for (const engine::TagDefinition& tag : def.tags)
    if (index->tagIndex(tag.name) < 0) problems.push_back(label + ": tag " + tag.name + " missing");
}

}  // namespace

std::vector<std::string> checkFolder(const std::string& folder) {
  std::vector<std::string> problems;
  // Without the known definitions: a foreign index is reported, not rebuilt.
  engine::Database db(folder);
  engine::FileSystem& fs = db.fileSystem();
  for (const engine::TableDefinition& def : allTableDefinitions()) {
    if (!db.tableExists(def.name)) {
      if (!isWorkTable(def.name)) problems.push_back(def.name + ".DBF: missing");
      continue;
    }
    std::string label = def.name + ".DBF";
    try {
      checkIndexFile(fs, def, db.tablePath(def.name), problems);
      engine::OpenOptions readOnly;
      readOnly.readOnly = true;
      auto cursor = db.open(def.name, readOnly);
      if (cursor->definition().fields.size() != def.fields.size())
        problems.push_back(label + ": has " + std::to_string(cursor->definition().fields.size()) +
                           " fields, expected " + std::to_string(def.fields.size()));
      for (const std::string& p : cursor->verify()) problems.push_back(p);
    } catch (const engine::Error& e) {
      problems.push_back(label + ": " + e.what());
    }
  }
  return problems;
}

}  // namespace vantrel::db
