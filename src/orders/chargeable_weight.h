// The chargeable weight of an order, the weight that rates multiply, and
// its per-unit reading by the company's rating unit.
#pragma once

#include "engine/cursor.h"
#include "orders/rating_settings.h"

namespace vantrel::orders {

// When CRG_WEIGHT, read as a whole number, is 0 it becomes the larger of
// DIM_WEIGHT and CNF_WEIGHT, each read as a whole number (a tie takes the
// dimensional weight). A chargeable weight typed by hand stays. The order
// must be in edit mode.
void settleChargeableWeight(engine::Cursor& order);

// CRG_WEIGHT when rates are per lb, CRG_WEIGHT / 100 when per 100 lb.
double perUnitWeight(const engine::Cursor& order, const RatingSettings& settings);

}  // namespace vantrel::orders
