// The pure rules under rating: rate-sheet formulas, tariff zones and the
// two roundings.
#include <gtest/gtest.h>

#include <cmath>

#include "orders/customer_tariff.h"
#include "orders/money_rounding.h"
#include "orders/rate_sheet.h"

namespace vantrel::orders {
namespace {

TEST(RateSheetCharge, EveryBasisWithAndWithoutItsMinimum) {
  // rate 2, 3 pieces, 50 lb, 10 miles
  const RateSheetInputs low{2.0, 3.0, 50.0, 10.0, 0.0};
  // A minimum of 5000 exceeds every computed charge, so each weight and mile basis returns it. FR
  // and FP keep their own charge because they return before the minimum applies.
  const RateSheetInputs high{2.0, 3.0, 50.0, 10.0, 5000.0};
  struct Case {
    const char* basis;
    double charge;
    double withMinimum;
  } cases[] = {
      {"FR", 2.0, 2.0},     {"FP", 6.0, 6.0},     {"WT", 100.0, 5000.0},  {"WH", 1.0, 5000.0},
      {"MI", 20.0, 5000.0}, {"MU", 60.0, 5000.0}, {"MW", 1000.0, 5000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.basis);
    ASSERT_TRUE(rateSheetCharge(c.basis, low));
    EXPECT_DOUBLE_EQ(*rateSheetCharge(c.basis, low), c.charge);
    EXPECT_DOUBLE_EQ(*rateSheetCharge(c.basis, high), c.withMinimum);
  }
  // Codes match exactly, so an empty code, lower case or a single letter gives nullopt even with a
  // minimum set.
  for (const char* other : {"", "UN", "PC", "wt", "W"}) EXPECT_FALSE(rateSheetCharge(other, high)) << other;
}

TEST(TariffZone, ZonesWholeNumbersAndEverythingElse) {
  struct Case {
    const char* scale;
    std::optional<int> zone;
  } cases[] = {
      {"Z1", 1},   {"Z8", 8},    {" Z3 ", 3}, {"7", 0},   {"12", 0}, {"-3", 0},
      {"Z9", {}},  {"Z0", {}},   {"z1", {}},  {"", {}},   {"M", {}}, {"RS", {}},
      {"MXR", {}}, {"MXWR", {}}, {"Z", {}},   {"7A", {}}, {"-", {}},
  };
  // The expected results are Z1 to Z8 giving their digit (blanks around are allowed), a plain or
  // negative whole number giving zone 0, and anything else giving no zone.
  for (const Case& c : cases) EXPECT_EQ(tariffZone(c.scale), c.zone) << "'" << c.scale << "'";
}

TEST(MoneyRounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    double whole;
  } wholes[] = {{82.47, 82}, {82.5, 82}, {83.5, 84}, {0.4, 0}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {-2.51, -3}};
  // Exact halves go to the even neighbour in both signs: 82.5 gives 82, 83.5 gives 84 and -2.5
  // gives -2.
  for (const Case& c : wholes) EXPECT_EQ(roundWhole(c.value), c.whole) << c.value;
  // Binary fractions whose scaled value is an exact half.
  EXPECT_DOUBLE_EQ(roundCurrency(0.03125), 0.0312);
  EXPECT_DOUBLE_EQ(roundCurrency(0.09375), 0.0938);
  EXPECT_DOUBLE_EQ(roundCurrency(-0.03125), -0.0312);
  // Floating residue, such as 0.1 + 0.2, must round away at four decimals.
  EXPECT_DOUBLE_EQ(roundCurrency(18.000000000001), 18.0);
  EXPECT_DOUBLE_EQ(roundCurrency(0.1 + 0.2), 0.3);
}

}  // namespace
}  // namespace vantrel::orders
