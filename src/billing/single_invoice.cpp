/*
 * Assigns, confirms or withdraws the invoice number of one order. assignSingleInvoice takes the
 * number from the company counter or derives it from the order key, stamps it on the order and
 * returns a PendingInvoice. The caller then passes that to confirmSingleInvoice to set the
 * invoiced status, or to withdrawSingleInvoice to take the number off again and give any counter
 * number back. Each of the three seeks the order by ORDER_NUM.
 */
#include "billing/single_invoice.h"

#include "billing/invoice_posting.h"
#include "engine/error.h"

namespace vantrel::billing {
namespace {

bool findOrder(engine::Cursor& orders, const std::string& key) {
  orders.setIndex("ORDER_NUM");
  return orders.findKey({engine::Value(key)});
}

}  // namespace

std::optional<PendingInvoice> assignSingleInvoice(engine::Cursor& order, engine::Cursor& company,
                                                  const InvoiceOptions& options, engine::Date date) {
  PendingInvoice pending;
  pending.orderKey = order.asString("ORDER_NUM");
  InvoiceCounter counter(company, CounterRule::kLastUsed);
  if (options.counterAssigns) {
    pending.range = counter.take(1);
    pending.number = std::to_string(pending.range.first);
  } else {
    pending.number = orderInvoiceNumber(pending.orderKey, options.accountingType);
  }
  PostingResult posted;
  try {
    posted = postInvoiceStamps(order, {{pending.orderKey, pending.number, date}}, {}, {});
  } catch (...) {
    // Only the counter path fills the range, so an order-based number has nothing to give back;
    // the taken number is returned before the exception goes on.
    if (!pending.range.empty()) counter.giveBack(pending.range, pending.range.first);
    throw;
  }
  // Nothing written means the number was not used: a lock is reported with the first locked
  // waybill, any other cause yields no invoice.
  if (posted.written.empty()) {
    if (!pending.range.empty()) counter.giveBack(pending.range, pending.range.first);
    if (!posted.skippedLocked.empty())
      throw engine::Error(engine::ErrorCode::kRecordLocked,
                          "Another user is editing Waybill# " + posted.skippedLocked.front());
    return std::nullopt;
  }
  // Puts the cursor back on the invoiced order before returning.
  findOrder(order, pending.orderKey);
  return pending;
}

void confirmSingleInvoice(engine::Cursor& orders, const PendingInvoice& pending,
                          const std::string& statusCode) {
  if (findOrder(orders, pending.orderKey)) setInvoicedStatus(orders, statusCode);
}

void withdrawSingleInvoice(engine::Cursor& orders, engine::Cursor& company, const PendingInvoice& pending) {
  if (findOrder(orders, pending.orderKey)) withdrawInvoiceNumber(orders, pending.number);
  if (!pending.range.empty())
    InvoiceCounter(company, CounterRule::kLastUsed).giveBack(pending.range, pending.range.first);
}

}  // namespace vantrel::billing
