// A process that dies at any moment (during append, post, delete, pack,
// reindex) leaves every record posted before it intact, a table that opens,
// and an index that is either sound or rebuilt when the table opens.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

using testing::appendOrder;
using testing::Channel;
using testing::ForkedChild;

testing::OrderRow row(int i) {
  return {std::to_string(1000 + i),
          i % 2 ? "ODD" : "EVEN",
          Date::fromYmd(2026, 5, 1 + i % 28),
          i * 2.5,
          i % 3 == 0,
          "City" + std::to_string(i)};
}

void copyFolder(MemoryFileSystem& from, MemoryFileSystem& to, const std::string& dir) {
  to.createDirectories(dir);
  for (const std::string& name : from.listDirectory(dir))
    to.setContents(dir + "/" + name, from.contents(dir + "/" + name));
}

// Records 1..count (those not in `maybe`) are there with their values, and
// the index agrees with the table.
void expectIntact(Database& db, int count, const std::set<int>& maybe) {
  auto c = db.open("ORDERS");
  std::vector<std::string> problems = c->verify();
  EXPECT_TRUE(problems.empty()) << problems.front();
  c->setIndex("ORDER_NUM");
  for (int i = 1; i <= count; ++i) {
    if (maybe.count(i)) continue;
    SCOPED_TRACE(i);
    ASSERT_TRUE(c->findKey({row(i).order}));
    EXPECT_EQ(c->asFloat("AMOUNT"), row(i).amount);
    EXPECT_EQ(c->asString("CITY"), row(i).city);
  }
}

struct Operation {
  const char* name;
  std::function<void(Database&)> run;
  std::set<int> touched;  // records the operation may leave either way
};

// Replays each operation once per change it makes, "killing" the process
// at that change (and tearing the write there), then opens what is left.
TEST(CrashPoints, EveryChangeOfEveryOperationIsASafePlaceToDie) {
  MemoryFileSystem seed;
  seed.createDirectories("/data");
  {
    Database db("/data", seed);
    db.createTable("ORDERS", testing::ordersDefinition());
    auto c = db.open("ORDERS");
    for (int i = 1; i <= 30; ++i) appendOrder(*c, row(i));
    c->setIndex("ORDER_NUM");
    c->findKey({row(7).order});
    c->deleteRecord();  // something for pack to drop
  }
  const Operation operations[] = {
      {"append", [](Database& db) { appendOrder(*db.open("ORDERS"), row(31)); }, {31}},
      {"post changing keys",
       [](Database& db) {
         auto c = db.open("ORDERS");
         c->setIndex("ORDER_NUM");
         c->findKey({row(4).order});
         c->edit();
         c->setString("CUST_NUM", "MOVED");
         c->setBool("PAID", false);
         c->post();
       },
       {4}},
      {"delete",
       [](Database& db) {
         auto c = db.open("ORDERS");
         c->setIndex("ORDER_NUM");
         c->findKey({row(5).order});
         c->deleteRecord();
       },
       {5}},
      {"pack", [](Database& db) { db.open("ORDERS", {true})->pack(); }, {}},
      {"reindex",
       [](Database& db) { db.open("ORDERS", {true})->reindex(testing::ordersDefinition().tags); },
       {}},
      {"create tag",
       [](Database& db) {
         db.open("ORDERS", {true})->createTag({"AMOUNT2", "AMOUNT"});
       },
       {}},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    uint64_t changes;
    {
      MemoryFileSystem disk;
      copyFolder(seed, disk, "/data");
      FaultInjectionFileSystem counting(disk);
      Database db("/data", counting);
      op.run(db);
      changes = counting.changeCount();
    }
    ASSERT_GT(changes, 0u);
    for (uint64_t k = 0; k < changes; ++k) {
      for (size_t torn : {size_t{0}, size_t{9}}) {
        SCOPED_TRACE("dies at change " + std::to_string(k + 1) + ", torn " + std::to_string(torn));
        MemoryFileSystem disk;
        copyFolder(seed, disk, "/data");
        {
          FaultInjectionFileSystem dying(disk);
          dying.crashAfter(k, torn);
          Database db("/data", dying);
          try {
            op.run(db);
          } catch (const Error&) {  // a dead process's later steps may trip over its lost writes
          }
        }
        // The program always tells the engine its tables, so even an index
        // whose header was torn is rebuilt.
        Database after("/data", disk);
        after.setKnownDefinitions({testing::ordersDefinition()});
        std::set<int> maybe = op.touched;
        maybe.insert(7);
        expectIntact(after, 30, maybe);
      }
    }
  }
}

