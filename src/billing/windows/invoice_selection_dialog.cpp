/*
 * Builds the modal "Invoice Selection" question and reports the choice only through its result
 * code: the default "&Single Invoice" accepts, "&Multiple Invoices" ends with kMultiple, and
 * Cancel rejects, so a caller tells the three apart by comparing what exec() returns.
 */
#include "billing/windows/invoice_selection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::billing {

InvoiceSelectionDialog::InvoiceSelectionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TInvSlctDlg");
  setWindowTitle(tr("Invoice Selection"));
  setModal(true);
  auto* single = new QPushButton(tr("&Single Invoice"), this);
  single->setObjectName("btnSingle");
  single->setDefault(true);
  auto* multiple = new QPushButton(tr("&Multiple Invoices"), this);
  multiple->setObjectName("btnMultiple");
  auto* cancel = new QPushButton(tr("Cancel"), this);
  // Only the single button is left as a default, so Enter means a single invoice.
  for (QPushButton* b : {multiple, cancel}) b->setAutoDefault(false);
  connect(single, &QPushButton::clicked, this, &QDialog::accept);
  // done(kMultiple) gives 10, which is neither Accepted (1) nor Rejected (0), so the multi choice
  // cannot be confused with either.
  connect(multiple, &QPushButton::clicked, this, [this] { done(kMultiple); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(single);
  buttons->addWidget(multiple);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Which invoices do you want to print?"), this));
  layout->addLayout(buttons);
}

}  // namespace vantrel::billing
