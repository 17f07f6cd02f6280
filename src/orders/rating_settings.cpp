/*
 * Reads the company row into RatingSettings. Single-character flags come from 1-based positions of
 * the ID option string, the fuel basis from the first character of FUEL_SCON, and the rates and
 * dim factors directly from their fields.
 */
#include "orders/rating_settings.h"

#include <string>

#include "db/option_string.h"

namespace vantrel::orders {
namespace {

// Position N of the option string; a short string reads blank past its end.
char option(const std::string& id, int position) {
  // Position 3 reads id[2] and needs a size of at least 3; a shorter string gives a blank.
  return static_cast<size_t>(position) <= id.size() ? id[static_cast<size_t>(position - 1)] : ' ';
}

}  // namespace

RatingSettings readRatingSettings(const engine::Cursor& company) {
  RatingSettings s;
  std::string id = company.asString("ID");
  s.commissionBasis = option(id, db::kOptCommissionBasis);
  s.lockInvoiced = option(id, db::kOptLockInvoiced) == 'Y';
  s.ratePerPound = option(id, db::kOptRatingUnit) == 'L';
  s.loginScreen = option(id, db::kOptLoginScreen) == 'Y';
  std::string fuel = company.asString("FUEL_SCON");
  s.fuelBasis = fuel.empty() ? ' ' : fuel.front();
  s.valuationRate = company.asFloat("VAL_RATE");
  s.airTax = company.asFloat("AIR_TAX");
  s.domesticDimFactor = static_cast<int>(company.asInteger("CO_DIM"));
  s.internationalDimFactor = static_cast<int>(company.asInteger("CO_DIMI"));
  return s;
}

}  // namespace vantrel::orders
