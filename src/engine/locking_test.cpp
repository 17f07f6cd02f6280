// Several desktops on one folder, played by real processes: appends,
// counters, record locks and exclusive opens must hold between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "engine/database.h"
#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/storage_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

using testing::Channel;
using testing::ForkedChild;

// Exit codes of the children.
constexpr int kOk = 0;
// A child returns this when it saw an outcome other than the one the test expects.
constexpr int kWrong = 1;

// Each test gets its own temporary folder holding an empty ORDERS table and a COMPANY table with
// one row whose HCOUNTER starts at 0. The SetUp Database closes before any child opens the folder.
class LockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Database db(folder.path());
    db.createTable("ORDERS", testing::ordersDefinition());
    TableDefinition company;
    company.name = "COMPANY";
    company.fields = parseFieldDefinitions("LINK C1; HCOUNTER N10,0");
    company.tags = {{"LINK", "LINK"}};
    db.createTable("COMPANY", company);
    auto c = db.open("COMPANY");
    // With just one row in COMPANY, first() in the counter test always lands on it.
    c->append();
    c->setInteger("HCOUNTER", 0);
    c->post();
  }

  ::vantrel::testing::TempFolder folder;
};

// Two processes each append 500 orders with keys prefixed by their letter, "A0".."A499" and
// "B0".."B499". Finding 1000 distinct keys afterwards shows that no append took another's slot.
TEST_F(LockingTest, ConcurrentAppendsGetTheirOwnSlotsAndKeepEveryTagRight) {
  constexpr int kEach = 500;
  // Children block on receive until the parent sends, and the two sends release both at once so
  // their appends overlap.
  Channel start;
  std::vector<std::unique_ptr<ForkedChild>> children;
  for (char who : {'A', 'B'}) {
    children.push_back(std::make_unique<ForkedChild>([&, who] {
      Database db(folder.path());
      auto c = db.open("ORDERS");
      start.receive();
      for (int i = 0; i < kEach; ++i)
        testing::appendOrder(*c,
                             {std::string(1, who) + std::to_string(i), std::string(1, who),
                              Date::fromYmd(2026, 1, 1 + i % 28), static_cast<double>(i), i % 2 == 0, "X"});
      return kOk;
    }));
  }
  start.send();
  start.send();
  for (auto& child : children) EXPECT_EQ(child->wait(), kOk);

  Database db(folder.path());
  auto c = db.open("ORDERS");
  EXPECT_EQ(c->physicalRecordCount(), 2u * kEach);
  // Physical and visible counts are both 1000, so no row was lost or left deleted.
  EXPECT_EQ(c->recordCount(), 2u * kEach);
  std::vector<std::string> problems = c->verify();
  // gtest builds the streamed message only on failure, so front() is never read from an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::set<std::string> keys;
  c->setIndex("ORDER_NUM");
  for (c->first(); !c->eof(); c->next()) keys.insert(c->asString("ORDER_NUM"));
  EXPECT_EQ(keys.size(), 2u * kEach);
  c->setIndex("CUST_NUM");
  // The filter leaves only B's rows, exactly 500.
  c->setFilter("CUST_NUM = 'B'");
  EXPECT_EQ(c->recordCount(), static_cast<uint64_t>(kEach));
  std::string table = ::vantrel::testing::readFile(folder.file("ORDERS.DBF"));
  // The table file must still end with the xBase end-of-file byte 0x1A after the interleaved
  // appends.
  EXPECT_EQ(table.back(), '\x1A');
}

// Two processes each raise the shared counter 200 times and write every number they handed out to
// their own file.
TEST_F(LockingTest, CounterIncrementsByEditAndPostAreNeverLost) {
  constexpr int kEach = 200;
  Channel start;
  std::vector<std::unique_ptr<ForkedChild>> children;
  for (int n = 0; n < 2; ++n) {
    children.push_back(std::make_unique<ForkedChild>([&, n] {
      Database db(folder.path());
      auto company = db.open("COMPANY");
      std::ofstream out(folder.file("handed" + std::to_string(n) + ".txt"));
      start.receive();
      for (int i = 0; i < kEach; ++i) {
        company->first();
        while (!company->tryEdit()) ::usleep(50);  // the other desktop holds it for a moment
        // The counter is read after the lock is taken, so it includes the other desktop's last
        // post.
        int64_t number = company->asInteger("HCOUNTER") + 1;
        company->setInteger("HCOUNTER", number);
        company->post();
        out << number << "\n";
      }
      return kOk;
    }));
  }
  start.send();
  start.send();
  for (auto& child : children) EXPECT_EQ(child->wait(), kOk);

  Database db(folder.path());
  // A lost update would leave the counter below 400 and would also show up as a number handed out
  // twice.
  EXPECT_EQ(db.open("COMPANY")->asInteger("HCOUNTER"), 2 * kEach);
  std::set<int64_t> handed;
  for (int n = 0; n < 2; ++n) {
    std::ifstream in(folder.file("handed" + std::to_string(n) + ".txt"));
    for (int64_t v; in >> v;) EXPECT_TRUE(handed.insert(v).second) << v << " handed out twice";
  }
  EXPECT_EQ(handed.size(), 2u * kEach);
}

