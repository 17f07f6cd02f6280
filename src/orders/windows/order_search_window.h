// The order search "Select an order": the one window through which a user
// picks an order (the Orders entry, the order form's Select, the printing
// and other dialogs as a picker). It browses the search cursor HawbSrch, so
// browsing never moves the order in use; Select moves the main cursor Hawb
// to the chosen row. Add creates a new order (orders/new_order) numbered
// from the counter or from the search box. Users of level 0 and 3 with a
// satellite office see only that office's orders, here and in the text
// search. The window talks to the order form only through OrderFormHost.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orders/windows/new_waybill_dialog.h"
#include "ui/cursor_lease.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
class IncrementalSearchBox;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::orders {

struct OrderContext;
class OrderFormHost;

// The modal results callers compare against.
enum class OrderSearchResult { kOk = 1, kCancel = 2, kYes = 6 };

struct OrderSortOrder {
  const char* caption;
  const char* tag;
  bool date;  // the box searches only on a full date or on nothing
};
// "Order Number" first; the sort list in this order.
const std::vector<OrderSortOrder>& orderSortOrders();

class OrderSearchWindow : public QDialog {
  Q_OBJECT

 public:
  // host: the order form's side; nullptr where no form is shown (pickers).
  OrderSearchWindow(OrderContext& context, OrderFormHost* host, QWidget* parent = nullptr);
  ~OrderSearchWindow() override;

  // How Add asks for a drawn number; the default runs the New Waybill
  // dialog with `setup`. Returns the order number (padded), or nothing on Cancel.
  using NumberAsker = std::function<std::optional<std::string>()>;
  void setNumberAsker(NumberAsker asker) { m_askNumber = std::move(asker); }
  void setNewWaybillSetup(NewWaybillDialog::Setup setup) { m_waybillSetup = setup; }

  // Button actions, also for tests.
  void select();
  void add();
  void setOrder(int position);
  void textSearch();
  // What the text search ended with: positions on the chosen order, then
  // selects whatever is current, chosen or not.
  void textSearchEnded(const std::optional<std::string>& chosen);
  // Cancel, Escape and closing the window.
  void reject() override;

  ui::IncrementalSearchBox* searchBox() const { return m_box; }
  QLabel* searchLabel() const { return m_label; }
  QComboBox* sortList() const { return m_sort; }
  ui::DataGrid* grid() const { return m_grid; }
  QPushButton* addButton() const { return m_addButton; }
  QPushButton* partsButton() const { return m_partsButton; }
  engine::Cursor& browseCursor() const;
  // The office whose orders alone this user sees; empty for all.
  const std::string& officeFilter() const { return m_office; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  engine::Cursor& mainCursor();
  std::optional<std::string> askDrawnNumber();

  OrderContext& m_context;
  OrderFormHost* m_host;
  std::string m_office;
  NumberAsker m_askNumber;
  NewWaybillDialog::Setup m_waybillSetup;
  ui::CursorLease m_customer;
  std::optional<ui::CursorLease> m_hawb;  // only when no order form holds it
  std::unique_ptr<ui::DataSource> m_browse;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::IncrementalSearchBox* m_box = nullptr;
  bool m_dateOrder = false;  // the sort order is a date: search only on a full date
  QLabel* m_label = nullptr;
  QComboBox* m_sort = nullptr;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  QPushButton* m_partsButton = nullptr;
  QPushButton* m_addButton = nullptr;
};

}  // namespace vantrel::orders