// --- real processes killed with SIGKILL ---

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Database db(folder.path());
    db.createTable("ORDERS", testing::ordersDefinition());
  }

  // Lets `acks` progress marks arrive, then kills the child a moment later.
  void killAfter(ForkedChild& child, Channel& progress, int acks, int jitterMicros) {
    progress.closeWriter();
    for (int i = 0; i < acks; ++i) ASSERT_NE(progress.receive(), 0) << "the child stopped early";
    ::usleep(static_cast<useconds_t>(jitterMicros));
    child.kill();
    EXPECT_EQ(child.wait(), 128 + SIGKILL);
  }

  ::vantrel::testing::TempFolder folder;
  std::mt19937 random{20261213};
};

TEST_F(KillTest, KilledDuringAppendsAndPostsLosesNothingPosted) {
  int appended = 0;      // records acknowledged so far, over all rounds
  std::set<int> edited;  // acknowledged edits: record i/2 got city "E<i>"
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Channel progress;
    const int first = appended;
    ForkedChild child([&] {
      Database db(folder.path());
      auto c = db.open("ORDERS");
      c->setIndex("ORDER_NUM");
      for (int i = first;; ++i) {
        appendOrder(*c, row(i));
        progress.send('a');
        if (i % 2 == 0 && i > 0 && c->findKey({row(i / 2).order})) {
          c->edit();
          c->setString("CITY", "E" + std::to_string(i));
          c->setString("CUST_NUM", "EDITED");
          c->post();
          progress.send('e');
        }
      }
      return 0;
    });
    const int acks = 15 + static_cast<int>(random() % 40);
    progress.closeWriter();
    for (int n = 0; n < acks; ++n) {
      char mark = progress.receive();
      ASSERT_NE(mark, 0) << "the child stopped early";
      if (mark == 'a') ++appended;
      if (mark == 'e') edited.insert(appended - 1);  // the edit follows the append of its i
    }
    ::usleep(random() % 3000);
    child.kill();
    EXPECT_EQ(child.wait(), 128 + SIGKILL);

    Database db(folder.path());
    auto c = db.open("ORDERS");
    std::vector<std::string> problems = c->verify();
    ASSERT_TRUE(problems.empty()) << problems.front();
    // The child may have got further than it could tell us: every record
    // the header counts is whole.
    const int count = static_cast<int>(c->physicalRecordCount());
    EXPECT_GE(count, appended);
    c->setIndex("ORDER_NUM");
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(c->findKey({row(i).order}));
      EXPECT_EQ(c->asFloat("AMOUNT"), row(i).amount);
    }
    for (int i : edited) {
      ASSERT_TRUE(c->findKey({row(i / 2).order}));
      EXPECT_EQ(c->asString("CITY"), "E" + std::to_string(i));
    }
    appended = count;
  }
}

TEST_F(KillTest, KilledDuringPackOrReindexLeavesAWholeTable) {
  constexpr int kRecords = 3000;
  {
    Database db(folder.path());
    auto c = db.open("ORDERS");
    for (int i = 0; i < kRecords; ++i) appendOrder(*c, row(i));
  }
  int deleted = 0;  // each pack round deletes the lowest order number, then packs
  for (int round = 0; round < 8; ++round) {
    const bool pack = round % 2 == 0;
    SCOPED_TRACE(std::string(pack ? "pack" : "reindex") + " round " + std::to_string(round));
    Channel progress;
    ForkedChild child([&] {
      Database db(folder.path());
      for (;;) {
        auto c = db.open("ORDERS", {true});
        if (pack) {
          c->setIndex("ORDER_NUM");
          c->first();
          c->deleteRecord();
          c->pack();
        } else {
          c->reindex(testing::ordersDefinition().tags);
        }
        c.reset();
        progress.send(pack ? 'p' : 'r');
      }
      return 0;
    });
    const int acks = 1 + static_cast<int>(random() % 3);
    killAfter(child, progress, acks, static_cast<int>(random() % 20000));

    Database db(folder.path());
    auto c = db.open("ORDERS");
    std::vector<std::string> problems = c->verify();
    ASSERT_TRUE(problems.empty()) << problems.front();
    const int live = static_cast<int>(c->recordCount());
    if (pack) {
      EXPECT_LE(live, kRecords - deleted - acks);
    } else {
      EXPECT_EQ(live, kRecords - deleted);
    }
    deleted = kRecords - live;
    c->setIndex("ORDER_NUM");
    c->first();
    EXPECT_EQ(c->asString("ORDER_NUM"), row(deleted).order);
    for (int i = deleted; i < kRecords; i += 97) {
      ASSERT_TRUE(c->findKey({row(i).order})) << i;
      EXPECT_EQ(c->asString("CITY"), row(i).city);
    }
    ASSERT_TRUE(c->findKey({row(kRecords - 1).order}));
  }
}

}  // namespace
}  // namespace vantrel::engine
