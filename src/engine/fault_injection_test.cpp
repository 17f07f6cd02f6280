// Failed writes, a full disk and torn writes: the error reaches the caller
// as Error(kIo / kDiskFull) and everything posted before it survives.
#include <gtest/gtest.h>

#include <map>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/index_file.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"

namespace vantrel::engine {
namespace {

using testing::appendOrder;

TEST(FaultInjectionFileSystem, InjectsEachKindOfFault) {
  MemoryFileSystem base;
  base.createDirectories("/d");
  FaultInjectionFileSystem fs(base);
  auto f = fs.open("/d/f", OpenMode::kCreate);
  auto codeOfWrite = [&](uint64_t at, const std::string& data) {
    try {
      f->writeAt(at, data.data(), data.size());
    } catch (const Error& e) {
      return static_cast<int>(e.code());
    }
    return 0;
  };
  EXPECT_EQ(codeOfWrite(0, "aaaa"), 0);
  fs.failWrite(2);
  EXPECT_EQ(codeOfWrite(4, "bb"), 0);
  EXPECT_EQ(codeOfWrite(6, "cc"), static_cast<int>(ErrorCode::kIo));  // the second write from then
  EXPECT_EQ(base.contents("/d/f"), "aaaabb");
  fs.tearWrite(1, 3);
  EXPECT_EQ(codeOfWrite(0, "xxxxx"), static_cast<int>(ErrorCode::kIo));
  EXPECT_EQ(base.contents("/d/f"), "xxxabb");
  fs.diskFullAfter(3);
  EXPECT_EQ(codeOfWrite(6, "12"), 0);
  EXPECT_EQ(codeOfWrite(8, "345"), static_cast<int>(ErrorCode::kDiskFull));
  EXPECT_EQ(codeOfWrite(9, "9"), static_cast<int>(ErrorCode::kDiskFull));
  EXPECT_EQ(codeOfWrite(0, "Q"), 0);  // overwriting needs no new space
  EXPECT_EQ(base.contents("/d/f"), "Qxxabb123");
  fs.clearFaults();

  // A crash: from the chosen change on, nothing reaches the disk, silently.
  fs.crashAfter(1, 2);
  EXPECT_EQ(codeOfWrite(0, "CC"), 0);    // change 1 happens
  EXPECT_EQ(codeOfWrite(2, "DDDD"), 0);  // change 2 is the crash: torn to 2 bytes
  EXPECT_EQ(codeOfWrite(0, "EEEE"), 0);  // dropped
  fs.rename("/d/f", "/d/g");             // dropped
  fs.remove("/d/f");                     // dropped
  auto created = fs.open("/d/new", OpenMode::kCreateNew);
  created->writeAt(0, "z", 1);
  EXPECT_TRUE(fs.crashed());
  EXPECT_EQ(base.contents("/d/f"), "CCDDbb123");
  EXPECT_FALSE(base.exists("/d/g"));
  EXPECT_FALSE(base.exists("/d/new"));
  EXPECT_EQ(fs.changeCount(), 11u);
  EXPECT_EQ(fs.writeCount(), 10u);
}

class EngineFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base.createDirectories("/data");
    Database setup("/data", base);
    setup.createTable("ORDERS", testing::ordersDefinition());
    auto c = setup.open("ORDERS");
    for (int i = 1; i <= 10; ++i) appendOrder(*c, row(i));
  }

  static testing::OrderRow row(int i) {
    return {std::to_string(1000 + i),
            i % 2 ? "ODD" : "EVEN",
            Date::fromYmd(2026, 3, 1 + i % 28),
            i * 1.5,
            false,
            "C"};
  }

  // After the failure: a fresh user finds every record posted before it,
  // and a sound index (rebuilt when it had to be).
  void expectIntact(int posted) {
    Database after("/data", base);
    auto c = after.open("ORDERS");
    c->setIndex("ORDER_NUM");
    for (int i = 1; i <= posted; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(c->findKey({std::to_string(1000 + i)}));
      EXPECT_EQ(c->asFloat("AMOUNT"), i * 1.5);
      EXPECT_EQ(c->asDate("ORDER_DATE"), Date::fromYmd(2026, 3, 1 + i % 28));
    }
    std::vector<std::string> problems = c->verify();
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  MemoryFileSystem base;
};

TEST_F(EngineFaultTest, AFailedWriteSurfacesAndThePostCanBeRetried) {
  FaultInjectionFileSystem fs(base);
  Database db("/data", fs);
  auto c = db.open("ORDERS");
  for (uint64_t n = 1; n <= 4; ++n) {  // each write of an append in turn
    SCOPED_TRACE(n);
    c->append();
    c->setString("ORDER_NUM", "1011");
    fs.failWrite(n);
    try {
      c->post();
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kIo) << e.what();
    }
    EXPECT_EQ(c->state(), CursorState::kInsert);  // the record is still in hand
    fs.clearFaults();
    c->cancel();
  }
  c.reset();
  expectIntact(10);
}

