/*
 * Prices an order by its rate-sheet row. rateByRateSheet gathers the order's rate, pieces, weight
 * and miles and the row's minimum. rateSheetCharge applies the row's basis code to them, and
 * WRATE_AF is written only for a known code.
 */
#include "orders/rate_sheet.h"

#include <string>

namespace vantrel::orders {

std::optional<double> rateSheetCharge(std::string_view basis, const RateSheetInputs& in) {
  if (basis == "FR") return in.rate;
  if (basis == "FP") return in.rate * in.pieces;
  double charge;
  if (basis == "WT")
    charge = in.weight * in.rate;
  else if (basis == "WH")
    charge = in.weight * in.rate / 100.0;
  else if (basis == "MI")
    charge = in.miles * in.rate;
  else if (basis == "MU")
    charge = in.miles * in.rate * in.pieces;
  else if (basis == "MW")
    charge = in.miles * in.rate * in.weight;
  else
    return std::nullopt;
  // Only the weight and mile bases reach here. For example, WT at rate 2 with 50 lb gives 100,
  // which a minimum of 5000 then replaces.
  return in.minimum > charge ? in.minimum : charge;
}

void rateByRateSheet(engine::Cursor& order, RatingLookups& lookups) {
  const engine::Cursor* row = lookups.rate(order.asString("RDESC_AF"));
  if (!row) return;
  RateSheetInputs in;
  in.rate = order.asFloat("RATE_AF");
  in.pieces = order.asFloat("CNF_PIECES");
  in.weight = order.asFloat("CRG_WEIGHT");
  in.miles = order.asFloat("MILES");
  in.minimum = row->asFloat("MIN");
  if (std::optional<double> charge = rateSheetCharge(row->asString("RBASED_ON"), in))
    order.setFloat("WRATE_AF", *charge);
}

}  // namespace vantrel::orders
