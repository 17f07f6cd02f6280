// Label rules: type names, the count, the Forward Air bar code text, the
// Code 39 check and the laser sheet pattern.
#include "documents/shipping_labels.h"

#include <gtest/gtest.h>

namespace vantrel::documents {
namespace {

TEST(ShippingLabels, TypesAreListedSortedAndFoundWithoutRegardToCase) {
  std::vector<std::string> names;
  for (const auto& info : labelTypes()) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Custom", "Dot Matrix", "Forward Air", "Generic", "Laser",
                                             "Spanish", "Thermal Printer"}));
  EXPECT_EQ(labelTypeInfo(kDefaultLabelType).name, std::string("Generic"));
  EXPECT_EQ(labelTypeNamed("thermal printer"), LabelType::kThermal);
  EXPECT_EQ(labelTypeNamed(" FORWARD AIR "), LabelType::kForwardAir);
  EXPECT_EQ(labelTypeNamed("Thermal"), std::nullopt);
  EXPECT_EQ(labelTypeNamed(""), std::nullopt);
}

TEST(ShippingLabels, CountIsNormalised) {
  const struct {
    const char* text;
    int count;
  } cases[] = {
      {"3", 3},
      {" 12 ", 12},
      {"0", 1},
      {"", 1},
      {"abc", 1},
      {"2x", 1},
      {"-4", 1},
      {"1.5", 1},
      {"32767", 32767},
      {"40000", kMaxLabelCount},
      {"99999999999999999999", kMaxLabelCount},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseLabelCount(c.text), c.count) << '"' << c.text << '"';
}

TEST(ShippingLabels, ForwardAirBarcodeText) {
  EXPECT_EQ(forwardAirBarcodeText("SFO", "12345678", 1), "SFO4721234567800001");
  // A short waybill is padded with a blank to eight characters.
  EXPECT_EQ(forwardAirBarcodeText("LAX", "9876543", 12), "LAX4729876543 00012");
  // Only the first eight characters of a long waybill count; the origin field's trailing blanks do not.
  EXPECT_EQ(forwardAirBarcodeText("ORD  ", "123-45678901", 7), "ORD472123-456700007");
  EXPECT_EQ(forwardAirBarcodeText("SFO", "12345678", 1234), "SFO47212345678001234");
}

TEST(ShippingLabels, Code39CheckNamesTheFirstCharacterItCannotCarry) {
  EXPECT_EQ(code39Problem("SFO4721234567800001"), "");
  EXPECT_EQ(code39Problem("A-1. $/+% Z"), "");
  const struct {
    const char* text;
    const char* named;
  } bad[] = {{"ab12", "'a'"}, {"1001*", "'*'"}, {"10#01", "'#'"}, {"10_0", "'_'"}, {"1\t2", "code 9"}};
  for (const auto& c : bad) {
    std::string message = code39Problem(c.text);
    EXPECT_NE(message.find(std::string("no character ") + c.named), std::string::npos) << message;
  }
}

TEST(ShippingLabels, LaserPositionsRepeatEveryThreeRows) {
  LaserPositions ticked{true, false, false, true, false, false};  // top left, middle right
  std::string printed;
  for (int sequence = 1; sequence <= 6; ++sequence)
    for (int column = 0; column < 2; ++column)
      printed += laserPositionPrints(ticked, sequence, column) ? 'X' : '.';
  EXPECT_EQ(printed,
            "X..X.."
            "X..X..");  // two sheets: row 1 left, row 2 right
  EXPECT_TRUE(laserPositionPrints(kDefaultLaserPositions, 1, 0));
  EXPECT_FALSE(laserPositionPrints(kDefaultLaserPositions, 1, 1));
}

}  // namespace
}  // namespace vantrel::documents
