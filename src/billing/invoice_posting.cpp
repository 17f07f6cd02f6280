/*
 * Writes invoice stamps into orders one at a time, each under a lock with a bounded wait. INV_NUMC
 * is re-checked while the lock is held, and every stamp lands in exactly one list of
 * PostingResult. The smaller helpers edit one order's status or withdraw its number, and the last
 * one builds the report text for already-invoiced orders.
 */
#include "billing/invoice_posting.h"

#include "db/edit_waiting.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Locks the current order, waiting half a second; false while someone holds it.
bool lockOrder(engine::Cursor& order) { return db::editWaiting(order, 10, std::chrono::milliseconds(50)); }

}  // namespace

PostingResult postInvoiceStamps(engine::Cursor& orders, const std::vector<InvoiceStamp>& stamps,
                                const std::string& statusCode, const LockedOrderChoice& onLocked) {
  PostingResult result;
  // Orders are looked up by the stored orderKey, while the result lists hold its trimmed form.
  orders.setIndex("ORDER_NUM");
  for (const InvoiceStamp& stamp : stamps) {
    const std::string shown(engine::trimmedView(stamp.orderKey));
    if (!orders.findKey({engine::Value(stamp.orderKey)})) {
      result.notFound.push_back(shown);
      continue;
    }
    bool locked = lockOrder(orders);
    while (!locked && onLocked && onLocked(shown) == LockedOrder::kRetry) locked = lockOrder(orders);
    if (!locked) {
      result.skippedLocked.push_back(shown);
      continue;
    }
    try {
      // tryEdit re-read the record: this is the order as it is now.
      if (!orders.isEmpty("INV_NUMC")) {
        // Cancelling ends the edit without a change, and the order keeps the other user's number.
        orders.cancel();
        result.alreadyInvoiced.push_back(shown);
        continue;
      }
      orders.setString("INV_NUMC", stamp.number);
      orders.setDate("INV_DATE", stamp.date);
      if (!statusCode.empty()) orders.setString("STATUS", statusCode);
      orders.post();
      result.written.push_back(shown);
    } catch (...) {
      orders.cancel();
      throw;
    }
  }
  return result;
}

void setInvoicedStatus(engine::Cursor& order, const std::string& statusCode) {
  // An empty code returns before edit, so the record is not opened at all.
  if (statusCode.empty()) return;
  order.edit();
  try {
    order.setString("STATUS", statusCode);
    order.post();
  } catch (...) {
    order.cancel();
    throw;
  }
}

bool withdrawInvoiceNumber(engine::Cursor& order, const std::string& number) {
  order.edit();
  try {
    // The edit starts before the compare so the value read is current. Both sides are trimmed, so
    // a stored "1001 " matches "1001".
    if (std::string(engine::trimmedView(order.asString("INV_NUMC"))) != engine::trimmedView(number)) {
      order.cancel();
      return false;
    }
    order.clear("INV_NUMC");
    order.clear("INV_DATE");
    order.post();
    return true;
  } catch (...) {
    order.cancel();
    throw;
  }
}

std::string alreadyInvoicedReport(const std::vector<std::string>& orderNumbers) {
  if (orderNumbers.empty()) return {};
  std::string text = "These orders were invoiced by another user meanwhile and keep their invoice numbers: ";
  // Puts ", " before every number but the first, so "1001" and "1002" give "1001, 1002".
  for (size_t i = 0; i < orderNumbers.size(); ++i) text += (i ? ", " : "") + orderNumbers[i];
  return text;
}

}  // namespace vantrel::billing
