/*
 * Derives the receivables windows' defaults and small rules as free functions with no shared
 * state: month periods from a given day, a trimmed customer range, the payable-orders filter on a
 * cursor, the paid-amount sum over a date window and a user's ledger office.
 */
#include "billing/receivables.h"

#include "db/current_user.h"
#include "db/shared_routines.h"
#include "engine/money.h"
#include "engine/text.h"

namespace vantrel::billing {

using engine::trimmed;

Period currentMonth(engine::Date today) { return {db::firstDayOfMonth(today), db::lastDayOfMonth(today)}; }

Period previousMonth(engine::Date today) {
  // One day before the first of this month is the last day of the month before, so year changes
  // and month lengths come from the date type: 2027-01-01 gives 2026-12-31 and the period
  // 2026-12-01 to 2026-12-31.
  const engine::Date lastOfPrevious = db::firstDayOfMonth(today).addDays(-1);
  return {db::firstDayOfMonth(lastOfPrevious), lastOfPrevious};
}

CustomerRange customerRange(std::string_view from, std::string_view to) {
  CustomerRange range{trimmed(from), trimmed(to)};
  // Trimming comes first, so an upper bound of blanks only also takes the lower bound.
  if (range.to.empty()) range.to = range.from;
  return range;
}

void filterInvoicedOrders(engine::Cursor& hawb, std::string_view customer) {
  hawb.setFilter("CUST_NUM = ? AND NOT EMPTY(INV_DATE)", {engine::Value(std::string(customer))});
}

double cashReceived(engine::Database& database, engine::Date from, engine::Date to) {
  // Dates go in as month/day/year texts, which the engine reads the same on
  // every desktop whatever its locale.
  auto rows =
      database.query("SELECT SUM(INV_AMT_PD) AS CASHREC FROM HAWB WHERE INV_PD_D >= ? AND INV_PD_D <= ?",
                     {engine::Value(from.toMdy()), engine::Value(to.toMdy())});
  rows->first();
  if (rows->eof()) return 0.0;
  return engine::roundMoney(rows->asFloat("CASHREC"), 2);
}

std::string ledgerOffice(const db::CurrentUser& user) {
  const bool officeLevel = user.level == db::kLevelReadOnly || user.level == db::kLevelSatelliteOffice;
  return officeLevel ? trimmed(user.satelliteOffice) : std::string();
}

}  // namespace vantrel::billing
