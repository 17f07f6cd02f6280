/*
 * Prints or previews one order's invoice. run finds the order and warns about an existing invoice
 * number or a zero amount. It then writes a new number and date onto an order that has none and
 * hands the report to the runner. The number written is parked in one program-wide PendingAnswer.
 * The runner's invoice-closed handler, or the next run, takes it and asks whether to keep it
 * (confirmSingleInvoice with the invoiced status code) or to withdraw it. Cancelling the print
 * setup withdraws it at once.
 */
#include "billing/windows/invoice_dialog.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "billing/invoice_reports.h"
#include "billing/invoice_texts.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/windows/report_printing.h"
#include "engine/text.h"
#include "orders/new_order.h"
#include "ui/date_box.h"
#include "ui/prompt.h"
#include "ui/upper_case_typing.h"

namespace vantrel::billing {
namespace {

// The number written before printing, waiting for the answer after it.
struct PendingAnswer {
  // Set by run before any invoice is parked, and read only while one is.
  db::DataModule* data = nullptr;
  std::optional<PendingInvoice> invoice;
};

void answerPending(PendingAnswer& pending) {
  if (!pending.invoice) return;
  // Copied out and cleared before the question is asked, so a second closing event while the
  // question is open finds nothing and cannot ask twice.
  const PendingInvoice invoice = *pending.invoice;
  pending.invoice.reset();
  db::DataModule& data = *pending.data;
  engine::Database& database = data.database();
  ui::runGuarded(data.prompt(), [&] {
    auto orders = database.open("HAWB");
    auto company = database.open("COMPANY");
    // Yes is the default and keeps the number; any other answer withdraws it from the order and
    // the company record.
    if (data.prompt().confirm(kUpdateFilesText, {ui::Button::kYes, ui::Button::kNo}, ui::Button::kYes) ==
        ui::Button::kYes)
      confirmSingleInvoice(*orders, invoice, orders::statusCodeForMeaning(database, kInvoicedMeaning));
    else
      withdrawSingleInvoice(*orders, *company, invoice);
  });
}

// One pending answer for the whole program: the runner raises one closing
// event per invoice preview or print.
PendingAnswer& pendingAnswer() {
  // A function-local static, shared by every InvoiceDialog and alive after the dialog closes, so a
  // preview closed later is still answered.
  static PendingAnswer pending;
  return pending;
}

}  // namespace

InvoiceDialog::InvoiceDialog(InvoiceContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_options(InvoiceOptions::from(context.options)) {
  setObjectName("TfrmInvoiceDlg");
  setWindowTitle(tr("Print Invoices"));
  setModal(true);
  m_order = new QLineEdit(QString::fromStdString(context.lastOrder), this);
  m_order->setObjectName("GetOrderNo");
  m_order->setMaxLength(10);
  ui::typeInUpperCase(*m_order);
  auto* search = new QPushButton(tr("&Search"), this);
  search->setAutoDefault(false);
  search->setEnabled(bool(context.pickOrder));
  connect(search, &QPushButton::clicked, this, [this] {
    if (auto chosen = m_ctx.pickOrder(this)) m_order->setText(QString::fromStdString(*chosen));
  });
  m_date = new ui::DateBox(QDate::currentDate(), this);
  m_date->setObjectName("Inv_Date");
  m_copies = new QSpinBox(this);
  m_copies->setObjectName("Copies");
  m_copies->setRange(1, 99);
  // Copies start from the company record's COUNTER, at least 1. QSpinBox clamps to 1..99, so a
  // COUNTER of 0 shows 1 and a COUNTER of 150 shows 99.
  ui::runGuarded(context.data.prompt(), [&] {
    auto company = context.data.database().open("COMPANY", {false, true});
    if (company->hasRecord()) m_copies->setValue(std::max<int64_t>(1, company->asInteger("COUNTER")));
  });
  m_email = new QLineEdit(this);
  m_email->setObjectName("edtCustEmail");
  // Filled by run with the customer's email and not editable.
  m_email->setReadOnly(true);

  auto* previewButton = new QPushButton(tr("&Preview"), this);
  previewButton->setDefault(true);
  auto* printButton = new QPushButton(tr("P&rint"), this);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  for (QPushButton* b : {printButton, cancelButton}) b->setAutoDefault(false);
  ui::Prompt& prompt = context.data.prompt();
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { preview(); }));
  connect(printButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { print(); }));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* orderRow = new QHBoxLayout;
  orderRow->addWidget(m_order);
  orderRow->addWidget(search);
  auto* form = new QFormLayout;
  form->addRow(tr("Order #"), orderRow);
  form->addRow(tr("Invoice Date"), m_date);
  form->addRow(tr("Copies"), m_copies);
  form->addRow(tr("Customer Email"), m_email);
  form->addRow(QString(), new QLabel(tr("(Customer Email pasted to clipboard)"), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(printButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

InvoiceDialog::~InvoiceDialog() = default;

void InvoiceDialog::preview() { run(false); }
void InvoiceDialog::print() { run(true); }

bool InvoiceDialog::findOrder(engine::Cursor& orders) {
  // A blank key skips the lookup; a blank or unknown order falls through to the picker when there
  // is one.
  const std::string key = orders::orderNumberKey(m_order->text().toStdString());
  if (!engine::trimmedView(key).empty() && orders.findKey({engine::Value(key)})) return true;
  if (!m_ctx.pickOrder) return false;
  const auto chosen = m_ctx.pickOrder(this);
  if (!chosen) return false;
  m_order->setText(QString::fromStdString(*chosen));
  // The picked order is shown in the box and looked up again, and that lookup decides the result.
  return orders.findKey({engine::Value(orders::orderNumberKey(*chosen))});
}

void InvoiceDialog::run(bool toPrinter) {
  ui::Prompt& prompt = m_ctx.data.prompt();
  engine::Database& database = m_ctx.data.database();
  auto orders = database.open("HAWB");
  // findKey searches the ORDER_NUM index, so the index must be set first.
  orders->setIndex("ORDER_NUM");
  if (!findOrder(*orders)) return;
  const std::string shown(engine::trimmedView(orders->asString("ORDER_NUM")));
  // An order that already has INV_NUMC is a reprint: after OK it runs without a new number, so
  // nothing is parked for it.
  if (!orders->isEmpty("INV_NUMC") &&
      prompt.confirm(alreadyInvoicedText(shown), {ui::Button::kOk, ui::Button::kCancel}, ui::Button::kOk,
                     ui::Icon::kWarning) != ui::Button::kOk)
    return;
  // A zero amount needs an explicit Yes (the default is No); otherwise focus returns to the order
  // box.
  if (orders->asFloat("INV_AMT") == 0 && prompt.confirm(kZeroAmountText, {ui::Button::kYes, ui::Button::kNo},
                                                        ui::Button::kNo) != ui::Button::kYes) {
    m_order->setFocus();
    return;
  }

  // The slot is settled before it is reused, so an earlier number is never overwritten without an
  // answer.
  PendingAnswer& pending = pendingAnswer();
  answerPending(pending);  // an earlier invoice whose preview never reported closing
  pending.data = &m_ctx.data;
  if (orders->isEmpty("INV_NUMC")) {
    auto company = database.open("COMPANY");
    pending.invoice = assignSingleInvoice(*orders, *company, m_options, m_date->engineDate());
    // When assignSingleInvoice gives no invoice, the already-invoiced text is shown and nothing is
    // run.
    if (!pending.invoice) {
      prompt.warning(alreadyInvoicedText(shown));
      return;
    }
  }

  SingleInvoiceRun invoice;
  invoice.orderKey = orders->asString("ORDER_NUM");
  invoice.texts = singleInvoiceTexts(database, *orders);
  invoice.copies = m_copies->value();
  invoice.toPrinter = toPrinter;
  // Only a found customer updates the email box, and the address is also put on the clipboard for
  // pasting.
  if (invoice.texts.customerFound) {
    m_email->setText(QString::fromStdString(invoice.texts.email));
    m_email->selectAll();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_email->text());
  }
  const documents::ReportRequest request =
      singleInvoiceRequest(m_ctx.reports.folders(), readCompanyBlock(database), invoice);
  // Installed on each run; the handler answers whatever is parked when the runner reports the
  // invoice closed.
  m_ctx.reports.setInvoiceClosedHandler([] { answerPending(pendingAnswer()); });

  // A preview returns at once, and its number is answered when the preview closes.
  if (!toPrinter) {
    m_ctx.reports.run(request);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog setup(&printer, this);
  if (setup.exec() != QDialog::Accepted) {
    // Nothing printed: the number written for it goes again.
    if (pending.invoice) {
      auto company = database.open("COMPANY");
      withdrawSingleInvoice(*orders, *company, *pending.invoice);
      // Cleared so the closing handler finds nothing to ask about.
      pending.invoice.reset();
    }
    return;
  }
  m_ctx.reports.runTo(request, documents::printerOutput(printer));
}

}  // namespace vantrel::billing
