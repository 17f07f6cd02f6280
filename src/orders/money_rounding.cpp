/*
 * Builds halves-to-even rounding on std::round; currency rounding scales by 10 000 first, so the
 * even rule applies at the fourth decimal.
 */
#include "orders/money_rounding.h"

#include <cmath>

namespace vantrel::orders {

double roundWhole(double value) {
  double whole = std::round(value);  // halves away from zero
  if (std::fabs(value - std::trunc(value)) == 0.5) whole = 2.0 * std::round(value / 2.0);
  return whole;
}

double roundCurrency(double value) { return roundWhole(value * 10000.0) / 10000.0; }

}  // namespace vantrel::orders
