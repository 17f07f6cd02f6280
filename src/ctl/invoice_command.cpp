// vantrelctl invoice DIR ORDER_NUM... [--date M/D/YYYY] [--pdf OUT]. With
// --pdf the whole command runs in the report renderer, which can paint the
// invoices; without it, here, without Qt.
#include <iostream>

#include "ctl/command.h"
#include "ctl/invoice_orders.h"
#include "engine/database.h"

namespace vantrel::ctl {

int runInvoice(const Args& args, std::ostream& out, std::ostream& err) {
  const InvoiceArgs parsed = parseInvoiceArgs(args);
  if (!parsed.pdf.empty()) {
    Args handed{kInvoicePdfMarker};
    handed.insert(handed.end(), args.begin(), args.end());
    return runReport(handed, out, err);
  }
  engine::Database database(parsed.folder);
  std::vector<std::string> invoiced;
  return invoiceOrders(parsed, database, out, err, invoiced);
}

}  // namespace vantrel::ctl
