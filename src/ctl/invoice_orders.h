// The work of vantrelctl invoice, shared by vantrelctl (numbers only) and
// the report renderer (numbers, then the invoices as a PDF): each named
// order not yet invoiced gets its number by the single-invoice rule, its
// invoice date and the "INVOICED" status at once.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ctl/command.h"
#include "engine/date.h"

namespace vantrel::engine {
class Database;
}

namespace vantrel::ctl {

inline constexpr const char* kInvoiceUsage = "invoice DIR ORDER_NUM... [--date M/D/YYYY] [--pdf OUT]";

struct InvoiceArgs {
  std::string folder;
  std::vector<std::string> orders;  // as typed, trimmed
  engine::Date date;                // today unless --date
  std::string pdf;                  // empty: no invoices printed
};

InvoiceArgs parseInvoiceArgs(const Args& args);

// Invoices the orders and prints "ORDER_NUM,INV_NUMC" lines after a header.
// An order already invoiced is reported on stderr and keeps its number. A
// named order not on file is an error before anything is written. Returns
// the exit code; `invoiced` receives the orders (as stored) invoiced now.
int invoiceOrders(const InvoiceArgs& args, engine::Database& database, std::ostream& out, std::ostream& err,
                  std::vector<std::string>& invoiced);

}  // namespace vantrel::ctl
