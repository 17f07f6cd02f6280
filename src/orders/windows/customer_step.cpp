#include "orders/windows/customer_step.h"

#include <QWidget>

#include "db/data_module.h"
#include "engine/cursor.h"
#include "engine/error.h"
#include "orders/new_order.h"
#include "orders/windows/order_context.h"
#include "parties/party_keys.h"
#include "parties/windows/customer_input_window.h"
#include "parties/windows/customer_search_window.h"
#include "ui/cursor_lease.h"
#include "ui/window_manager.h"

namespace vantrel::orders {
namespace {

// Puts the main cursor on the new order when something moved it since Add.
void findNewOrder(engine::Cursor& hawb, const std::string& number) {
  if (hawb.state() != engine::CursorState::kBrowse) return;
  if (hawb.hasRecord() && orderNumberKey(hawb.asString("ORDER_NUM")) == number) return;
  if (hawb.index() != "ORDER_NUM") hawb.setIndex("ORDER_NUM");
  if (!hawb.findKey({engine::Value(number)}))
    throw engine::Error(engine::ErrorCode::kNotFound, "the new order " + number + " is not on file");
}

}  // namespace

CustomerStepHooks standardCustomerStepHooks(
    OrderContext& context, QWidget* parent,
    std::function<std::optional<parties::CustomerTypeAnswer>()> askType) {
  CustomerStepHooks hooks;
  hooks.searchCustomer = [&context, parent] {
    return parties::runCustomerSearch(context.data, context.options.customerSearch, true, parent);
  };
  hooks.completeNewCustomer = [&context](const std::string& customerNumber) {
    auto* window =
        new parties::CustomerInputWindow(context.data, customerNumber, context.options.customerSearch);
    // The order waits for its customer: nothing else is worked on meanwhile.
    window->setWindowModality(Qt::ApplicationModal);
    ui::waitUntilClosed(window);
  };
  hooks.askCustomerType = std::move(askType);
  return hooks;
}

CustomerStepResult runCustomerStep(OrderContext& context, const CustomerStepHooks& hooks) {
  db::DataModule& data = context.data;
  OrderSession& session = context.session;
  // Held open by the order form or the caller: a release here would post
  // the order the user is to go on editing.
  engine::Cursor& hawb = data.cursor("Hawb");
  findNewOrder(hawb, session.chosenOrder);

  const parties::SearchOutcome outcome = hooks.searchCustomer();
  if (outcome.result == parties::SearchResult::kCancel) {
    abandonNewOrder(data, hawb, session);
    return CustomerStepResult::kAbandoned;
  }
  if (outcome.result == parties::SearchResult::kYes) hooks.completeNewCustomer(outcome.key);

  ui::CursorLease customer(data, "Customer", "CUST_NUM");
  findNewOrder(hawb, session.chosenOrder);
  if (!customer->findKey({engine::Value(parties::padKey(outcome.key))})) {
    // The customer went away while it was being completed (its window
    // throws a blank record away): the order has no customer to take.
    abandonNewOrder(data, hawb, session);
    return CustomerStepResult::kAbandoned;
  }
  if (hawb.state() == engine::CursorState::kBrowse) hawb.edit();
  hawb.setString("CUST_NUM", customer->asString("CUST_NUM"));
  hawb.setString("ORDER_NUM", session.chosenOrder);

  const std::optional<parties::CustomerTypeAnswer> answer = hooks.askCustomerType();
  if (!answer) {
    abandonNewOrder(data, hawb, session);
    return CustomerStepResult::kAbandoned;
  }
  ui::CursorLease agents(data, "Agents");
  ui::CursorLease company(data, "Company");
  company->first();
  const std::string fuelBasis = company->asString("FUEL_SCON");
  parties::copyCustomerIntoOrder(customer.cursor(), agents.cursor(), hawb, *answer,
                                 fuelBasis.empty() ? ' ' : fuelBasis.front());
  session.drawnNumber = 0;
  return CustomerStepResult::kCompleted;
}

}  // namespace vantrel::orders
