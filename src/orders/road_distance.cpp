/*
 * Turns the ZIP coordinates of an order into whole road miles, and maps a distance onto a
 * customer's mileage zones. roadDistance looks up the pickup ZIP and copies its coordinates. It
 * then looks up the delivery ZIP through the same RatingLookups, passes both points to
 * greatCircleMiles and rounds the result. mileageZone compares the distance against the customer's
 * zone limits.
 */
#include "orders/road_distance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orders/money_rounding.h"

namespace vantrel::orders {

double greatCircleMiles(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double kRadians = std::numbers::pi / 180.0;
  double phi1 = latitude1 * kRadians;
  double phi2 = latitude2 * kRadians;
  double c = std::sin(phi1) * std::sin(phi2) +
             std::cos(phi1) * std::cos(phi2) * std::cos((longitude1 - longitude2) * kRadians);
  double angle = std::acos(std::clamp(c, -1.0, 1.0)) / kRadians;
  return angle * kMilesPerDegree;
}

int roadDistance(const engine::Cursor& order, RatingLookups& lookups) {
  const engine::Cursor* pickup = lookups.zipCode(order.asString("PIK_ZIP"));
  if (!pickup) return 0;
  double latitude1 = pickup->asFloat("LATITUDE");
  double longitude1 = pickup->asFloat("LONGITUDE");
  // Both ZIPs come from one cursor: the pickup's coordinates are read first.
  const engine::Cursor* delivery = lookups.zipCode(order.asString("DEL_ZIP"));
  if (!delivery) return 0;
  double miles =
      greatCircleMiles(latitude1, longitude1, delivery->asFloat("LATITUDE"), delivery->asFloat("LONGITUDE"));
  return static_cast<int>(roundWhole(miles));
}

std::string mileageZone(std::string_view custNum, int miles, RatingLookups& lookups) {
  std::string zone = "Z8";
  const engine::Cursor* customer = lookups.customer(custNum);
  if (!customer) return zone;
  // Counting down from 7 lets the last match win, which is the lowest zone whose limit reaches the
  // distance: with limits of 50 for zone 1 and 20 for zone 2, 30 miles gives Z1.
  for (int n = 7; n >= 1; --n)
    if (customer->asFloat("T_ZIP_Z_" + std::to_string(n)) >= miles) zone = "Z" + std::to_string(n);
  return zone;
}

}  // namespace vantrel::orders
