// The order form's rules without the window: the lock rule as a decision,
// and the field rules run on a real data folder through the data module.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orders/new_order.h"
#include "orders/order_field_rules.h"
#include "orders/order_lock_rule.h"
#include "orders/rating_fixture.h"

namespace vantrel::orders {
namespace {

using engine::Value;

// One row of the lock table. It holds the eight inputs given to OrderLockFacts, by position, in
// this same order, plus the expected lock. The audit strings are raw marks, and the checks below
// treat only "C" or "c" as closing a section.
struct LockCase {
  const char* name;
  bool option14;
  bool invoiced;
  int level;
  bool signedOff;
  const char* pickupAudit;
  const char* deliveryAudit;
  const char* transferFromAudit;
  const char* transferToAudit;
  bool locked;
};

// Each row drives one decideOrderLock call and then checks the reason, the plain fields, the
// fields the lock leaves alone, the sign-off fields, the four audit sections and two button groups
// against rules derived from the row.
TEST(OrderLockRuleTest, LockedByInvoiceOptionOrLowLevelWithOpenSectionsStillEditableOnInvoicedOrders) {
  // Level 1 locks and level 2 does not, so 2 is the lowest editable level. The invoice option
  // locks only together with an invoiced order, as the first two rows show, each unlocked with one
  // of the two set.
  const LockCase cases[] = {
      {"invoiced, option off", false, true, 5, false, "", "", "", "", false},
      {"option on, not invoiced", true, false, 5, false, "", "", "", "", false},
      {"option on, invoiced", true, true, 5, false, "", "", "", "", true},
      {"level 0", false, false, 0, false, "", "", "", "", true},
      {"level 1", false, false, 1, false, "", "", "", "", true},
      {"level 2", false, false, 2, false, "", "", "", "", false},
      {"level 1, invoiced, option on", true, true, 1, false, "", "", "", "", true},
      {"signed off", true, true, 5, true, "", "", "", "", true},
      {"pickup agent audited", true, true, 5, false, "C", "", "", "", true},
      {"delivery agent audited, lower case", true, true, 5, false, "", "c", "", "", true},
      {"transfers audited", true, true, 5, false, "", "", "C", "C", true},
      {"other audit marks keep the section open", true, true, 5, false, "X", "P", "", "", true},
  };
  for (const LockCase& c : cases) {
    // All rows run inside one test, so the trace names the row that failed.
    SCOPED_TRACE(c.name);
    OrderLockFacts facts{c.option14,      c.invoiced,          c.level,          c.signedOff, c.pickupAudit,
                         c.deliveryAudit, c.transferFromAudit, c.transferToAudit};
    OrderLock lock = decideOrderLock(facts);
    EXPECT_EQ(lock.locked, c.locked);
    // The user level is the reason that holds whatever the order.
    EXPECT_EQ(lock.reason, !c.locked ? "" : c.level < 2 ? kLockedForUserLevelText : kLockedInvoicedText);

    // Fields with no special rule follow the lock directly: read-only when locked, editable
    // otherwise.
    FieldLock lockedOrOpen = c.locked ? FieldLock::kReadOnly : FieldLock::kEditable;
    for (const char* field : {"PIK_NAME", "WRATE_AF", "AIR_AWBNUM", "CCN_AMT", "STATUS", "SPECIAL_IN"}) {
      EXPECT_EQ(lock.field(field), lockedOrOpen) << field;
    }
    // A read-only user (levels 0 and 1) gets none of the openings.
    const bool readOnlyUser = c.level < 2;
    // For levels 2 and up these fields come back kKeep whether or not the order is locked, so the
    // lock decision does not change them.
    for (const char* field : {"CUST_NUM", "NOTETEXT", "airline2", "AIRLINE3"}) {
      EXPECT_EQ(lock.field(field), readOnlyUser ? FieldLock::kReadOnly : FieldLock::kKeep) << field;
    }
    // Sign-off fields reopen on a locked order: in "option on, invoiced" the order is locked, yet
    // SIGN_* come back editable. Once signed off, they are kKeep instead.
    FieldLock signOff = readOnlyUser  ? FieldLock::kReadOnly
                        : c.signedOff ? FieldLock::kKeep
                                      : FieldLock::kEditable;
    for (const char* field : {"SIGN_DATE", "SIGN_TIME", "SIGN_BY"})
      EXPECT_EQ(lock.field(field), signOff) << field;

    // An agent or transfer section: its audit mark, the fields that mark governs and its search
    // button.
    struct Section {
      const char* audit;
      std::vector<const char*> fields;
      OrderFormButton search;
    };
    const Section sections[] = {
        {c.pickupAudit,
         {"PUA_AUD", "PUA_CHARGE", "PUA_NUM", "PUA_NAME", "PUA_PHONE"},
         OrderFormButton::kPickupAgentSearch},
        {c.deliveryAudit,
         {"DA_AUD", "DA_CHARGE", "DA_NUM", "DA_NAME", "DA_PHONE"},
         OrderFormButton::kDeliveryAgentSearch},
        {c.transferFromAudit,
         {"TRANSF_AUD", "TRANS_CHRF", "TRANS_FROM"},
         OrderFormButton::kTransferFromSearch},
        {c.transferToAudit, {"TRANST_AUD", "TRANS_CHRG", "TRANS_TO"}, OrderFormButton::kTransferToSearch},
    };
    for (const Section& s : sections) {
      // Marks such as "X" or "P" leave a section open, and a read-only user closes every section
      // whatever the marks say.
      bool closed = std::string(s.audit) == "C" || std::string(s.audit) == "c" || readOnlyUser;
      for (const char* field : s.fields) {
        // Open sections stay editable even on a locked order. In "delivery agent audited, lower
        // case" the delivery fields are read-only while the pickup fields stay editable.
        EXPECT_EQ(lock.field(field), closed ? lockedOrOpen : FieldLock::kEditable) << field;
      }
      // The search is disabled only when the section is closed and the order locked. For a level-1
      // user, both hold.
      EXPECT_EQ(lock.buttonEnabled(s.search), !closed || !c.locked);
    }
    // The PUA_PRO and DA_PRO boxes are not part of the reopened sections.
    EXPECT_EQ(lock.field("PUA_PRO"), lockedOrOpen);

    // These buttons stay enabled in every row, including for read-only users and on invoiced
    // orders.
    for (OrderFormButton b :
         {OrderFormButton::kSelect, OrderFormButton::kClose, OrderFormButton::kRecalculate,
          OrderFormButton::kDimensions, OrderFormButton::kMoreCharges, OrderFormButton::kOrderNotes,
          OrderFormButton::kMwbInput, OrderFormButton::kPickupAgentNotes,
          OrderFormButton::kDeliveryAgentNotes, OrderFormButton::kInternational, OrderFormButton::kPoDetails,
          OrderFormButton::kPartNumbers}) {
      EXPECT_TRUE(lock.buttonEnabled(b)) << static_cast<int>(b);
    }
    // These buttons are enabled exactly when the order is not locked.
    for (OrderFormButton b :
         {OrderFormButton::kPickupCustomer, OrderFormButton::kDeliveryCustomer,
          OrderFormButton::kBillCustomer, OrderFormButton::kPickupMap, OrderFormButton::kDeliveryMap,
          OrderFormButton::kRoute, OrderFormButton::kImageLink, OrderFormButton::kMasterCarrierSearch,
          OrderFormButton::kPickupAgentPay, OrderFormButton::kDeliveryAgentPay, OrderFormButton::kRateDetails,
          OrderFormButton::kMiles, OrderFormButton::kRateSheet, OrderFormButton::kPallets,
          OrderFormButton::kCarrierNotes, OrderFormButton::kMoreCarriers}) {
      EXPECT_EQ(lock.buttonEnabled(b), !c.locked) << static_cast<int>(b);
    }
  }
}

// Adds row-building and counting helpers on top of RatingTest, whose m_db, m_hawb, addRow and
// addOrder the tests use.
class OrderFieldRulesTest : public RatingTest {
 protected:
  void addZip(const char* zip, const char* city, const char* state) {
    addRow("ZIPCODE", {{"ZIP", zip}, {"CITY", city}, {"STATE", state}});
  }

