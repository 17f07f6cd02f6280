// vantrelctl-report: renders one report to PDF for vantrelctl report,
// which hands its arguments over unchanged, runs vantrelctl invoice when it
// is to write the invoices as a PDF, and vantrelctl labels.
#include <iostream>

#include "ctl/invoice_orders.h"
#include "ctl/report_renderer.h"
#include "engine/error.h"

int main(int argc, char** argv) {
  using namespace vantrel::ctl;
  Args args(argv + 1, argv + argc);
  const std::string marker = args.empty() ? "" : args.front();
  const bool invoices = marker == kInvoicePdfMarker, labels = marker == kLabelsMarker;
  if (invoices || labels) args.erase(args.begin());
  const char* name = invoices ? "invoice" : labels ? "labels" : "report";
  try {
    if (invoices) return renderInvoices(args, std::cout, std::cerr);
    if (labels) return renderLabels(args, std::cout, std::cerr);
    return renderReport(args, std::cout, std::cerr);
  } catch (const CommandError& e) {
    std::cerr << "vantrelctl " << name << ": " << e.what() << "\nusage: vantrelctl "
              << (invoices ? kInvoiceUsage
                  : labels ? kLabelsUsage
                           : kReportUsage)
              << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vantrelctl " << name << ": " << e.what() << "\n";
  }
  return kExitError;
}
