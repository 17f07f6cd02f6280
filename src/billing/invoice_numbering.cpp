/*
 * Numbers the work rows of a multi or batch run from one block taken from the invoice counter,
 * then later posts those numbers into the orders or hands the block back. numberMultiRun and
 * numberBatchRun first collect the rows to number and then take the range. They write each row's
 * number and date through writeRow and keep one stamp per row in the returned NumberedRun.
 * postNumberedRun sends the stamps to postInvoiceStamps and returns the numbers after the highest
 * one that reached an order. abandonNumberedRun returns the whole range; both reuse the run's own
 * range and rule.
 */
#include "billing/invoice_numbering.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "billing/invoice_texts.h"
#include "billing/invoice_work_table.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Fills the row between edit and post. On any exception the edit is cancelled and the exception
// rethrown, so the row is left out of edit mode with none of the new values.
void writeRow(engine::Cursor& row, const std::function<void()>& fill) {
  row.edit();
  try {
    fill();
    row.post();
  } catch (...) {
    row.cancel();
    throw;
  }
}

// Parses the trimmed text as a whole decimal integer. Empty text, overflow or trailing characters
// give nullopt, so " 1005 " gives 1005 but "1005A" gives nothing.
std::optional<int64_t> numberOf(std::string_view text) {
  const std::string_view t = engine::trimmedView(text);
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return value;
}

}  // namespace

NumberedRun numberMultiRun(InvoiceWorkTable& work, engine::Cursor& company, engine::Date date,
                           int64_t requestedFirst) {
  engine::Cursor& rows = work.rows();
  // Only rows with a non-empty INV_NUMC are read, in INV_NUMC order. Their record numbers and
  // customers are gathered before any write changes those keys.
  rows.setIndex("INV_NUMC");
  rows.setFilter("INV_NUMC <> ''");
  std::vector<uint32_t> records;
  std::vector<std::string> customers;
  for (rows.first(); !rows.eof(); rows.next()) {
    records.push_back(rows.recordNumber());
    customers.push_back(rows.asString("CUST_NUM"));
  }
  rows.clearFilter();
  NumberedRun run;
  // With no such row, the run has no range and no stamps, so posting or abandoning it never
  // touches the counter.
  if (records.empty()) return run;
  // The count taken is the last offset plus one: offsets 0, 0, 1 take two numbers.
  const std::vector<int64_t> offsets = multiInvoiceNumbers(customers, 0);
  run.rule = CounterRule::kLastUsed;
  run.range = InvoiceCounter(company, run.rule).take(static_cast<int>(offsets.back() + 1), requestedFirst);
  // Numbers change the tag's keys: rows are visited by record number.
  rows.setIndex("");
  // Row i gets range.first plus its offset. With first 1001 and offsets 0, 0, 1 the rows get 1001,
  // 1001 and 1002.
  for (size_t i = 0; i < records.size(); ++i) {
    rows.gotoRecord(records[i]);
    const std::string number = std::to_string(run.range.first + offsets[i]);
    writeRow(rows, [&] {
      rows.setString("INV_NUMC", number);
      rows.setDate("INV_DATE", date);
    });
    run.stamps.push_back({rows.asString("ORDER_NUM"), number, date});
  }
  // Puts back the INV_NUMC order the method found the cursor in.
  rows.setIndex("INV_NUMC");
  return run;
}

NumberedRun numberBatchRun(InvoiceWorkTable& work, engine::Database& database, engine::Cursor& company,
                           const InvoiceOptions& options, engine::Date date, int64_t requestedFirst,
                           const StatusLine& status) {
  engine::Cursor& rows = work.rows();
  rows.setIndex("");
  std::vector<uint32_t> flagged;
  // The loop calls next only for kept rows, because deleteRecord already advances and a second
  // step would skip a row.
  for (rows.first(); !rows.eof();) {
    const std::string order = rows.asString("ORDER_NUM");
    if (!batchRowFlagged(rows.asString("INV_NUMC"))) {
      if (status) status("Removing Waybill# " + order + " from invoicing process");
      rows.deleteRecord();  // moves on to the next row
      continue;
    }
    flagged.push_back(rows.recordNumber());
    rows.next();
  }
  NumberedRun run;
  run.rule = CounterRule::kNextToUse;
  // The counter is used only when a row is flagged and counterAssigns is set. Otherwise the range
  // stays empty and each number comes from batchOrderInvoiceNumber.
  if (!flagged.empty() && options.counterAssigns)
    run.range = InvoiceCounter(company, run.rule).take(static_cast<int>(flagged.size()), requestedFirst);
  for (size_t i = 0; i < flagged.size(); ++i) {
    rows.gotoRecord(flagged[i]);
    const std::string order = rows.asString("ORDER_NUM");
    if (status) status("Adding information for invoicing Waybill# " + order);
    // With the counter, the i-th flagged row gets range.first + i, so first 2001 and three rows
    // give 2001, 2002 and 2003.
    const std::string number = options.counterAssigns
                                   ? std::to_string(run.range.first + static_cast<int64_t>(i))
                                   : batchOrderInvoiceNumber(order, options.accountingType);
    // A service code without a description writes an empty DEL_DRIVER.
    const std::string service = serviceDescription(database, rows.asString("SERV_REQU")).value_or("");
    writeRow(rows, [&] {
      rows.setString("INV_NUMC", number);
      rows.setDate("INV_DATE", date);
      rows.setString("DEL_DRIVER", service);
      rows.clear("NOTETEXT");
    });
    run.stamps.push_back({order, number, date});
  }
  if (status) status("Packing table...");
  // Packing runs only after every flagged row was reached through the record numbers gathered
  // above.
  work.pack();
  rows.setIndex("INV_NUMC");
  return run;
}

PostingResult postNumberedRun(engine::Cursor& orders, engine::Cursor& company, const NumberedRun& run,
                              const std::string& statusCode, const LockedOrderChoice& onLocked) {
  std::vector<InvoiceStamp> stamps;
  // Stamps with a blank number or an empty date are dropped before posting.
  for (const InvoiceStamp& s : run.stamps)
    if (!engine::trimmedView(s.number).empty() && !s.date.isEmpty()) stamps.push_back(s);
  // A failure part way leaves the orders written so far with their numbers
  // and gives nothing back: an unused number is a gap, a reused one a duplicate.
  const PostingResult result = postInvoiceStamps(orders, stamps, statusCode, onLocked);
  // Starting one below the range means that when no order was written, the whole range goes back.
  int64_t lastWritten = run.range.first - 1;
  for (const InvoiceStamp& s : stamps) {
    const std::string shown(engine::trimmedView(s.orderKey));
    // Matches on the trimmed order key, the form postInvoiceStamps lists in written.
    if (std::find(result.written.begin(), result.written.end(), shown) == result.written.end()) continue;
    // Numbers that do not parse are ignored and do not move lastWritten.
    if (auto n = numberOf(s.number)) lastWritten = std::max(lastWritten, *n);
  }
  // With range 1001–1005 and 1003 the highest written, giveBack starts at 1004.
  if (!run.range.empty() && lastWritten < run.range.last())
    InvoiceCounter(company, run.rule).giveBack(run.range, lastWritten + 1);
  return result;
}

bool abandonNumberedRun(engine::Cursor& company, const NumberedRun& run) {
  // An empty range returns false without opening the counter.
  if (run.range.empty()) return false;
  return InvoiceCounter(company, run.rule).giveBack(run.range, run.range.first);
}

}  // namespace vantrel::billing
