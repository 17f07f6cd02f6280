// The single invoice's number: taken and written into the order before its
// invoice prints, then either confirmed with the "INVOICED" status or
// withdrawn again (the user answered No, or cancelled the printer setup),
// in which case a number drawn from the counter goes back while no desktop
// drew after it.
// Thread safety: one thread.
#pragma once

#include <optional>
#include <string>

#include "billing/invoice_counter.h"
#include "billing/invoice_rules.h"
#include "engine/cursor.h"
#include "engine/date.h"

namespace vantrel::billing {

struct PendingInvoice {
  std::string orderKey;  // ORDER_NUM as stored
  std::string number;    // the INV_NUMC written
  InvoiceRange range;    // the counter's number; empty when the order number is the invoice number
};

// Gives the order `order` stands on its invoice number and `date`, and
// posts them. Throws InvoiceNumberError when the order number must be the
// invoice number and is no whole number. Returns nullopt when the order
// was invoiced by another desktop meanwhile: its number stays, and a
// counter number taken for it goes back.
std::optional<PendingInvoice> assignSingleInvoice(engine::Cursor& order, engine::Cursor& company,
                                                  const InvoiceOptions& options, engine::Date date);

// "Yes" to "Update Files with Invoice # and Date ?": the status. `orders`
// is a cursor on HAWB; the order is found by its number.
void confirmSingleInvoice(engine::Cursor& orders, const PendingInvoice& pending,
                          const std::string& statusCode);

// "No", or the printing never started: the order loses the number and the
// date while it still carries this number; the counter number goes back
// while nobody drew another.
void withdrawSingleInvoice(engine::Cursor& orders, engine::Cursor& company, const PendingInvoice& pending);

}  // namespace vantrel::billing