  // A LOOKUP row of type "U" pairing a status code with its meaning, which is where
  // statusCodeForMeaning finds codes.
  void addStatus(const char* value, const char* meaning) {
    addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", value}, {"MEANING", meaning}});
  }

  // Counts rows by walking a cursor of its own from first to eof, so the cursors under test do not
  // move. An empty filter counts the whole table.
  size_t rowCount(const char* table, const std::string& filter = {}) {
    auto c = m_db->open(table);
    if (!filter.empty()) c->setFilter(filter);
    size_t n = 0;
    for (c->first(); !c->eof(); c->next()) ++n;
    return n;
  }
};

TEST_F(OrderFieldRulesTest, OrderLockFactsComeFromTheOrder) {
  addOrder("A1", {{"INV_NUMC", "INV7"}, {"SIGN_BY", "JONES"}, {"PUA_AUD", "C"}, {"TRANST_AUD", "c"}});
  // The invoice option is on and the user level is 3, so the facts come from the order's invoice
  // number, sign-off name and audit marks.
  OrderLockFacts facts = orderLockFacts(*m_hawb, true, 3);
  EXPECT_TRUE(facts.invoiced);
  EXPECT_TRUE(facts.signedOff);
  EXPECT_EQ(facts.userLevel, 3);
  OrderLock lock = decideOrderLock(facts);
  // The lock comes from the option plus the invoice. Level 3 keeps the sections and sign-off from
  // the read-only treatment.
  EXPECT_TRUE(lock.locked);
  // PUA_AUD "C" and TRANST_AUD "c" close their sections, DA_AUD is empty so the delivery agent
  // stays editable, and the sign-off name already present gives kKeep.
  EXPECT_EQ(lock.field("PUA_NUM"), FieldLock::kReadOnly);
  EXPECT_EQ(lock.field("TRANS_TO"), FieldLock::kReadOnly);
  EXPECT_EQ(lock.field("DA_NUM"), FieldLock::kEditable);
  EXPECT_EQ(lock.field("SIGN_BY"), FieldLock::kKeep);
}

TEST_F(OrderFieldRulesTest, ZipFillSetsCityStateAndCountryAndSaysWhereTheFocusGoes) {
  addZip("00901", "SAN JUAN", "PR");
  addZip("00801", "ST THOMAS", "VI");
  addZip("09012", "APO", "AE");
  addZip("10001", "NEW YORK", "NY");

  // The expected state, city and country after the fill, plus the field that focus should move to,
  // or nullopt when no focus is given.
  struct Case {
    const char* name;
    AddressBlock block;
    const char* zip;
    const char* cityBefore;
    bool inserting;
    const char* state;  // expected afterwards
    const char* city;
    const char* country;
    std::optional<std::string> focus;
  };
  // The trace "10001-4455" matches 10001 by its first five characters. A city already typed stops
  // the fill and keeps focus on the city. An unknown ZIP sends focus to the city. For AE the
  // country stays empty and focus goes to the country field. For PR and VI the country equals the
  // state.
  const Case cases[] = {
      {"Puerto Rico", AddressBlock::kDelivery, "00901", "", false, "PR", "SAN JUAN", "PR", "DEL_TELE"},
      {"Virgin Islands", AddressBlock::kPickup, "00801", "", false, "VI", "ST THOMAS", "VI", "PIK_TELE"},
      {"military post leaves the country", AddressBlock::kDelivery, "09012", "", false, "AE", "APO", "",
       "DEL_CTRY"},
      {"bill-to goes on to the PO number", AddressBlock::kBilling, "10001", "", false, "NY", "NEW YORK",
       "USA", "PO_NUM"},
      {"first five characters", AddressBlock::kPickup, "10001-4455", "", false, "NY", "NEW YORK", "USA",
       "PIK_TELE"},
      {"city already filled", AddressBlock::kDelivery, "10001", "Brooklyn", false, "", "Brooklyn", "",
       "DEL_CITY"},
      {"ZIP not on file", AddressBlock::kPickup, "99999", "", false, "", "", "", "PIK_CITY"},
      {"new order being inserted", AddressBlock::kDelivery, "00901", "", true, "", "", "", std::nullopt},
  };
  // One ZIPCODE cursor serves every case.
  auto zips = m_db->open("ZIPCODE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An appended order in insert mode gets no fill and no focus.
    if (c.inserting) {
      m_hawb->append();
      m_hawb->setString("ORDER_NUM", "NEW1");
    } else {
      // Every other case edits a freshly added Z1.
      addOrder("Z1", {});
      ASSERT_TRUE(m_hawb->tryEdit());
    }
    m_hawb->setString(blockField(c.block, "ZIP"), c.zip);
    m_hawb->setString(blockField(c.block, "CITY"), c.cityBefore);

    EXPECT_EQ(fillFromZip(*m_hawb, *zips, c.block), c.focus);
    EXPECT_EQ(m_hawb->asString(blockField(c.block, "STATE")), c.state);
    EXPECT_EQ(m_hawb->asString(blockField(c.block, "CITY")), c.city);
    EXPECT_EQ(m_hawb->asString(blockField(c.block, "CTRY")), c.country);
    // Cancelling drops the fill, and deleting Z1 lets the next case add an order of the same
    // number again.
    m_hawb->cancel();
    if (!c.inserting) m_hawb->deleteRecord();
  }
}

TEST_F(OrderFieldRulesTest, SignOffSetsDeliveredAndUndoingItRestoresTheStatusBefore) {
  addStatus("OE", "Order Entry");
  addStatus("DL", "Delivered");
  // The delivered code is looked up by its meaning in LOOKUP rather than written in, and here it
  // resolves to "DL".
  std::string delivered = statusCodeForMeaning(*m_db, kDeliveredMeaning);
  ASSERT_EQ(delivered, "DL");

  addOrder("S1", {{"STATUS", "PU"}, {"SIGN_DATE", engine::Date::today()}, {"SIGN_TIME", "10:15"}});
  // A single SignOff serves the whole test because it carries the status it will go back to from
  // one apply to the next.
  SignOff signOff;
  // Date and time alone are no sign-off.
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kNone);
  EXPECT_EQ(m_hawb->asString("STATUS"), "PU");

