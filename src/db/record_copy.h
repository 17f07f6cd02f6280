// Copying a record by field name: every field of the target that the
// source also has (names compared without regard to case) takes the
// source's value; a logical target field whose source is empty becomes
// false; a value the target field cannot take is skipped, so the rest of
// the record still arrives. Fields only one side has are left alone. Used
// by the structure update, Copy Order #, invoicing, quotes and the order
// imports, which all move records between tables of different shapes.
#pragma once

#include <vector>

#include "engine/cursor.h"

namespace vantrel::db {

// Which source field feeds which target field, worked out once for a
// source and target shape so that loops over many records look nothing up.
class FieldMapping {
 public:
  FieldMapping(const engine::Cursor& source, const engine::Cursor& target);

  struct Pair {
    int source;
    int target;
  };
  const std::vector<Pair>& pairs() const { return m_pairs; }
  // Logical target fields that no source field feeds: they become false.
  const std::vector<int>& unfedLogicals() const { return m_unfedLogicals; }

 private:
  std::vector<Pair> m_pairs;
  std::vector<int> m_unfedLogicals;
};

// Copies into the target's record buffer, which must be in edit or insert.
// Returns how many fields were skipped because the target could not take
// their value.
int copyFieldsByName(const engine::Cursor& source, engine::Cursor& target);
int copyFieldsByName(const engine::Cursor& source, engine::Cursor& target, const FieldMapping& mapping);

// The copy rule: appends a record to the target, copies by name, posts.
int copyRecordByName(const engine::Cursor& source, engine::Cursor& target);
int copyRecordByName(const engine::Cursor& source, engine::Cursor& target, const FieldMapping& mapping);

}  // namespace vantrel::db
