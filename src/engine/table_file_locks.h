// Holding a table's files from outside a cursor, with the locks the
// engine's own writers take (docs/dbf_format.md, docs/index_format.md), so
// maintenance can copy or replace table files while other users work.
//
// TableCopyLock holds a table's writers back for as long as it lives:
//   - the table-open byte, shared: nobody packs, zaps or reindexes the
//     table meanwhile, and a table someone holds exclusively is refused;
//   - the header (append) lock: no record is added and the count stays;
//   - the index write lock: no key moves, no record is deleted.
// What remains possible is a post that changes no key, which writes its
// record in one write; a copy then holds that record as it was before or
// after, and the index matches either.
//
// ExclusiveTableHold holds a table the way an exclusive open does (the
// table-open byte, exclusively), without reading the table, so it works on
// a table too damaged to open: while it lives nobody else opens the table.
// Thread safety: each object by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/file_system.h"

namespace vantrel::engine {

class TableCopyLock {
 public:
  // Waits for writers that are under way. Throws Error(kTableInUse) when
  // another user has the table open exclusively. An empty or missing
  // indexPath holds the table file alone.
  TableCopyLock(FileSystem& fs, const std::string& dbfPath, const std::string& indexPath);
  ~TableCopyLock();
  TableCopyLock(const TableCopyLock&) = delete;
  TableCopyLock& operator=(const TableCopyLock&) = delete;

 private:
  std::unique_ptr<File> m_table;
  std::unique_ptr<File> m_index;
};

class ExclusiveTableHold {
 public:
  // nullptr when another user has the table open.
  static std::unique_ptr<ExclusiveTableHold> tryHold(FileSystem& fs, const std::string& dbfPath);
  ~ExclusiveTableHold();
  ExclusiveTableHold(const ExclusiveTableHold&) = delete;
  ExclusiveTableHold& operator=(const ExclusiveTableHold&) = delete;

 private:
  explicit ExclusiveTableHold(std::unique_ptr<File> file) : m_file(std::move(file)) {}
  std::unique_ptr<File> m_file;
};

}  // namespace vantrel::engine
