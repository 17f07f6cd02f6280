// Freight by rate sheet: the RATES row named by the order's RDESC_AF says
// how the order's own rate RATE_AF is applied (RBASED_ON) and the minimum
// charge (MIN).
#pragma once

#include <optional>
#include <string_view>

#include "engine/cursor.h"
#include "orders/rating_lookups.h"

namespace vantrel::orders {

// What a rate-sheet charge multiplies.
struct RateSheetInputs {
  double rate = 0;     // RATE_AF
  double pieces = 0;   // CNF_PIECES
  double weight = 0;   // CRG_WEIGHT
  double miles = 0;    // MILES
  double minimum = 0;  // the row's MIN
};

// The freight charge of a basis code: "FR" flat, "FP" per piece, "WT" per
// lb, "WH" per 100 lb, "MI" per mile, "MU" miles x pieces, "MW" miles x
// weight; the weight and mile codes are raised to the minimum. Any other
// code has no charge (nullopt): the freight stays as it is.
std::optional<double> rateSheetCharge(std::string_view basis, const RateSheetInputs& in);

// Writes WRATE_AF of an order in edit mode whose rate source is "R". The
// row is looked up by RDESC_AF on every run, so the order is priced by its
// own rate description and never by a row another order selected; without
// such a row the freight stays as typed.
void rateByRateSheet(engine::Cursor& order, RatingLookups& lookups);

}  // namespace vantrel::orders