// An append is whole or absent whichever of its writes fails, a page split
// of a tag included: a failed append never leaves a counted record, so a
// user who tries again stores the order once.
TEST_F(EngineFaultTest, AnAppendIsWholeOrAbsentWhicheverWriteFails) {
  // Grow the table until an append makes the index file grow: that one
  // splits an index page.
  int splitting = 0;
  std::map<std::string, std::string> before;
  for (int i = 11; i <= 1500 && !splitting; ++i) {
    std::map<std::string, std::string> files;
    for (const std::string& name : base.listDirectory("/data")) files[name] = base.contents("/data/" + name);
    {
      Database db("/data", base);
      appendOrder(*db.open("ORDERS"), row(i));
    }
    if (base.contents("/data/ORDERS.CDX").size() > files["ORDERS.CDX"].size()) {
      splitting = i;
      before = files;
    }
  }
  ASSERT_NE(splitting, 0);
  uint64_t writes = 0;
  auto reset = [&] {
    for (const auto& [name, bytes] : before) base.setContents("/data/" + name, bytes);
  };
  {
    reset();
    FaultInjectionFileSystem counting(base);
    Database db("/data", counting);
    appendOrder(*db.open("ORDERS"), row(splitting));
    writes = counting.writeCount();
  }
  // Each write failing in turn, then the disk filling at each point.
  struct Fault {
    uint64_t failWrite;
    int64_t room;  // bytes the files may still grow; -1: no limit
  };
  std::vector<Fault> faults;
  for (uint64_t k = 1; k <= writes; ++k) faults.push_back({k, -1});
  for (int64_t room : {0, 1, 200, 358, 359, 512, 1024, 4096}) faults.push_back({0, room});
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.room < 0 ? "write " + std::to_string(f.failWrite) + " fails"
                            : "room for " + std::to_string(f.room) + " bytes");
    reset();
    FaultInjectionFileSystem fs(base);
    Database db("/data", fs);
    auto c = db.open("ORDERS");
    const uint64_t count = c->physicalRecordCount();
    if (f.room < 0)
      fs.failWrite(f.failWrite);
    else
      fs.diskFullAfter(static_cast<uint64_t>(f.room));
    bool failed = false;
    try {
      appendOrder(*c, row(splitting));
    } catch (const Error&) {
      failed = true;
      c->cancel();
    }
    if (f.room < 0) EXPECT_TRUE(failed);
    fs.clearFaults();
    EXPECT_EQ(c->physicalRecordCount(), count + (failed ? 0 : 1));
    c.reset();
    {
      Database next("/data", base);
      auto again = next.open("ORDERS");
      EXPECT_EQ(again->physicalRecordCount(), count + (failed ? 0 : 1));
      EXPECT_EQ(again->verify(), std::vector<std::string>{});
      if (failed) appendOrder(*again, row(splitting));  // the user tries again
      again->setIndex("ORDER_NUM");
      EXPECT_EQ(testing::column(*again, "ORDER_NUM").size(), count + 1);
    }
    expectIntact(splitting);
  }
}

TEST_F(EngineFaultTest, AFullDiskStopsAppendsAndLosesNothingPosted) {
  int posted = 10;
  {
    FaultInjectionFileSystem fs(base);
    Database db("/data", fs);
    auto c = db.open("ORDERS");
    fs.diskFullAfter(60000);
    try {
      for (int i = 11; i < 1000; ++i) {
        appendOrder(*c, row(i));
        posted = i;
      }
      FAIL() << "the disk never filled";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kDiskFull) << e.what();
    }
    EXPECT_GT(posted, 10);
  }
  expectIntact(posted);
}

TEST_F(EngineFaultTest, PackAndReindexOnAFullDiskLeaveTheOldFilesWhole) {
  {
    Database db("/data", base);
    auto c = db.open("ORDERS");
    c->setIndex("ORDER_NUM");
    ASSERT_TRUE(c->findKey({"1003"}));
    c->deleteRecord();
  }
  const std::string table = base.contents("/data/ORDERS.DBF");
  for (uint64_t room : {0, 2000, 20000}) {
    for (bool pack : {true, false}) {
      SCOPED_TRACE((pack ? "pack, room " : "reindex, room ") + std::to_string(room));
      {
        FaultInjectionFileSystem fs(base);
        Database db("/data", fs);
        auto x = db.open("ORDERS", {true});
        fs.diskFullAfter(room);
        try {
          if (pack)
            x->pack();
          else
            x->reindex(testing::ordersDefinition().tags);
          FAIL() << "no error";
        } catch (const Error& e) {
          EXPECT_EQ(e.code(), ErrorCode::kDiskFull) << e.what();
        }
      }
      EXPECT_TRUE(base.contents("/data/ORDERS.DBF") == table);
      EXPECT_FALSE(IndexFile::open(base, "/data/ORDERS.CDX")->needsRebuild());  // not even that
      EXPECT_FALSE(base.exists("/data/ORDERS.DBF.tmp"));
      EXPECT_FALSE(base.exists("/data/ORDERS.CDX.tmp"));
    }
  }
  expectIntact(2);
}

TEST_F(EngineFaultTest, ATornWriteLeavesEarlierRecordsAndARebuildableIndex) {
  for (uint64_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    {
      FaultInjectionFileSystem fs(base);
      Database db("/data", fs);
      auto c = db.open("ORDERS");
      c->setIndex("ORDER_NUM");
      ASSERT_TRUE(c->findKey({"1004"}));
      c->edit();
      c->setString("CUST_NUM", "MOVED");  // a key change: table and index both written
      c->setFloat("AMOUNT", 6);
      fs.tearWrite(n, 5);
      try {
        c->post();
      } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::kIo);
      }
      c->cancel();
    }
    Database after("/data", base);
    auto c = after.open("ORDERS");
    EXPECT_EQ(c->physicalRecordCount(), 10u);
    EXPECT_TRUE(c->verify().empty());
    c->setIndex("ORDER_NUM");
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(c->findKey({std::to_string(1000 + i)}));
      if (i != 4) {
        EXPECT_EQ(c->asFloat("AMOUNT"), i * 1.5);
      }
    }
  }
}

}  // namespace
}  // namespace vantrel::engine
