// "Invoice Payment": a customer is chosen in the lookup box and the grid
// below lists that customer's invoiced orders; the invoice date, amount
// paid, paid date and payment reference are typed straight into the order
// records, each row posted as the grid's editing posts it.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/cursor.h"

class QComboBox;
class QLabel;

namespace vantrel::db {
class DataModule;
}
namespace vantrel::ui {
class DataGrid;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::billing {

class PaymentsWindow : public QDialog {
  Q_OBJECT

 public:
  // lockInvoicedOption: option 14. It holds INVOICE DATE as the order form
  // holds the invoice date of an invoiced order; the payment columns are
  // not on the order form and stay open.
  PaymentsWindow(db::DataModule& data, bool lockInvoicedOption, QWidget* parent = nullptr);
  ~PaymentsWindow() override;

  // Shows the customer's invoiced orders (a pending payment is posted first;
  // when that fails, the choice stays as it was). False for an unknown customer.
  bool chooseCustomer(const std::string& customer);

  QComboBox* customerBox() const { return m_customer; }
  QLabel* customerName() const { return m_name; }
  ui::DataGrid* grid() const { return m_grid; }

  // Closing posts a pending payment; when that fails the window stays open.
  void done(int result) override;

 private:
  void customerPicked(int index);
  void fillCustomers();

  db::DataModule& m_data;
  // The window's own cursors on HAWB: filtering the shared order cursor
  // would move the order form's current order.
  std::unique_ptr<engine::Cursor> m_orders;
  std::unique_ptr<engine::Cursor> m_reader;
  std::unique_ptr<ui::DataSource> m_source;
  QComboBox* m_customer;
  QLabel* m_name;
  ui::DataGrid* m_grid;
  ui::RecordNavigator* m_navigator;
  int m_shownIndex = -1;
};

}  // namespace vantrel::billing
