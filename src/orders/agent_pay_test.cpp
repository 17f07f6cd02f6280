// Agent percentage pay on the order in use.
#include "orders/agent_pay.h"

#include "orders/profit_recalc.h"
#include "orders/rating_fixture.h"

namespace vantrel::orders {
namespace {

// ORD pays 10 percent and LAX 35; NOPAY has no DRIV_PAY, and the expected message shows it is read
// as 0.
class AgentPayTest : public RatingTest {
 protected:
  void SetUp() override {
    RatingTest::SetUp();
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"DRIV_PAY", 10.0}});
    addRow("AGENTS", {{"AIRPORT", "LAX"}, {"DRIV_PAY", 35.0}});
    addRow("AGENTS", {{"AIRPORT", "NOPAY"}});
  }
};

TEST_F(AgentPayTest, PaysThePercentOfTheFreightOrSaysWhyNot) {
  struct Case {
    AgentRole role;
    const char* pickupAgent;
    const char* deliveryAgent;
    bool paid;
    double pickupCharge;
    double deliveryCharge;
    const char* message;
  } cases[] = {
      {AgentRole::kPickup, "ORD", "LAX", true, 25.05, 7.0, nullptr},
      {AgentRole::kDelivery, "ORD", "LAX", true, 3.0, 87.68, nullptr},  // 87.675 at four decimals
      {AgentRole::kPickup, "", "LAX", false, 3.0, 7.0, "No Pickup Agent selected."},
      {AgentRole::kDelivery, "ORD", "", false, 3.0, 7.0, "No Delivery Agent selected."},
      {AgentRole::kPickup, "NOPAY", "", false, 3.0, 7.0, "Fill in percent in agent input"},
      {AgentRole::kDelivery, "", "GONE", false, 3.0, 7.0, "Delivery agent GONE is not on file."},
  };
  RatingLookups lookups(*m_db);
  int n = 0;
  for (const Case& c : cases) {
    // A fresh order number per case keeps each case's stored row apart from the others.
    std::string orderNum = "P" + std::to_string(++n);
    SCOPED_TRACE(orderNum);
    m_prompt.clear();
    addOrder(orderNum, {{"PUA_NUM", c.pickupAgent},
                        {"DA_NUM", c.deliveryAgent},
                        {"WRATE_AF", 250.5},
                        {"PUA_CHARGE", 3.0},
                        {"DA_CHARGE", 7.0}});
    EXPECT_EQ(payAgentPercentage(*m_data, lookups, c.role), c.paid);
    // The cursor ends in browse both after posting and after every refusal.
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
    // Each refusal shows exactly one message; a payment shows none.
    EXPECT_EQ(m_prompt.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    auto stored = storedOrder(orderNum);
    EXPECT_DOUBLE_EQ(stored->asFloat("PUA_CHARGE"), c.pickupCharge);
    EXPECT_DOUBLE_EQ(stored->asFloat("DA_CHARGE"), c.deliveryCharge);
  }
}

TEST_F(AgentPayTest, TheNextRecalculationCarriesThePayIntoCostAndProfit) {
  // Pickup agent ORD at 10 percent of 400 gives a charge of 40.
  addOrder("P1", {{"PUA_NUM", "ORD"}, {"WRATE_AF", 400.0}, {"PROFIT", 400.0}});
  // The order is already in edit with an unposted note; the pay keeps that edit, and its post
  // stores the note with the charge.
  m_hawb->edit();
  m_hawb->setString("RNOTE_AF", "typed, not posted");
  RatingLookups lookups(*m_db);
  ASSERT_TRUE(payAgentPercentage(*m_data, lookups, AgentRole::kPickup));
  auto stored = storedOrder("P1");
  EXPECT_EQ(stored->asString("RNOTE_AF"), "typed, not posted");
  // Profit stays as it was until a recalculation runs.
  EXPECT_DOUBLE_EQ(stored->asFloat("PROFIT"), 400.0);
  ProfitRecalc(*m_data, {}).recalculate();
  stored = storedOrder("P1");
  EXPECT_DOUBLE_EQ(stored->asFloat("SHIP_COST"), 40.0);
  // The recalculation takes the 40 into SHIP_COST and leaves PROFIT at 400 - 40 = 360.
  EXPECT_DOUBLE_EQ(stored->asFloat("PROFIT"), 360.0);
}

}  // namespace
}  // namespace vantrel::orders
