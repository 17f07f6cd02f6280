// The renumbering and deletion utilities on a real folder: their checks in
// order with their messages, what each rewrites or deletes and what it
// leaves, and that a row another user holds stops them before any write.
#include <gtest/gtest.h>

#include <map>

#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "db/key_renumbering.h"
#include "db/order_deletion.h"
#include "db/order_renumbering.h"
#include "db/part_renumbering.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::db {
namespace {

using engine::Value;
using Fields = std::map<std::string, Value>;
using Texts = std::vector<std::string>;

// Each test gets a fresh temporary folder with every table created and opened through
// openDataFolder. It also gets a scripted prompt that records each message shown and plays back
// queued button answers.
class RenumberingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingTables(m_dir.path());
    m_db = openDataFolder(m_dir.path());
  }

  // The row is posted at once. Its record number is returned because the part tests pass it as the
  // chosen part.
  uint32_t add(const std::string& table, const Fields& fields) {
    auto c = m_db->open(table);
    c->append();
    for (const auto& [name, value] : fields) c->setValue(name, value);
    c->post();
    return c->recordNumber();
  }

  // Values of one field over the live records of a table where another
  // field holds `key` (all records when key is empty).
  Texts values(const std::string& table, const std::string& field, const std::string& whereField = "",
               const std::string& key = "") {
    auto c = m_db->open(table);
    Texts out;
    // Rows come back in record order. Expected lists therefore follow the order in which rows were
    // added, and a renumbered row keeps its place.
    for (c->first(); !c->eof(); c->next())
      if (whereField.empty() || c->asString(whereField) == key) out.push_back(c->asString(field));
    return out;
  }

  size_t count(const std::string& table, const std::string& field, const std::string& key) {
    // Counts the rows whose field equals key by filtering on that same field.
    return values(table, field, field, key).size();
  }

  // An order with one row in every detail table and a line on master `awb`.
  void addOrderWithDetails(const std::string& number, const std::string& awb,
                           const std::string& date = "01/15/2019") {
    // Every order belongs to customer C1. Only an order with a master number gets a MSTDTLWB line,
    // so detailCounts gives MSTDTLWB=0 for one without.
    add("HAWB", {{"ORDER_NUM", number}, {"AIR_AWBNUM", awb}, {"ORDER_DATE", date}, {"CUST_NUM", "C1"}});
    for (const char* table : {"NOTES", "DIMS", "INTERNAT", "RMA", "PO_DTL", "COC"})
      add(table, {{"ORDER_NUM", number}});
    if (!awb.empty()) add("MSTDTLWB", {{"AIR_AWBNUM", awb}, {"ORDER_NUM", number}});
  }

  Texts detailCounts(const std::string& number) {
    Texts out;
    // The fixed table order makes the result comparable as one list. An order just added with a
    // master gives "NOTES=1" through "MSTDTLWB=1".
    for (const char* table : {"NOTES", "DIMS", "INTERNAT", "RMA", "PO_DTL", "COC", "MSTDTLWB"})
      out.push_back(std::string(table) + "=" + std::to_string(count(table, "ORDER_NUM", number)));
    return out;
  }

  ::vantrel::testing::TempFolder m_dir;
  std::unique_ptr<engine::Database> m_db;
  ui::ScriptedPrompt m_prompt;
};

