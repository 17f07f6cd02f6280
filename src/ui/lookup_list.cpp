#include "ui/lookup_list.h"

#include "engine/cursor.h"

namespace vantrel::ui {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

LookupList::LookupList(std::vector<LookupItem> items) : m_items(std::move(items)) {}

LookupList LookupList::fromCursor(engine::Cursor& cursor, std::string_view valueField,
                                  std::string_view meaningField) {
  std::vector<LookupItem> items;
  bool positioned = cursor.hasRecord();
  engine::Bookmark back = cursor.bookmark();
  for (cursor.first(); !cursor.eof(); cursor.next())
    items.push_back(LookupItem{cursor.asString(valueField), cursor.asString(meaningField)});
  if (positioned) cursor.gotoBookmark(back);
  return LookupList(std::move(items));
}

std::optional<size_t> LookupList::find(std::string_view value) const {
  std::string_view wanted = withoutTrailingBlanks(value);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (withoutTrailingBlanks(m_items[i].value) == wanted) return i;
  }
  return std::nullopt;
}

}  // namespace vantrel::ui
