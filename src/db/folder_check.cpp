/*
 * Reads a data folder and lists its problems as lines of text in one vector that the helpers
 * append to. Leftover journal files are reported first. Then each defined table is opened and
 * checked in turn: its field descriptors are compared by position with the definition, its index
 * tags are looked up by name, and the engine's own verify results are added. An engine::Error
 * while checking one table becomes a single line for that table, and the scan goes on to the next.
 */
#include "db/folder_check.h"

#include <algorithm>

#include "db/table_definitions.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/journal.h"
#include "engine/text.h"

namespace vantrel::db {
namespace {

// Builds the upper-cased name, a space, the type cast to its character and the width, with
// ",decimals" added only for numeric fields.
std::string describe(const engine::FieldDefinition& f) {
  std::string text = engine::asciiUpper(f.name) + " " + static_cast<char>(f.type) + std::to_string(f.width);
  if (f.type == engine::FieldType::kNumeric) text += "," + std::to_string(f.decimals);
  return text;
}

// Each field descriptor against the definition: name, type, width and
// decimals, by position.
void checkFields(const std::string& label, const std::vector<engine::FieldDefinition>& have,
                 const std::vector<engine::FieldDefinition>& want, std::vector<std::string>& problems) {
  // A count mismatch is reported, and the comparison still runs over the shorter list, so one
  // extra trailing field yields only this line.
  if (have.size() != want.size())
    problems.push_back(label + ": has " + std::to_string(have.size()) + " fields, expected " +
                       std::to_string(want.size()));
  for (size_t i = 0; i < std::min(have.size(), want.size()); ++i) {
    const engine::FieldDefinition& h = have[i];
    const engine::FieldDefinition& w = want[i];
    const bool same = engine::sameName(h.name, w.name) && h.type == w.type && h.width == w.width &&
                      (h.type != engine::FieldType::kNumeric || h.decimals == w.decimals);
    if (!same)
      problems.push_back(label + ": field " + std::to_string(i + 1) + " is " + describe(h) + ", expected " +
                         describe(w));
  }
}

// The tags the definition wants that the index file lacks.
void checkTags(const engine::TableDefinition& def, engine::Cursor& cursor, engine::FileSystem& fs,
               const std::string& folder, std::vector<std::string>& problems) {
  const std::string label = def.name + ".CDX";
  // A missing index file is a problem only when the definition asks for tags.
  if (!fs.exists(engine::resolvePath(fs, folder, label))) {
    if (!def.tags.empty()) problems.push_back(label + ": index file missing");
    return;
  }
  const std::vector<engine::TagDefinition>& have = cursor.definition().tags;
  if (have.empty()) return;  // an index file that cannot be read: verify says why
  for (const engine::TagDefinition& tag : def.tags) {
    auto found = std::find_if(have.begin(), have.end(), [&](const engine::TagDefinition& t) {
      return engine::sameName(t.name, tag.name);
    });
    // Only tags the definition wants are searched for, so extra tags in the file pass unreported.
    if (found == have.end()) problems.push_back(label + ": tag " + tag.name + " missing");
  }
}

}  // namespace

std::vector<std::string> checkFolder(const std::string& folder) {
  std::vector<std::string> problems;
  // Reads only: a stale or foreign index, an interrupted job, are reported
  // here and mended by the programs that write.
  engine::Database db(folder);
  db.setCheckOnly();
  engine::FileSystem& fs = db.fileSystem();
  for (const std::string& journal : engine::journalFiles(fs, folder))
    problems.push_back(journal +
                       ": a maintenance job was interrupted; the next program to open the folder "
                       "undoes it");
  for (const engine::TableDefinition& def : allTableDefinitions()) {
    if (!db.tableExists(def.name)) {
      // Work tables are made on demand, so their absence is not a problem.
      if (!isWorkTable(def.name)) problems.push_back(def.name + ".DBF: missing");
      continue;
    }
    std::string label = def.name + ".DBF";
    // Errors are caught per table, so one unreadable table does not hide problems in the tables
    // after it.
    try {
      auto cursor = db.open(def.name);
      checkFields(label, cursor->definition().fields, def.fields, problems);
      checkTags(def, *cursor, fs, folder, problems);
      for (const std::string& p : cursor->verify()) problems.push_back(p);
    } catch (const engine::Error& e) {
      problems.push_back(label + ": " + e.what());
    }
  }
  return problems;
}

}  // namespace vantrel::db
