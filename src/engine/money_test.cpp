// The rounding of amounts: decimal halves away from zero, the noise of
// arithmetic ignored, and the fast path agreeing with the decimal digits.
#include "engine/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace vantrel::engine {
namespace {

TEST(Money, RoundsHalvesAwayFromZeroOnTheDecimal) {
  struct Case {
    double amount;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      // binary values just below the half they stand for
      {262198.095, 2, "262198.10"},
      {1.005, 2, "1.01"},
      {2.675, 2, "2.68"},
      {-1.005, 2, "-1.01"},
      {-262198.095, 2, "-262198.10"},
      {1234567.125, 2, "1234567.13"},
      // arithmetic noise past the 15th digit: 0.31499999999999995 is 0.315
      {45 * 0.70 / 100, 2, "0.32"},
      {0.1 + 0.2, 2, "0.30"},
      {1.0049999999999, 2, "1.00"},
      // carries, zero and tiny amounts
      {9.995, 2, "10.00"},
      {99999.995, 2, "100000.00"},
      {0.005, 2, "0.01"},
      {0.0049, 2, "0.00"},
      {-0.004, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {1.23456789012e-10, 2, "0.00"},
      {0.0001, 4, "0.0001"},
      // whole numbers and tens or hundreds
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1250, -2, "1300"},
      {-1249.99, -2, "-1200"},
      {40, -2, "0"},
      // beyond the 15th digit the shortest text decides
      {12345678901234.445, 2, "12345678901234.45"},
      {1e20, 2, "100000000000000000000.00"},
      // more decimals than a double holds: no binary tail appears
      {1.1, 20, "1.10000000000000000000"},
      {-7, 3, "-7.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " to " + std::to_string(c.decimals));
    EXPECT_EQ(moneyText(c.amount, c.decimals), c.text);
    EXPECT_EQ(roundMoney(c.amount, c.decimals), std::strtod(c.text, nullptr));
    EXPECT_FALSE(std::signbit(roundMoney(c.amount, c.decimals)) && roundMoney(c.amount, c.decimals) == 0);
  }
}

TEST(Money, NumbersThatAreNotFiniteStayAsTheyAre) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(roundMoney(inf, 2), inf);
  EXPECT_TRUE(std::isnan(roundMoney(NAN, 2)));
  EXPECT_EQ(moneyText(-inf, 2), "-inf");
}

// units / 10^places in fixed notation, as integer arithmetic writes it.
std::string fixedText(bool negative, int64_t units, int places) {
  std::string digits = std::to_string(units);
  if (int(digits.size()) <= places) digits = std::string(size_t(places) + 1 - digits.size(), '0') + digits;
  const size_t whole = digits.size() - size_t(places);
  std::string text = places > 0 ? digits.substr(0, whole) + "." + digits.substr(whole) : digits;
  return negative && units != 0 ? "-" + text : text;
}

// Random decimals of up to 12 significant digits, read as a person types
// them, round as integer arithmetic on their digits says: the quick path on
// the binary value may only answer where the decimal would answer the same.
TEST(Money, AgreesWithIntegerArithmeticOnTypedAmounts) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    const int typed = 1 + int(random() % 6);   // decimals written
    const int wanted = int(random() % typed);  // decimals kept, fewer
    int64_t digits = int64_t(random() % 1000000000000);
    if (i % 4 == 0) digits = digits / 1000 * 1000 + 500;  // many exact halves
    const bool negative = i % 2 == 1;
    const std::string typedText = fixedText(negative, digits, typed);
    const double amount = std::strtod(typedText.c_str(), nullptr);

    int64_t unit = 1;
    for (int k = wanted; k < typed; ++k) unit *= 10;
    const int64_t units = digits / unit + (digits % unit * 2 >= unit ? 1 : 0);
    const std::string expected = fixedText(negative, units, wanted);
    ASSERT_EQ(moneyText(amount, wanted), expected) << typedText;
    ASSERT_EQ(roundMoney(amount, wanted), std::strtod(expected.c_str(), nullptr)) << typedText;
  }
}

}  // namespace
}  // namespace vantrel::engine
