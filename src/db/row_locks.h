// Rows a job will rewrite or delete, locked before its first write: either
// every row is locked and the job runs, or another user holds one of them
// and the job changes nothing. A job that met a locked row halfway would
// otherwise stop with part of a key rewritten. The locked rows then go into
// the job's journal, which undoes the job when a write fails or the
// program dies before the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cursor.h"
#include "engine/journal.h"
#include "engine/params.h"

namespace vantrel::db {

// Declare a RowLocks after the cursors it locks on, so that it lets go of
// its locks before they close.
class RowLocks {
 public:
  RowLocks() = default;
  ~RowLocks();
  RowLocks(const RowLocks&) = delete;
  RowLocks& operator=(const RowLocks&) = delete;

  // Locks each record of the cursor. At the first one another user holds,
  // lets go of every lock this set took, on every cursor, remembers the
  // row and returns false.
  bool lock(engine::Cursor& cursor, const std::vector<uint32_t>& records);
  // "record 4 of HAWB" for the row that was refused.
  const std::string& refused() const { return m_refused; }
  // Every locked row goes into the journal (before it begins).
  void protect(engine::Journal& journal) const;
  void releaseAll();

 private:
  std::vector<std::pair<engine::Cursor*, uint32_t>> m_held;
  std::string m_refused;
};

// Sets the tag when the table's index file has it, so that filters on its
// leading field seek instead of reading the table; returns whether it did.
bool useTagIfPresent(engine::Cursor& cursor, std::string_view tag);

// Record numbers of the rows the cursor shows under this filter, in the
// cursor's order. The filter is taken off again afterwards.
std::vector<uint32_t> recordsWhere(engine::Cursor& cursor, std::string_view filter,
                                   const engine::Params& params);

}  // namespace vantrel::db
