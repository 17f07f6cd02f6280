/*
 * Drives the multiple-invoice and batch workflows and the reprints of both. A new run chooses
 * criteria, selects orders in a shared work table, confirms the number and date, then numbers,
 * prints and posts. Each run holds its InvoiceWorkTable through a shared_ptr, which runHolding
 * keeps alive while a preview is open. printAndPost abandons the new numbering if printing throws
 * or the clerk says it did not print correctly. Otherwise it posts the numbering with the invoiced
 * status, asking Abort or Retry for locked orders. openInvoices picks the workflow and opens this
 * window or the single-invoice dialog.
 */
#include "billing/windows/invoice_options_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/invoice_counter.h"
#include "billing/invoice_numbering.h"
#include "billing/invoice_reports.h"
#include "billing/invoice_reprints.h"
#include "billing/invoice_texts.h"
#include "billing/invoice_work_table.h"
#include "billing/windows/confirm_invoice_dialog.h"
#include "billing/windows/invoice_dialog.h"
#include "billing/windows/invoice_selection_dialog.h"
#include "billing/windows/multi_invoice_dialog.h"
#include "billing/windows/up_to_date_dialog.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/windows/report_printing.h"
#include "engine/text.h"
#include "orders/new_order.h"
#include "ui/prompt.h"

