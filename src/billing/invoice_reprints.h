// Filling the work table for a reprint: the orders of one invoice number,
// or of the invoice dates of a range (multi), or the first order of one
// invoice number (batch). Reprints change no order.
// Thread safety: one thread.
#pragma once

#include <string>

#include "engine/database.h"
#include "engine/date.h"

namespace vantrel::billing {

class InvoiceWorkTable;

// What a reprint asks for: one invoice number, or a range of invoice dates.
struct ReprintChoice {
  bool byDate = false;
  std::string number;  // "Invoice # To Reprint"
  engine::Date from, to;
};

// How many orders match, without touching the work table: the windows say
// "<number> Invoice Does Not Exist!" before they lock anything.
int countReprintOrders(engine::Database& database, const ReprintChoice& choice);

// Multi reprint: copies every matching order; a service code without a
// service description is cleared in the copy. Returns the rows copied.
int fillMultiReprint(engine::Database& database, InvoiceWorkTable& work, const ReprintChoice& choice);

// Batch reprint: copies the first order with the invoice number, with its
// service description in DEL_DRIVER and an empty NOTETEXT. Returns the rows
// copied (0 or 1).
int fillBatchReprint(engine::Database& database, InvoiceWorkTable& work, const std::string& number);

}  // namespace vantrel::billing
