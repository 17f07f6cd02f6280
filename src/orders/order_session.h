// What the order windows tell each other for the run of the program: who
// may add an order from the search, whether the order form is open and how
// it was reached, and the order last chosen. One per program, owned by the
// application; only the user-interface thread touches it.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::orders {

struct OrderSession {
  bool addAllowed = false;          // the search shows "&Add" (Orders entry, the form's Select)
  bool openFormOnChoice = false;    // the Orders entry wants the order form after a choice
  bool formOpen = false;            // the order form exists
  bool openedFromDispatch = false;  // the form was opened from the dispatch board: no Select
  bool focusOrderDate = false;      // the form focuses the order date when it becomes active

  // The number the New Waybill dialog drew for the order being created;
  // 0 when the order's number was not drawn from the counter.
  int64_t drawnNumber = 0;

  std::string chosenOrder;  // ORDER_NUM of the order last chosen or added, padded to 10
};

}  // namespace vantrel::orders
