// "Invoice Options": new invoices or reprints for the multi-HAWB and the
// batch workflows. A run fills the work table, lets the clerk mark the
// orders, takes its invoice numbers, prints, and writes the numbers into
// the orders only after "Did All Invoices Print Correctly?" is answered
// Yes; No gives the numbers back.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "billing/invoice_numbering.h"
#include "billing/invoice_reports.h"
#include "billing/invoice_rules.h"
#include "billing/windows/invoice_context.h"
#include "documents/report_request.h"

namespace vantrel::billing {

class InvoiceWorkTable;

class InvoiceOptionsWindow : public QDialog {
  Q_OBJECT

 public:
  // workflow: kMulti or kBatch.
  InvoiceOptionsWindow(InvoiceContext& context, InvoiceWorkflow workflow, QWidget* parent = nullptr);
  ~InvoiceOptionsWindow() override;

  // "&Select Invoices" and "&Reprint Invoices".
  void selectInvoices();
  void reprintInvoices();

 private:
  void selectMulti();
  void selectBatch();
  void reprintMulti();
  void reprintBatch();
  // Opens the work table for a run; nullptr (with the message naming
  // `where`) when another desktop holds it.
  std::shared_ptr<InvoiceWorkTable> takeWorkTable(const char* where);
  // Runs the report and keeps the work table until the output closed.
  void runHolding(const documents::ReportRequest& request, std::shared_ptr<InvoiceWorkTable> work,
                  bool toPrinter = false);
  bool printedCorrectly();
  WorkTableRun workTableRun(const InvoiceWorkTable& work) const;
  // Prints the numbered run; after Yes to "Did All Invoices Print
  // Correctly?" writes its numbers into the orders. nullopt when the clerk
  // said No: the run's numbers went back.
  std::optional<PostingResult> printAndPost(const documents::ReportRequest& request,
                                            std::shared_ptr<InvoiceWorkTable> work, engine::Cursor& company,
                                            const NumberedRun& run);
  void status(const std::string& text);

  InvoiceContext& m_ctx;
  InvoiceWorkflow m_workflow;
  InvoiceOptions m_options;
  std::string m_text;  // the invoice text of this window
};

// Forms > Invoices: the workflow option 6 names.
void openInvoices(InvoiceContext& context, QWidget* parent);

}  // namespace vantrel::billing