// Each case fails exactly one check, listed in the order the checks run: old number blank, too
// long, or missing; then new number blank, too long, or taken. " 100 " is trimmed and found, and
// renumbering 100 to itself counts as taken.
TEST_F(RenumberingTest, OrderNumberChecksRunInOrderAndNeverCutALongNumber) {
  for (const char* n : {"100", "150", "1234567890"}) add("HAWB", {{"ORDER_NUM", n}});
  add("NOTES", {{"ORDER_NUM", "100"}});
  struct Case {
    const char* oldText;
    const char* newText;
    const char* message;
  };
  const Case cases[] = {
      {"", "200", "Old Order Number Cannot Be Empty"},
      {"1234567890X", "200", "Order Number 1234567890X Is Longer Than 10 Characters!"},
      {"999", "200", "Order Number 999 Does Not Exist!"},
      {" 100 ", "  ", "New Order Number Cannot Be Empty"},
      {"100", "1500000000X", "Order Number 1500000000X Is Longer Than 10 Characters!"},
      {"100", "150", "Order Number 150 Already Exist!"},
      {"100", "100", "Order Number 100 Already Exist!"},
  };
  for (const Case& c : cases) {
    m_prompt.clear();
    // changeOrderNumber and copyOrder refuse with the same messages. copyOrder first asks whether
    // to copy the master number, so its message list starts with that question, answered Yes.
    EXPECT_FALSE(changeOrderNumber(*m_db, m_prompt, c.oldText, c.newText));
    EXPECT_EQ(m_prompt.texts(), Texts{c.message}) << c.oldText << " -> " << c.newText;
    m_prompt.clear();
    m_prompt.answer(ui::Button::kYes);
    EXPECT_FALSE(copyOrder(*m_db, m_prompt, c.oldText, c.newText));
    EXPECT_EQ(m_prompt.texts(), (Texts{"Copy Master WB #\"?", c.message}))
        << c.oldText << " -> " << c.newText;
  }
  // No case wrote anything: the three orders and the note are as they were added.
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), (Texts{"100", "150", "1234567890"}));
  EXPECT_EQ(values("NOTES", "ORDER_NUM"), Texts{"100"});
  EXPECT_TRUE(m_prompt.faults().empty());
}

// Order 100 has two notes and a line on AWB1. Order 101 has no master, and its own details must
// stay where they are.
TEST_F(RenumberingTest, ChangeOrderMovesEveryDetailButTheCustodyStamps) {
  addOrderWithDetails("100", "AWB1");
  add("NOTES", {{"ORDER_NUM", "100"}, {"CODE", "2"}});
  addOrderWithDetails("101", "");
  EXPECT_TRUE(changeOrderNumber(*m_db, m_prompt, "100", "200"));
  EXPECT_EQ(m_prompt.texts(), Texts{"Process Done!"});
  EXPECT_EQ(detailCounts("200"),
            (Texts{"NOTES=2", "DIMS=1", "INTERNAT=1", "RMA=1", "PO_DTL=1", "COC=0", "MSTDTLWB=1"}));
  EXPECT_EQ(detailCounts("100"),
            (Texts{"NOTES=0", "DIMS=0", "INTERNAT=0", "RMA=0", "PO_DTL=0", "COC=1", "MSTDTLWB=0"}));
  // The renumbered order keeps its record position, and 101's note is untouched.
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), (Texts{"200", "101"}));
  EXPECT_EQ(count("NOTES", "ORDER_NUM", "101"), 1u);
}

TEST_F(RenumberingTest, ChangeOrderWritesNothingWhileAnotherUserHoldsOneOfItsRows) {
  addOrderWithDetails("100", "AWB1");
  // A second Database on the same folder acts as another user.
  engine::Database other(m_dir.path());
  auto dims = other.open("DIMS");
  dims->first();
  // The only DIMS row, record 1, belongs to order 100, and the other user now holds it in edit.
  ASSERT_TRUE(dims->tryEdit());
  EXPECT_FALSE(changeOrderNumber(*m_db, m_prompt, "100", "200"));
  // The message names the held row. The counts show nothing moved, not even NOTES, which comes
  // before DIMS in the list, nor the HAWB row.
  EXPECT_EQ(m_prompt.texts(), Texts{orderInUseMessage("100", "record 1 of DIMS")});
  EXPECT_EQ(detailCounts("100"),
            (Texts{"NOTES=1", "DIMS=1", "INTERNAT=1", "RMA=1", "PO_DTL=1", "COC=1", "MSTDTLWB=1"}));
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), Texts{"100"});
  // Once the other user's edit is cancelled, the same change goes through.
  dims->cancel();
  EXPECT_TRUE(changeOrderNumber(*m_db, m_prompt, "100", "200"));
}

