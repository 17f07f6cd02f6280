// What the order search needs from the order form without knowing it: the
// form is created, restored and told about the order chosen or added. The
// application implements it over the one order form it keeps.
#pragma once

namespace vantrel::orders {

class OrderFormHost {
 public:
  virtual ~OrderFormHost() = default;

  // Shows the order form of the configured kind on the current order of
  // the Hawb cursor, creating it when none is open, focused on CUST_NUM
  // (or on the order date when the session asks for it).
  virtual void showOrderForm() = 0;

  // The open form learns that another order became current through the
  // search: it shows "(Exported)", "(Locked)", "(Paid)" and focuses CUST_NUM.
  virtual void orderChosen() = 0;

  // The open form learns that a new order was appended and became
  // current: it clears its locked state and applies the lock rule again.
  virtual void orderAdded() = 0;
};

}  // namespace vantrel::orders
