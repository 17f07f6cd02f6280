/*
 * Turns the Zone Reset dialog's answer into field changes on the current Hawb order.
 * applyZoneReset works out the road distance, lets applyChoice set the scale and rate fields for
 * the chosen way, runs the profit recalculation and then writes MILES. ensureEditing puts the
 * order into edit mode before each write.
 */
#include "orders/zone_reset.h"

#include "orders/road_distance.h"

namespace vantrel::orders {
namespace {

// Only a browsing order is switched to edit; an order already in insert or edit is left as it is.
void ensureEditing(engine::Cursor& order) {
  if (order.state() == engine::CursorState::kBrowse) order.edit();
}

void applyChoice(engine::Cursor& order, RatingLookups& lookups, const ZoneReset& request, int distance) {
  ensureEditing(order);
  switch (request.choice) {
    // Returns early, so the tariff choice keeps RTYPE_AF "C" and WRATE_AF 0 and skips the
    // manual-rate lines below.
    case ZoneResetChoice::kCustomerTariff:
      order.setString("SCALE_AF", mileageZone(order.asString("CUST_NUM"), distance, lookups));
      order.setString("RTYPE_AF", "C");
      order.setFloat("WRATE_AF", 0);
      return;
    case ZoneResetChoice::kMilesTimesRate:
      // For example, with rate 1.5 and distance 120, RATE_AF is 180, CRG_WEIGHT is 1 and WRATE_AF
      // is 180. With miles x weight x rate and a CRG_WEIGHT of 250, RATE_AF is 45000.
      order.setString("SCALE_AF", "MXR");
      order.setFloat("RATE_AF", request.rate * distance);
      order.setFloat("CRG_WEIGHT", 1);
      break;
    case ZoneResetChoice::kMilesTimesWeightRate:
      order.setString("SCALE_AF", "MXWR");
      order.setFloat("RATE_AF", request.rate * distance * order.asFloat("CRG_WEIGHT"));
      break;
  }
  order.setString("RTYPE_AF", "M");
  order.setFloat("WRATE_AF", order.asFloat("RATE_AF"));
}

}  // namespace

int applyZoneReset(ProfitRecalc& recalc, RatingLookups& lookups, const std::optional<ZoneReset>& request) {
  engine::Cursor& order = recalc.data().cursor("Hawb");
  int distance = roadDistance(order, lookups);
  auto setMiles = [&] {
    ensureEditing(order);
    order.setInteger("MILES", distance);
  };
  try {
    if (request) {
      applyChoice(order, lookups, *request, distance);
      recalc.recalcProfit();
    }
  } catch (...) {
    try {
      setMiles();
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
  // Runs on Cancel as well, because setMiles enters edit mode by itself.
  setMiles();
  return distance;
}

}  // namespace vantrel::orders
