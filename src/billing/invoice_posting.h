// Writing invoice numbers into orders. A number goes only into an order
// whose INV_NUMC is still empty when its record is locked and re-read, so
// an order that another desktop invoiced meanwhile keeps its number and is
// reported; the single invoice's number is withdrawn only while the order
// still carries it.
// Thread safety: one thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/date.h"

namespace vantrel::billing {

struct InvoiceStamp {
  std::string orderKey;  // 10 characters, as ORDER_NUM stores it
  std::string number;    // INV_NUMC
  engine::Date date;     // INV_DATE
};

// What to do about an order another user is editing.
enum class LockedOrder { kRetry, kSkip };
using LockedOrderChoice = std::function<LockedOrder(const std::string& orderNumber)>;

struct PostingResult {
  std::vector<std::string> written;          // order numbers (trimmed)
  std::vector<std::string> alreadyInvoiced;  // invoiced by someone else meanwhile: left alone
  std::vector<std::string> notFound;
  std::vector<std::string> skippedLocked;
};

// Writes each stamp into its order (`orders`: a cursor on HAWB), with
// STATUS = statusCode when that is not empty. A locked order asks
// `onLocked`. Engine errors other than the lock stop the run and
// propagate; the orders written so far stay written.
PostingResult postInvoiceStamps(engine::Cursor& orders, const std::vector<InvoiceStamp>& stamps,
                                const std::string& statusCode, const LockedOrderChoice& onLocked);

// Sets STATUS of the order the cursor stands on (no change when the code
// is empty: a folder without an "INVOICED" status keeps the order's own).
void setInvoicedStatus(engine::Cursor& order, const std::string& statusCode);

// Clears INV_NUMC and INV_DATE of the order when it still carries `number`.
// Returns whether it did.
bool withdrawInvoiceNumber(engine::Cursor& order, const std::string& number);

// "These orders were invoiced by another user meanwhile and keep their
// invoice numbers: 1001, 1002"; empty when the list is.
std::string alreadyInvoicedReport(const std::vector<std::string>& orderNumbers);

}  // namespace vantrel::billing