// The holder locks record 1 by editing it and keeps it until told to post. Another process must be
// refused every way of touching it, while record 2 stays free.
TEST_F(LockingTest, ALockedRecordIsRefusedToAnotherProcessUntilPosted) {
  Channel locked, checked;
  ForkedChild holder([&] {
    Database db(folder.path());
    auto c = db.open("ORDERS");
    testing::appendOrder(*c, {"1", "A", Date(), 1, false, ""});
    testing::appendOrder(*c, {"2", "A", Date(), 2, false, ""});
    c->first();
    c->edit();
    locked.send();
    checked.receive();
    c->setFloat("AMOUNT", 10);
    c->post();
    locked.send();
    checked.receive();
    return kOk;
  });
  locked.receive();
  {
    Database db(folder.path());
    auto c = db.open("ORDERS");
    c->first();
    EXPECT_FALSE(c->tryEdit());
    // Both tryEdit and lockRecord are refused for record 1, and deleteRecord must throw
    // kRecordLocked.
    EXPECT_FALSE(c->lockRecord(1));
    try {
      c->deleteRecord();
      ADD_FAILURE() << "deleted a locked record";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kRecordLocked);
    }
    EXPECT_TRUE(c->lockRecord(2));
    // Another xBase program tests the same byte: record n at 0x7FFFFFFE - n.
    auto raw = FileSystem::standard().open(folder.file("ORDERS.DBF"), OpenMode::kReadOnly);
    EXPECT_FALSE(raw->lock(dbf::recordLockOffset(1), 1, LockType::kShared, false));
    // The lock just taken on record 2 is also refused to a second handle in the same process.
    EXPECT_FALSE(raw->lock(0x7FFFFFFE - 2, 1, LockType::kShared, false));  // ours, from this process
    // Nothing has locked record 3, so its byte is free.
    EXPECT_TRUE(raw->lock(0x7FFFFFFE - 3, 1, LockType::kShared, false));
    // checked lets the holder post, and the second locked signal means the post is done.
    checked.send();
    locked.receive();
    EXPECT_TRUE(c->tryEdit());  // posted: the lock is gone, and edit reads the posted value
    EXPECT_EQ(c->asString("AMOUNT"), "10.00");
    // Cancelling drops the lock taken by tryEdit before the holder is allowed to exit.
    c->cancel();
  }
  checked.send();
  EXPECT_EQ(holder.wait(), kOk);
}

// tryOpen builds a child body that returns kOk only when the open is refused with kTableInUse. A
// successful open or any other error returns kWrong.
TEST_F(LockingTest, ExclusiveOpenNeedsEveryoneElseGoneAndKeepsThemOut) {
  Channel opened, done;
  auto tryOpen = [&](bool exclusive) {
    return [&, exclusive] {
      Database db(folder.path());
      try {
        db.open("ORDERS", {exclusive});
      } catch (const Error& e) {
        return e.code() == ErrorCode::kTableInUse ? kOk : kWrong;
      }
      return kWrong;
    };
  };
  {
    ForkedChild user([&] {
      Database db(folder.path());
      // The second option opens the table read-only, and that still blocks an exclusive open.
      auto c = db.open("ORDERS", {false, true});  // even a read-only user counts
      opened.send();
      done.receive();
      return kOk;
    });
    opened.receive();
    // The attempt runs in a short-lived process of its own, so it competes with the user as
    // another desktop would.
    EXPECT_EQ(ForkedChild(tryOpen(true)).wait(), kOk);
    done.send();
    EXPECT_EQ(user.wait(), kOk);
  }
  {
    ForkedChild owner([&] {
      Database db(folder.path());
      auto c = db.open("ORDERS", {true});
      opened.send();
      done.receive();
      c->pack();
      return kOk;
    });
    opened.receive();
    // While the table is held exclusively, both shared and exclusive opens by others are refused.
    EXPECT_EQ(ForkedChild(tryOpen(false)).wait(), kOk);
    EXPECT_EQ(ForkedChild(tryOpen(true)).wait(), kOk);
    done.send();
    EXPECT_EQ(owner.wait(), kOk);
  }
  Database db(folder.path());
  EXPECT_TRUE(db.open("ORDERS", {true})->isExclusive());  // everyone gone: allowed again
}

// Both processes try to create keys K0..K99. A refused postIfKeyAbsent is cancelled, so exactly
// 100 physical records means no duplicate and no stray row was left behind.
TEST_F(LockingTest, AppendIfKeyAbsentCreatesEachKeyOnceAcrossProcesses) {
  constexpr int kKeys = 100;
  Channel start;
  std::vector<std::unique_ptr<ForkedChild>> children;
  for (int n = 0; n < 2; ++n) {
    children.push_back(std::make_unique<ForkedChild>([&] {
      Database db(folder.path());
      auto c = db.open("ORDERS");
      start.receive();
      for (int i = 0; i < kKeys; ++i) {
        c->append();
        c->setString("ORDER_NUM", "K" + std::to_string(i));
        // postIfKeyAbsent returns false when the key already exists, and cancel then drops the
        // appended row.
        if (!c->postIfKeyAbsent("ORDER_NUM")) c->cancel();
      }
      return kOk;
    }));
  }
  start.send();
  start.send();
  for (auto& child : children) EXPECT_EQ(child->wait(), kOk);
  Database db(folder.path());
  auto c = db.open("ORDERS");
  EXPECT_EQ(c->physicalRecordCount(), static_cast<uint64_t>(kKeys));
  EXPECT_TRUE(c->verify().empty());
}

