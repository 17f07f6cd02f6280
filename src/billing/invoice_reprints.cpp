/*
 * Finds invoiced orders in HAWB, either by an invoice-date range or by one invoice number. Each
 * match is copied into the work table, and the copy's service fields are then adjusted. The multi
 * reprint copies every match, while the batch reprint copies only the first.
 */
#include "billing/invoice_reprints.h"

#include "billing/invoice_texts.h"
#include "billing/invoice_work_table.h"
#include "engine/params.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

std::unique_ptr<engine::Cursor> matchingOrders(engine::Database& database, const ReprintChoice& choice) {
  auto orders = database.open("HAWB", {false, true});
  orders->setIndex("INV_NUMC");
  // The date filter is inclusive at both ends and skips orders without an invoice number. The
  // number filter needs an exact match on the trimmed number.
  if (choice.byDate)
    orders->setFilter("INV_DATE >= ? AND INV_DATE <= ? AND INV_NUMC <> ''",
                      {engine::Value(choice.from), engine::Value(choice.to)});
  else
    orders->setFilter("INV_NUMC = ?", {engine::Value(std::string(engine::trimmedView(choice.number)))});
  return orders;
}

// The copy's service code and its description, as the reprinted invoice shows them.
void settleService(engine::Database& database, engine::Cursor& row, bool describeInDriver) {
  const auto service = serviceDescription(database, row.asString("SERV_REQU"));
  row.edit();
  try {
    // A code with no description is cleared in the copy, so the reprint shows none.
    if (!service) row.clear("SERV_REQU");
    if (describeInDriver) {
      row.setString("DEL_DRIVER", service.value_or(""));
      row.clear("NOTETEXT");
    }
    row.post();
  } catch (...) {
    row.cancel();
    throw;
  }
}

}  // namespace

int countReprintOrders(engine::Database& database, const ReprintChoice& choice) {
  // A blank number outside date mode gives 0 without opening HAWB.
  if (!choice.byDate && engine::trimmedView(choice.number).empty()) return 0;
  return static_cast<int>(matchingOrders(database, choice)->recordCount());
}

int fillMultiReprint(engine::Database& database, InvoiceWorkTable& work, const ReprintChoice& choice) {
  auto orders = matchingOrders(database, choice);
  int copied = 0;
  for (orders->first(); !orders->eof(); orders->next()) {
    work.addCopyOf(*orders);
    // settleService edits the row work.rows() stands on right after addCopyOf.
    settleService(database, work.rows(), false);
    ++copied;
  }
  return copied;
}

int fillBatchReprint(engine::Database& database, InvoiceWorkTable& work, const std::string& number) {
  ReprintChoice choice;
  choice.number = number;
  auto orders = matchingOrders(database, choice);
  orders->first();
  // Returns 0 when no order carries the number; otherwise only the first match in INV_NUMC order
  // is copied.
  if (orders->eof()) return 0;
  work.addCopyOf(*orders);
  settleService(database, work.rows(), true);
  return 1;
}

}  // namespace vantrel::billing
