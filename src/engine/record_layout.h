// RecordLayout: where each field sits in a raw DBF record. Byte 0 of a
// record is the deletion flag ('*' deleted, ' ' live); fields follow in
// definition order. Raw text inside records is Windows-1252.
// Thread safety: immutable after construction.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/table_definition.h"

namespace vantrel::engine {

class RecordLayout {
 public:
  RecordLayout() = default;
  explicit RecordLayout(std::vector<FieldDefinition> fields);

  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  const FieldDefinition& field(int i) const { return m_fields[i]; }
  const std::vector<FieldDefinition>& fields() const { return m_fields; }
  uint32_t offset(int i) const { return m_offsets[i]; }
  uint32_t recordLength() const { return m_recordLength; }  // deletion flag included
  int fieldIndex(std::string_view name) const;              // any case; -1 when missing
  // Raw bytes of field i within a record.
  std::string_view raw(const char* record, int i) const {
    return {record + m_offsets[i], static_cast<size_t>(m_fields[i].width)};
  }

 private:
  std::vector<FieldDefinition> m_fields;
  std::vector<uint32_t> m_offsets;
  std::vector<std::pair<std::string, int>> m_byUpperName;  // sorted for lookup
  uint32_t m_recordLength = 1;
};

}  // namespace vantrel::engine
