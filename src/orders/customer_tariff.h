// Freight by customer tariff: seven tariff families on the customer
// record, each picked by a service request letter and holding a minimum
// charge and eight zone rates.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cursor.h"
#include "orders/rating_lookups.h"
#include "orders/rating_settings.h"

namespace vantrel::orders {

// The zone of a SCALE_AF text: "Z1".."Z8" give 1..8; a whole number gives
// 0, a zone no family has; anything else (empty, "M", "RS", "MXR") gives
// nullopt: the freight is not looked up in the tariff.
std::optional<int> tariffZone(std::string_view scale);

// The tariff families whose label letter (T_LBL_Z_1..7) equals the service
// request, in family order: "T_SAME", "T_NEXT", "T_2DAY", "T_3DAY",
// "T_DEFF", "T_OTHR", "T_FTL". Field names are the prefix + "_MIN" and
// the prefix + "_Z_" + zone.
std::vector<std::string> matchingFamilies(const engine::Cursor& customer, std::string_view serviceRequest);

// Writes WRATE_AF (and RATE_AF, and SCALE_AF when no family matches) of an
// order in edit mode whose rate source is "C". Returns the message for the
// user when the tariff could not price the order; the remaining steps still
// run. Without a service request the zone is kept and the freight is the
// order's own rate times the weight. An order whose customer is not on
// file matches no family.
std::optional<std::string> rateByCustomerTariff(engine::Cursor& order, const RatingSettings& settings,
                                                RatingLookups& lookups);

}  // namespace vantrel::orders
