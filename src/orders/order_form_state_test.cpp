// The order form's button states, field-exit routing and the questions its
// buttons settle, without the window.

#include "orders/order_form_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/rating_fixture.h"

namespace vantrel::orders {
namespace {

using B = OrderFormButton;

TEST(OrderFormStateTest, ButtonUsableByWiringLockEditModeAndOrderFlags) {
  // A default OrderLock is the open one.
  OrderLock open;
  // Option on, invoiced and level 5 give an invoiced lock, while level 1 gives the read-only
  // user's lock.
  OrderLock invoiced = decideOrderLock({true, true, 5, false, "", "", "", ""});
  OrderLock readOnlyUser = decideOrderLock({false, false, 1, false, "", "", "", ""});
  // The base order has a record, typing starts edit, every flag is off and nothing is closed by an
  // audit.
  OrderButtonFacts order{true, true, false, false, false, {}};
  OrderButtonFacts noOrder{};
  OrderButtonFacts explicitEdit = order;
  explicitEdit.editAllowed = false;
  OrderButtonFacts flagged = order;
  flagged.international = flagged.partNumbers = flagged.poDetails = true;
  OrderButtonFacts audited = order;
  // This is what orderButtonFacts would build from a closed pickup audit.
  audited.closedByAudit = {B::kPickupAgentSearch, B::kPickupAgentNotes};

  struct Case {
    const char* name;
    B button;
    bool wired;
    const OrderLock& lock;
    const OrderButtonFacts& facts;
    bool usable;
  };
  // On the invoiced lock, the pickup customer is vetoed by the lock. Recalculate passes because
  // the lock keeps it. The pickup agent search passes because no audit closed its section.
  const Case cases[] = {
      {"recalculate on an order", B::kRecalculate, true, open, order, true},
      {"an action not wired in this run", B::kPallets, false, open, order, false},
      {"no order: close still works", B::kClose, true, open, noOrder, true},
      {"no order: select still works", B::kSelect, true, open, noOrder, true},
      {"no order: recalculate does not", B::kRecalculate, true, open, noOrder, false},
      {"F2 not pressed: recalculate waits for it", B::kRecalculate, true, open, explicitEdit, false},
      {"F2 not pressed: the rate sheet only shows", B::kRateSheet, true, open, explicitEdit, true},
      {"international data of a domestic order", B::kInternational, true, open, order, false},
      {"international data of an international order", B::kInternational, true, open, flagged, true},
      {"part numbers without RMA", B::kPartNumbers, true, open, order, false},
      {"part numbers with RMA", B::kPartNumbers, true, open, flagged, true},
      {"PO details without EDI POs", B::kPoDetails, true, open, order, false},
      {"PO details with EDI POs", B::kPoDetails, true, open, flagged, true},
      {"pickup agent search of an audited section", B::kPickupAgentSearch, true, open, audited, false},
      {"delivery agent search beside it stays", B::kDeliveryAgentSearch, true, open, audited, true},
      {"invoiced and locked: pickup customer", B::kPickupCustomer, true, invoiced, order, false},
      {"invoiced and locked: recalculate shows the figures", B::kRecalculate, true, invoiced, order, true},
      {"invoiced and locked: open agent section search", B::kPickupAgentSearch, true, invoiced, order, true},
      {"read-only user: agent search", B::kPickupAgentSearch, true, readOnlyUser, order, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orderButtonUsable(c.button, c.wired, c.lock, c.facts), c.usable) << c.name;
  }
}

TEST(OrderFormStateTest, LeavingAFieldRunsItsOneRuleAndSaysWhetherItPrices) {
  struct Case {
    const char* field;
    FieldExitRule rule;
    AddressBlock block;
    AgentRole role;
    bool prices;
  };
  const FieldExitRule none = FieldExitRule::kNone;
  // Lower-case names route the same way. CNF_WEIGHT and wrate_af only price, and PIK_NAME triggers
  // nothing.
  const Case cases[] = {
      {"PIK_ZIP", FieldExitRule::kZipFill, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"del_zip", FieldExitRule::kZipFill, AddressBlock::kDelivery, AgentRole::kPickup, false},
      {"BILL_ZIP", FieldExitRule::kZipFill, AddressBlock::kBilling, AgentRole::kPickup, false},
      {"PIK_CONTAC", FieldExitRule::kShipToCapture, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"DEL_CONTAC", FieldExitRule::kShipToCapture, AddressBlock::kDelivery, AgentRole::kPickup, false},
      {"PUA_NUM", FieldExitRule::kAgentFill, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"DA_NUM", FieldExitRule::kAgentFill, AddressBlock::kPickup, AgentRole::kDelivery, false},
      {"TRANS_TO", FieldExitRule::kTransferNames, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"SIGN_BY", FieldExitRule::kSignOff, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"AIR_AWBNUM", FieldExitRule::kMasterNumber, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"DA_AUD", FieldExitRule::kAuditSection, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"CARR_TYPE", FieldExitRule::kCarrierCaptions, AddressBlock::kPickup, AgentRole::kPickup, false},
      {"CNF_WEIGHT", none, AddressBlock::kPickup, AgentRole::kPickup, true},
      {"wrate_af", none, AddressBlock::kPickup, AgentRole::kPickup, true},
      {"PIK_NAME", none, AddressBlock::kPickup, AgentRole::kPickup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    FieldExit exit = fieldExit(c.field);
    EXPECT_EQ(exit.rule, c.rule);
    EXPECT_EQ(exit.prices, c.prices);
    // Block and role are checked only for the rules that use them.
    if (c.rule == FieldExitRule::kZipFill || c.rule == FieldExitRule::kShipToCapture) {
      EXPECT_EQ(exit.block, c.block);
    }
    if (c.rule == FieldExitRule::kAgentFill) {
      EXPECT_EQ(exit.role, c.role);
    }
  }
}

class OrderFormQuestionsTest : public RatingTest {};

TEST_F(OrderFormQuestionsTest, ButtonFactsComeFromTheOrderAndItsAudits) {
  // "T" reads as true. PUA_AUD "c" closes the pickup section, while TRANST_AUD "X" leaves the
  // transfer-to section open.
  addOrder("F1", {{"INTERNATL", "T"}, {"RMA", "T"}, {"PUA_AUD", "c"}, {"TRANST_AUD", "X"}});
  OrderButtonFacts facts = orderButtonFacts(*m_hawb, false);
  EXPECT_TRUE(facts.hasOrder);
  EXPECT_FALSE(facts.editAllowed);
  EXPECT_TRUE(facts.international);
  EXPECT_TRUE(facts.partNumbers);
  EXPECT_FALSE(facts.poDetails);
  EXPECT_EQ(facts.closedByAudit, (std::vector<B>{B::kPickupAgentSearch, B::kPickupAgentNotes}));
}

TEST_F(OrderFormQuestionsTest, MasterWaybillInputNeedsAMasterNumber) {
  addOrder("M1", {});
  EXPECT_FALSE(masterNumberGiven(*m_hawb, m_prompt));
  // A blank master number produces exactly one warning, and a filled number adds no further text.
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kMasterBlankText});
  addOrder("M2", {{"AIR_AWBNUM", "020-12345675"}});
  EXPECT_TRUE(masterNumberGiven(*m_hawb, m_prompt));
  EXPECT_EQ(m_prompt.texts().size(), 1u);
}

TEST_F(OrderFormQuestionsTest, DimensionsOfAnOrderWithoutThemAskWhetherItIsInternational) {
  // The company factor is 166 and each order starts at 194, so the stored factor shows whether the
  // company value was copied.
  setCompany({{"CO_DIMI", "166"}});
  struct Case {
    const char* name;
    const char* dim1;
    ui::Button answer;
    bool editGranted;
    InternationalAnswer result;
    bool international;
  };
  const Case cases[] = {
      {"dimensions already there", "10", ui::Button::kYes, true, InternationalAnswer::kNotAsked, false},
      {"answered no", "", ui::Button::kNo, true, InternationalAnswer::kDomestic, false},
      {"answered yes", "", ui::Button::kYes, true, InternationalAnswer::kInternational, true},
      {"yes, but another desktop holds it", "", ui::Button::kYes, false, InternationalAnswer::kEditRefused,
       false},
  };
  auto company = m_db->open("COMPANY");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string number = "D" + std::to_string(++n);
    addOrder(number, {{"DIM_1", c.dim1}, {"DIM_FACTOR", "194"}});
    const bool asks = c.result != InternationalAnswer::kNotAsked;
    // An answer is queued only when a question is expected, so answersLeft of 0 proves the
    // question was asked exactly then.
    if (asks) m_prompt.answer(c.answer);
    bool editAsked = false;
    // Stands in for the window's edit step: it records the call and fails without touching the
    // cursor when editGranted is false.
    auto beginEdit = [&] {
      editAsked = true;
      return c.editGranted && m_hawb->tryEdit();
    };
    EXPECT_EQ(askInternational(*m_hawb, *company, m_prompt, beginEdit), c.result);
    EXPECT_EQ(m_prompt.answersLeft(), 0u);
    EXPECT_EQ(editAsked, c.answer == ui::Button::kYes && asks);
    // Any edit that askInternational started is posted so that storedOrder sees its result.
    if (m_hawb->state() != engine::CursorState::kBrowse) m_hawb->post();
    auto stored = storedOrder(number);
    EXPECT_EQ(stored->asBool("INTERNATL"), c.international);
    EXPECT_EQ(stored->asFloat("DIM_FACTOR"), c.international ? 166 : 194);
  }
}

}  // namespace
}  // namespace vantrel::orders
