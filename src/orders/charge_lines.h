// The charge lines billed beside the freight: pickup, delivery,
// valuation, miscellaneous (the fuel line among them) and additional lines
// 2 to 4, and the order's total. A line is a description, a scale, a rate
// and an amount; a blank scale means the amount was typed by hand and is
// never recomputed. Every function works on an order in edit mode and
// reads the amounts as stored, so the total adds up the two-decimal
// figures the invoice shows.
#pragma once

#include "engine/cursor.h"
#include "orders/rating_settings.h"

namespace vantrel::orders {

// Pickup, delivery and miscellaneous lines with a scale: amount = per-unit
// weight x rate; between delivery and miscellaneous, the valuation line:
// with a scale (any code), RATE_VAL takes the company's valuation rate when
// it is 0 and WRATE_VAL = DEC_VALUE x RATE_VAL / 100.
void rateWeightLines(engine::Cursor& order, double unitWeight, const RatingSettings& settings);

// Lines whose scale starts with "%": pickup and delivery take their rate
// percent of the freight; so does the miscellaneous line, except that a
// line whose description names fuel takes its rate percent of the fuel
// base. Lines 2 to 4 use their amounts as they stood before this run.
void ratePercentLines(engine::Cursor& order, const RatingSettings& settings);

// Additional lines 2 to 4 with a scale: amount = per-unit weight x rate.
// They have no percent form: a "%" scale is a weight line here.
void rateAdditionalLines(engine::Cursor& order, double unitWeight);

// An empty COD_FEE or COD_AMOUNT becomes 0. With writeTotal, INV_AMT = the
// eight line amounts + COD_FEE; the C.O.D. amount itself is never billed.
void settleTotal(engine::Cursor& order, bool writeTotal);

}  // namespace vantrel::orders
