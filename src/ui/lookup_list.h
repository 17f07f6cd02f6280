// LookupList: the code/text pairs behind a drop-down list: the list shows
// the text (`Meaning`) and the field stores the code (`Value`). Read from a
// cursor (a lookup-code view such as the status codes) or given as pairs.
// Codes compare without trailing blanks, as the tables store them padded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {

struct LookupItem {
  std::string value;    // the code stored in the field
  std::string meaning;  // the text shown
};

class LookupList {
 public:
  LookupList() = default;
  explicit LookupList(std::vector<LookupItem> items);
  // Every visible record of the cursor in its current order; the cursor
  // comes back to the record it was on.
  static LookupList fromCursor(engine::Cursor& cursor, std::string_view valueField,
                               std::string_view meaningField);

  const std::vector<LookupItem>& items() const { return m_items; }
  // Position of the code in the list, or nullopt.
  std::optional<size_t> find(std::string_view value) const;

 private:
  std::vector<LookupItem> m_items;
};

}  // namespace vantrel::ui
