// The company settings that rating and profit recalculation read: a few
// option string positions and the rating values of the COMPANY record,
// held as plain values so that the rules need neither the application
// library nor a COMPANY cursor of their own.
#pragma once

#include "engine/cursor.h"

namespace vantrel::orders {

struct RatingSettings {
  char commissionBasis = ' ';  // option 9: ' ' air tariff + commission, 'A' air + profit, 'P' billed + profit
  bool lockInvoiced = false;   // option 14 "Y": invoiced orders keep their charges
  bool ratePerPound = false;   // option 17 "L": rates per lb, otherwise per 100 lb
  bool loginScreen = false;    // option 27 "Y": the editing user is stamped on the order
  char fuelBasis = ' ';        // FUEL_SCON: 'F' freight only; anything else total charges
  double valuationRate = 0;    // VAL_RATE, percent of the declared value
  double airTax = 0;           // AIR_TAX, percent added to the carrier-1 charge
  int domesticDimFactor = 194;       // CO_DIM
  int internationalDimFactor = 166;  // CO_DIMI
};

// Reads the current record of a COMPANY cursor.
RatingSettings readRatingSettings(const engine::Cursor& company);

}  // namespace vantrel::orders
