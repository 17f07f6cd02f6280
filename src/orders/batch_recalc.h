// Batch recalculation ("Recalc Costs", all rows): RecalcProfit over every
// order of the Hawb cursor's current view, from the first in its current
// order, with progress after each order and a way to stop. A confirmation
// to recalculate one invoiced order is not widened to the batch: every
// other invoiced order stays protected as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orders/profit_recalc.h"

namespace vantrel::orders {

struct BatchProgress {
  uint64_t done = 0;   // orders gone through so far, this one included
  uint64_t total = 0;  // orders in the view when the batch started
  std::string orderNum;
  bool recalculated = false;  // the order was brought up to date and posted
};

// Called after each order; returning false stops the batch (the Escape
// key of the audit window).
using BatchProgressFn = std::function<bool(const BatchProgress&)>;

// A rating notice, or an order left as it was (failed).
struct BatchIssue {
  std::string orderNum;
  std::string text;
  bool failed = false;
};

struct BatchResult {
  uint64_t processed = 0;  // orders gone through, issues included
  bool interrupted = false;
  // When interrupted: the order after the last one gone through (not
  // itself recalculated), or the last order when the stop came there.
  std::string stoppedAt;
  std::vector<BatchIssue> issues;

  // "DONE CALCULATING", or "*** CALCULATING INTERRUPTED BY USER ***" and on
  // a new line "STOPPED AT ORDER# " + the order.
  std::string summary() const;
};

// RecalcProfit on the current order as a batch step: notices and an order
// left as it was (held by another user, an amount too large for its field)
// become issues; other engine errors are thrown. Returns whether the order
// was recalculated and posted.
bool recalcCurrentOrder(ProfitRecalc& recalc, RatingLookups& lookups, std::vector<BatchIssue>& issues);

// Runs the batch, one recalcCurrentOrder per order, and goes back to the
// first order. Issues do not stop it: they are collected for the end.
BatchResult recalcAllOrders(ProfitRecalc& recalc, const BatchProgressFn& progress);

}  // namespace vantrel::orders
