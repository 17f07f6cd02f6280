// The data module on a real folder: use counts, links, fixed filters and
// every record rule, with a scripted prompt standing in for message boxes.
#include "db/data_module.h"

#include <gtest/gtest.h>

#include "db/cursor_catalog.h"
#include "db/data_module_reindex.h"
#include "db/folder_setup.h"
#include "db/record_rules.h"
#include "db/table_definitions.h"
#include "engine/error.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::db {
namespace {

using engine::Value;

// Each test gets its own temporary folder with the missing tables created. m_data is declared
// last, so it is destroyed first and closes its cursors while the database and prompt still exist.
class DataModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createMissingTables(m_dir.path());
    m_db = std::make_unique<engine::Database>(m_dir.path());
    m_data = std::make_unique<DataModule>(*m_db, m_prompt);
  }

  // Hawb is acquired and released around the insert, so the cursor closes again unless the test
  // itself holds it.
  void addOrder(const std::string& number, const std::string& customer, const std::string& awb = "") {
    auto& hawb = m_data->acquire("Hawb");
    hawb.append();
    hawb.setString("ORDER_NUM", number);
    hawb.setString("CUST_NUM", customer);
    hawb.setString("AIR_AWBNUM", awb);
    hawb.post();
    m_data->release("Hawb");
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<engine::Database> m_db;
  std::unique_ptr<DataModule> m_data;
};

// Two acquires give a count of 2. The first release leaves the cursor open and the second closes
// it. A third release keeps the count at 0 instead of going negative.
TEST_F(DataModuleTest, CursorStaysOpenUntilTheLastRelease) {
  m_data->acquire("Customer");
  m_data->acquire("Customer");
  EXPECT_EQ(m_data->useCount("Customer"), 2);
  m_data->release("Customer");
  EXPECT_TRUE(m_data->isOpen("Customer"));
  m_data->release("Customer");
  EXPECT_FALSE(m_data->isOpen("Customer"));
  m_data->release("Customer");
  EXPECT_EQ(m_data->useCount("Customer"), 0);
  EXPECT_THROW(m_data->acquire("NoSuchCursor"), engine::Error);
}

// The record is appended but never posted. Release posts it because Customer is a postFirst
// cursor, and the BILL_NAME default comes from its record rules.
TEST_F(DataModuleTest, ReleasePostsAPendingEditOfPostFirstCursors) {
  auto& customer = m_data->acquire("Customer");
  customer.append();
  customer.setString("CUST_NUM", "C1");
  m_data->release("Customer");
  auto check = m_db->open("CUSTOMER");
  ASSERT_EQ(check->recordCount(), 1u);
  check->first();
  EXPECT_EQ(check->asString("CUST_NUM"), "C1");
  EXPECT_EQ(check->asString("BILL_NAME"), "SAME");
}

TEST_F(DataModuleTest, DetailCursorsFollowTheCurrentOrder) {
  addOrder("100", "C1");
  addOrder("200", "C2");
  auto& hawb = m_data->acquire("Hawb", "ORDER_NUM");
  ASSERT_TRUE(hawb.findKey({Value("100")}));
  {
    auto customers = m_db->open("CUSTOMER");
    for (const char* number : {"C1", "C2"}) {
      customers->append();
      customers->setString("CUST_NUM", number);
      customers->setString("EIN", std::string("EIN-") + number);
      customers->post();
    }
  }
  auto& customer = m_data->acquire("Customer", "CUST_NUM");
  ASSERT_TRUE(customer.findKey({Value("C2")}));  // another window left a different customer current
  // Internat follows Hawb through its master link. A new line therefore takes order 100's number
  // and that order's customer EIN, even though the Customer cursor sits on C2.
  auto& intl = m_data->acquire("Internat");
  intl.append();
  intl.post();
  EXPECT_EQ(intl.asString("ORDER_NUM"), "100");
  EXPECT_EQ(intl.asString("EIN_NUM"), "EIN-C1");  // the order's own customer
  EXPECT_FALSE(intl.asBool("NDR"));
  // Moving the order filters the detail: order 200 has no line, and order 100 has the one just
  // posted.
  ASSERT_TRUE(hawb.findKey({Value("200")}));
  EXPECT_EQ(intl.recordCount(), 0u);
  ASSERT_TRUE(hawb.findKey({Value("100")}));
  EXPECT_EQ(intl.recordCount(), 1u);
  m_data->release("Internat");
  m_data->release("Customer");
  m_data->release("Hawb");
  // Releasing Internat gave back its use of Hawb, so the test's own release was the last one.
  EXPECT_FALSE(m_data->isOpen("Hawb"));
}