TEST_F(RenumberingTest, CopyOrderKeepsChargesAndAddressesAndClearsWhatTheCopyMustNotInherit) {
  // The source order carries every kind of field the copy treats differently. Customer, addresses
  // and rate are kept. Invoice, signature, and second and third carrier fields must come out
  // empty. The first carrier's fields depend on the master answer.
  add("HAWB", {{"ORDER_NUM", "100"},       {"CUST_NUM", "C1"},          {"PIK_NAME", "Acme"},
               {"DEL_NAME", "Zeta"},       {"WRATE_AF", 125.5},         {"INV_NUMC", "INV9"},
               {"INV_AMT", 130.0},         {"INV_DATE", "03/01/2024"},  {"INV_AMT_PD", 130.0},
               {"INV_PD_D", "03/20/2024"}, {"INV_PD_REF", "CHK 55"},    {"EXPORTED", true},
               {"SIGN_BY", "J DOE"},       {"SIGN_DATE", "03/02/2024"}, {"AIRLINE2", "UA"},
               {"AIR2_CHARG", 40.0},       {"AIRLINE3", "DL"},          {"AIR3_AWBN", "123"},
               {"AIRLINE", "AA"},          {"AIR_AWBNUM", "AWB1"},      {"AIR_CHARGE", 80.0},
               {"AIR_COMPUT", true}});
  add("INTERNAT", {{"ORDER_NUM", "100"}, {"DEL_CNTRY", "FRANCE"}});
  // Answering Yes copies into 200 and keeps the first carrier. Answering No copies into 300 and
  // clears it.
  for (bool withMaster : {true, false}) {
    const std::string number = withMaster ? "200" : "300";
    m_prompt.clear();
    m_prompt.answer(withMaster ? ui::Button::kYes : ui::Button::kNo);
    ASSERT_TRUE(copyOrder(*m_db, m_prompt, "100", number));
    EXPECT_EQ(m_prompt.texts(), (Texts{"Copy Master WB #\"?", "Process Done!"}));
    auto c = m_db->open("HAWB");
    ASSERT_TRUE(c->locate({"ORDER_NUM"}, {Value(number)}));
    for (const char* kept : {"CUST_NUM", "PIK_NAME", "DEL_NAME", "WRATE_AF"})
      EXPECT_FALSE(c->isEmpty(kept)) << kept;
    for (const char* cleared : {"INV_NUMC", "INV_AMT", "INV_DATE", "INV_AMT_PD", "INV_PD_D", "INV_PD_REF",
                                "SIGN_BY", "SIGN_DATE", "AIRLINE2", "AIR2_CHARG", "AIRLINE3", "AIR3_AWBN"})
      EXPECT_TRUE(c->isEmpty(cleared)) << cleared;
    // EXPORTED was true in the source and comes out false, not blank, in both copies.
    EXPECT_EQ(c->value("EXPORTED"), Value(false));
    for (const char* carrier : {"AIRLINE", "AIR_AWBNUM", "AIR_CHARGE"})
      EXPECT_EQ(c->isEmpty(carrier), !withMaster) << carrier;
    EXPECT_EQ(c->asBool("AIR_COMPUT"), withMaster);
    // The INTERNAT detail is copied under the new number with its content.
    EXPECT_EQ(values("INTERNAT", "DEL_CNTRY", "ORDER_NUM", number), Texts{"FRANCE"});
  }
  auto source = m_db->open("HAWB");
  ASSERT_TRUE(source->locate({"ORDER_NUM"}, {Value("100")}));
  // The source keeps its invoice data: the clearing applies to the copies only.
  EXPECT_EQ(source->asString("INV_PD_REF"), "CHK 55");
}

