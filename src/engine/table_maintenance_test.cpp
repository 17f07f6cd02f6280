/*
 * Exercises table maintenance and recovery, each test starting from twenty orders written into a
 * fresh in-memory file system. Pack, zap, reindex and createTag run on exclusive opens, and pack
 * refuses a shared one. The damage tests first drop the fixture's Database, then rewrite file
 * bytes with setContents and open new Databases on the same directory, which see the files as
 * another process would. Repairs go through Database::repairTable with the known orders
 * definition. IndexRecoveryTest adds expectRebuilt, which checks that all five tags came back and
 * that verify is clean.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/index_file.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"

namespace vantrel::engine {
namespace {

using testing::appendOrder;
using testing::column;

// Returns the code of the engine Error that f throws. When f throws nothing, ADD_FAILURE marks the
// test failed and kIo comes back; a thrown type other than Error is not caught here and escapes.
ErrorCode codeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error";
  return ErrorCode::kIo;
}

class TableMaintenanceTest : public ::testing::Test {
 protected:
  // Record i holds order 1000+i, customer ODD for odd i and EVEN otherwise, date 2026-01-i, amount
  // i*10 and paid when i is a multiple of 3. For example, i = 19 gives 1019, ODD, 2026-01-19,
  // 190.0, unpaid and City19.
  void SetUp() override {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
    db->createTable("ORDERS", testing::ordersDefinition());
    auto c = db->open("ORDERS");
    for (int i = 1; i <= 20; ++i)
      appendOrder(*c, {std::to_string(1000 + i), i % 2 ? "ODD" : "EVEN", Date::fromYmd(2026, 1, i), i * 10.0,
                       i % 3 == 0, "City" + std::to_string(i)});
  }

  // The empty tag name reads in record order, which is what the pack test compares against
  // ascending order numbers.
  std::vector<std::string> orderNumbers(Cursor& c, const std::string& tag) {
    c.setIndex(tag);
    return column(c, "ORDER_NUM");
  }

  MemoryFileSystem fs;
  std::unique_ptr<Database> db;
};

TEST_F(TableMaintenanceTest, PackRemovesDeletedRecordsAndRenumbersTheTags) {
  auto c = db->open("ORDERS");
  // Only the else branch advances, so the loop ends only because deleteRecord leaves the cursor
  // off the deleted record. Orders 1004, 1008, 1012, 1016 and 1020 go, leaving 15.
  for (c->first(); !c->eof();) {
    if (c->asInteger("ORDER_NUM") % 4 == 0)
      c->deleteRecord();
    else
      c->next();
  }
  // A shared open may not pack, so the cursor is released before the exclusive open.
  EXPECT_EQ(codeOf([&] { c->pack(); }), ErrorCode::kTableInUse);
  c.reset();
  auto x = db->open("ORDERS", {true});
  x->pack();
  // Equal physical and visible counts show that no deleted record is left in the file.
  EXPECT_EQ(x->physicalRecordCount(), 15u);
  EXPECT_EQ(x->recordCount(), 15u);
  std::vector<std::string> expected;
  for (int i = 1; i <= 20; ++i)
    if (i % 4) expected.push_back(std::to_string(1000 + i));
  EXPECT_EQ(orderNumbers(*x, ""), expected);
  EXPECT_EQ(orderNumbers(*x, "ORDER_NUM"), expected);
  x->setIndex("ORDER_NUM");
  // Order 1019 was record 19, and four deleted records stood before it, so it becomes 19 - 4 = 15.
  ASSERT_TRUE(x->findKey({"1019"}));
  EXPECT_EQ(x->recordNumber(), 15u);
  EXPECT_EQ(x->asString("CITY"), "City19");
  EXPECT_TRUE(x->verify().empty());
  // Pack builds beside the table and its index, and neither temporary file may survive it.
  EXPECT_FALSE(fs.exists("/data/ORDERS.DBF.tmp"));
  EXPECT_FALSE(fs.exists("/data/ORDERS.CDX.tmp"));
  x.reset();
  // A new Database reads the count from the file itself, so this checks what reached disk.
  Database other("/data", fs);  // what another process sees afterwards
  EXPECT_EQ(other.open("ORDERS")->recordCount(), 15u);
}

TEST_F(TableMaintenanceTest, ZapEmptiesTableAndTags) {
  auto x = db->open("ORDERS", {true});
  // After zap the tags must still work: the CUST_NUM search that fails on the empty table finds
  // the record appended afterwards.
  x->zap();
  EXPECT_EQ(x->physicalRecordCount(), 0u);
  EXPECT_FALSE(x->hasRecord());
  x->setIndex("CUST_NUM");
  EXPECT_FALSE(x->findKey({"ODD"}));
  appendOrder(*x, {"1", "ODD", Date(), 1, false, ""});
  EXPECT_TRUE(x->findKey({"ODD"}));
  EXPECT_TRUE(x->verify().empty());
}

TEST_F(TableMaintenanceTest, ReindexBuildsExactlyTheGivenTags) {
  auto x = db->open("ORDERS", {true});
  x->setIndex("AMOUNT");
  // The tag list is replaced whole. AMOUNT is not in it, so the cursor loses its index. BYDATE
  // reads 1020 first and 1001 last, newest date first.
  x->reindex({{"CITY", "CITY"}, {"BYDATE", "DTOS(ORDER_DATE)", false, true}});
  EXPECT_EQ(x->index(), "");  // the tag in use is gone
  ASSERT_EQ(x->definition().tags.size(), 2u);
  EXPECT_EQ(codeOf([&] { x->setIndex("ORDER_NUM"); }), ErrorCode::kNotFound);
  std::vector<std::string> byDate = orderNumbers(*x, "BYDATE");
  EXPECT_EQ(byDate.front(), "1020");
  EXPECT_EQ(byDate.back(), "1001");
  x->setIndex("CITY");
  x->createTag({"CUST_NUM", "CUST_NUM"});  // added beside the others
  // A tag with an existing name keeps its place (still tags[0]) and its selection on the cursor,
  // but takes the new expression.
  x->createTag({"CITY", "UPPER(CITY)"});   // same name: replaced
  ASSERT_EQ(x->definition().tags.size(), 3u);
  EXPECT_EQ(x->index(), "CITY");
  EXPECT_EQ(x->definition().tags[0].expression, "UPPER(CITY)");
  x->setIndex("CUST_NUM");
  EXPECT_TRUE(x->findKey({"EVEN"}));
  EXPECT_TRUE(x->verify().empty());
  // The bad expression fails before anything is replaced, so the three tags stay.
  EXPECT_EQ(codeOf([&] { x->reindex({{"BAD", "NO_SUCH_FIELD"}}); }), ErrorCode::kFieldNotFound);
  EXPECT_EQ(x->definition().tags.size(), 3u);  // a bad definition changes nothing

  // An empty tag list removes the index file, and a later open finds no tags.
  x->reindex({});
  EXPECT_FALSE(fs.exists("/data/ORDERS.CDX"));
  EXPECT_TRUE(x->definition().tags.empty());
  x.reset();
  EXPECT_TRUE(db->open("ORDERS")->definition().tags.empty());
}

TEST_F(TableMaintenanceTest, CreateCopyAndDropTables) {
  // Field names are upper-cased when stored, and width 750 is accepted for a character field.
  db->createTable("notes", "Order_Num C10; Code C2; Notetext C750; Stamp D; Done L; Hours N6,2");
  auto notes = db->open("NOTES");
  EXPECT_EQ(notes->fieldCount(), 6);
  EXPECT_EQ(notes->field(2).width, 750);
  EXPECT_EQ(notes->field(0).name, "ORDER_NUM");  // names are stored in upper case
  EXPECT_EQ(notes->fieldIndex("ORDER_NUM"), 0);
  EXPECT_TRUE(notes->definition().tags.empty());

  struct Bad {
    const char* fields;
    std::vector<TagDefinition> tags;
    ErrorCode code;
  };
  // Too wide a field, an unknown type, two names equal apart from case, a tag on a missing field,
  // a broken expression and an overlong tag name. Each must leave no table, index or temporary
  // file behind.
  const Bad bad[] = {
      {"A C751", {}, ErrorCode::kInvalidDefinition},
      {"A X5", {}, ErrorCode::kInvalidDefinition},
      {"A C5; a N3", {}, ErrorCode::kInvalidDefinition},
      {"A C5", {{"T", "B"}}, ErrorCode::kFieldNotFound},
      {"A C5", {{"T", "A +"}}, ErrorCode::kSyntax},
      {"A C5", {{"NAMETOOLONGX", "A"}}, ErrorCode::kInvalidDefinition},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.fields);
    EXPECT_EQ(codeOf([&] {
                TableDefinition d;
                d.fields = parseFieldDefinitions(b.fields);
                d.tags = b.tags;
                db->createTable("BROKEN", d);
              }),
              b.code);
    EXPECT_FALSE(db->tableExists("BROKEN"));
    EXPECT_FALSE(fs.exists("/data/BROKEN.CDX"));
    EXPECT_FALSE(fs.exists("/data/BROKEN.DBF.tmp"));
  }
  // Creating a table over an existing name is refused with kInvalidState.
  EXPECT_EQ(codeOf([&] { db->createTable("ORDERS", "A C1"); }), ErrorCode::kInvalidState);

  // The source name is matched in any case. The copy gets all seven fields but neither records nor
  // tags.
  db->copyStructure("orders", "ORDERS2");
  auto copy = db->open("ORDERS2");
  EXPECT_EQ(copy->definition().fields.size(), 7u);
  EXPECT_EQ(copy->recordCount(), 0u);
  EXPECT_TRUE(copy->definition().tags.empty());
  EXPECT_EQ(codeOf([&] { db->copyStructure("NOPE", "X"); }), ErrorCode::kNotFound);

  // Drop is refused while a cursor is open, even one from another Database on the same directory.
  // After a drop, a second drop is kNotFound.
  EXPECT_EQ(codeOf([&] { db->dropTable("ORDERS2"); }), ErrorCode::kTableInUse);
  copy.reset();
  Database other("/data", fs);
  auto theirs = other.open("ORDERS");
  EXPECT_EQ(codeOf([&] { db->dropTable("ORDERS"); }), ErrorCode::kTableInUse);
  theirs.reset();
  db->dropTable("ORDERS");
  EXPECT_FALSE(db->tableExists("ORDERS"));
  EXPECT_FALSE(fs.exists("/data/ORDERS.CDX"));
  EXPECT_EQ(codeOf([&] { db->dropTable("ORDERS"); }), ErrorCode::kNotFound);
}

// A header whose count is too low hides records, and the next append would
// land on one of them; one too high names records the file lacks. Verify
// reports the first, no write touches a hidden record, and a repair counts
// what the file holds and rebuilds the tags.
TEST_F(TableMaintenanceTest, AMiscountedHeaderIsReportedNeverWrittenOverAndRepaired) {
  const std::string path = "/data/ORDERS.DBF";
  const std::string healthy = fs.contents(path);
  // Writes count into header bytes 4 to 7, low byte first, on a copy of the intact file, so each
  // case starts from the same healthy bytes.
  auto setCount = [&](uint32_t count) {
    std::string bytes = healthy;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    fs.setContents(path, bytes);
  };
  db.reset();
  struct Case {
    uint32_t count;
    bool opens;
  };
  // Counts of 15 and 0 hide records, 19 is one short, and 26 names records the file lacks, so the
  // open fails with kCorrupt. Every case is repaired to 20.
  for (const Case& c : {Case{15, true}, Case{0, true}, Case{19, true}, Case{26, false}}) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    setCount(c.count);
    {
      Database damaged("/data", fs);
      damaged.setKnownDefinitions({testing::ordersDefinition()});
      if (c.opens) {
        auto orders = damaged.open("ORDERS");
        std::vector<std::string> problems = orders->verify();
        // One uncounted record is what an append that died before counting leaves.
        if (c.count < 19) {
          ASSERT_FALSE(problems.empty());
          EXPECT_NE(
              problems.front().find("holds 20 records but its header counts " + std::to_string(c.count)),
              std::string::npos)
              << problems.front();
          // The append must fail with kCorrupt before writing, so the file bytes stay exactly as
          // they were.
          const std::string before = fs.contents(path);
          EXPECT_EQ(codeOf([&] {
                      appendOrder(*orders, {"NEW", "X", Date(), 1.0, false, "X"});
                    }),
                    ErrorCode::kCorrupt);
          EXPECT_EQ(fs.contents(path), before);
        }
      } else {
        EXPECT_EQ(codeOf([&] { damaged.open("ORDERS"); }), ErrorCode::kCorrupt);
      }
      Database::Repair repair = damaged.repairTable("ORDERS", testing::ordersDefinition());
      EXPECT_EQ(repair.countBefore, c.count);
      EXPECT_EQ(repair.countAfter, 20u);
    }
    // The damaged Database has been destroyed by the scope, and a fresh one must find a clean
    // table with order 1020 last in ORDER_NUM order.
    Database repaired("/data", fs);
    auto orders = repaired.open("ORDERS");
    EXPECT_EQ(orders->verify(), std::vector<std::string>{});
    EXPECT_EQ(orders->recordCount(), 20u);
    EXPECT_EQ(orderNumbers(*orders, "ORDER_NUM").back(), "1020");
  }
  // A file cut inside its records loses what is gone, and keeps the rest.
  fs.setContents(path, healthy.substr(0, healthy.size() - 1 - 2 * 370 - 100));
  Database cut("/data", fs);
  EXPECT_EQ(codeOf([&] { cut.open("ORDERS"); }), ErrorCode::kCorrupt);
  // The header still counts 20, so countBefore is 20, while countAfter drops to the whole records
  // that remain.
  Database::Repair repair = cut.repairTable("ORDERS", testing::ordersDefinition());
  EXPECT_EQ(repair.countBefore, 20u);
  EXPECT_LT(repair.countAfter, 20u);
  EXPECT_EQ(cut.open("ORDERS")->verify(), std::vector<std::string>{});
}

// One flipped bit in a key field's name: the index no longer fits the
// table, and a repair puts the name back and rebuilds the tags.
TEST_F(TableMaintenanceTest, ADamagedFieldNameIsPutBackByARepair) {
  db.reset();
  std::string bytes = fs.contents("/data/ORDERS.DBF");
  const size_t name = 32;  // the first descriptor: ORDER_NUM
  ASSERT_EQ(bytes.substr(name, 9), "ORDER_NUM");
  bytes[name + 3] = static_cast<char>(bytes[name + 3] ^ 0x08);  // ORDER -> ORDMR
  fs.setContents("/data/ORDERS.DBF", bytes);
  Database damaged("/data", fs);
  EXPECT_EQ(codeOf([&] { damaged.open("ORDERS"); }), ErrorCode::kCorrupt);
  Database::Repair repair = damaged.repairTable("ORDERS", testing::ordersDefinition());
  // The repair reports each renamed field as the old and new names joined by an arrow.
  EXPECT_EQ(repair.renamed, std::vector<std::string>{"ORDMR_NUM -> ORDER_NUM"});
  auto orders = damaged.open("ORDERS");
  EXPECT_EQ(orders->verify(), std::vector<std::string>{});
  EXPECT_EQ(orderNumbers(*orders, "ORDER_NUM").front(), "1001");
}

TEST_F(TableMaintenanceTest, UniqueTagsRefuseASecondRecordWithTheirKey) {
  auto x = db->open("ORDERS", {true});
  // The fifth flag set makes U_ORDER refuse a duplicate key, as the test name states. The
  // exclusive handle is released so a shared cursor can post.
  x->createTag({"U_ORDER", "ORDER_NUM", false, false, true});
  x.reset();
  auto c = db->open("ORDERS");
  c->append();
  c->setString("ORDER_NUM", "1005");
  // A refused post leaves the cursor in insert mode, so the key can be changed and posted again.
  EXPECT_EQ(codeOf([&] { c->post(); }), ErrorCode::kKeyExists);
  EXPECT_EQ(c->state(), CursorState::kInsert);
  c->setString("ORDER_NUM", "2000");
  c->post();
  c->edit();
  c->setString("ORDER_NUM", "1001");
  // An edit that takes another record's key is refused as well, and cancel drops that edit.
  EXPECT_EQ(codeOf([&] { c->post(); }), ErrorCode::kKeyExists);
  c->cancel();
  c->edit();
  // The uniqueness check skips the record itself, so saving an unchanged key is not a clash.
  c->setString("CITY", "unchanged key");  // a post that keeps the key is fine
  c->post();
  // 21 records: the twenty from setup plus order 2000.
  EXPECT_EQ(c->physicalRecordCount(), 21u);
  EXPECT_TRUE(c->verify().empty());
}

class IndexRecoveryTest : public TableMaintenanceTest {
 protected:
  // The CUST_NUM tag is searched by customer and date, which matches order 1019 only if that tag
  // was rebuilt with its full key.
  void expectRebuilt(Database& d) {
    auto c = d.open("ORDERS");
    ASSERT_EQ(c->definition().tags.size(), 5u);
    c->setIndex("CUST_NUM");
    EXPECT_TRUE(c->findKey({"ODD", Date::fromYmd(2026, 1, 19)}));
    EXPECT_EQ(c->recordCount(), 20u);
    std::vector<std::string> problems = c->verify();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
};

TEST_F(IndexRecoveryTest, AStaleIndexIsRebuiltWhenTheTableOpens) {
  // As if another program had appended without touching the index.
  const std::string before = fs.contents("/data/ORDERS.CDX");
  // The append brings the index up to date, and restoring the old index bytes leaves a table count
  // of 21 that the index does not know.
  appendOrder(*db->open("ORDERS"), {"1021", "ODD", Date::fromYmd(2026, 1, 21), 1, false, ""});
  fs.setContents("/data/ORDERS.CDX", before);
  auto c = db->open("ORDERS");
  c->setIndex("ORDER_NUM");
  EXPECT_TRUE(c->findKey({"1021"}));
  EXPECT_EQ(c->recordCount(), 21u);
  EXPECT_TRUE(c->verify().empty());
}

TEST_F(IndexRecoveryTest, ADirtyMarkLeftByADeadWriterMeansRebuild) {
  {
    // The write is begun and a stray entry inserted, then the write is abandoned, so the index is
    // left marked dirty with an entry no record backs.
    auto index = IndexFile::open(fs, "/data/ORDERS.CDX");
    index->beginWrite();
    index->insert(0, "9999      ", 77);
    index->abandonWrite();
  }
  expectRebuilt(*db);
}

TEST_F(IndexRecoveryTest, AForeignOrDamagedIndexIsRebuiltOnlyWhenTheTagsAreKnown) {
  const std::string ours = fs.contents("/data/ORDERS.CDX");
  std::string damagedHeader = ours;
  damagedHeader[20] ^= 0x5A;
  // Three unusable index files: filler bytes, our own file with one header byte changed, and an
  // empty file. Without known definitions the open fails and leaves the file untouched; with them
  // it rebuilds.
  for (const std::string& bad : {std::string(4096, 'F'), damagedHeader, std::string()}) {
    fs.setContents("/data/ORDERS.CDX", bad);
    Database plain("/data", fs);
    EXPECT_EQ(codeOf([&] { plain.open("ORDERS"); }), ErrorCode::kForeignIndex);
    EXPECT_EQ(fs.contents("/data/ORDERS.CDX"), bad);  // left alone
    Database knowing("/data", fs);
    knowing.setKnownDefinitions({testing::ordersDefinition()});
    expectRebuilt(knowing);
  }
}

TEST_F(IndexRecoveryTest, AnIndexMadeForOtherFieldWidthsIsRebuilt) {
  // WIDER is created with no tags. The copied ORDERS index brings tags compiled for other field
  // widths, and opening WIDER must rebuild them for these widths before the CUST_NUM search can
  // find its one record.
  db->createTable("WIDER",
                  "ORDER_NUM C10; CUST_NUM C12; ORDER_DATE D; AMOUNT N10,2; PAID L; CITY C20; NOTE C300");
  {
    auto w = db->open("WIDER");
    appendOrder(*w, {"1", "ODD", Date::fromYmd(2026, 1, 19), 1, false, ""});
  }
  fs.setContents("/data/WIDER.CDX", fs.contents("/data/ORDERS.CDX"));
  auto w = db->open("WIDER");
  w->setIndex("CUST_NUM");
  EXPECT_TRUE(w->findKey({"ODD", Date::fromYmd(2026, 1, 19)}));
  EXPECT_TRUE(w->verify().empty());
}

}  // namespace
}  // namespace vantrel::engine