TEST_F(DataModuleTest, LookupListsHideBlankCodesAndKeepTheirOwnIndex) {
  auto lookup = m_db->open("LOOKUP");
  // Two M codes are added, one of them blank; the M list shows only the non-blank one.
  for (auto [type, value] : {std::pair{"M", "C"}, {"M", ""}, {"U", "OE"}, {"F", "FSC"}}) {
    lookup->append();
    lookup->setString("TYPE", type);
    lookup->setString("VALUE", value);
    lookup->post();
  }
  auto& m = m_data->acquire("tblLupM");
  EXPECT_EQ(m.recordCount(), 1u);
  auto& u = m_data->acquire("tblLupU");
  u.setIndex("TYPE");
  auto& f = m_data->acquire("tblLupFr");
  EXPECT_EQ(f.recordCount(), 1u);
  // Setting a tag on tblLupU leaves tblLupM on its own tag, although both are lookup lists.
  EXPECT_EQ(u.index(), "TYPE");
  EXPECT_EQ(m.index(), "VALUE");
}

TEST_F(DataModuleTest, DeletingCustomersAndAgentsNeedsFullAccess) {
  for (const char* name : {"Customer", "Agents"}) {
    auto& c = m_data->acquire(name);
    c.append();
    // Field 0 is written with the key, whichever of the two tables this is.
    c.setString(c.field(0).name, "K1");
    c.post();
    // At level 3 the delete is refused with a message and the record stays; at level 5 the record
    // is deleted.
    m_data->user().level = 3;
    c.first();
    c.deleteRecord();
    EXPECT_EQ(c.recordCount(), 1u) << name;
    m_data->user().level = 5;
    c.first();
    c.deleteRecord();
    EXPECT_EQ(c.recordCount(), 0u) << name;
    m_data->release(name);
  }
  EXPECT_EQ(m_prompt.texts(), (std::vector<std::string>{"You are not authorized to delete customers",
                                                        "You are not authorized to delete agents"}));
}

TEST_F(DataModuleTest, MasterWaybillDeletesItsLinesAndRemovalClearsTheOrder) {
  addOrder("300", "C1", "016-1");
  addOrder("301", "C1", "016-1");
  auto& hawb = m_data->acquire("Hawb", "ORDER_NUM");
  ASSERT_TRUE(hawb.findKey({Value("300")}));
  auto& master = m_data->acquire("MasterWb");
  master.append();
  // The new master takes its number from the current order 300, and each line takes the master's
  // number.
  EXPECT_EQ(master.asString("AIR_AWBNUM"), "016-1");
  master.post();
  auto& lines = m_data->acquire("MstDtlWb");
  for (const char* order : {"300", "301"}) {
    lines.append();
    EXPECT_EQ(lines.asString("AIR_AWBNUM"), "016-1");
    lines.setString("ORDER_NUM", order);
    lines.post();
  }
  // Removing one order from the master clears that order's master number only.
  m_data->setRemovingOrdersFromMaster(true);
  ASSERT_TRUE(lines.locate({"ORDER_NUM"}, {Value("301")}));
  lines.deleteRecord();
  // The flag is switched off before the master is deleted, so that delete leaves the order's
  // number alone.
  m_data->setRemovingOrdersFromMaster(false);
  ASSERT_TRUE(hawb.findKey({Value("301")}));
  EXPECT_EQ(hawb.asString("AIR_AWBNUM"), "");
  ASSERT_TRUE(hawb.findKey({Value("300")}));
  EXPECT_EQ(hawb.asString("AIR_AWBNUM"), "016-1");
  // Deleting the master takes its remaining line with it; the order keeps its number.
  master.first();
  master.deleteRecord();
  EXPECT_EQ(m_db->open("MSTDTLWB")->recordCount(), 0u);
  EXPECT_EQ(hawb.asString("AIR_AWBNUM"), "016-1");
}