TEST_F(RenumberingTest, DeleteOrderTakesItsDetailsAndAMasterOnlyWhenItHeldNothingElse) {
  addOrderWithDetails("100", "ALONE");   // the only line of its master
  addOrderWithDetails("101", "SHARED");  // one of two lines
  addOrderWithDetails("102", "SHARED");
  // Order 103 names OTHERS but has no line on it. The line of 104, an order that does not exist,
  // keeps OTHERS from ever being emptied.
  add("HAWB", {{"ORDER_NUM", "103"}, {"AIR_AWBNUM", "OTHERS"}});  // names a master it has no line on
  add("MSTDTLWB", {{"AIR_AWBNUM", "OTHERS"}, {"ORDER_NUM", "104"}});
  for (const char* m : {"ALONE", "SHARED", "OTHERS"}) add("MASTERWB", {{"AIR_AWBNUM", m}});

  // Order 102 is not deleted, so its line keeps SHARED alive after 101's line goes.
  for (const char* number : {"100", "101", "103"}) {
    m_prompt.clear();
    EXPECT_TRUE(deleteOrder(*m_db, m_prompt, number, false)) << number;
    EXPECT_EQ(m_prompt.texts(), Texts{"DONE"});
    EXPECT_EQ(detailCounts(number),
              (Texts{"NOTES=0", "DIMS=0", "INTERNAT=0", "RMA=0", "PO_DTL=0", "COC=0", "MSTDTLWB=0"}));
  }
  // ALONE went with order 100, whose line was its only one. SHARED and OTHERS still hold lines.
  EXPECT_EQ(values("MASTERWB", "AIR_AWBNUM"), (Texts{"SHARED", "OTHERS"}));
  // Only the deleted orders' lines went. The line of 104 has no order and stays.
  EXPECT_EQ(values("MSTDTLWB", "ORDER_NUM"), (Texts{"102", "104"}));
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), Texts{"102"});
  EXPECT_EQ(detailCounts("102"),
            (Texts{"NOTES=1", "DIMS=1", "INTERNAT=1", "RMA=1", "PO_DTL=1", "COC=1", "MSTDTLWB=1"}));
}

TEST_F(RenumberingTest, DeleteOrderRefusals) {
  addOrderWithDetails("100", "");
  add("HAWB", {{"ORDER_NUM", "200"}, {"INV_NUMC", "INV7"}});
  EXPECT_FALSE(deleteOrder(*m_db, m_prompt, "999", false));
  EXPECT_FALSE(deleteOrder(*m_db, m_prompt, "", false));
  // "1000000000X" has 11 characters, one over the 10-character limit.
  EXPECT_FALSE(deleteOrder(*m_db, m_prompt, "1000000000X", false));
  // With true, an order carrying an invoice number is refused. With false, the same order is
  // deleted further down.
  EXPECT_FALSE(deleteOrder(*m_db, m_prompt, "200", true));
  {
    // The other user holds record 1 of HAWB, order 100, only until this block ends.
    engine::Database other(m_dir.path());
    auto order = other.open("HAWB");
    order->first();
    ASSERT_TRUE(order->tryEdit());
    EXPECT_FALSE(deleteOrder(*m_db, m_prompt, "100", false));
  }
  // There is one message per refusal, in call order. The empty number leaves two blanks after
  // "House Bill #".
  EXPECT_EQ(
      m_prompt.texts(),
      (Texts{"House Bill # 999 does not exist", "House Bill #  does not exist",
             "House Bill # 1000000000X is longer than 10 characters",
             "Waybill # 200 has been invoiced.  Invoice has to be deleted first by using Delete Invoice in "
             "Accounting Menu.",
             orderInUseMessage("100", "record 1 of HAWB")}));
  // Order 100's details all survive the refused attempt. MSTDTLWB is 0 only because the order was
  // added without a master.
  EXPECT_EQ(detailCounts("100"),
            (Texts{"NOTES=1", "DIMS=1", "INTERNAT=1", "RMA=1", "PO_DTL=1", "COC=1", "MSTDTLWB=0"}));
  // Without the built-in receivables an invoiced order may go.
  m_prompt.clear();
  EXPECT_TRUE(deleteOrder(*m_db, m_prompt, "200", false));
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), Texts{"100"});
}

