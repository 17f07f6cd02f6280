// vantrelctl invoice with --pdf, run by the report renderer: the orders are
// invoiced as vantrelctl would, then each new invoice is run through the
// single-invoice layout and all of them go into one PDF file.
#include <QString>
#include <memory>
#include <ostream>

#include "billing/invoice_reports.h"
#include "billing/invoice_rules.h"
#include "ctl/invoice_orders.h"
#include "ctl/report_renderer.h"
#include "db/option_string.h"
#include "db/program_files.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "engine/database.h"

namespace vantrel::ctl {

int renderInvoices(const Args& args, std::ostream& out, std::ostream& err) {
  const InvoiceArgs parsed = parseInvoiceArgs(args);
  // Arguments are parsed before the GUI application starts, so an argument error throws before Qt
  // is set up.
  ensureGuiApplication();
  engine::Database database(parsed.folder);
  std::vector<std::string> invoiced;
  // The numbers are stored before any page is painted. A later PDF failure leaves the orders
  // invoiced, and this code is what the command returns.
  const int code = invoiceOrders(parsed, database, out, err, invoiced);

  const documents::ReportFolders folders{parsed.folder, db::shippedReportsFolder()};
  const billing::CompanyBlock company = billing::readCompanyBlock(database);
  auto orders = database.open("HAWB", {false, true});
  orders->setIndex("ORDER_NUM");
  std::vector<std::unique_ptr<documents::ReportJob>> jobs;
  std::vector<documents::ReportJob*> pages;
  for (const std::string& key : invoiced) {
    // An order that is gone by the time the pages are prepared is left out of the PDF.
    if (!orders->findKey({engine::Value(key)})) continue;
    billing::SingleInvoiceRun run;
    run.orderKey = key;
    run.texts = billing::singleInvoiceTexts(database, *orders);
    documents::PreparedReport prepared =
        documents::prepareReport(billing::singleInvoiceRequest(folders, company, run), folders);
    for (const std::string& notice : prepared.notices) err << notice << "\n";
    // jobs owns each ReportJob, and pages holds raw pointers to them, so jobs must live until
    // writePdf has finished.
    jobs.push_back(std::make_unique<documents::ReportJob>(prepared.definition, prepared.options));
    pages.push_back(jobs.back().get());
  }
  // With no new invoice, no file is written, and the invoicing exit code is returned, which is 1
  // when orders were skipped.
  if (pages.empty()) {
    err << "vantrelctl invoice: no order was invoiced, so " << parsed.pdf << " was not written\n";
    return code;
  }
  documents::writePdf(pages, QString::fromStdString(parsed.pdf), QStringLiteral("INVOICE"));
  return code;
}

}  // namespace vantrel::ctl
