// The customer step of a new order, run by the caller of the order search
// right after Add: the customer search in add mode picks the customer (a
// new one is completed in the Customer Input window first), the order gets
// the customer number, the customer type question decides what is copied
// into the order. Cancel in the search or in the question abandons the new
// order (orders/new_order), giving its drawn number back when it may.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "parties/customer_into_order.h"
#include "parties/customer_search_rules.h"

class QWidget;

namespace vantrel::orders {

struct OrderContext;

struct CustomerStepHooks {
  // The customer search in add mode: how it ended and the customer number.
  std::function<parties::SearchOutcome()> searchCustomer;
  // A customer just added by the search is completed; returns once that is done.
  std::function<void(const std::string& customerNumber)> completeNewCustomer;
  // "Please Select Customer Type"; nullopt when it was cancelled.
  std::function<std::optional<parties::CustomerTypeAnswer>()> askCustomerType;
};

// The step's own windows: the customer search (option 18 from the context)
// and the Customer Input window, shown over `parent` and waited for until
// it closes. The customer type question is the caller's dialog.
CustomerStepHooks standardCustomerStepHooks(
    OrderContext& context, QWidget* parent,
    std::function<std::optional<parties::CustomerTypeAnswer>()> askType);

enum class CustomerStepResult { kCompleted, kAbandoned };

// Runs the step on the new order (session.chosenOrder) on the main cursor
// Hawb, which the order form or the caller keeps acquired. Completed: the
// order is on the main cursor Hawb in edit mode, filled from the customer,
// for the user to go on. Abandoned: the order is gone and "Order
// Cancelled. Please start over" was shown. Either way the drawn number is
// forgotten. Throws engine::Error when Hawb is closed or the order cannot
// be found or edited.
CustomerStepResult runCustomerStep(OrderContext& context, const CustomerStepHooks& hooks);

}  // namespace vantrel::orders