TEST_F(RenumberingTest, DeleteOrdersOlderThanADateTakesTheirDetailsAndEmptiedMasters) {
  addOrderWithDetails("A", "M1", "03/01/2019");
  addOrderWithDetails("B", "M1", "06/01/2019");
  // B also holds a line on M2, so M2 still has C's line after B goes.
  add("MSTDTLWB", {{"AIR_AWBNUM", "M2"}, {"ORDER_NUM", "B"}});
  addOrderWithDetails("C", "M2", "02/01/2021");
  addOrderWithDetails("D", "", "");                                 // no date: kept
  addOrderWithDetails("E", "", "12/31/2019");                       // on the day: kept
  // The first A falls before the cutoff and goes. A later order also numbered A stays, and the
  // details numbered A stay with it, as the counts below show.
  add("HAWB", {{"ORDER_NUM", "A"}, {"ORDER_DATE", "05/05/2023"}});  // a newer order reusing A
  for (const char* m : {"M1", "M2"}) add("MASTERWB", {{"AIR_AWBNUM", m}});

  OrderDeletionCounts counts;
  // E, dated on the cutoff day, is kept. Only orders strictly before it go: the first A and B.
  EXPECT_TRUE(deleteOrdersBefore(*m_db, m_prompt, engine::Date::fromYmd(2019, 12, 31), &counts));
  EXPECT_EQ(m_prompt.texts(), Texts{"Process complete"});
  // The survivors are listed in record order, and the newer A was added last.
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), (Texts{"C", "D", "E", "A"}));
  EXPECT_EQ(detailCounts("B"),
            (Texts{"NOTES=0", "DIMS=0", "INTERNAT=0", "RMA=0", "PO_DTL=0", "COC=0", "MSTDTLWB=0"}));
  EXPECT_EQ(detailCounts("A"),
            (Texts{"NOTES=1", "DIMS=1", "INTERNAT=1", "RMA=1", "PO_DTL=1", "COC=1", "MSTDTLWB=1"}));
  EXPECT_EQ(values("MASTERWB", "AIR_AWBNUM"), (Texts{"M1", "M2"}));  // M1 keeps A's line, M2 C's
  EXPECT_EQ(counts.orders, 2u);
  // B had eight details: one in each of six tables, its M1 line and its extra M2 line. The first
  // A's details stay because the newer A still uses the number.
  EXPECT_EQ(counts.details, 8u);
  // No master emptied: M1 keeps A's line and M2 keeps C's.
  EXPECT_EQ(counts.masters, 0u);

  // A locked order stops the whole deletion before anything goes.
  m_prompt.clear();
  engine::Database other(m_dir.path());
  auto order = other.open("HAWB");
  ASSERT_TRUE(order->locate({"ORDER_NUM"}, {Value("D")}));
  // The other user gives D an early date and posts it, so D now falls before the later cutoff. The
  // record is not left held.
  order->edit();
  order->setString("ORDER_DATE", "01/01/2000");
  order->post();
  ASSERT_TRUE(order->locate({"ORDER_NUM"}, {Value("C")}));
  // C is now held, so the whole run with the later cutoff is refused with one message. Nothing
  // goes, not even D.
  ASSERT_TRUE(order->tryEdit());
  EXPECT_FALSE(deleteOrdersBefore(*m_db, m_prompt, engine::Date::fromYmd(2022, 1, 1)));
  EXPECT_EQ(m_prompt.texts().size(), 1u);
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), (Texts{"C", "D", "E", "A"}));
  order->cancel();
  // With C released the run goes through. C, D and E go, and M2 loses its last line with C, so
  // masters is 1.
  EXPECT_TRUE(deleteOrdersBefore(*m_db, m_prompt, engine::Date::fromYmd(2022, 1, 1), &counts));
  EXPECT_EQ(values("HAWB", "ORDER_NUM"), Texts{"A"});
  // M1 stays because the details numbered A, its line included, are still there.
  EXPECT_EQ(values("MASTERWB", "AIR_AWBNUM"), Texts{"M1"});
  EXPECT_EQ(counts.masters, 1u);
}