  ASSERT_TRUE(m_hawb->tryEdit());
  m_hawb->setString("SIGN_BY", "R SMITH");
  // Once name, date and time are all present, the status becomes "DL" and "PU" is kept as the
  // status to restore.
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kDelivered);
  EXPECT_EQ(m_hawb->asString("STATUS"), "DL");
  // Leaving the name again must not take "Delivered" as the status to go back to.
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kNone);
  m_hawb->post();

  // Browsing: undoing puts the order into edit mode itself.
  ASSERT_TRUE(m_hawb->tryEdit());
  m_hawb->setString("SIGN_TIME", "");
  m_hawb->post();
  // The order was posted, so apply runs while browsing. It restores "PU" and leaves the cursor in
  // edit for the window to post.
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kRestored);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
  EXPECT_EQ(m_hawb->asString("STATUS"), "PU");
  EXPECT_FALSE(signOff.active());
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kNone);
  m_hawb->post();
  EXPECT_EQ(storedOrder("S1")->asString("STATUS"), "PU");

  // Signing an order whose status was changed by hand after a sign-off
  // sets "Delivered" again but still goes back to the first status.
  m_hawb->edit();
  m_hawb->setString("SIGN_TIME", "11:00");
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kDelivered);
  m_hawb->setString("STATUS", "IT");
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kDelivered);
  EXPECT_EQ(m_hawb->asString("STATUS"), "DL");
  m_hawb->clear("SIGN_DATE");
  EXPECT_EQ(signOff.apply(*m_hawb, delivered), SignOff::Change::kRestored);
  EXPECT_EQ(m_hawb->asString("STATUS"), "PU");
  // Cancel discards the second round, so the stored status stays "PU".
  m_hawb->cancel();
}

