// The International Data window: the export declaration data of the order
// in use (its INTERNAT row, which follows the Hawb cursor), with the
// order's cubic meters and release date. Modal, opened from the order
// form's international "Input" button.
#pragma once

#include <QDialog>
#include <memory>

#include "orders/windows/order_context.h"

class QLabel;

namespace vantrel::ui {
class DataSource;
}

namespace vantrel::orders {

class InternationalDataDialog : public QDialog {
 public:
  InternationalDataDialog(OrderContext& ctx, QWidget* parent = nullptr);
  ~InternationalDataDialog() override;

  // The declared value shown: the whole-number parts of the four line values.
  QString totalText() const;

  // Closing writes what was typed: the international row is posted, then
  // the order, which is put back into edit mode. A failure is shown and
  // the window stays open with the text as typed.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The four lines in a table; every box of the window that belongs to the
  // international row is watched for the first change.
  QWidget* buildDeclarationLines();
  // The order has no international row yet and the user starts typing:
  // the row is created with the order's number and its customer's EIN.
  void createRowIfMissing();
  void showTotal();

  OrderContext& m_ctx;
  std::unique_ptr<ui::DataSource> m_internat;
  std::unique_ptr<ui::DataSource> m_order;
  QLabel* m_total = nullptr;
};

// Shows the window modally; returns the dialog's result.
int runInternationalData(OrderContext& ctx, QWidget* parent);

}  // namespace vantrel::orders
