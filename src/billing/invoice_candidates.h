// Choosing the orders a multi or batch run invoices ("Up To Date Dialog"):
// orders not yet invoiced, with an amount, dated on or before the chosen
// day, of one customer or of all. Copies go into the work table, flagged
// "X" when the user asked for it.
// Thread safety: one thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/database.h"
#include "engine/date.h"

namespace vantrel::billing {

class InvoiceWorkTable;

inline constexpr const char* kAllCustomers = "ALL";

struct InvoiceCriteria {
  engine::Date upTo;
  std::string customer = kAllCustomers;  // "ALL" or a customer number
  bool addX = true;                      // "Auto Add X's ?"
  bool byDivision = false;               // "Sort By Division"

  bool allCustomers() const;
};

// A line for the status bar while a long run works ("Loading Waybill# 1001").
using StatusLine = std::function<void(const std::string& text)>;

// Multi-HAWB: the matching orders, through the INV_NUMC tag's range of
// empty numbers; with addX a copy's FREIGHTNO (a division code) becomes
// the division's name. Returns the rows copied.
int fillMultiCandidates(engine::Database& database, InvoiceWorkTable& work, const InvoiceCriteria& criteria);

// Batch: the matching orders walked in customer order (one customer: from
// its first order while the number stays the same, ignoring case).
// Returns the rows copied.
int fillBatchCandidates(engine::Database& database, InvoiceWorkTable& work, const InvoiceCriteria& criteria,
                        const StatusLine& status);

}  // namespace vantrel::billing
