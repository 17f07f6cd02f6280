/*
 * Computes each field's byte offset and a sorted, case-folded name list, so fieldIndex can find a
 * field by binary search.
 */
#include "engine/record_layout.h"

#include <algorithm>
#include <string>

#include "engine/text.h"

namespace vantrel::engine {

RecordLayout::RecordLayout(std::vector<FieldDefinition> fields) : m_fields(std::move(fields)) {
  // Byte 0 is the deletion flag. For widths 10 and 8, the offsets are 1 and 11 and the record
  // length is 19.
  uint32_t offset = 1;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    m_offsets.push_back(offset);
    offset += static_cast<uint32_t>(m_fields[i].width);
    m_byUpperName.emplace_back(asciiUpper(m_fields[i].name), static_cast<int>(i));
  }
  m_recordLength = offset;
  std::sort(m_byUpperName.begin(), m_byUpperName.end());
}

int RecordLayout::fieldIndex(std::string_view name) const {
  const std::string upper = asciiUpper(withoutTrailingBlanks(name));
  // The -1 sorts before any real index with the same name, so lower_bound lands on the first
  // match. With duplicate names, that is the lowest index.
  auto it = std::lower_bound(m_byUpperName.begin(), m_byUpperName.end(), std::make_pair(upper, -1));
  if (it != m_byUpperName.end() && it->first == upper) return it->second;
  return -1;
}

}  // namespace vantrel::engine