TEST_F(DataModuleTest, NewRecordDefaultsAndDiscards) {
  addOrder("400", "C9");
  auto& hawb = m_data->acquire("Hawb", "ORDER_NUM");
  ASSERT_TRUE(hawb.findKey({Value("400")}));

  auto& dims = m_data->acquire("tblDims");
  dims.append();
  EXPECT_EQ(dims.asString("ORDER_NUM"), "400");  // a detail line belongs to the current order
  EXPECT_EQ(dims.asInteger("PCS"), 0);
  // HEIGHT is given a value on append rather than left empty.
  EXPECT_FALSE(dims.isEmpty("HEIGHT"));
  dims.cancel();

  auto& shipTo = m_data->acquire("tblShipTo");
  shipTo.append();
  EXPECT_EQ(shipTo.asString("CUST_NUM"), "C9");
  shipTo.post();  // neither company nor name: discarded
  EXPECT_EQ(shipTo.recordCount(), 0u);

  auto& po = m_data->acquire("tblPODtl");
  po.append();
  EXPECT_EQ(po.asString("ORDER_NUM"), "400");
  po.post();  // no PO number: gone right after the post
  EXPECT_EQ(m_db->open("PO_DTL")->recordCount(), 0u);

  auto& coc = m_data->acquire("tblCoC");
  coc.append();
  EXPECT_EQ(coc.asString("ORDER_NUM"), "400");
  // A new stamp defaults to today's date and an eight-character time.
  EXPECT_EQ(coc.asDate("STAMP_DATE"), engine::Date::today());
  EXPECT_EQ(coc.asString("STAMP_TIME").size(), 8u);
  coc.post();
  // The first read reports the saved stamp and clears the flag.
  EXPECT_TRUE(m_data->takeStampAdded());
  EXPECT_FALSE(m_data->takeStampAdded());
  coc.append();
  coc.clear("ORDER_NUM");
  coc.post();  // a stamp without an order is not kept
  EXPECT_EQ(m_db->open("COC")->recordCount(), 1u);
  // The discarded stamp raised nothing.
  EXPECT_FALSE(m_data->takeStampAdded());
}

TEST_F(DataModuleTest, PartsGetZeroesAndAGuidAndMovementsFollowThePart) {
  auto& parts = m_data->acquire("tblParts");
  parts.append();
  EXPECT_EQ(parts.asInteger("QTY_IN"), 0);
  EXPECT_FALSE(parts.isEmpty("QTY_ONHAND"));
  parts.setString("PART_NUM", "P-1");
  parts.post();
  std::string guid = parts.asString("GUID");
  // The GUID is read after the post and is 25 characters long.
  EXPECT_EQ(guid.size(), 25u);
  auto& moves = m_data->acquire("tblPartsDetail");
  moves.append();
  // A movement copies the current part's GUID and part number.
  EXPECT_EQ(moves.asString("PDTL_GUID"), guid);
  EXPECT_EQ(moves.asString("PART_NUM"), "P-1");
  EXPECT_EQ(moves.asDate("DATE_INOUT"), engine::Date::today());
  EXPECT_EQ(moves.asInteger("QTY_RCVD"), 0);
  moves.cancel();
}

// Checks that each catalog entry names a known master and table, and that its open and standard
// tags exist in that table's definition.
TEST(CursorCatalog, EveryCursorNamesAKnownTableAndItsTagsExist) {
  for (const CursorSpec& s : cursorCatalog()) {
    EXPECT_NE(findCursorSpec(s.name), nullptr);
    if (*s.master) {
      EXPECT_NE(findCursorSpec(s.master), nullptr) << s.name;
    }
    const engine::TableDefinition* def = findTableDefinition(s.table);
    ASSERT_NE(def, nullptr) << s.table;
    for (const char* tag : {s.openIndex, s.standardIndex}) {
      if (!*tag) continue;
      bool found = false;
      for (const auto& t : def->tags) found = found || t.name == std::string(tag);
      EXPECT_TRUE(found) << s.name << " tag " << tag;
    }
  }
  // A lowercase name still counts as a money field.
  EXPECT_TRUE(isMoneyField("inv_amt"));
  EXPECT_FALSE(isMoneyField("RATE_AF"));
}

// The program's own open cursors must not count as another desktop's: the
// reindex closes them for the lock check and reopens them with their tags.
TEST_F(DataModuleTest, ReindexClosesOwnCursorsForTheLockCheckAndReopensThem) {
  addOrder("100", "C1");
  auto& hawb = m_data->acquire("Hawb");
  // Hawb is left on a non-default tag, so the test can check that the reopen restores it.
  hawb.setIndex("CUST_NUM");
  m_data->acquire("Customer");
  DataModuleReindexResult r = reindexDataModule(*m_data);
  EXPECT_TRUE(r.locked.empty());
  EXPECT_TRUE(r.failed.empty());
  ASSERT_TRUE(m_data->isOpen("Hawb"));
  EXPECT_TRUE(m_data->isOpen("Customer"));
  engine::Cursor& reopened = m_data->cursor("Hawb");
  EXPECT_EQ(reopened.index(), "CUST_NUM");
  reopened.first();
  // The order survives its table's rebuild, and no message was shown.
  EXPECT_EQ(reopened.asString("ORDER_NUM"), "100");
  EXPECT_TRUE(m_prompt.records().empty());
}

}  // namespace
}  // namespace vantrel::db