TEST_F(OrderFieldRulesTest, MasterNumberChangeComparesAndLooksUpTheWholeNumber) {
  // Two masters that share their first 13 characters.
  const std::string longMaster = "1234567890123-LONG-MASTER-0030";
  // Thirty characters keep the long master distinct from the short one, which equals its first 13
  // characters.
  ASSERT_EQ(longMaster.size(), 30u);
  const std::string shortMaster = "1234567890123";
  // M1 has detail lines on both masters and M2 only on the long one, so the counts below show
  // which line moved.
  for (const std::string& master : {longMaster, shortMaster}) addRow("MASTERWB", {{"AIR_AWBNUM", master}});
  addRow("MSTDTLWB", {{"AIR_AWBNUM", longMaster}, {"ORDER_NUM", "M1"}});
  addRow("MSTDTLWB", {{"AIR_AWBNUM", longMaster}, {"ORDER_NUM", "M2"}});
  addRow("MSTDTLWB", {{"AIR_AWBNUM", shortMaster}, {"ORDER_NUM", "M1"}});
  addOrder("M0", {});
  addOrder("M1", {{"AIR_AWBNUM", longMaster},
                  {"AIRLINE", "UA"},
                  {"FLIGHTNO", "UA100"},
                  {"AIR_TRUCK", "UNITED"},
                  {"AIR_AUD", "P"},
                  {"AIR_CHARGE", 120.5},
                  {"AIR_RATE", 12.0},
                  {"AIR_CONSOL", "Y"},
                  {"AIR_COMPUT", true},
                  {"CARR_TYPE", "AIR"}});
  addOrder("M2", {});
  ASSERT_TRUE(gotoOrder("M1"));
  auto& masters = m_data->acquire("MasterWb");
  auto& details = m_data->acquire("MstDtlWb");
  // Counts the detail lines of one master by an exact match on the full number.
  auto linesOf = [&](const std::string& master) {
    return rowCount("MSTDTLWB", "AIR_AWBNUM = '" + master + "'");
  };

  // A number changed after its 13th character is a change.
  ASSERT_TRUE(m_hawb->tryEdit());
  // The new number differs from the old only in its last character, far past the shared first 13.
  m_hawb->setString("AIR_AWBNUM", shortMaster + "-LONG-MASTER-0031");
  // After a move the order is posted back to browse, stays on M1 with the ORDER_NUM index, and
  // M1's line leaves the long master.
  EXPECT_EQ(masterNumberLeft(*m_hawb, masters, details, longMaster), MasterNumberChange::kMoved);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "M1");
  EXPECT_EQ(m_hawb->index(), "ORDER_NUM");
  EXPECT_EQ(linesOf(longMaster), 1u);  // M2 stays on it
  EXPECT_EQ(linesOf(shortMaster), 1u);
  EXPECT_EQ(storedOrder("M1")->asString("AIR_AWBNUM"), shortMaster + "-LONG-MASTER-0031");

  // The same number is no change.
  EXPECT_EQ(masterNumberLeft(*m_hawb, masters, details, shortMaster + "-LONG-MASTER-0031"),
            MasterNumberChange::kUnchanged);

  // Emptied: off the old master and the carrier-1 fields cleared.
  addRow("MASTERWB", {{"AIR_AWBNUM", shortMaster + "-LONG-MASTER-0031"}});
  addRow("MSTDTLWB", {{"AIR_AWBNUM", shortMaster + "-LONG-MASTER-0031"}, {"ORDER_NUM", "M1"}});
  ASSERT_TRUE(gotoOrder("M1"));
  ASSERT_TRUE(m_hawb->tryEdit());
  // Clearing takes M1 off that master, leaves the short master's line alone, empties the carrier-1
  // fields, sets AIR_COMPUT false and keeps CARR_TYPE.
  m_hawb->clear("AIR_AWBNUM");
  EXPECT_EQ(masterNumberLeft(*m_hawb, masters, details, shortMaster + "-LONG-MASTER-0031"),
            MasterNumberChange::kCleared);
  EXPECT_EQ(linesOf(shortMaster + "-LONG-MASTER-0031"), 0u);
  EXPECT_EQ(linesOf(shortMaster), 1u);
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "M1");
  auto stored = storedOrder("M1");
  for (const char* field : {"AIR_TRUCK", "AIR_AWBNUM", "AIR_AUD", "AIR_CHARGE", "AIR_RATE", "AIR_CONSOL",
                            "AIRLINE", "FLIGHTNO"}) {
    EXPECT_TRUE(stored->isEmpty(field)) << field;
  }
  EXPECT_FALSE(stored->asBool("AIR_COMPUT"));
  EXPECT_EQ(stored->asString("CARR_TYPE"), "AIR");
  // Released in the reverse order of acquisition.
  m_data->release("MstDtlWb");
  m_data->release("MasterWb");
}

