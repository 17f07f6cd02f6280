/*
 * Locks a job's rows all or nothing, across any number of cursors. Every lock taken is kept in
 * m_held, and releaseAll, the destructor and protect all work from that one list. recordsWhere and
 * useTagIfPresent supply the record numbers that lock takes.
 */
#include "db/row_locks.h"

#include "engine/text.h"

namespace vantrel::db {

RowLocks::~RowLocks() { releaseAll(); }

bool RowLocks::lock(engine::Cursor& cursor, const std::vector<uint32_t>& records) {
  for (uint32_t n : records) {
    // A refusal also drops locks taken by earlier lock calls on other cursors, because m_held
    // spans all of them.
    if (!cursor.lockRecord(n)) {
      m_refused = "record " + std::to_string(n) + " of " + cursor.tableName();
      releaseAll();
      return false;
    }
    m_held.emplace_back(&cursor, n);
  }
  return true;
}

void RowLocks::protect(engine::Journal& journal) const {
  for (auto& [cursor, n] : m_held) journal.protect(*cursor, {n});
}

void RowLocks::releaseAll() {
  // Clearing after unlocking makes a second releaseAll, such as the destructor's, do nothing.
  for (auto& [cursor, n] : m_held) cursor->unlockRecord(n);
  m_held.clear();
}

bool useTagIfPresent(engine::Cursor& cursor, std::string_view tag) {
  for (const engine::TagDefinition& t : cursor.definition().tags) {
    if (engine::sameName(t.name, tag)) {
      cursor.setIndex(t.name);
      return true;
    }
  }
  return false;
}

std::vector<uint32_t> recordsWhere(engine::Cursor& cursor, std::string_view filter,
                                   const engine::Params& params) {
  std::vector<uint32_t> records;
  cursor.setFilter(filter, params);
  try {
    for (cursor.first(); !cursor.eof(); cursor.next()) records.push_back(cursor.recordNumber());
  } catch (...) {
    cursor.clearFilter();
    throw;
  }
  cursor.clearFilter();
  return records;
}

}  // namespace vantrel::db
