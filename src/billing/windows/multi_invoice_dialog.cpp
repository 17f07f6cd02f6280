/*
 * Shows the work rows of a run in a grid where only "Invoice #" can be typed into. Edits go
 * through a DataSource over the work table's own cursor, while a second cursor opened on the same
 * table by name serves the grid as its reader. "&Next >>" posts any pending edit and accepts;
 * Cancel throws the pending edit away and rejects, so the caller reads the marks from the work
 * table after exec().
 */
#include "billing/windows/multi_invoice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/invoice_rules.h"
#include "billing/invoice_work_table.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::billing {

MultiInvoiceDialog::MultiInvoiceDialog(InvoiceWorkTable& work, engine::Database& database, ui::Prompt& prompt,
                                       QWidget* parent)
    : QDialog(parent) {
  setObjectName("TfrmMultiInvoice");
  setWindowTitle(tr("Print Multiple Invoices"));
  setModal(true);
  engine::Cursor& rows = work.rows();
  // No index, so the rows appear in stored order, and the cursor sits on the first row before the
  // source binds to it.
  rows.setIndex("");
  rows.first();
  m_source = std::make_unique<ui::DataSource>(rows, prompt);
  // INV_AMT is shown and typed as money.
  m_source->setMoneyFields({"INV_AMT"});
  m_reader = database.open(InvoiceWorkTable::kTable, {false, true});
  m_reader->setIndex("");
  // The fourth value marks a column read-only, the same slot the payments grid fills from the lock
  // rule; only INV_NUMC has false.
  m_grid = new ui::DataGrid(*m_source, *m_reader,
                            {{"INV_NUMC", tr("Invoice #"), 10, false},
                             {"ORDER_NUM", tr("Order #"), 10, true},
                             {"CUST_NUM", tr("Customer #"), 8, true},
                             {"ORDER_DATE", tr("Order Date"), 10, true},
                             {"INV_AMT", tr("Invoice Amount"), 12, true},
                             {"ORIGIN", tr("Origin"), 0, true},
                             {"DEST", tr("Dest"), 0, true},
                             {"PO_NUM", tr("PO #"), 0, true}},
                            this);
  auto* notice = new QLabel(tr(kAddXNotice), this);
  notice->setObjectName("lblNotice");
  auto* nextButton = new QPushButton(tr("&Next >>"), this);
  nextButton->setDefault(true);
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setAutoDefault(false);
  connect(nextButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { next(); }));
  // The pending edit is dropped before the dialog closes, so Cancel writes nothing of the row
  // being typed.
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_source->cancel();
    reject();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(notice, 1);
  buttons->addWidget(nextButton);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(820, 480);
}

// Defined here, where DataSource and Cursor are complete types, so the unique_ptr members can be
// destroyed.
MultiInvoiceDialog::~MultiInvoiceDialog() = default;

void MultiInvoiceDialog::next() {
  // Posted first so a number still being typed reaches the work table; if post throws, accept is
  // skipped and the grid stays open.
  m_source->post();
  accept();
}

}  // namespace vantrel::billing
