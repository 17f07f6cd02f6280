// Numbering the work rows of a multi or batch run once the user confirmed
// "Confirm Invoice Information": the run takes the whole range of numbers
// it needs from the counter at once, writes them and the invoice date into
// the work rows, and keeps the range so that a run the user abandons gives
// its numbers back. Nothing is written to the orders here: that waits for
// "Did All Invoices Print Correctly?".
// Thread safety: one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "billing/invoice_candidates.h"
#include "billing/invoice_counter.h"
#include "billing/invoice_posting.h"
#include "billing/invoice_rules.h"
#include "engine/cursor.h"
#include "engine/date.h"

namespace vantrel::billing {

class InvoiceWorkTable;

struct NumberedRun {
  InvoiceRange range;  // empty when order numbers are the invoice numbers
  CounterRule rule = CounterRule::kLastUsed;
  std::vector<InvoiceStamp> stamps;  // the work rows to write into the orders
};

// Multi-HAWB: every row with something in "Invoice #" gets a number, one
// per customer run in the work table's order. requestedFirst: the typed
// "Next Invoice #", 0 when the user left the number shown.
NumberedRun numberMultiRun(InvoiceWorkTable& work, engine::Cursor& company, engine::Date date,
                           int64_t requestedFirst);

// Batch: rows without an "X" are removed; each flagged row gets its own
// number (the counter's when option 5 says so, else the order number), the
// date, its service description in DEL_DRIVER and an empty NOTETEXT; the
// table is packed. Returns an empty run when no row was flagged.
NumberedRun numberBatchRun(InvoiceWorkTable& work, engine::Database& database, engine::Cursor& company,
                           const InvoiceOptions& options, engine::Date date, int64_t requestedFirst,
                           const StatusLine& status);

// The run's stamps into the orders, with the "INVOICED" status. Numbers
// that reached no order (another desktop invoiced it, the user skipped a
// locked one) are reported in the result; numbers after the last one
// written go back to the counter while nobody took more.
PostingResult postNumberedRun(engine::Cursor& orders, engine::Cursor& company, const NumberedRun& run,
                              const std::string& statusCode, const LockedOrderChoice& onLocked);

// The run was abandoned before anything reached the orders: its numbers go
// back while nobody took more. Returns whether they did.
bool abandonNumberedRun(engine::Cursor& company, const NumberedRun& run);

}  // namespace vantrel::billing
