// The rules of payments and receivables that are not widgets: the criteria
// windows' defaults, the customer range, the filter of the payment grid,
// the cash received in a period (the journal entry report's figure) and
// which users see only their own office's orders in the ledgers.
// Headless; plain functions, one thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/date.h"

namespace vantrel::db {
struct CurrentUser;
}

namespace vantrel::billing {

struct Period {
  engine::Date from;
  engine::Date to;
};

// The cash receipts journal and the ledgers open on the month of `today`,
// the journal entry report on the whole month before it.
Period currentMonth(engine::Date today);
Period previousMonth(engine::Date today);

// Range dialogs preset the upper customer to this.
inline constexpr const char* kLastCustomer = "ZZZ";

struct CustomerRange {
  std::string from;
  std::string to;
};

// The customers a report covers: the typed bounds, trimmed; an empty upper
// bound takes the lower one.
CustomerRange customerRange(std::string_view from, std::string_view to);

// The payment grid shows one customer's invoiced orders: an invoice date is
// what makes an order payable, an invoice number alone does not.
void filterInvoicedOrders(engine::Cursor& hawb, std::string_view customer);

// The sum of INV_AMT_PD over the orders paid from `from` through `to`
// (both included), rounded to cents; 0 when none.
double cashReceived(engine::Database& database, engine::Date from, engine::Date to);

// The office a ledger run is limited to: the user's satellite office for
// the read-only and satellite levels, else "" (every office).
std::string ledgerOffice(const db::CurrentUser& user);

}  // namespace vantrel::billing
