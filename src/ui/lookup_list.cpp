/*
 * Builds a LookupList from given pairs or from a cursor, and finds a code's position by linear
 * search. fromCursor reads the value and meaning fields of each record from first to end of file,
 * then returns the cursor to its bookmark.
 */
#include "ui/lookup_list.h"

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::ui {

using engine::withoutTrailingBlanks;

LookupList::LookupList(std::vector<LookupItem> items) : m_items(std::move(items)) {}

LookupList LookupList::fromCursor(engine::Cursor& cursor, std::string_view valueField,
                                  std::string_view meaningField) {
  std::vector<LookupItem> items;
  // The bookmark is restored only when a record was current beforehand. Otherwise the cursor is
  // left where the scan ended.
  bool positioned = cursor.hasRecord();
  engine::Bookmark back = cursor.bookmark();
  for (cursor.first(); !cursor.eof(); cursor.next())
    items.push_back(LookupItem{cursor.asString(valueField), cursor.asString(meaningField)});
  if (positioned) cursor.gotoBookmark(back);
  return LookupList(std::move(items));
}

std::optional<size_t> LookupList::find(std::string_view value) const {
  // Both sides drop trailing blanks, so "A " matches "A". With duplicate codes, the first match
  // wins.
  std::string_view wanted = withoutTrailingBlanks(value);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (withoutTrailingBlanks(m_items[i].value) == wanted) return i;
  }
  return std::nullopt;
}

}  // namespace vantrel::ui