// The parent appends order 5000 before the child starts. The child then adds order 0001 and
// changes 5000's city from its own process.
TEST_F(LockingTest, ReadersSeeWhatOtherProcessesPosted) {
  Database db(folder.path());
  Channel go, done;
  ForkedChild writer([&] {
    Database theirs(folder.path());
    go.receive();
    auto c = theirs.open("ORDERS");
    testing::appendOrder(*c, {"0001", "NEW", Date(), 5, false, ""});
    c->setIndex("ORDER_NUM");
    // The parent's append has already happened, because go is sent only after it.
    c->findKey({"5000"});
    c->edit();
    c->setString("CITY", "Changed");
    c->post();
    done.send();
    return kOk;
  });
  auto c = db.open("ORDERS");
  testing::appendOrder(*c, {"5000", "OLD", Date(), 1, false, "Before"});
  c->setIndex("ORDER_NUM");
  c->first();
  EXPECT_EQ(c->recordCount(), 1u);
  go.send();
  done.receive();
  // The cursor keeps the record it already read until it moves.
  EXPECT_EQ(c->asString("CITY"), "Before");  // the current record stays as read...
  c->first();                                // ...until the cursor moves
  // "0001" sorts before "5000", so the new row now comes first in tag order.
  EXPECT_EQ(c->asString("ORDER_NUM"), "0001");
  c->next();
  EXPECT_EQ(c->asString("CITY"), "Changed");
  EXPECT_EQ(c->recordCount(), 2u);
  c->setIndex("CUST_NUM");
  // The other process's row is also found through the CUST_NUM tag, not only through ORDER_NUM.
  EXPECT_TRUE(c->findKey({"NEW"}));
  EXPECT_EQ(writer.wait(), kOk);
}

// A walk in tag order keeps no more than it may: between two steps of one
// desktop another one changes the tag inside the very leaf the walk stands
// on, and the next step must show that change.
TEST_F(LockingTest, AWalkInTagOrderSeesAChangeMadeBetweenTwoSteps) {
  enum class Change { kInsertBetween, kMoveNextAway, kDeleteNext };
  struct Case {
    const char* name;
    Change change;
    bool forward;
    const char* start;
    const char* expected;  // "" for the end of the walk
  };
  // Orders 0010 and 0030 exist. Inserting 0020 puts it next in both directions. Renumbering 0030
  // to 0005 moves it before the start of a forward walk from 0010, and deleting 0030 leaves
  // nothing ahead, so both of those walks end.
  const Case cases[] = {
      {"insert ahead", Change::kInsertBetween, true, "0010", "0020"},
      {"insert behind", Change::kInsertBetween, false, "0030", "0020"},
      {"next key moved before the start", Change::kMoveNextAway, true, "0010", ""},
      {"next record deleted", Change::kDeleteNext, true, "0010", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ::vantrel::testing::TempFolder here;
    Database db(here.path());
    db.createTable("ORDERS", testing::ordersDefinition());
    auto c = db.open("ORDERS");
    for (const char* order : {"0010", "0030"}) testing::appendOrder(*c, {order, "C", Date(), 1, false, ""});
    c->setIndex("ORDER_NUM");
    // The walk is positioned before the fork, so the other process changes the tag after this
    // cursor has read its place.
    ASSERT_TRUE(c->findKey({std::string(test.start)}));
    Channel go, done;
    ForkedChild other([&] {
      Database theirs(here.path());
      auto t = theirs.open("ORDERS");
      go.receive();
      t->setIndex("ORDER_NUM");
      if (test.change == Change::kInsertBetween) {
        testing::appendOrder(*t, {"0020", "C", Date(), 1, false, ""});
      } else {
        // A child that cannot find 0030 reports kWrong, which the wait below checks.
        if (!t->findKey({std::string("0030")})) return kWrong;
        if (test.change == Change::kDeleteNext) {
          t->deleteRecord();
        } else {
          t->edit();
          t->setString("ORDER_NUM", "0005");
          t->post();
        }
      }
      done.send();
      return kOk;
    });
    go.send();
    done.receive();
    EXPECT_EQ(other.wait(), kOk);
    if (test.forward)
      c->next();
    else
      c->prior();
    // An empty expected key means the step must reach the end of the walk.
    if (*test.expected) {
      ASSERT_FALSE(test.forward ? c->eof() : c->bof());
      EXPECT_EQ(c->asString("ORDER_NUM"), test.expected);
    } else {
      EXPECT_TRUE(test.forward ? c->eof() : c->bof());
    }
  }
}

}  // namespace
}  // namespace vantrel::engine
