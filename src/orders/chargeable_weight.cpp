/*
 * Fills in the chargeable weight from the dimensional and confirmed weights when none is set, and
 * scales it to the company's rating unit; settleChargeableWeight must run before perUnitWeight
 * reads CRG_WEIGHT.
 */
#include "orders/chargeable_weight.h"

#include "orders/money_rounding.h"

namespace vantrel::orders {

void settleChargeableWeight(engine::Cursor& order) {
  if (roundWhole(order.asFloat("CRG_WEIGHT")) != 0) return;
  double dimensional = roundWhole(order.asFloat("DIM_WEIGHT"));
  double confirmed = roundWhole(order.asFloat("CNF_WEIGHT"));
  order.setFloat("CRG_WEIGHT", dimensional >= confirmed ? dimensional : confirmed);
}

double perUnitWeight(const engine::Cursor& order, const RatingSettings& settings) {
  double weight = order.asFloat("CRG_WEIGHT");
  // Example: 350 lb at per-100-lb rates gives 3.5.
  return settings.ratePerPound ? weight : weight / 100.0;
}

}  // namespace vantrel::orders
