/*
 * FieldMapping pairs each target field, by index, with the source field of the same name, and it
 * does this once per pair of shapes. The copy functions then walk those pairs record after record.
 * copyFieldsByName writes into a target already in edit or insert. A null into a logical target
 * becomes false, and a value whose field type differs between the two sides goes across as its
 * text. An engine error on one field counts as a skip rather than ending the copy.
 * copyRecordByName wraps this in append and post.
 */
#include "db/record_copy.h"

#include "engine/error.h"

namespace vantrel::db {

using engine::CursorState;
using engine::FieldType;
using engine::Value;

FieldMapping::FieldMapping(const engine::Cursor& source, const engine::Cursor& target) {
  for (int t = 0; t < target.fieldCount(); ++t) {
    const engine::FieldDefinition& field = target.field(t);
    // A negative index means the source lacks the name. Such a target field gets no pair and is
    // left alone, unless it is logical.
    int s = source.fieldIndex(field.name);
    if (s >= 0)
      m_pairs.push_back({s, t});
    else if (field.type == FieldType::kLogical)
      m_unfedLogicals.push_back(t);
  }
}

int copyFieldsByName(const engine::Cursor& source, engine::Cursor& target) {
  return copyFieldsByName(source, target, FieldMapping(source, target));
}

int copyFieldsByName(const engine::Cursor& source, engine::Cursor& target, const FieldMapping& mapping) {
  int skipped = 0;
  for (const FieldMapping::Pair& p : mapping.pairs()) {
    const FieldType sourceType = source.field(p.source).type;
    const FieldType targetType = target.field(p.target).type;
    try {
      Value v = source.value(p.source);
      if (targetType == FieldType::kLogical && v.isNull())
        v = Value(false);
      else if (sourceType != targetType && !v.isNull())
        v = Value(source.asString(p.source));  // a field that changed type goes over as its text
      target.setValue(p.target, v);
    } catch (const engine::Error&) {
      // Only engine errors are counted here. The target field keeps whatever it held before the
      // failed set.
      ++skipped;
    }
  }
  // A new record's logical fields are false, never blank, whether or not the source had them.
  if (target.state() == CursorState::kInsert)
    for (int t : mapping.unfedLogicals()) target.setValue(t, Value(false));
  return skipped;
}

int copyRecordByName(const engine::Cursor& source, engine::Cursor& target) {
  return copyRecordByName(source, target, FieldMapping(source, target));
}

int copyRecordByName(const engine::Cursor& source, engine::Cursor& target, const FieldMapping& mapping) {
  target.append();
  int skipped = copyFieldsByName(source, target, mapping);
  target.post();
  return skipped;
}

}  // namespace vantrel::db
