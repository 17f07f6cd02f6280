// The order windows of the program: the one order form (brought forward
// while it is open, created again after it closed), the order search of
// the Orders entry and of the form's Select with the new-order flow after
// Add, and the order picker of the maintenance windows. It owns the flags
// the order windows share and the program's one RecalcProfit.
#pragma once

#include <QPointer>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "orders/order_session.h"
#include "orders/profit_recalc.h"
#include "orders/windows/order_context.h"
#include "orders/windows/order_form.h"
#include "orders/windows/order_form_host.h"

class QWidget;

namespace vantrel::app {

class MainWindow;

// The option positions the order windows follow.
orders::OrderOptions orderOptions(const db::OptionString& options);

class OrderDesk : public orders::OrderFormHost {
 public:
  OrderDesk(AppContext& context, MainWindow& window);
  ~OrderDesk() override;

  // Edit: Orders. An open order form is brought forward; otherwise the
  // order search runs with Add, and a new order goes on to its customer step.
  void openOrders();
  // The order search as a picker for another window: no Add, no order
  // form. Returns the chosen order number, trimmed, or nothing.
  std::optional<std::string> pickOrder(QWidget* parent);
  // Edit: Dispatching. The one dispatch board, brought forward while open.
  void openDispatchBoard();

  bool formOpen() const { return m_session.formOpen; }
  orders::OrderForm* form() const { return m_form; }
  orders::OrderContext& orderContext() { return m_orders; }

  void showOrderForm() override;
  void orderChosen() override;
  void orderAdded() override;

 private:
  // The options and rating settings of the company record, read again.
  void readSettings();
  // The search with Add allowed; Yes runs the customer step.
  void searchWithAdd(QWidget* parent);
  void plugOpeners(orders::OrderForm& form);
  // The board's Select without the short details: the order form on the board's order.
  void showOrderFromBoard();

  AppContext& m_ctx;
  MainWindow& m_window;
  orders::OrderSession m_session;
  orders::ProfitRecalc m_recalc;
  orders::OrderContext m_orders;
  QPointer<orders::OrderForm> m_form;
};

}  // namespace vantrel::app
