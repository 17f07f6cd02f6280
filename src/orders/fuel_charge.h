// The fuel line: the miscellaneous charge line with a "%" scale whose
// description names fuel, priced as a percentage of the freight alone
// (company fuel basis "F") or of the freight and the other billed lines.
#pragma once

#include <string_view>

#include "engine/cursor.h"
#include "orders/rating_settings.h"

namespace vantrel::orders {

// Whether a description names fuel anywhere: "FUEL" or "FSC" in any case
// ("Fuel Surcharge", "fsc").
bool namesFuel(std::string_view description);

// Whether a description is exactly "FUEL" or "FSC" as typed, blanks
// around it aside: only such a line is priced again after lines 2 to 4.
bool isFuelLine(std::string_view description);

// What the fuel percentage applies to: WRATE_AF with fuel basis "F",
// otherwise WRATE_AF + WRATE_PU + WRATE_DEL + WRATE_VAL + WRATE_MIS2..4 as
// they stand. Never the miscellaneous line itself nor the C.O.D. fee.
double fuelBase(const engine::Cursor& order, const RatingSettings& settings);

// The second pass over the fuel line, after lines 2 to 4 are priced: a
// "%" miscellaneous line described exactly "FUEL" or "FSC" takes
// RATE_MISC percent of the fuel base.
void rateFuelSecondPass(engine::Cursor& order, const RatingSettings& settings);

}  // namespace vantrel::orders
