// Holds on a table's files taken from outside a cursor, as other users'
// opens see them.
#include "engine/table_file_locks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/memory_file_system.h"

namespace vantrel::engine {
namespace {

// Before each test, builds in an in-memory file system a one-record ORDERS table with one
// ORDER_NUM tag, through a Database that is gone by the time the test body runs.
class TableFileLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.createDirectories("/data");
    TableDefinition def;
    def.name = "ORDERS";
    def.fields = parseFieldDefinitions("ORDER_NUM C10; AMOUNT N10,2");
    def.tags = {{"ORDER_NUM", "ORDER_NUM"}};
    Database db("/data", fs);
    db.createTable("ORDERS", def);
    auto c = db.open("ORDERS");
    c->append();
    c->setString("ORDER_NUM", "1");
    c->post();
  }

  // Another user's open: a Database of its own.
  std::unique_ptr<Cursor> openElsewhere(bool exclusive) {
    // Each Database stays in others, so the open it made keeps its hold on the table until the
    // test clears the vector.
    others.push_back(std::make_unique<Database>("/data", fs));
    return others.back()->open("ORDERS", {.exclusive = exclusive});
  }
  static void expectInUse(const std::function<void()>& open) {
    try {
      open();
      // Reached only when the open did not throw.
      ADD_FAILURE() << "the open was not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kTableInUse);
    }
  }

  MemoryFileSystem fs;
  std::vector<std::unique_ptr<Database>> others;
  const std::string dbf = "/data/ORDERS.DBF";
  const std::string cdx = "/data/ORDERS.CDX";
};

TEST_F(TableFileLocksTest, ACopyLockKeepsExclusiveUsersOutAndLetsOpenReadersRead) {
  {
    TableCopyLock lock(fs, dbf, cdx);
    // While the copy lock holds the table-open byte shared, an exclusive open elsewhere is
    // refused.
    expectInUse([&] { openElsewhere(true); });
  }
  others.clear();
  // A shared reader opened before the lock can still read while the lock lives.
  auto reader = openElsewhere(false);
  {
    TableCopyLock lock(fs, dbf, cdx);
    reader->first();
    EXPECT_EQ(reader->asString("ORDER_NUM"), "1");
  }
  reader.reset();
  others.clear();
  // Once the lock and the reader are gone, an exclusive open succeeds, so the destructor let go of
  // every lock.
  EXPECT_NO_THROW(openElsewhere(true));
}

TEST_F(TableFileLocksTest, ACopyLockIsRefusedWhileSomeoneHasTheTableExclusively) {
  auto exclusive = openElsewhere(true);
  expectInUse([&] { TableCopyLock lock(fs, dbf, cdx); });
  exclusive.reset();
  others.clear();
  // An empty index path makes the lock hold the table file alone.
  EXPECT_NO_THROW(TableCopyLock(fs, dbf, ""));
}

TEST_F(TableFileLocksTest, AnExclusiveHoldIsRefusedWhileTheTableIsOpenAndKeepsEveryoneOut) {
  {
    auto reader = openElsewhere(false);
    // Another user's shared open makes tryHold return nullptr rather than throw.
    EXPECT_EQ(ExclusiveTableHold::tryHold(fs, dbf), nullptr);
  }
  others.clear();
  auto hold = ExclusiveTableHold::tryHold(fs, dbf);
  ASSERT_NE(hold, nullptr);
  expectInUse([&] { openElsewhere(false); });
  hold.reset();
  EXPECT_NO_THROW(openElsewhere(false));
}

TEST_F(TableFileLocksTest, AnExclusiveHoldTakesATableTooDamagedToOpen) {
  // The file no longer parses as a table, yet tryHold still takes it because it never reads the
  // contents; a second hold is then refused.
  fs.setContents(dbf, "not a table");
  auto hold = ExclusiveTableHold::tryHold(fs, dbf);
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(ExclusiveTableHold::tryHold(fs, dbf), nullptr);
}

}  // namespace
}  // namespace vantrel::engine
