// Road distance between ZIP codes, the mileage zone of a customer, and the
// zone reset that applies them to the order in use.
#include "orders/road_distance.h"

#include <cmath>

#include "orders/rating_fixture.h"
#include "orders/zone_reset.h"

namespace vantrel::orders {
namespace {

using engine::Value;

// Rows with known coordinates and zone limits: the 1000x pair lies one degree of latitude apart,
// the 9000x pair lies on the equator 90 degrees apart, and the 2000x pair shares one spot.
class RoadDistanceTest : public RatingTest {
 protected:
  void SetUp() override {
    RatingTest::SetUp();
    addRow("ZIPCODE", {{"ZIP", "10001"}, {"LATITUDE", 40.0}, {"LONGITUDE", -75.0}});
    addRow("ZIPCODE", {{"ZIP", "10002"}, {"LATITUDE", 41.0}, {"LONGITUDE", -75.0}});
    addRow("ZIPCODE", {{"ZIP", "90001"}, {"LATITUDE", 0.0}, {"LONGITUDE", 0.0}});
    addRow("ZIPCODE", {{"ZIP", "90002"}, {"LATITUDE", 0.0}, {"LONGITUDE", 90.0}});
    // Two ZIPs on one spot whose cosine comes out a hair above 1.
    addRow("ZIPCODE", {{"ZIP", "20001"}, {"LATITUDE", 0.21029}, {"LONGITUDE", 12.5}});
    addRow("ZIPCODE", {{"ZIP", "20002"}, {"LATITUDE", 0.21029}, {"LONGITUDE", 12.5}});
    // ZONED's limits are 10, 20 … 70 for zones 1 to 7, so 69 miles reaches zone 7 but not zone 6;
    // the T_SAME_Z_n fields get the same values.
    Fields zoned = {{"CUST_NUM", "ZONED"}, {"T_LBL_Z_1", "S"}};
    for (int n = 1; n <= 7; ++n) {
      zoned.emplace_back("T_ZIP_Z_" + std::to_string(n), Value(10.0 * n));
      zoned.emplace_back("T_SAME_Z_" + std::to_string(n), Value(10.0 * n));
    }
    zoned.emplace_back("T_ZIP_Z_8", Value(1.0));  // never read
    addRow("CUSTOMER", zoned);
    addRow("CUSTOMER", {{"CUST_NUM", "NOLIMITS"}});
    // ODD's limits run out of order (50 for zone 1, 20 for zone 2), which shows that the scan
    // picks the lowest zone whose limit reaches the distance, not the first limit in distance
    // order.
    addRow("CUSTOMER", {{"CUST_NUM", "ODD"}, {"T_ZIP_Z_1", 50.0}, {"T_ZIP_Z_2", 20.0}});
  }
};

TEST_F(RoadDistanceTest, DistanceBetweenTheOrdersZipCodes) {
  struct Case {
    const char* pickup;
    const char* delivery;
    int miles;
  } cases[] = {
      {"10001", "10002", 69},                           // one degree of latitude: 69.09
      {"90001", "90002", 6218},                         // a quarter of the globe: 90 x 69.09 = 6218.1
      {"10001", "10001", 0},    {"20001", "20002", 0},  // cosine above 1 clamped, not "no angle"
      {"", "10002", 0},         {"10001", "", 0},
      {"10001", "99999", 0},    {"10001-1234", "10002", 0},  // the whole field is the key
  };
  RatingLookups lookups(*m_db);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pickup) + " -> " + c.delivery);
    // Each case gets a new order D1, D2 …, which addOrder leaves current on Hawb; that current
    // record is what roadDistance reads.
    addOrder("D" + std::to_string(++n), {{"PIK_ZIP", c.pickup}, {"DEL_ZIP", c.delivery}});
    EXPECT_EQ(roadDistance(*m_hawb, lookups), c.miles);
  }
}

TEST_F(RoadDistanceTest, IdenticalPointsAreNoDistanceNeverNoNumber) {
  // Tests 599 points, each against itself; ASSERT stops at the first failing latitude, so one bad
  // case does not flood the output.
  for (int i = 1; i < 600; ++i) {
    double latitude = i / 7.0;
    double miles = greatCircleMiles(latitude, -i / 3.0, latitude, -i / 3.0);
    ASSERT_LT(miles, 0.001) << latitude;  // a NaN fails this too
  }
  // Points on opposite sides of the equator give a cosine of -1, the other clamp bound, and a
  // distance of half the globe: 180 x 69.09 = 12436.2 miles.
  EXPECT_NEAR(greatCircleMiles(0, 0, 0, 180), 180 * kMilesPerDegree, 1e-9);
}

