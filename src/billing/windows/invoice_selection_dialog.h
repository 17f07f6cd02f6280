// "Invoice Selection": single or multiple invoices, when option 6 leaves
// the choice to the clerk. Only "&Multiple Invoices" chooses the multi
// workflow; every other way out goes on with the single invoice.
#pragma once

#include <QDialog>

namespace vantrel::billing {

class InvoiceSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMultiple = 10;  // the dialog's result for "&Multiple Invoices"

  explicit InvoiceSelectionDialog(QWidget* parent = nullptr);
};

}  // namespace vantrel::billing
