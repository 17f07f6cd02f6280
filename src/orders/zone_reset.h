// The zone reset of the order form's "Miles:" button: the road distance
// of the order, and the dialog's choice applied to the order in use.
#pragma once

#include <optional>

#include "orders/profit_recalc.h"
#include "orders/rating_lookups.h"

namespace vantrel::orders {

enum class ZoneResetChoice {
  kCustomerTariff,        // "Set Zone and Rate from Customer Tariffs"
  kMilesTimesRate,        // "Set Miles x Rate of $"
  kMilesTimesWeightRate,  // "Set Miles x Weight x Rate of $"
};

struct ZoneReset {
  ZoneResetChoice choice = ZoneResetChoice::kCustomerTariff;
  double rate = 0;  // the rate box of the chosen mileage choice
};

// Applies the dialog's OK (a request) or Cancel (nullopt) to the current
// order of the Hawb cursor and returns the distance:
// - tariff: SCALE_AF = the customer's mileage zone and the rate source
//   becomes "C", so the zone is priced by the tariff;
// - miles x rate: SCALE_AF "MXR", RATE_AF = rate x distance, CRG_WEIGHT 1;
// - miles x weight x rate: SCALE_AF "MXWR", RATE_AF = rate x distance x
//   CRG_WEIGHT.
// The mileage choices make RATE_AF the freight and the rate source manual,
// so no later run multiplies the mileage charge by a weight again.
// RecalcProfit then runs (its messages through the prompt). In every case,
// Cancel and errors included, MILES is set to the distance at the end and
// the order is left in edit mode. Throws engine::Error(kRecordLocked) when
// another user holds the order.
int applyZoneReset(ProfitRecalc& recalc, RatingLookups& lookups, const std::optional<ZoneReset>& request);

}  // namespace vantrel::orders
