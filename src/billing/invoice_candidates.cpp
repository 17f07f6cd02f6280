/*
 * Both fills open HAWB and copy into the work table each order with a blank INV_NUMC, an INV_AMT
 * above zero and an ORDER_DATE on or before criteria.upTo, for one customer or for all. The multi
 * fill leaves the choice to a filter over the INV_NUMC index. The batch fill walks the CUST_NUM
 * index and tests each order itself, stopping at the first order of another customer. With addX
 * each copy goes through flag, which marks INV_NUMC "X" and, in the multi fill only, replaces
 * FREIGHTNO with the division's name when divisionName finds one.
 */
#include "billing/invoice_candidates.h"

#include "billing/invoice_texts.h"
#include "billing/invoice_work_table.h"
#include "engine/params.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Edits the work table's current row, which is the copy addCopyOf just made; a failure cancels the
// edit and rethrows.
void flag(InvoiceWorkTable& work, engine::Database& database, bool replaceDivision) {
  engine::Cursor& row = work.rows();
  row.edit();
  try {
    row.setString("INV_NUMC", "X");
    if (replaceDivision && !row.isEmpty("FREIGHTNO"))
      if (auto name = divisionName(database, row.asString("FREIGHTNO"))) row.setString("FREIGHTNO", *name);
    row.post();
  } catch (...) {
    row.cancel();
    throw;
  }
}

}  // namespace

bool InvoiceCriteria::allCustomers() const {
  return engine::asciiUpper(engine::trimmedView(customer)) == kAllCustomers;
}

int fillMultiCandidates(engine::Database& database, InvoiceWorkTable& work, const InvoiceCriteria& criteria) {
  auto orders = database.open("HAWB", {false, true});
  orders->setIndex("INV_NUMC");
  engine::Params params{engine::Value(criteria.upTo)};
  // The customer's "?" is appended after the date's, matching the order of the positional values.
  // The number is trimmed but keeps the case as typed.
  std::string filter = "INV_NUMC = '' AND INV_AMT > 0 AND ORDER_DATE <= ?";
  if (!criteria.allCustomers()) {
    filter += " AND CUST_NUM = ?";
    params.positional.emplace_back(std::string(engine::trimmedView(criteria.customer)));
  }
  orders->setFilter(filter, params);
  int copied = 0;
  for (orders->first(); !orders->eof(); orders->next()) {
    work.addCopyOf(*orders);
    if (criteria.addX) flag(work, database, true);
    ++copied;
  }
  return copied;
}

int fillBatchCandidates(engine::Database& database, InvoiceWorkTable& work, const InvoiceCriteria& criteria,
                        const StatusLine& status) {
  auto orders = database.open("HAWB", {false, true});
  orders->setIndex("CUST_NUM");
  const bool all = criteria.allCustomers();
  // Upper-cased and trimmed on both sides of the compare, so "c100 " selects C100's orders.
  const std::string customer = engine::asciiUpper(engine::trimmedView(criteria.customer));
  if (all)
    orders->first();
  else
    orders->findNearest({engine::Value(customer)});
  const std::string upTo = criteria.upTo.toDtos();
  int copied = 0;
  for (; !orders->eof(); orders->next()) {
    // findNearest lands on the first key at or after the customer, so the walk ends at the first
    // order of another customer.
    if (!all && engine::asciiUpper(engine::trimmedView(orders->asString("CUST_NUM"))) != customer) break;
    if (!orders->isEmpty("INV_NUMC")) continue;
    if (status) status("Loading Waybill# " + orders->asString("ORDER_NUM"));
    // Dates are compared as toDtos strings; upTo is converted once, before the loop.
    if (orders->asFloat("INV_AMT") > 0 && orders->asDate("ORDER_DATE").toDtos() <= upTo) {
      work.addCopyOf(*orders);
      if (criteria.addX) flag(work, database, false);
      ++copied;
    }
  }
  return copied;
}

}  // namespace vantrel::billing
