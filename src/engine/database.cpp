/*
 * Resolves table names to files in one data folder and hands out cursors over them, keeping one
 * shared TableHandle per .DBF path for as long as any cursor holds it. Every entry point first
 * normalises the name with tableNameOf, then checks the file on disk, then looks in the
 * open-handle map, so drop, repair and exclusive opens refuse tables this Database still has open.
 * The first open runs journal recovery unless the Database is check-only. Table creation writes to
 * a temporary file that is renamed into place only after its index exists.
 */
#include "engine/database.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/cursor_impl.h"
#include "engine/dbf_file.h"
#include "engine/error.h"
#include "engine/journal.h"
#include "engine/sql.h"
#include "engine/table_handle.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

// "hawb", "HAWB.DBF", " Hawb.dbf " -> "HAWB"
std::string tableNameOf(std::string_view table) {
  while (!table.empty() && table.front() == ' ') table.remove_prefix(1);
  while (!table.empty() && table.back() == ' ') table.remove_suffix(1);
  std::string name = asciiUpper(table);
  // Upper-casing first lets ".dbf" match as well. A bare ".DBF" has four characters, not more, so
  // it is kept whole as the name.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DBF") == 0) name.resize(name.size() - 4);
  // Rejects a name that is empty after trimming and any name containing '/', so a name cannot
  // point into a subfolder through a slash.
  if (name.empty() || name.find('/') != std::string::npos)
    throw Error(ErrorCode::kInvalidDefinition, "'" + std::string(table) + "' is not a table name");
  return name;
}

}  // namespace

struct Database::Impl {
  std::string dir;
  FileSystem& fs;
  // Weak pointers: a handle lives only while some cursor owns it, and openHandle drops entries
  // whose handle is gone.
  std::map<std::string, std::weak_ptr<TableHandle>> open;  // by .DBF path
  std::map<std::string, TableDefinition> known;            // by upper-case table name
  // True once recovery has run in this Database; recheckJournals lowers it again.
  bool journalsChecked = false;                            // interrupted jobs of dead processes undone
  // Once set it is never cleared. open then forces read-only, shared access and skips recovery.
  bool checkOnly = false;

  Impl(std::string d, FileSystem& f) : dir(std::move(d)), fs(f) {}

  // Returns the live handle for path, or nullptr. An expired entry is erased on the way, so the
  // map does not collect dead paths.
  std::shared_ptr<TableHandle> openHandle(const std::string& path) {
    auto it = open.find(path);
    if (it == open.end()) return nullptr;
    auto handle = it->second.lock();
    if (!handle) open.erase(it);
    return handle;
  }

  const TableDefinition* knownDefinition(const std::string& name) const {
    auto it = known.find(name);
    return it == known.end() ? nullptr : &it->second;
  }

  std::string indexPath(const std::string& name) { return resolvePath(fs, dir, name + ".CDX"); }
};

Database::Database(std::string dataDir, FileSystem& fs) {
  while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
  if (!fs.isDirectory(dataDir.empty() ? "." : dataDir))
    throw Error(ErrorCode::kNotFound, "data folder " + dataDir + " does not exist");
  m_impl = std::make_unique<Impl>(std::move(dataDir), fs);
}

Database::~Database() = default;

const std::string& Database::path() const { return m_impl->dir; }
FileSystem& Database::fileSystem() { return m_impl->fs; }

void Database::setKnownDefinitions(const std::vector<TableDefinition>& definitions) {
  m_impl->known.clear();
  // Replaces all earlier definitions. Keys are normalised names, so "hawb" and "HAWB.DBF" land on
  // one entry and the later one wins.
  for (const TableDefinition& def : definitions) m_impl->known[tableNameOf(def.name)] = def;
}

bool Database::tableExists(std::string_view table) { return m_impl->fs.exists(tablePath(table)); }

std::string Database::tablePath(std::string_view table) {
  return resolvePath(m_impl->fs, m_impl->dir, tableNameOf(table) + ".DBF");
}

void Database::recheckJournals() { m_impl->journalsChecked = false; }

void Database::setCheckOnly() { m_impl->checkOnly = true; }

std::unique_ptr<Cursor> Database::open(std::string_view table, OpenOptions options) {
  Impl& d = *m_impl;
  if (d.checkOnly) {
    // A check-only Database never takes an exclusive lock and never writes, whatever the caller
    // asked for.
    options.readOnly = true;
    options.exclusive = false;
  }
  if (!d.journalsChecked && !d.checkOnly) {
    // Before anyone reads a table, jobs that died half way are undone.
    d.journalsChecked = true;
    try {
      recoverJournals(*this);
    } catch (...) {
      // A failed recovery leaves the flag down, so the next open tries it again.
      d.journalsChecked = false;
      throw;
    }
  }
  std::string name = tableNameOf(table);
  std::string path = tablePath(name);
  if (!d.fs.exists(path)) throw Error(ErrorCode::kNotFound, "table " + name + " does not exist in " + d.dir);
  std::shared_ptr<TableHandle> handle = d.openHandle(path);
  // Sharing is allowed only between non-exclusive opens. An exclusive handle already here, or an
  // exclusive request on a table open here, both fail.
  if (handle && (handle->exclusive() || options.exclusive))
    throw Error(ErrorCode::kTableInUse, handle->exclusive() ? "table " + name + " is open exclusively here"
                                                            : "table " + name + " is already open here");
  if (!handle) {
    // The known definition, when there is one, lets the handle rebuild a foreign or damaged index
    // from its tags. nullptr means the table is unknown.
    handle = TableHandle::open(d.fs, path, options.exclusive, d.knownDefinition(name), d.checkOnly);
    // This also replaces any expired entry left for the same path.
    d.open[path] = handle;
  }
  std::unique_ptr<Cursor> cursor(new Cursor(std::make_unique<Cursor::Impl>(handle, options.readOnly)));
  // Cursors start on the first record.
  cursor->first();
  return cursor;
}