TEST_F(OrderFieldRulesTest, ShipToCaptureOffersUnknownNamesOfTheCustomer) {
  addRow("SHIPTO", {{"CUST_NUM", "ACME"}, {"SHIP2_CO", "Harbor Freight Dock"}});
  addRow("SHIPTO", {{"CUST_NUM", "OTHER"}, {"SHIP2_CO", "Gulf Terminal"}});
  // The delivery name belongs to another customer's ship-to, while the pickup name is ACME's own
  // in upper case.
  addOrder("T1", {{"CUST_NUM", "ACME"},
                  {"DEL_NAME", "Gulf Terminal"},
                  {"DEL_OTHER", "Door 4"},
                  {"DEL_STREET", "1 Pier Rd"},
                  {"DEL_CITY", "MOBILE"},
                  {"DEL_STATE", "AL"},
                  {"DEL_ZIP", "36602"},
                  {"DEL_CTRY", "USA"},
                  {"DEL_CONTAC", "Kim"},
                  {"DEL_TELE", "251-555-0100"},
                  {"PIK_NAME", "HARBOR FREIGHT DOCK"}});

  struct Case {
    const char* name;
    bool option;
    AddressBlock block;
    std::optional<ui::Button> answer;
    ShipToCapture outcome;
    size_t acmeRows;
  };
  // The cases run in order against the same T1 and the same SHIPTO table, so the "added" row's
  // count of 2 includes the row that case creates.
  const Case cases[] = {
      {"option off", false, AddressBlock::kDelivery, std::nullopt, ShipToCapture::kNotAsked, 1},
      {"known in another case", true, AddressBlock::kPickup, std::nullopt, ShipToCapture::kKnown, 1},
      {"another customer's address does not count; declined", true, AddressBlock::kDelivery, ui::Button::kNo,
       ShipToCapture::kDeclined, 1},
      {"added", true, AddressBlock::kDelivery, ui::Button::kYes, ShipToCapture::kAdded, 2},
  };
  auto& shipTo = m_data->acquire("tblShipTo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An answer is queued only when a question is expected, and the record count shows that
    // exactly one question was asked.
    m_prompt.clear();
    if (c.answer) m_prompt.answer(*c.answer);
    OrderOptions options;
    options.shipToDatabase = c.option;
    EXPECT_EQ(captureShipTo(*m_hawb, shipTo, m_prompt, c.block, options), c.outcome);
    EXPECT_EQ(m_prompt.records().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(m_prompt.last().text, kAddShipToQuestion);
    }
    EXPECT_EQ(rowCount("SHIPTO", "CUST_NUM = 'ACME'"), c.acmeRows);
    // After captureShipTo, the shared ship-to cursor is left without a filter.
    EXPECT_TRUE(shipTo.filter().empty());
  }
  m_data->release("tblShipTo");

  // The added row copies the delivery block into the SHIP2_ fields following this mapping.
  auto added = m_db->open("SHIPTO");
  ASSERT_TRUE(added->locate({"CUST_NUM", "SHIP2_CO"}, {Value("ACME"), Value("Gulf Terminal")}));
  const std::pair<const char*, const char*> expected[] = {
      {"SHIP2_OTH", "Door 4"}, {"SHIP2_ADDR", "1 Pier Rd"},   {"SHIP2_CITY", "MOBILE"},
      {"SHIP2_ST", "AL"},      {"SHIP2_ZIP", "36602"},        {"SHIP2_CNTY", "USA"},
      {"SHIP2_NAME", "Kim"},   {"SHIP2_PHON", "251-555-0100"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(added->asString(field), value) << field;
}

TEST_F(OrderFieldRulesTest, AgentNumberFillsNameAndPhoneWhenOnFile) {
  addRow("AGENTS", {{"AIRPORT", "ORD01"}, {"NAME", "Windy City Cartage"}, {"PHONE", "312-555-0101"}});
  // A hand-typed pickup name and a placeholder delivery phone make an untouched field easy to see.
  addOrder("G1", {{"PUA_NAME", "typed by hand"}, {"DA_PHONE", "000"}});
  auto& agents = m_data->acquire("Agents");

  struct Case {
    const char* name;
    AgentRole role;
    const char* code;
    bool editing;
    bool filled;
    const char* nameField;
    const char* expectedName;
  };
  const Case cases[] = {
      {"pickup agent on file", AgentRole::kPickup, "ORD01", true, true, "PUA_NAME", "Windy City Cartage"},
      {"delivery agent on file", AgentRole::kDelivery, "ORD01", true, true, "DA_NAME", "Windy City Cartage"},
      {"not on file changes nothing", AgentRole::kPickup, "NOPE", true, false, "PUA_NAME", "typed by hand"},
      {"blank code", AgentRole::kDelivery, "", true, false, "DA_NAME", ""},
      {"not editing", AgentRole::kPickup, "ORD01", false, false, "PUA_NAME", "typed by hand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_hawb->tryEdit());
    m_hawb->setString(c.role == AgentRole::kPickup ? "PUA_NUM" : "DA_NUM", c.code);
    // Posting leaves the cursor browsing, and fillAgentFromCode then fills nothing even for a code
    // on file.
    if (!c.editing) m_hawb->post();
    EXPECT_EQ(fillAgentFromCode(*m_hawb, agents, c.role), c.filled);
    EXPECT_EQ(m_hawb->asString(c.nameField), c.expectedName);
    if (c.filled) {
      EXPECT_EQ(m_hawb->asString(c.role == AgentRole::kPickup ? "PUA_PHONE" : "DA_PHONE"), "312-555-0101");
    }
    // Any edit left open is cancelled, so the next case starts from the stored order.
    if (m_hawb->state() != engine::CursorState::kBrowse) m_hawb->cancel();
  }
  m_data->release("Agents");
}

TEST_F(OrderFieldRulesTest, StatusChangeStampsTheChainOfCustodyOrAsksForTheNotice) {
  addRow("CUSTOMER", {{"CUST_NUM", "MAIL"}, {"EMAIL", "ops@example.com"}});
  addRow("CUSTOMER", {{"CUST_NUM", "NOMAIL"}});

  struct Case {
    const char* name;
    bool custody;
    char mail;
    const char* customer;
    const char* sendEmail;
    const char* remembered;
    StatusChangeAction action;
  };
  // Custody stamps PU when the remembered status differs, and a match falls through to the notice.
  // With mail 'S' a notice goes out unless SEND_EMAIL already holds the current status. Customers
  // without EMAIL, and mail ' ', get nothing.
  const Case cases[] = {
      {"custody table, changed", true, 'S', "MAIL", "", "OE", StatusChangeAction::kCustodyStamped},
      {"custody table, unchanged falls to the notice", true, 'S', "MAIL", "", "PU",
       StatusChangeAction::kNotifyCustomer},
      {"notice by mail", false, 'Y', "MAIL", "OE", "OE", StatusChangeAction::kNotifyCustomer},
      {"notice already sent for this status", false, 'S', "MAIL", "PU", "OE", StatusChangeAction::kNothing},
      {"customer without e-mail", false, 'S', "NOMAIL", "", "OE", StatusChangeAction::kNothing},
      {"mail not set up", false, ' ', "MAIL", "", "OE", StatusChangeAction::kNothing},
  };
  auto& customers = m_data->acquire("Customer");
  auto& custody = m_data->acquire("tblCoC");
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A distinct order per case keeps one case's COC stamps out of another's count.
    std::string orderNum = "C" + std::to_string(++order);
    addOrder(orderNum, {{"STATUS", "PU"}, {"CUST_NUM", c.customer}, {"SEND_EMAIL", c.sendEmail}});
    OrderOptions options;
    options.chainOfCustody = c.custody;
    options.emailNotification = c.mail;
    EXPECT_EQ(statusChanged(*m_hawb, customers, custody, options, c.remembered), c.action);
    size_t stamps = rowCount("COC", "ORDER_NUM = '" + orderNum + "' AND STAT_CODE = 'PU'");
    EXPECT_EQ(stamps, c.action == StatusChangeAction::kCustodyStamped ? 1u : 0u);
  }
  m_data->release("tblCoC");
  m_data->release("Customer");
}

TEST_F(OrderFieldRulesTest, CustomerFlagFindsDeadbeatInTheRemarkInAnyCase) {
  addRow("CUSTOMER", {{"CUST_NUM", "BAD"}, {"REMARKCODE", "slow payer - deadbeat since 2024"}});
  addRow("CUSTOMER", {{"CUST_NUM", "GOOD"}, {"REMARKCODE", "pays on time"}});
  auto& customers = m_data->acquire("Customer");
  // "GONE" is not on file and the last customer number is empty; neither is flagged.
  const std::pair<const char*, bool> cases[] = {{"BAD", true}, {"GOOD", false}, {"GONE", false}, {"", false}};
  for (const auto& [customer, flagged] : cases) {
    addOrder(std::string("F") + customer, {{"CUST_NUM", customer}});
    EXPECT_EQ(customerFlagged(*m_hawb, customers), flagged) << customer;
  }
  m_data->release("Customer");
}

}  // namespace
}  // namespace vantrel::orders