namespace vantrel::billing {
namespace {

using ui::Button;

// What the clerk is told after the orders were written.
void reportPosting(ui::Prompt& prompt, const PostingResult& result) {
  // Each missing order gets its own warning; the already-invoiced orders share one.
  for (const std::string& order : result.notFound) prompt.warning("Did not find order number " + order);
  if (!result.alreadyInvoiced.empty()) prompt.warning(alreadyInvoicedReport(result.alreadyInvoiced));
}

LockedOrderChoice abortOrRetry(ui::Prompt& prompt) {
  // Called for each order another user holds: Retry (the default) tries it again, and Abort skips
  // just that order.
  return [&prompt](const std::string& order) {
    const Button b = prompt.confirm("Another user is editing Waybill# " + order,
                                    {Button::kAbort, Button::kRetry}, Button::kRetry, ui::Icon::kError);
    return b == Button::kRetry ? LockedOrder::kRetry : LockedOrder::kSkip;
  };
}

}  // namespace

InvoiceOptionsWindow::InvoiceOptionsWindow(InvoiceContext& context, InvoiceWorkflow workflow, QWidget* parent)
    : QDialog(parent),
      m_ctx(context),
      m_workflow(workflow),
      m_options(InvoiceOptions::from(context.options)) {
  setObjectName("TfrmInvOptDlg");
  setWindowTitle(tr("Invoice Options"));
  setModal(true);
  // The options text is read once here and put into every run this window starts.
  ui::runGuarded(context.data.prompt(), [this] { m_text = invoiceOptionsText(m_ctx.data.database()); });
  auto* select = new QPushButton(tr("&Select Invoices"), this);
  select->setObjectName("btnSelect");
  select->setDefault(true);
  auto* reprint = new QPushButton(tr("&Reprint Invoices"), this);
  reprint->setObjectName("btnReprint");
  auto* cancel = new QPushButton(tr("Cancel"), this);
  for (QPushButton* b : {reprint, cancel}) b->setAutoDefault(false);
  ui::Prompt& prompt = context.data.prompt();
  connect(select, &QPushButton::clicked, this, ui::guarded(prompt, [this] { selectInvoices(); }));
  connect(reprint, &QPushButton::clicked, this, ui::guarded(prompt, [this] { reprintInvoices(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* heading =
      new QLabel(workflow == InvoiceWorkflow::kBatch ? tr("Batch invoices: one invoice per order")
                                                     : tr("Multiple invoices: one invoice per customer"),
                 this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(select);
  buttons->addWidget(reprint);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(buttons);
}

InvoiceOptionsWindow::~InvoiceOptionsWindow() = default;

void InvoiceOptionsWindow::status(const std::string& text) { m_ctx.data.prompt().notify(text); }

void InvoiceOptionsWindow::selectInvoices() {
  if (m_workflow == InvoiceWorkflow::kBatch)
    selectBatch();
  else
    selectMulti();
}

void InvoiceOptionsWindow::reprintInvoices() {
  if (m_workflow == InvoiceWorkflow::kBatch)
    reprintBatch();
  else
    reprintMulti();
}

std::shared_ptr<InvoiceWorkTable> InvoiceOptionsWindow::takeWorkTable(const char* where) {
  // A WorkTableBusy thrown by the constructor is reported with the caller's tag and yields
  // nullptr, which every caller checks. Other exceptions pass on.
  try {
    return std::make_shared<InvoiceWorkTable>(m_ctx.data.database());
  } catch (const WorkTableBusy&) {
    m_ctx.data.prompt().error(workTableBusyText(where));
    return nullptr;
  }
}

void InvoiceOptionsWindow::runHolding(const documents::ReportRequest& request,
                                      std::shared_ptr<InvoiceWorkTable> work, bool toPrinter) {
  documents::ReportRunner& runner = m_ctx.reports;
  // Cancelling the print setup prints nothing; either way, this function's copy of work is dropped
  // on return.
  if (toPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog setup(&printer, this);
    if (setup.exec() == QDialog::Accepted) runner.runTo(request, documents::printerOutput(printer));
    return;  // printing is over: the work table goes with `work`
  }
  // A preview reads the table for as long as it is open.
  const QString title = QString::fromStdString(request.windowTitle);
  // The connection lives in a shared_ptr because the handler must disconnect itself, and the
  // connection exists only once connect returns.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(&runner, &documents::ReportRunner::outputClosed, &runner,
                        [work, connection, title](const QString& closed) mutable {
                          // outputClosed fires for any output window, so only the one with this
                          // request's title releases the table.
                          if (closed != title) return;
                          work.reset();
                          QObject::disconnect(*connection);
                        });
  runner.run(request);
}

WorkTableRun InvoiceOptionsWindow::workTableRun(const InvoiceWorkTable& work) const {
  // Fields shared by every run: the table's path, the options text and the copy count from the
  // options.
  WorkTableRun run;
  run.workTable = work.path();
  run.optionsText = m_text;
  run.copies = m_options.copyCount();
  return run;
}

std::optional<PostingResult> InvoiceOptionsWindow::printAndPost(const documents::ReportRequest& request,
                                                                std::shared_ptr<InvoiceWorkTable> work,
                                                                engine::Cursor& company,
                                                                const NumberedRun& run) {
  try {
    // If running throws, the numbers just assigned are abandoned before the exception goes on.
    runHolding(request, std::move(work));
  } catch (...) {
    abandonNumberedRun(company, run);
    throw;
  }
  // A No to the printed-correctly question also abandons the numbering, and nothing is posted.
  if (!printedCorrectly()) {
    abandonNumberedRun(company, run);
    return std::nullopt;
  }
  status("Updating Records...");
  engine::Database& database = m_ctx.data.database();
  auto orders = database.open("HAWB");
  // Posting stamps the orders with the invoiced status code and returns the orders not found or
  // already invoiced.
  return postNumberedRun(*orders, company, run, orders::statusCodeForMeaning(database, kInvoicedMeaning),
                         abortOrRetry(m_ctx.data.prompt()));
}

bool InvoiceOptionsWindow::printedCorrectly() {
  return m_ctx.data.prompt().ask(ui::Question{kPrintedCorrectlyText,
                                              {Button::kYes, Button::kNo},
                                              Button::kYes,
                                              ui::Icon::kQuestion,
                                              kChoiceTitle}) == Button::kYes;
}

void InvoiceOptionsWindow::selectMulti() {
  ui::Prompt& prompt = m_ctx.data.prompt();
  engine::Database& database = m_ctx.data.database();
  UpToDateDialog criteria(m_ctx, m_options.divisions, this);
  // Cancelling the criteria closes this window as well.
  if (criteria.exec() != QDialog::Accepted) {
    reject();
    return;
  }
  status("Loading records...");
  auto work = takeWorkTable("selectbatch");
  if (!work) return;
  // With no candidates the clerk is told, and the window stays open for another try.
  if (fillMultiCandidates(database, *work, criteria.criteria()) == 0) {
    prompt.info(kNoInvoicesText);
    return;
  }
  MultiInvoiceDialog grid(*work, database, prompt, this);
  if (grid.exec() != QDialog::Accepted) return;

  auto company = database.open("COMPANY");
  // Multiple invoices offer the counter's number under CounterRule::kLastUsed; batches use
  // kNextToUse.
  const int64_t next = InvoiceCounter(*company, CounterRule::kLastUsed).nextNumber();
  ConfirmInvoiceDialog confirm(ConfirmInvoiceDialog::Mode::kMultiNew, prompt, next, true, this);
  if (confirm.exec() != ConfirmInvoiceDialog::kNext) return;
  // typedNumber is nullopt when the offered number was left unchanged, so 0 is passed in that
  // case.
  const NumberedRun run =
      numberMultiRun(*work, *company, confirm.invoiceDate(), confirm.typedNumber().value_or(0));

  WorkTableRun invoices = workTableRun(*work);
  // The division grouping chosen in the criteria goes into the report run.
  invoices.byDivision = criteria.criteria().byDivision;
  status("Loading invoice form...");
  const auto result =
      printAndPost(multiInvoiceRequest(m_ctx.reports.folders(), readCompanyBlock(database), invoices), work,
                   *company, run);
  if (!result) return;
  // On success: a beep, the done message, then the posting warnings; the window stays open.
  QApplication::beep();
  prompt.info(kInvoiceUpdatesDoneText);
  reportPosting(prompt, *result);
}

void InvoiceOptionsWindow::selectBatch() {
  ui::Prompt& prompt = m_ctx.data.prompt();
  engine::Database& database = m_ctx.data.database();
  UpToDateDialog criteria(m_ctx, m_options.divisions, this);
  if (criteria.exec() != QDialog::Accepted) {
    reject();
    return;
  }
  status("Preparing Table...");
  status("Loading records...");
  auto work = takeWorkTable("selectbatch");
  if (!work) return;
  if (fillBatchCandidates(database, *work, criteria.criteria(),
                          [this](const std::string& s) { status(s); }) == 0) {
    prompt.info(kNoInvoicesText);
    return;
  }
  MultiInvoiceDialog grid(*work, database, prompt, this);
  if (grid.exec() != QDialog::Accepted) return;

  auto company = database.open("COMPANY");
  const int64_t next = InvoiceCounter(*company, CounterRule::kNextToUse).nextNumber();
  // Whether the batch panel shows the next number follows the counterAssigns option.
  ConfirmInvoiceDialog confirm(ConfirmInvoiceDialog::Mode::kBatchNew, prompt, next, m_options.counterAssigns,
                               this);
  if (confirm.exec() != ConfirmInvoiceDialog::kNext) return;
  const NumberedRun run =
      numberBatchRun(*work, database, *company, m_options, confirm.invoiceDate(),
                     confirm.typedNumber().value_or(0), [this](const std::string& s) { status(s); });
  // No stamps means no order was numbered, so there is nothing to print.
  if (run.stamps.empty()) {
    prompt.info(kNoInvoicesSelectedText);
    return;
  }
  const auto result = printAndPost(
      batchInvoiceRequest(m_ctx.reports.folders(), readCompanyBlock(database), workTableRun(*work)), work,
      *company, run);
  if (!result) return;
  reportPosting(prompt, *result);
  status("");
  // A completed batch closes the window, whereas a completed multiple run leaves it open.
  accept();
}

void InvoiceOptionsWindow::reprintMulti() {
  ui::Prompt& prompt = m_ctx.data.prompt();
  engine::Database& database = m_ctx.data.database();
  // Reprints assign nothing, so the offered number is 0.
  ConfirmInvoiceDialog confirm(ConfirmInvoiceDialog::Mode::kMultiReprint, prompt, 0, true, this);
  if (confirm.exec() != ConfirmInvoiceDialog::kNext) {
    reject();
    return;
  }
  const ReprintChoice choice = confirm.reprintChoice();
  if (countReprintOrders(database, choice) == 0) {
    // When searching by number, the message leads with it, for example "1234 Invoice Does Not
    // Exist!"; when searching by date, the number part is empty.
    prompt.warning((choice.byDate ? std::string() : choice.number) + " Invoice Does Not Exist!");
    return;
  }
  auto work = takeWorkTable("reprintmultiple");
  if (!work) return;
  fillMultiReprint(database, *work, choice);
  WorkTableRun invoices = workTableRun(*work);
  invoices.reprint = true;
  runHolding(multiInvoiceRequest(m_ctx.reports.folders(), readCompanyBlock(database), invoices), work);
}

void InvoiceOptionsWindow::reprintBatch() {
  ui::Prompt& prompt = m_ctx.data.prompt();
  engine::Database& database = m_ctx.data.database();
  // The dialog comes back after each reprint, a missing invoice or a busy table; any result other
  // than Print or Preview ends the loop.
  for (;;) {
    ConfirmInvoiceDialog confirm(ConfirmInvoiceDialog::Mode::kBatchReprint, prompt, 0, true, this);
    const int result = confirm.exec();
    if (result != ConfirmInvoiceDialog::kPrint && result != ConfirmInvoiceDialog::kPreview) return;
    const ReprintChoice choice = confirm.reprintChoice();
    if (countReprintOrders(database, choice) == 0) {
      prompt.warning("Invoice Does Not Exist!");
      continue;
    }
    auto work = takeWorkTable("reprintbatch");
    if (!work) continue;
    // Batch reprints go by invoice number only.
    fillBatchReprint(database, *work, choice.number);
    WorkTableRun invoices;
    invoices.workTable = work->path();
    invoices.optionsText = m_text;
    invoices.copies = m_options.copyCount();
    invoices.reprint = true;
    invoices.title = confirm.title();
    // Only Print goes to the printer; Preview opens a preview that holds the table until it
    // closes.
    runHolding(batchInvoiceRequest(m_ctx.reports.folders(), readCompanyBlock(database), invoices), work,
               result == ConfirmInvoiceDialog::kPrint);
  }
}

void openInvoices(InvoiceContext& context, QWidget* parent) {
  const InvoiceOptions options = InvoiceOptions::from(context.options);
  // The batch-with-receivables note, when the options call for it, comes before anything else.
  if (options.warnBatchWithReceivables()) context.data.prompt().info(kBatchReceivablesNote);
  InvoiceWorkflow workflow = options.workflow();
  // When the options leave the choice open, the clerk decides: Multiple picks the multiple
  // workflow, and any other result, cancelling included, picks the single invoice.
  if (workflow == InvoiceWorkflow::kAsk) {
    InvoiceSelectionDialog choice(parent);
    workflow = choice.exec() == InvoiceSelectionDialog::kMultiple ? InvoiceWorkflow::kMulti
                                                                  : InvoiceWorkflow::kSingle;
  }
  // The single invoice has its own dialog; the multiple and batch workflows use this window.
  if (workflow == InvoiceWorkflow::kSingle) {
    InvoiceDialog dialog(context, parent);
    dialog.exec();
    return;
  }
  InvoiceOptionsWindow window(context, workflow, parent);
  window.exec();
}

}  // namespace vantrel::billing