void Database::createTable(std::string_view table, const TableDefinition& definition) {
  Impl& d = *m_impl;
  std::string name = tableNameOf(table);
  std::string path = tablePath(name);
  if (d.fs.exists(path)) throw Error(ErrorCode::kInvalidState, "table " + name + " already exists");
  // Check everything before anything is written: fields, record size, tag keys.
  DbfFile::encodeHeader(definition.fields, 0, Date::today());
  RecordLayout layout(definition.fields);
  std::vector<IndexTagInfo> tags;
  for (const TagDefinition& tag : definition.tags)
    tags.push_back(toIndexTagInfo(tag, static_cast<uint32_t>(KeyExpression::compile(tag, layout).length())));
  // The table appears under its name only when its index file is in place.
  std::string temp = path + ".tmp";
  // Building under "<path>.tmp" keeps a half-made table out of sight of tableExists and open until
  // the rename.
  DbfFile::create(d.fs, temp, definition.fields, OpenMode::kCreate);
  try {
    std::string indexPath = d.indexPath(name);
    if (!tags.empty())
      IndexFile::create(d.fs, indexPath, tags);
    else
      d.fs.remove(indexPath);  // an index left from an earlier table of this name
    // The rename comes after the index step, so the table never appears without its index.
    d.fs.rename(temp, path);
  } catch (...) {
    // Only the temporary file is removed on failure.
    d.fs.remove(temp);
    throw;
  }
  // Syncs the folder so the rename and the index change persist.
  d.fs.syncDirectory(d.dir);
}

void Database::createTable(std::string_view table, std::string_view fieldDefinitions) {
  TableDefinition definition;
  definition.name = tableNameOf(table);
  // The text form yields fields only, so the new table gets no tags.
  definition.fields = parseFieldDefinitions(fieldDefinitions);
  createTable(table, definition);
}

void Database::copyStructure(std::string_view from, std::string_view to) {
  Impl& d = *m_impl;
  std::string name = tableNameOf(from);
  std::string path = tablePath(name);
  if (!d.fs.exists(path)) throw Error(ErrorCode::kNotFound, "table " + name + " does not exist in " + d.dir);
  TableDefinition definition;
  definition.name = tableNameOf(to);
  // A handle open here already holds the layout. Otherwise the header is read under a shared open
  // lock, which fails with kTableInUse while another process holds the table exclusively.
  if (auto handle = d.openHandle(path))
    definition.fields = handle->layout().fields();
  else
    definition.fields = DbfFile::open(d.fs, path, DbfFile::Access::kShared)->layout().fields();
  createTable(to, definition);
}

void Database::dropTable(std::string_view table) {
  Impl& d = *m_impl;
  std::string name = tableNameOf(table);
  std::string path = tablePath(name);
  if (!d.fs.exists(path)) throw Error(ErrorCode::kNotFound, "table " + name + " does not exist in " + d.dir);
  // Only this Database's own handles are seen here. The exclusive open below covers other
  // processes.
  if (d.openHandle(path)) throw Error(ErrorCode::kTableInUse, "table " + name + " is open here");
  // held keeps the exclusive open lock until the function returns, across both removals.
  auto held = DbfFile::open(d.fs, path, DbfFile::Access::kExclusive);
  d.fs.remove(path);
  d.fs.remove(d.indexPath(name));
  d.fs.syncDirectory(d.dir);
}

Database::Repair Database::repairTable(std::string_view table, const TableDefinition& expected) {
  Impl& d = *m_impl;
  std::string name = tableNameOf(table);
  std::string path = tablePath(name);
  if (!d.fs.exists(path)) throw Error(ErrorCode::kNotFound, "table " + name + " does not exist in " + d.dir);
  if (d.openHandle(path)) throw Error(ErrorCode::kTableInUse, "table " + name + " is open here");
  Repair repair;
  // The count and field names are rewritten before any cursor reads the header, because open
  // rejects a count the file cannot hold.
  repair.countBefore = DbfFile::repairHeader(d.fs, path, expected.fields, repair.renamed);
  std::unique_ptr<Cursor> cursor;
  try {
    // {true} sets the first member, exclusive, so the reindex runs with the table to itself.
    cursor = open(name, {true});
  } catch (const Error& e) {
    // An index that cannot be read is about to be replaced anyway.
    if (e.code() != ErrorCode::kForeignIndex && e.code() != ErrorCode::kCorrupt) throw;
    const std::string index = d.indexPath(name);
    // Without an index file, the error came from somewhere else and is passed on.
    if (!d.fs.exists(index)) throw;
    d.fs.remove(index);
    cursor = open(name, {true});
  }
  // Rebuilds the index from the expected tags whether or not the first open succeeded.
  cursor->reindex(expected.tags);
  repair.countAfter = static_cast<uint32_t>(cursor->physicalRecordCount());
  return repair;
}

std::unique_ptr<Cursor> Database::query(std::string_view sql, const Params& params) {
  // runQuery is asked for one cursor, and front() takes it.
  return std::move(sql::runQuery(*this, sql, params, 1).front());
}

std::pair<std::unique_ptr<Cursor>, std::unique_ptr<Cursor>> Database::queryTwice(std::string_view sql,
                                                                                 const Params& params) {
  // Asks for two cursors over the same result and returns them in the order runQuery produced
  // them.
  auto cursors = sql::runQuery(*this, sql, params, 2);
  return {std::move(cursors[0]), std::move(cursors[1])};
}

int64_t Database::execute(std::string_view sql, const Params& params) {
  return sql::runExecute(*this, sql, params);
}

}  // namespace vantrel::engine
