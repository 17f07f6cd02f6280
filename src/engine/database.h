// Database: the connection to one data folder. Opens cursors on its tables
// (file names matched without regard to case), creates and maintains
// tables, and runs the SQL subset. Tables opened by several cursors of one
// Database share one open file.
// Thread safety: one thread at a time per Database and its cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cursor.h"
#include "engine/file_system.h"
#include "engine/params.h"
#include "engine/table_definition.h"

namespace vantrel::engine {

struct OpenOptions {
  bool exclusive = false;  // fails with kTableInUse while anyone else has the table open
  bool readOnly = false;
};

class Database {
 public:
  // dataDir must exist (kNotFound otherwise).
  explicit Database(std::string dataDir, FileSystem& fs = FileSystem::standard());
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const;
  FileSystem& fileSystem();

  // A Database for checking only, set before the first open: it writes
  // nothing, so it undoes no interrupted job and mends no index; its
  // cursors are read-only and verify() reports what a writing open would
  // have mended.
  void setCheckOnly();

  // The definitions the program expects of its tables. Opening a known
  // table whose index file is foreign or damaged rebuilds it from these
  // tags; an unknown table's is reported as kForeignIndex.
  void setKnownDefinitions(const std::vector<TableDefinition>& definitions);

  // Table names may be given as "HAWB", "HAWB.DBF" or "hawb.dbf".
  bool tableExists(std::string_view table);
  std::string tablePath(std::string_view table);  // the .DBF path, resolved without regard to case

  // Opens a cursor. A missing table is kNotFound; a damaged one kCorrupt;
  // a foreign or damaged index file is rebuilt from the tags it should hold
  // when they are known, otherwise reported as kForeignIndex.
  std::unique_ptr<Cursor> open(std::string_view table, OpenOptions options = {});

  // Creates <table>.DBF and its tags; kInvalidState when it exists.
  void createTable(std::string_view table, const TableDefinition& definition);
  void createTable(std::string_view table, std::string_view fieldDefinitions);
  // Empty table with the fields of `from` and no tags.
  void copyStructure(std::string_view from, std::string_view to);
  // Removes <table>.DBF and its index file; kTableInUse when open anywhere.
  void dropTable(std::string_view table);

  // Mends a table whose header is damaged: a count that hides records (or
  // names records the file lacks) becomes the whole records the file
  // holds; a field name that differs from the expected field at its place
  // (same type, width and decimals) is put back; then the index is rebuilt
  // with the expected tags. kTableInUse while anyone has the table open.
  struct Repair {
    uint32_t countBefore = 0;          // records the header counted
    uint32_t countAfter = 0;           // records it counts now
    std::vector<std::string> renamed;  // "ORDEZ_NUM -> ORDER_NUM"
  };
  Repair repairTable(std::string_view table, const TableDefinition& expected);

  // SQL subset. query() returns a read-only cursor over the result rows;
  // execute() returns the number of rows affected.
  std::unique_ptr<Cursor> query(std::string_view sql, const Params& params = {});
  // Two cursors over the one result of a query, each positioned on its own
  // (a window's cursor and the reader its grid paints with).
  std::pair<std::unique_ptr<Cursor>, std::unique_ptr<Cursor>> queryTwice(std::string_view sql,
                                                                         const Params& params = {});
  int64_t execute(std::string_view sql, const Params& params = {});

 private:
  friend class Journal;
  // A job's undo failed: look for journals again before the next open.
  void recheckJournals();
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vantrel::engine
