/*
 * Runs ProfitRecalc over the Hawb cursor's rows one at a time. Each order's notices and
 * recoverable failures become BatchIssue entries, while other engine errors propagate.
 * recalcAllOrders posts pending changes first, builds one RatingLookups for the whole run, and
 * reports each step to the progress callback before moving on.
 */
#include "orders/batch_recalc.h"

#include "engine/error.h"

namespace vantrel::orders {

std::string BatchResult::summary() const {
  if (!interrupted) return "DONE CALCULATING";
  return "*** CALCULATING INTERRUPTED BY USER ***\nSTOPPED AT ORDER# " + stoppedAt;
}

bool recalcCurrentOrder(ProfitRecalc& recalc, RatingLookups& lookups, std::vector<BatchIssue>& issues) {
  std::string orderNum = recalc.data().cursor("Hawb").asString("ORDER_NUM");
  try {
    RecalcReport report = recalc.recalculate(lookups);
    for (std::string& notice : report.notices) issues.push_back({orderNum, std::move(notice), false});
    // A refused edit is recorded as a failed issue carrying the kRecalcEditRefused text.
    if (report.outcome == RecalcOutcome::kEditRefused) issues.push_back({orderNum, kRecalcEditRefused, true});
    return report.outcome == RecalcOutcome::kPosted;
  } catch (const engine::Error& e) {
    // Only too-long values and type mismatches count as per-order failures; any other engine error
    // ends the batch.
    if (e.code() != engine::ErrorCode::kValueTooLong && e.code() != engine::ErrorCode::kTypeMismatch) throw;
    issues.push_back({orderNum, e.what(), true});
    return false;
  }
}

BatchResult recalcAllOrders(ProfitRecalc& recalc, const BatchProgressFn& progress) {
  engine::Cursor& orders = recalc.data().cursor("Hawb");
  db::postChangesFirst(orders);
  RatingLookups lookups(recalc.data().database());
  BatchResult result;
  BatchProgress step;
  step.total = orders.recordCount();
  for (orders.first(); !orders.eof();) {
    step.orderNum = orders.asString("ORDER_NUM");
    step.recalculated = recalcCurrentOrder(recalc, lookups, result.issues);
    step.done = ++result.processed;
    bool goOn = !progress || progress(step);
    // The cursor moves on before the stop is honoured, so stoppedAt names the next order. Stopping
    // after B2 gives B3, and stopping on the last order, at eof, gives that order itself.
    orders.next();
    if (!goOn) {
      result.interrupted = true;
      result.stoppedAt = orders.eof() ? step.orderNum : orders.asString("ORDER_NUM");
      break;
    }
  }
  // Rewinds after a full run or a stop; a thrown error skips this and leaves the cursor where it
  // failed.
  orders.first();
  return result;
}

}  // namespace vantrel::orders
