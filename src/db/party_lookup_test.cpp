// Finding the customer or agent an order names, and the address maps
// between customers, ship-to records and the order's blocks.

#include "db/party_lookup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "db/order_addresses.h"
#include "testing/data_folder_test.h"

namespace vantrel::db {
namespace {

class PartyLookupTest : public testing::DataFolderTest {};

// Agent "AB" must miss although "ABC" and "ABCD" exist. The empty code and the all-blank code miss
// before any seek.
TEST_F(PartyLookupTest, CodesCompareWholeWithBlanksAroundThemIgnored) {
  addRow("AGENTS", {{"AIRPORT", "ABC"}, {"NAME", "ABC CARTAGE"}});
  addRow("AGENTS", {{"AIRPORT", "ABCD"}, {"NAME", "ABCD EXPRESS"}});
  addRow("CUSTOMER", {{"CUST_NUM", "ACME"}, {"NAME", "ACME FREIGHT"}});
  auto agents = m_db->open("AGENTS");
  auto customers = m_db->open("CUSTOMER");
  struct Case {
    const char* code;
    const char* name;  // nullptr: not found
  };
  const Case agentCases[] = {
      {"ABC", "ABC CARTAGE"}, {"  ABCD ", "ABCD EXPRESS"}, {"AB", nullptr}, {"", nullptr}, {"   ", nullptr},
  };
  for (const Case& c : agentCases) {
    SCOPED_TRACE(c.code);
    // ASSERT stops the case on a wrong result, so NAME is never read from whatever record a failed
    // find left current.
    ASSERT_EQ(findAgent(*agents, c.code), c.name != nullptr);
    if (c.name) EXPECT_EQ(agents->asString("NAME"), c.name);
  }
  // Trailing blanks are trimmed, so "ACME    " finds ACME. "ACM" is a prefix of ACME and still
  // misses.
  EXPECT_TRUE(findCustomer(*customers, "ACME    "));
  EXPECT_EQ(customers->asString("NAME"), "ACME FREIGHT");
  EXPECT_FALSE(findCustomer(*customers, "ACM"));
}

TEST_F(PartyLookupTest, AShipToKeptFromABlockComesBackIntoTheOtherBlockUnchanged) {
  auto order = m_db->open("HAWB");
  order->append();
  const char* parts[] = {"NAME", "OTHER", "STREET", "CITY", "STATE", "ZIP", "CTRY", "TELE", "CONTAC"};
  // One letter each, so that it fits the narrowest field (STATE).
  auto valueOf = [&](size_t i) { return std::string(1, static_cast<char>('A' + i)); };
  for (size_t i = 0; i < std::size(parts); ++i)
    order->setString(blockField(AddressBlock::kPickup, parts[i]), valueOf(i));
  auto shipTo = m_db->open("SHIPTO");
  shipTo->append();
  copyBlockIntoShipTo(*order, AddressBlock::kPickup, *shipTo);
  copyShipToIntoOrder(*shipTo, *order, AddressBlock::kDelivery);
  for (size_t i = 0; i < std::size(parts); ++i) {
    EXPECT_EQ(order->asString(blockField(AddressBlock::kDelivery, parts[i])), valueOf(i)) << parts[i];
  }
  // NAME is index 0, so it carries "A" and lands in SHIP2_CO. CONTAC is index 8, so it carries "I"
  // and lands in SHIP2_NAME. The ship-to field names do not match the block's.
  EXPECT_EQ(shipTo->asString("SHIP2_CO"), "A");    // NAME
  EXPECT_EQ(shipTo->asString("SHIP2_NAME"), "I");  // CONTAC
  // Both appended records were never posted, and cancel drops them.
  order->cancel();
  shipTo->cancel();
}

TEST_F(PartyLookupTest, BillToTakesTheCustomersBillingFieldsUnderItsShortNames) {
  addRow("CUSTOMER", {{"CUST_NUM", "ACME"},
                      {"NAME", "ACME FREIGHT"},
                      {"BILL_NAME", "ACME AP"},
                      {"BILL_OTHER", "SUITE 4"},
                      {"BILL_STR", "1 MAIN ST"},
                      {"ADDRESS", "9 DOCK RD"}});
  auto customers = m_db->open("CUSTOMER");
  ASSERT_TRUE(findCustomer(*customers, "ACME"));
  auto order = m_db->open("HAWB");
  order->append();
  // The billing block takes the customer's BILL_* fields, so BILL_OTHER arrives in the order's
  // BILL_OTH. The pickup block takes the customer's own NAME and ADDRESS.
  copyCustomerAddress(*customers, *order, AddressBlock::kBilling);
  copyCustomerAddress(*customers, *order, AddressBlock::kPickup);
  EXPECT_EQ(order->asString("BILL_NAME"), "ACME AP");
  EXPECT_EQ(order->asString("BILL_OTH"), "SUITE 4");
  EXPECT_EQ(order->asString("BILL_STR"), "1 MAIN ST");
  EXPECT_EQ(order->asString("PIK_NAME"), "ACME FREIGHT");
  EXPECT_EQ(order->asString("PIK_STREET"), "9 DOCK RD");
  order->cancel();
}

}  // namespace
}  // namespace vantrel::db
