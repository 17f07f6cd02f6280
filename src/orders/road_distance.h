// Road distance between the pickup and delivery ZIP codes of an order, by
// the great-circle distance of their coordinates in the ZIP table, and the
// mileage zone of a customer for a distance.
#pragma once

#include <string>
#include <string_view>

#include "engine/cursor.h"
#include "orders/rating_lookups.h"

namespace vantrel::orders {

inline constexpr double kMilesPerDegree = 69.09;

// Great-circle distance in miles between two points given in degrees,
// unrounded. The cosine of the angle is clamped to [-1, 1] before arccos:
// identical points can give a cosine a hair above 1 in floating point,
// which would otherwise be no angle at all.
double greatCircleMiles(double latitude1, double longitude1, double latitude2, double longitude2);

// Whole miles between the order's PIK_ZIP and DEL_ZIP (halves to even);
// 0 when either is empty or not in the ZIP table. A ZIP is looked up by
// the whole field: "12345-6789" is not "12345".
int roadDistance(const engine::Cursor& order, RatingLookups& lookups);

// "Z1".."Z8": the lowest zone n of 1..7 whose mileage limit T_ZIP_Z_n is at
// least the distance, "Z8" when none is (T_ZIP_Z_8 is not read) or the
// customer is not on file.
std::string mileageZone(std::string_view custNum, int miles, RatingLookups& lookups);

}  // namespace vantrel::orders