TEST_F(RenumberingTest, ChangeCustomerChecksInOrderAndRewritesOrdersCustomerAndParts) {
  for (const char* c : {"C1", "C2"}) add("CUSTOMER", {{"CUST_NUM", c}});
  add("HAWB", {{"ORDER_NUM", "100"}, {"CUST_NUM", "C1"}});
  add("HAWB", {{"ORDER_NUM", "101"}, {"CUST_NUM", "C2"}});
  add("PARTS", {{"PART_NUM", "P1"}, {"CUST_NUM", "C1"}});
  add("SHIPTO", {{"CUST_NUM", "C1"}});
  const KeyRenumbering& what = customerRenumbering();
  struct Case {
    const char* oldText;
    const char* newText;
    const char* message;
  };
  // The checks run in the same order as for orders, with an 8-character limit: "C123456789" has 10
  // characters and "C12345678" has 9. None of these cases reaches the confirmation question.
  for (const Case& c : {Case{"", "C9", "Error - Old Customer# Cannot be blank"},
                        Case{"C123456789", "C9", "Error - Customer# C123456789 Is Longer Than 8 Characters."},
                        Case{"C7", "C9", "Error - Customer# C7 Not found."},
                        Case{"C1", "", "Error - New Customer# Cannot Be blank"},
                        Case{"C1", "C12345678", "Error - Customer# C12345678 Is Longer Than 8 Characters."},
                        Case{"C1", "C2", "Error - Customer# C2 Already exists."},
                        Case{"C1", "C1", "Error - Customer# C1 Already exists."}}) {
    m_prompt.clear();
    EXPECT_EQ(renumberKey(*m_db, m_prompt, what, c.oldText, c.newText), RenumberOutcome::kRefused);
    EXPECT_EQ(m_prompt.texts(), Texts{c.message});
  }
  m_prompt.clear();
  m_prompt.answer(ui::Button::kNo);
  // Answering No at the confirmation gives kDeclined and changes nothing.
  EXPECT_EQ(renumberKey(*m_db, m_prompt, what, "C1", "C9"), RenumberOutcome::kDeclined);
  EXPECT_EQ(values("CUSTOMER", "CUST_NUM"), (Texts{"C1", "C2"}));

  m_prompt.clear();
  m_prompt.answer(ui::Button::kYes);
  std::vector<std::string> progress;
  // The callback is given n and total for each table. Each table had one row to rewrite, hence
  // "1/1" in HAWB, CUSTOMER and PARTS.
  EXPECT_EQ(renumberKey(*m_db, m_prompt, what, "C1", "C9",
                        [&](uint64_t n, uint64_t total, const std::string& table) {
                          progress.push_back(table + " " + std::to_string(n) + "/" + std::to_string(total));
                        }),
            RenumberOutcome::kDone);
  EXPECT_EQ(m_prompt.texts(), (Texts{"Change Customer#\" Now?", "Process Done!"}));
  EXPECT_EQ(progress, (Texts{"HAWB 1/1", "CUSTOMER 1/1", "PARTS 1/1"}));
  EXPECT_EQ(values("HAWB", "CUST_NUM"), (Texts{"C9", "C2"}));
  EXPECT_EQ(values("CUSTOMER", "CUST_NUM"), (Texts{"C9", "C2"}));
  EXPECT_EQ(values("PARTS", "CUST_NUM"), Texts{"C9"});
  // SHIPTO is not among the rewritten tables, and its row keeps C1.
  EXPECT_EQ(values("SHIPTO", "CUST_NUM"), Texts{"C1"});
}

TEST_F(RenumberingTest, ChangeAgentRewritesBothLegsOfAnOrderAndStopsOnALockedRow) {
  for (const char* a : {"LAX", "JFK"}) add("AGENTS", {{"AIRPORT", a}});
  // Order 100 uses LAX in both PUA_NUM and DA_NUM, and order 101 only in DA_NUM.
  add("HAWB", {{"ORDER_NUM", "100"}, {"PUA_NUM", "LAX"}, {"DA_NUM", "LAX"}});
  add("HAWB", {{"ORDER_NUM", "101"}, {"PUA_NUM", "JFK"}, {"DA_NUM", "LAX"}});
  const KeyRenumbering& what = agentRenumbering();
  {
    engine::Database other(m_dir.path());
    auto agents = other.open("AGENTS");
    agents->first();
    // Record 1 of AGENTS is LAX itself. With that row held and Yes queued, the renumber ends with
    // kInUse.
    ASSERT_TRUE(agents->tryEdit());
    m_prompt.answer(ui::Button::kYes);
    EXPECT_EQ(renumberKey(*m_db, m_prompt, what, "LAX", "BUR"), RenumberOutcome::kInUse);
    EXPECT_EQ(m_prompt.last().text,
              "Error - Agent# LAX is in use by another user (record 1 of AGENTS). Nothing was changed!");
    // No order was rewritten, though the held row was the agent, not an order.
    EXPECT_EQ(values("HAWB", "DA_NUM"), (Texts{"LAX", "LAX"}));
  }
  m_prompt.clear();
  m_prompt.answer(ui::Button::kYes);
  EXPECT_EQ(renumberKey(*m_db, m_prompt, what, "LAX", "BUR"), RenumberOutcome::kDone);
  EXPECT_EQ(values("HAWB", "PUA_NUM"), (Texts{"BUR", "JFK"}));
  EXPECT_EQ(values("HAWB", "DA_NUM"), (Texts{"BUR", "BUR"}));
  EXPECT_EQ(values("AGENTS", "AIRPORT"), (Texts{"BUR", "JFK"}));
  m_prompt.clear();
  // Renumbering to the same code counts as already taken, as it does for orders and customers.
  EXPECT_EQ(renumberKey(*m_db, m_prompt, what, "JFK", "JFK"), RenumberOutcome::kRefused);
  EXPECT_EQ(m_prompt.texts(), Texts{"Error - Agent# JFK Already exists."});
}