TEST_F(RoadDistanceTest, MileageZoneIsTheLowestZoneWhoseLimitReachesTheDistance) {
  struct Case {
    const char* customer;
    int miles;
    const char* zone;
  } cases[] = {
      {"ZONED", 0, "Z1"},  {"ZONED", 10, "Z1"},   {"ZONED", 11, "Z2"},   {"ZONED", 70, "Z7"},
      {"ZONED", 71, "Z8"}, {"NOLIMITS", 0, "Z1"}, {"NOLIMITS", 1, "Z8"}, {"ODD", 15, "Z1"},
      {"ODD", 30, "Z1"},   {"ODD", 51, "Z8"},     {"NOBODY", 0, "Z8"},   {"", 0, "Z8"},
  };
  // Limits are inclusive: for ZONED, 10 miles is Z1 and 11 is Z2. NOLIMITS reaches zone 1 only at
  // 0 miles, and an unknown or empty customer number gets Z8.
  RatingLookups lookups(*m_db);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.customer) + " " + std::to_string(c.miles));
    EXPECT_EQ(mileageZone(c.customer, c.miles, lookups), c.zone);
  }
}

// With the order at 69 miles and 100 lb, the expected figures follow from the requests: miles x
// rate is 69 x 2.0 = 138, and miles x weight x rate is 69 x 100 x 0.01 = 69. A cancelled request
// leaves the scale and rates as entered, while MILES is still written.
TEST_F(RoadDistanceTest, ZoneResetAppliesTheChoiceThenSetsTheMiles) {
  struct Case {
    const char* name;
    std::optional<ZoneReset> request;
    Fields expected;
  } cases[] = {
      {"customer tariff",
       ZoneReset{ZoneResetChoice::kCustomerTariff, 0},
       {{"SCALE_AF", "Z7"}, {"RTYPE_AF", "C"}, {"RATE_AF", 70.0}, {"WRATE_AF", 70.0}, {"CRG_WEIGHT", 100.0}}},
      {"miles x rate",
       ZoneReset{ZoneResetChoice::kMilesTimesRate, 2.0},
       {{"SCALE_AF", "MXR"},
        {"RTYPE_AF", "M"},
        {"RATE_AF", 138.0},
        {"WRATE_AF", 138.0},
        {"CRG_WEIGHT", 1.0},
        {"INV_AMT", 138.0}}},
      {"miles x weight x rate",
       ZoneReset{ZoneResetChoice::kMilesTimesWeightRate, 0.01},
       {{"SCALE_AF", "MXWR"},
        {"RTYPE_AF", "M"},
        {"RATE_AF", 69.0},
        {"WRATE_AF", 69.0},
        {"CRG_WEIGHT", 100.0}}},
      {"cancel", std::nullopt, {{"SCALE_AF", "Z2"}, {"RTYPE_AF", ""}, {"RATE_AF", 5.0}, {"WRATE_AF", 12.0}}},
  };
  ProfitRecalc recalc(*m_data, {});
  RatingLookups lookups(*m_db);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string orderNum = "Z" + std::to_string(++n);
    addOrder(orderNum, {{"CUST_NUM", "ZONED"},
                        {"PIK_ZIP", "10001"},
                        {"DEL_ZIP", "10002"},
                        {"SERV_REQU", "S"},
                        {"SCALE_AF", "Z2"},
                        {"RATE_AF", 5.0},
                        {"WRATE_AF", 12.0},
                        {"CRG_WEIGHT", 100.0}});
    // applyZoneReset returns the miles and leaves the order in edit mode; the test posts the order
    // and reads the stored row through a cursor of its own.
    EXPECT_EQ(applyZoneReset(recalc, lookups, c.request), 69);
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
    m_hawb->post();
    auto stored = storedOrder(orderNum);
    EXPECT_EQ(stored->asInteger("MILES"), 69);
    for (const auto& [field, value] : c.expected) {
      // Numbers are compared within 1e-9 and text is compared exactly.
      if (value.type() == Value::Type::kNumber)
        EXPECT_NEAR(stored->asFloat(field), value.number(), 1e-9) << field;
      else
        EXPECT_EQ(stored->asString(field), value.text()) << field;
    }
  }
  // No message was put to the user in any of the four cases.
  EXPECT_TRUE(m_prompt.records().empty());
}

}  // namespace
}  // namespace vantrel::orders
