// vantrelctl-report: renders one report to PDF for vantrelctl report,
// which hands its arguments over unchanged, and runs vantrelctl invoice
// when it is to write the invoices as a PDF.
#include <iostream>

#include "ctl/invoice_orders.h"
#include "ctl/report_renderer.h"
#include "engine/error.h"

int main(int argc, char** argv) {
  using namespace vantrel::ctl;
  Args args(argv + 1, argv + argc);
  const bool invoices = !args.empty() && args.front() == kInvoicePdfMarker;
  if (invoices) args.erase(args.begin());
  const char* name = invoices ? "invoice" : "report";
  try {
    return invoices ? renderInvoices(args, std::cout, std::cerr) : renderReport(args, std::cout, std::cerr);
  } catch (const CommandError& e) {
    std::cerr << "vantrelctl " << name << ": " << e.what() << "\nusage: vantrelctl "
              << (invoices ? kInvoiceUsage : kReportUsage) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vantrelctl " << name << ": " << e.what() << "\n";
  }
  return kExitError;
}
