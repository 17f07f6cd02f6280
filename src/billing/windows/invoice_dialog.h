// "Print Invoices": the single invoice. The order gets its invoice number
// and date before the invoice prints; when the preview closes or the print
// ends, "Update Files with Invoice # and Date ?" keeps them with the
// "INVOICED" status (Yes) or withdraws them (No).
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "billing/invoice_rules.h"
#include "billing/single_invoice.h"
#include "billing/windows/invoice_context.h"

class QLineEdit;
class QSpinBox;

namespace vantrel::ui {
class DateBox;
}

namespace vantrel::billing {

class InvoiceDialog : public QDialog {
  Q_OBJECT

 public:
  InvoiceDialog(InvoiceContext& context, QWidget* parent = nullptr);
  ~InvoiceDialog() override;

  // "&Preview" and "P&rint".
  void preview();
  void print();

  QLineEdit* orderBox() const { return m_order; }
  ui::DateBox* dateBox() const { return m_date; }
  QSpinBox* copiesBox() const { return m_copies; }
  QLineEdit* emailBox() const { return m_email; }

 private:
  void run(bool toPrinter);
  // The order of "Order #", or the one chosen in "Select an order"; false when none.
  bool findOrder(engine::Cursor& orders);

  InvoiceContext& m_ctx;
  InvoiceOptions m_options;
  QLineEdit* m_order;
  ui::DateBox* m_date;
  QSpinBox* m_copies;
  QLineEdit* m_email;
};

}  // namespace vantrel::billing
