// The carrier audit rule without a window: when it applies, which carriers
// it freezes, and which order fields count as a carrier's boxes.
#include "orders/carrier_audit_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::orders {
namespace {

TEST(CarrierAuditRuleTest, AppliesOnlyWithTheOptionOnALockedOrder) {
  struct Case {
    bool option;
    bool locked;
    const char* air2;
    const char* air3;
    std::optional<CarrierAuditLocks> expected;
  };
  // Without the option or an order lock there is no rule. Under the rule, "C", "c" and "C " count
  // as complete, while "", " ", "X", "CC" and "D" do not.
  const Case cases[] = {
      {false, true, "C", "C", std::nullopt},
      {true, false, "C", "C", std::nullopt},
      {true, true, "C", "", CarrierAuditLocks{true, false}},
      {true, true, "c", "X", CarrierAuditLocks{true, false}},
      {true, true, " ", "c", CarrierAuditLocks{false, true}},
      {true, true, "C ", "C", CarrierAuditLocks{true, true}},
      {true, true, "", "", CarrierAuditLocks{false, false}},
      {true, true, "CC", "D", CarrierAuditLocks{false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option ? "option " : "no option ") + (c.locked ? "locked " : "open ") + "'" +
                 c.air2 + "' '" + c.air3 + "'");
    auto locks = carrierAuditLocks(c.option, c.locked, c.air2, c.air3);
    ASSERT_EQ(locks.has_value(), c.expected.has_value());
    if (!locks) continue;
    EXPECT_EQ(locks->carrier2, c.expected->carrier2);
    EXPECT_EQ(locks->carrier3, c.expected->carrier3);
  }
}

TEST(CarrierAuditRuleTest, TellsEachFieldItsCarrier) {
  // Case is ignored. AIRLINE and AIRLINE4 give 0, AIR2 lacks the underscore and suffix, AIR1 and
  // AIR6 are out of range, and FAIR2_X does not start with AIR.
  const std::pair<const char*, int> cases[] = {
      {"AIRLINE2", 2},   {"airline3", 3}, {"AIR2_SERV", 2}, {"Air3_Charg", 3}, {"AIR4_AUD", 4},
      {"AIR5_TRUCK", 5}, {"AIRLINE", 0},  {"AIRLINE4", 0},  {"AIR_AUD", 0},    {"AIR1_AUD", 0},
      {"AIR6_AUD", 0},   {"AIR2", 0},     {"FAIR2_X", 0},   {"", 0},
  };
  for (auto [field, carrier] : cases) EXPECT_EQ(additionalCarrierOf(field), carrier) << field;

  // Locks follow only the carrier flag that is set: carrier 3's and carrier 4's fields stay open.
  CarrierAuditLocks onlyTwo{true, false};
  EXPECT_TRUE(onlyTwo.locks("AIRLINE2"));
  EXPECT_TRUE(onlyTwo.locks("AIR2_AUD"));
  EXPECT_FALSE(onlyTwo.locks("AIR3_CHARG"));
  EXPECT_FALSE(onlyTwo.locks("AIR4_CHARG"));
  CarrierAuditLocks both{true, true};
  // Even with both locks set, a carrier 5 field stays open.
  EXPECT_FALSE(both.locks("AIR5_AUD"));
}

}  // namespace
}  // namespace vantrel::orders