TEST_F(RenumberingTest, PartNumberChangesWithItsMovementsOrGoesWithThem) {
  uint32_t p1 = add("PARTS", {{"PART_NUM", "P1"}, {"CUST_NUM", "C1"}, {"GUID", "G1"}});
  add("PARTS", {{"PART_NUM", "P2"}, {"CUST_NUM", "C2"}, {"GUID", "G2"}});
  uint32_t p3 = add("PARTS", {{"PART_NUM", "P3"}, {"CUST_NUM", "C1"}, {"GUID", "G3"}});
  // Movements are tied to parts by PDTL_GUID matching GUID: two for P1 and one for P3.
  for (int i = 0; i < 2; ++i) add("PARTSDTL", {{"PART_NUM", "P1"}, {"PDTL_GUID", "G1"}});
  add("PARTSDTL", {{"PART_NUM", "P3"}, {"PDTL_GUID", "G3"}});

  // Record 0 means no part was chosen. A blank number, a number the same customer already has (P3
  // under C1), and a 17-character number over the 15 limit are refused in turn.
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, 0, "P9"), PartOutcome::kRefused);
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p1, " "), PartOutcome::kRefused);
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p1, "P3"), PartOutcome::kRefused);
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p1, "P1234567890123456"), PartOutcome::kRefused);
  EXPECT_EQ(m_prompt.texts(),
            (Texts{"Please select part# ", "Please enter the new part# ",
                   "Part# P3 for Customer# C1 already in the systems! Please enter the new part# !",
                   "Part# P1234567890123456 is longer than 15 characters!"}));
  m_prompt.clear();
  // Another customer's number is no obstacle.
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p1, "P2"), PartOutcome::kChanged);
  EXPECT_EQ(m_prompt.texts(), Texts{"Part# changed successfully!"});
  EXPECT_EQ(values("PARTSDTL", "PART_NUM"), (Texts{"P2", "P2", "P3"}));
  // Two parts now share P2, under different customers.
  EXPECT_EQ(values("PARTS", "PART_NUM"), (Texts{"P2", "P2", "P3"}));

  m_prompt.clear();
  // Answers are used in the order queued: No for the first delete and Yes for the second.
  m_prompt.answer(ui::Button::kNo).answer(ui::Button::kYes);
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p3, "DELETE"), PartOutcome::kCancelled);
  EXPECT_EQ(changeOrDeletePart(*m_db, m_prompt, p3, "DELETE"), PartOutcome::kDeleted);
  EXPECT_EQ(m_prompt.texts(),
            (Texts{"Are you sure you want to delete this part# ?", "Delete process cancelled!",
                   "Are you sure you want to delete this part# ?", "Part# deleted successfully!"}));
  // The delete confirmation offers No as its default button.
  EXPECT_EQ(m_prompt.records()[0].defaultButton, ui::Button::kNo);
  // P3's movement went with the part, and the P2 rows are untouched.
  EXPECT_EQ(values("PARTSDTL", "PART_NUM"), (Texts{"P2", "P2"}));
  EXPECT_EQ(values("PARTS", "PART_NUM"), (Texts{"P2", "P2"}));
  EXPECT_TRUE(m_prompt.faults().empty());
}

}  // namespace
}  // namespace vantrel::db
