// Copying table files while others work on them. TableCopyLock holds a
// table's writers back for as long as it lives, with the locks the engine's
// writers take (docs/dbf_format.md, docs/index_format.md):
//   - the table-open byte, shared: nobody packs, zaps or reindexes the
//     table meanwhile, and a table someone holds exclusively is refused;
//   - the header (append) lock: no record is added and the count stays;
//   - the index write lock: no key moves, no record is deleted.
// What remains possible is a post that changes no key, which writes its
// record in one write; the copy then holds that record as it was before or
// after, and the index matches either.
#pragma once

#include <memory>
#include <string>

#include "engine/file_system.h"

namespace vantrel::db {

class TableCopyLock {
 public:
  // Waits for writers that are under way. Throws engine::Error(kTableInUse)
  // when another user has the table open exclusively.
  TableCopyLock(engine::FileSystem& fs, const std::string& dbfPath, const std::string& indexPath);
  ~TableCopyLock();
  TableCopyLock(const TableCopyLock&) = delete;
  TableCopyLock& operator=(const TableCopyLock&) = delete;

 private:
  std::unique_ptr<engine::File> m_table;
  std::unique_ptr<engine::File> m_index;
};

// Holds a table the way an exclusive open does (the table-open byte,
// exclusively), without reading the table, so it works on a table too
// damaged to open: while it lives nobody else opens the table.
class ExclusiveTableHold {
 public:
  // nullptr when another user has the table open.
  static std::unique_ptr<ExclusiveTableHold> tryHold(engine::FileSystem& fs, const std::string& dbfPath);
  ~ExclusiveTableHold();
  ExclusiveTableHold(const ExclusiveTableHold&) = delete;
  ExclusiveTableHold& operator=(const ExclusiveTableHold&) = delete;

 private:
  explicit ExclusiveTableHold(std::unique_ptr<engine::File> file) : m_file(std::move(file)) {}
  std::unique_ptr<engine::File> m_file;
};

// Copies a file whole: written beside the target as "<target>.tmp", synced,
// then renamed over the target, so the target is never half written.
void copyWholeFile(engine::FileSystem& fs, const std::string& from, const std::string& to);

}  // namespace vantrel::db
