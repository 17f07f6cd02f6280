/*
 * Tests the key, search-order and name rules of customers and agents, the adds from a search box,
 * and the copy of a customer into an order. The pure rules are plain table-driven tests. The add
 * and order-copy tests run on the shared data-folder fixture: cursors come from the data module or
 * straight from the database, and stored rows are re-read through a cursor of their own, which
 * tells a posted record from one still pending. The fixture's teardown also fails a test that
 * leaves prompt faults or unused scripted answers.
 */
#include <gtest/gtest.h>

#include "parties/customer_into_order.h"
#include "parties/customer_record.h"
#include "parties/customer_search_rules.h"
#include "parties/parties_fixture.h"
#include "parties/party_keys.h"

namespace vantrel::parties {
namespace {

TEST(PartyKeysTest, TheFirstForbiddenCharacterInTheFixedOrderIsNamed) {
  struct Case {
    const char* key;
    std::optional<std::string> message;
  };
  // Each case expects the message for the forbidden character that comes first in the fixed list,
  // or nullopt; hyphen, dot and underscore are not in the list.
  const Case cases[] = {
      {"ACME01", std::nullopt},
      {"AC ME", "Customer Number cannot have blank character!"},
      {"A/B", "Customer Number cannot have character /"},
      {"A'B", "Customer Number cannot have character '"},
      {"A\\B", "Customer Number cannot have character \\"},
      // The blank is tested first, the tilde before the slash, whatever their places in the key.
      {"A/B C", "Customer Number cannot have blank character!"},
      {"A/B~", "Customer Number cannot have character ~"},
      {"A-B.C_D", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(forbiddenCharacterMessage(c.key, kCustomerWords), c.message) << c.key;
  // With the agent words only the leading key name of the message changes.
  EXPECT_EQ(forbiddenCharacterMessage("X+1", kAgentWords), "Agent Code cannot have character +");
}

TEST(PartyKeysTest, KeysArePaddedToEightAndLongerTextIsLeftAlone) {
  EXPECT_EQ(padKey("AB1"), "AB1     ");
  EXPECT_EQ(padKey(""), std::string(8, ' '));
  // Nine characters are past the width of eight, so the text comes back unchanged rather than cut.
  EXPECT_EQ(padKey("ABCDEFGHI"), "ABCDEFGHI");
}

TEST(CustomerSearchRulesTest, Option18ChoosesTheFirstSortOrder) {
  const struct {
    char option;
    const char* tag;
    const char* label;
  } cases[] = {{'N', "NAME", "Type Customer Name To Find"},
               {'P', "PHONE", "Type Phone# To Find"},
               {' ', "CUST_NUM", "Type Customer # to Find"},
               {'Y', "CUST_NUM", "Type Customer # to Find"}};
  // Any option other than 'N' or 'P', blank and 'Y' included, starts on the customer-number order.
  for (const auto& c : cases) {
    // customerSearchStart gives a position, cast here to index the list of orders.
    const SearchOrder& o = customerSearchOrders()[static_cast<size_t>(customerSearchStart(c.option))];
    EXPECT_STREQ(o.tag, c.tag) << c.option;
    EXPECT_STREQ(o.label, c.label) << c.option;
  }
}

TEST(CustomerNameTest, OnlyANameWithAnAmpersandIsRefused) {
  const struct {
    const char* name;
    bool allowed;
  } cases[] = {{"ACME FREIGHT", true}, {"", true},   {"O'BRIEN + SONS / CO. #2", true},
               {"AT&T", false},        {"&", false}, {"TOOL AND DIE &", false}};
  // Only the ampersand is refused, at any place in the name; quote, plus, slash and hash pass, and
  // so does an empty name.
  for (const auto& c : cases) EXPECT_EQ(customerNameAllowed(c.name), c.allowed) << c.name;
}

class AddPartyTest : public PartiesTest {};

TEST_F(AddPartyTest, ACustomerIsAddedPostedWithBillNameSameUnlessTheTextIsRefused) {
  addRow("CUSTOMER", {{"CUST_NUM", "ACME"}, {"NAME", "ACME FREIGHT"}});
  // The cursor is leased from the data module and released at the end of the test.
  engine::Cursor& customers = m_data->acquire("Customer", "CUST_NUM");
  const struct {
    const char* text;
    AddResult result;
    const char* message;
  } refused[] = {
      {"   ", AddResult::kRefusedText,
       "Cannot Add a blank Customer #. Please enter something in the search box."},
      {"NEW 1", AddResult::kRefusedText, "Customer Number cannot have blank character!"},
      {"NEW/1", AddResult::kRefusedText, "Customer Number cannot have character /"},
      {" ACME ", AddResult::kAlreadyExists, "Customer Already Exists! - Select a New Number"},
  };
  // Every refusal must show its message and leave `key` as it was; " ACME " trims to the seeded
  // number, so it is refused as taken, not for its blanks.
  for (const auto& c : refused) {
    std::string key = "untouched";
    EXPECT_EQ(addCustomer(customers, c.text, m_prompt, key), c.result) << c.text;
    EXPECT_EQ(m_prompt.last().text, c.message);
    EXPECT_EQ(key, "untouched");
  }
  // None of the refusals appended a record: only the seeded ACME row is counted.
  EXPECT_EQ(customers.recordCount(), 1u);

  std::string key;
  // The text trims to "NEW1", which comes back padded to eight while the field itself reads
  // "NEW1".
  EXPECT_EQ(addCustomer(customers, " NEW1 ", m_prompt, key), AddResult::kAdded);
  EXPECT_EQ(key, "NEW1    ");
  // kBrowse shows that the customer add posted the record, unlike the agent add below.
  EXPECT_EQ(customers.state(), engine::CursorState::kBrowse);
  EXPECT_EQ(customers.asString("CUST_NUM"), "NEW1");
  // Read by a cursor of its own, so BILL_NAME "SAME" is the stored value from the new-record rule,
  // not a pending one.
  auto row = stored("CUSTOMER", "CUST_NUM", "NEW1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->asString("BILL_NAME"), "SAME");
  m_data->release("Customer");
}

TEST_F(AddPartyTest, AnAddedAgentIsLeftInInsertAndItsCodeIsReturnedUnpadded) {
  addRow("AGENTS", {{"AIRPORT", "ORD"}, {"NAME", "CHICAGO CARTAGE"}});
  engine::Cursor& agents = m_data->acquire("Agents", "AIRPORT");
  std::string key;
  // "ORD" is already seeded, so the add is refused as existing.
  EXPECT_EQ(addAgent(agents, "ORD", m_prompt, key), AddResult::kAlreadyExists);
  EXPECT_EQ(m_prompt.last().text, "Agent Already Exists! - Select a New Number");
  EXPECT_EQ(addAgent(agents, "", m_prompt, key), AddResult::kRefusedText);
  EXPECT_EQ(m_prompt.last().text, "Cannot Add a blank Agent. Please enter something in the search box.");

  // The leading blank is trimmed and the code comes back as "AB1", with no padding.
  EXPECT_EQ(addAgent(agents, " AB1", m_prompt, key), AddResult::kAdded);
  EXPECT_EQ(key, "AB1");
  EXPECT_EQ(agents.state(), engine::CursorState::kInsert);
  // Still in insert mode, so a separate cursor cannot find the new code.
  EXPECT_FALSE(stored("AGENTS", "AIRPORT", "AB1"));
  // Cancelling the input window leaves no record.
  agents.cancel();
  EXPECT_FALSE(stored("AGENTS", "AIRPORT", "AB1"));
  m_data->release("Agents");
}

class CustomerIntoOrderTest : public PartiesTest {
 protected:
  // Seeds an agent and a customer whose copied fields all differ, with six special instructions
  // and six remarks, then starts an unposted order 1001 on a cursor of its own.
  void SetUp() override {
    PartiesTest::SetUp();
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"NAME", "CHICAGO CARTAGE"}, {"PHONE", "312-555-0100"}});
    Fields customer = {
        {"CUST_NUM", "ACME"},   {"NAME", "ACME FREIGHT"},  {"ATTENTION", "PAT LEE"}, {"ADDRESS", "1 MAIN ST"},
        {"ADDRESS2", "DOCK 4"}, {"CITY_ST", "CHICAGO"},    {"STATE", "IL"},          {"ZIP", "60601"},
        {"COUNTRY", "USA"},     {"PHONE", "312-555-0199"}, {"BILL_NAME", "ACME AP"}, {"BILL_OTHER", "JO"},
        {"BILL_STR", "9 LAKE"}, {"BILL_CITY", "EVANSTON"}, {"BILL_STATE", "IL"},     {"BILL_ZIP", "60201"},
        {"BILL_CTRY", "USA"},   {"CODE", "JDS"},           {"COMMODITY", "PARTS"},   {"SAT", "CHI"},
        {"DFLT_AGENT", "ORD"},  {"FUELCHRATE", 12.5}};
    for (int i = 1; i <= 6; ++i) {
      customer.emplace_back("SPECIAL_" + std::to_string(i), "S" + std::to_string(i));
      customer.emplace_back("REMARK_" + std::to_string(i), "R" + std::to_string(i));
    }
    addRow("CUSTOMER", customer);
    // m_customer stands on ACME, the record the copy reads.
    m_customer = stored("CUSTOMER", "CUST_NUM", "ACME");
    m_agents = m_db->open("AGENTS");
    m_order = m_db->open("HAWB");
    m_order->append();
    m_order->setString("ORDER_NUM", "1001");
  }

  std::unique_ptr<engine::Cursor> m_customer, m_agents, m_order;
};

TEST_F(CustomerIntoOrderTest, EachAnswerOfTheTypeQuestionFillsItsOwnBlock) {
  const struct {
    CustomerRole role;
    const char* inOut;
    const char* filledPrefix;  // address block that receives the customer, or nullptr
    const char* emptyPrefix;
    const char* agentNum;
  } cases[] = {{CustomerRole::kPickup, "P", "PIK_", "DEL_", "PUA_NUM"},
               {CustomerRole::kDelivery, "D", "DEL_", "PIK_", "DA_NUM"},
               {CustomerRole::kOther, "O", nullptr, "PIK_", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inOut);
    // Cancelling and appending again gives each case a blank order, so no block filled for an
    // earlier role shows up here.
    m_order->cancel();
    m_order->append();
    copyCustomerIntoOrder(*m_customer, *m_agents, *m_order, {c.role, false, false}, ' ');
    EXPECT_EQ(m_order->asString("IN_OUT_BND"), c.inOut);
    if (c.filledPrefix) {
      const std::string p = c.filledPrefix;
      EXPECT_EQ(m_order->asString(p + "NAME"), "ACME FREIGHT");
      EXPECT_EQ(m_order->asString(p + "CONTAC"), "PAT LEE");
      EXPECT_EQ(m_order->asString(p + "STREET"), "1 MAIN ST");
      EXPECT_EQ(m_order->asString(p + "OTHER"), "DOCK 4");
      EXPECT_EQ(m_order->asString(p + "CITY"), "CHICAGO");
      EXPECT_EQ(m_order->asString(p + "TELE"), "312-555-0199");
      EXPECT_EQ(m_order->asString(p + "STATE"), "IL");
      EXPECT_EQ(m_order->asString(p + "ZIP"), "60601");
      EXPECT_EQ(m_order->asString(p + "CTRY"), "USA");
      const std::string agent = c.agentNum;
      // The agent name prefix drops the "NUM" of the number field: "PUA_NUM" gives "PUA_",
      // "DA_NUM" gives "DA_".
      const std::string agentPrefix = agent.substr(0, agent.size() - 3);
      EXPECT_EQ(m_order->asString(agent), "ORD");
      EXPECT_EQ(m_order->asString(agentPrefix + "NAME"), "CHICAGO CARTAGE");
      EXPECT_EQ(m_order->asString(agentPrefix + "PHONE"), "312-555-0100");
    } else {
      // For kOther no address block and neither agent number is filled, though IN_OUT_BND still
      // gets "O".
      EXPECT_TRUE(m_order->isEmpty("DEL_NAME"));
      EXPECT_TRUE(m_order->isEmpty("PUA_NUM"));
      EXPECT_TRUE(m_order->isEmpty("DA_NUM"));
    }
    EXPECT_TRUE(m_order->isEmpty(std::string(c.emptyPrefix) + "NAME"));
    // Billing, sales code, contents and office go with every answer.
    EXPECT_EQ(m_order->asString("BILL_NAME"), "ACME AP");
    EXPECT_EQ(m_order->asString("BILL_OTH"), "JO");
    EXPECT_EQ(m_order->asString("BILL_STR"), "9 LAKE");
    EXPECT_EQ(m_order->asString("BILL_CITY"), "EVANSTON");
    EXPECT_EQ(m_order->asString("BILL_ZIP"), "60201");
    EXPECT_EQ(m_order->asString("CCN"), "JDS");
    EXPECT_EQ(m_order->asString("CONTENTS"), "PARTS");
    EXPECT_EQ(m_order->asString("SAT"), "CHI");
    // With both switches off, instructions and notes are not copied.
    EXPECT_TRUE(m_order->isEmpty("SPECIAL_IN"));
    EXPECT_TRUE(m_order->isEmpty("NOTETEXT"));
  }
}

TEST_F(CustomerIntoOrderTest, InstructionsNotesAndTheFuelLineFollowTheirSwitches) {
  // With both switches on, the six instructions are joined by single blanks but the notes stop at
  // the fifth; with FUELCHRATE 12.5 and basis ' ' the fuel line is set.
  copyCustomerIntoOrder(*m_customer, *m_agents, *m_order, {CustomerRole::kOther, true, true}, ' ');
  EXPECT_EQ(m_order->asString("SPECIAL_IN"), "S1 S2 S3 S4 S5 S6");
  EXPECT_EQ(m_order->asString("NOTETEXT"), "R1 R2 R3 R4 R5");  // the sixth note stays behind
  EXPECT_EQ(m_order->asString("DESC_MISC"), "FUEL");
  EXPECT_EQ(m_order->asString("SCALE_MISC"), "%");
  EXPECT_DOUBLE_EQ(m_order->asFloat("RATE_MISC"), 12.5);

  // No fuel rate: the line is set only when fuel is charged on the freight charge.
  auto customer = m_db->open("CUSTOMER");
  customer->setIndex("CUST_NUM");
  ASSERT_TRUE(customer->findKey({engine::Value("ACME")}));
  // A zero fuel rate and a default agent that AGENTS does not hold.
  customer->edit();
  customer->setFloat("FUELCHRATE", 0);
  customer->setString("DFLT_AGENT", "NONE");
  customer->post();
  // With a zero rate the fuel line appears only for basis 'F'; a blank basis leaves DESC_MISC
  // empty.
  for (char basis : {' ', 'F'}) {
    m_order->cancel();
    m_order->append();
    // The cursor that made the edit is the one passed as the customer.
    copyCustomerIntoOrder(*customer, *m_agents, *m_order, {CustomerRole::kPickup, false, false}, basis);
    EXPECT_EQ(m_order->isEmpty("DESC_MISC"), basis != 'F') << basis;
    EXPECT_TRUE(m_order->isEmpty("PUA_NUM")) << "an unknown default agent leaves the agent alone";
    EXPECT_EQ(m_order->asString("PIK_NAME"), "ACME FREIGHT");
  }
}

}  // namespace
}  // namespace vantrel::parties
