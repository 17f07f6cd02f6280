// The dispatch board's rules: which orders it shows, their colour, its sort
// orders, who may change orders from it, and Deliver All. Headless; one
// thread. The board works on the data module's Hawb cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
#include "engine/table_definition.h"

namespace vantrel::db {
struct CurrentUser;
}

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::dispatch {

// An order stays on the board while it has no sign date.
inline constexpr char kOpenOrdersFilter[] = "SIGN_DATE = ''";
inline constexpr char kDriverAssignedFilter[] = "SIGN_DATE = '' AND DA_NAME <> ''";

struct BoardSortOrder {
  const char* caption;
  const char* tag;
  const char* openTag;  // the same order over the open orders only
};
const std::vector<BoardSortOrder>& boardSortOrders();

// The index tag and filter that show the board in a sort order. The open
// orders' own tag serves the board without reading signed orders; a folder
// whose index lacks it (not reindexed since) gets the sort tag and the
// filter instead.
struct BoardView {
  std::string tag;
  std::string filter;  // empty: none
};
BoardView boardView(const engine::TableDefinition& orders, size_t sortPosition, bool driverAssignedOnly);

enum class RowColour {
  kNormal,   // no delivery agent: the grid's own colours
  kOnTime,   // lime: due after now
  kPastDue,  // red: 17:00 of the delivery date has passed, or no delivery date
};

// `now` as "yyyymmddhhmm". Compared as text with the delivery date's
// "yyyymmdd" + "1700", so an empty delivery date is always past due.
RowColour rowColour(std::string_view deliveryAgentName, const engine::Date& deliveryDate,
                    std::string_view now);
// The local time as rowColour takes it.
std::string boardClock();

// Levels 0 and 1 read only: they neither change orders on the board nor
// run Deliver All.
bool mayChangeOrders(const db::CurrentUser& user);
inline constexpr char kReadOnlyRefusal[] = "Your user level allows viewing orders only.";

struct DeliverAllResult {
  int marked = 0;
  std::vector<std::string> held;  // ORDER_NUMs another desktop had locked, trimmed
  std::string error;              // the failure that ended the walk; empty when it went through
};

// Gives every order the board shows (its cursor's filter, index and
// records as they are now) SIGN_DATE = `today`, each under its own record
// lock. An order another desktop holds is left and listed; one signed
// meanwhile is left alone. The first failure ends the walk; what was posted
// stays. The cursor returns to its first row.
DeliverAllResult deliverAll(engine::Cursor& board, const engine::Date& today);

// The message for a Deliver All that left orders behind; empty when none.
std::string deliverAllReport(const DeliverAllResult& result);
inline constexpr char kDeliverAllFailed[] = "Process did not complete.";

}  // namespace vantrel::dispatch
