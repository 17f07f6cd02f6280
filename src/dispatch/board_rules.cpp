/*
 * Decides what the dispatch board shows and does: sort orders paired with open-order tags, the tag
 * and filter for a sort, row colours, the user-level gate, and Deliver All. Deliver All signs each
 * shown order under its own record lock and lists the orders held elsewhere.
 */
#include "dispatch/board_rules.h"

#include <ctime>

#include "db/current_user.h"
#include "engine/cursor.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::dispatch {

const std::vector<BoardSortOrder>& boardSortOrders() {
  static const std::vector<BoardSortOrder> orders = {
      {"Order Number", "ORDER_NUM", "OPEN_ORDER"},  {"Order Date", "ORDER_DATE", "OPEN_ODATE"},
      {"Customer Number", "CUST_NUM", "OPEN_CUST"}, {"Status Code", "STATUS", "OPEN_STAT"},
      {"Delivery City", "DEL_CITY", "OPEN_DCITY"},  {"Pickup Agent", "PUA_NUM", "OPEN_PUA"},
      {"Delivery Agent", "DA_NUM", "OPEN_DA"},      {"Pickup ZIP", "PIK_ZIP", "OPEN_PZIP"},
      {"Delivery ZIP", "DEL_ZIP", "OPEN_DZIP"},
  };
  return orders;
}

BoardView boardView(const engine::TableDefinition& orders, size_t sortPosition, bool driverAssignedOnly) {
  // at() throws std::out_of_range for any position past the last of the nine orders.
  const BoardSortOrder& sort = boardSortOrders().at(sortPosition);
  // The open tag already leaves out signed orders, so only the driver condition is still needed as
  // a filter.
  for (const engine::TagDefinition& tag : orders.tags)
    if (engine::sameName(tag.name, sort.openTag))
      return {sort.openTag, driverAssignedOnly ? "DA_NAME <> ''" : ""};
  return {sort.tag, driverAssignedOnly ? kDriverAssignedFilter : kOpenOrdersFilter};
}

RowColour rowColour(std::string_view deliveryAgentName, const engine::Date& deliveryDate,
                    std::string_view now) {
  if (engine::trimmedView(deliveryAgentName).empty()) return RowColour::kNormal;
  // An empty date gives "        1700", which sorts before any real time.
  const std::string due = deliveryDate.toDtos() + "1700";
  // Both strings are twelve digits in the same order, so a text comparison orders them as times.
  return due > now ? RowColour::kOnTime : RowColour::kPastDue;
}

std::string boardClock() {
  std::time_t t = std::time(nullptr);
  std::tm local;
  localtime_r(&t, &local);
  char buf[16];
  // The twelve digits and the terminating NUL fit in the 16-byte buffer.
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M", &local);
  return buf;
}

// Only levels 2 and up may change orders.
bool mayChangeOrders(const db::CurrentUser& user) { return user.level > 1; }

DeliverAllResult deliverAll(engine::Cursor& board, const engine::Date& today) {
  DeliverAllResult result;
  // Collected first: each posted order leaves the view.
  std::vector<engine::Bookmark> shown;
  // Bookmarks are collected before any posting, since walking the filtered view while posting
  // would skip rows that leave it.
  for (board.first(); !board.eof(); board.next()) shown.push_back(board.bookmark());
  for (const engine::Bookmark& b : shown) {
    if (!board.gotoBookmark(b)) continue;  // signed or removed by another desktop meanwhile
    const std::string order(engine::trimmedView(board.asString("ORDER_NUM")));
    try {
      // tryEdit fails when another desktop holds the record lock, and the order goes on the held
      // list.
      if (!board.tryEdit()) {
        result.held.push_back(order);
        continue;
      }
      if (!board.isEmpty("SIGN_DATE")) {  // the edit re-read it: signed meanwhile
        board.cancel();
        continue;
      }
      board.setDate("SIGN_DATE", today);
      board.post();
      ++result.marked;
    } catch (const engine::Error& e) {
      // A pending edit is cancelled so the cursor is not left in edit mode after the walk stops.
      if (board.state() != engine::CursorState::kBrowse) board.cancel();
      result.error = e.what();
      break;
    }
  }
  board.first();
  return result;
}

std::string deliverAllReport(const DeliverAllResult& result) {
  // Only held orders produce text; a failure in error is reported separately.
  if (result.held.empty()) return {};
  std::string text = "These orders are in use at another desktop and were not marked delivered:";
  for (const std::string& order : result.held) text += "\n" + order;
  return text;
}

}  // namespace vantrel::dispatch
