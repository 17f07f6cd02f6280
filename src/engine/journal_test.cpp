// A job guarded by a journal leaves its tables either as they were or as
// the job left them: when any of its writes fails, when the process dies at
// any change, and when a real process is killed at a random moment.
#include "engine/journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

using testing::appendOrder;

TableDefinition linesDefinition() {
  TableDefinition def;
  def.name = "LINES";
  def.fields = parseFieldDefinitions("ORDER_NUM C10; LINE N3,0; TEXT C40");
  def.tags = {{"ORDER_NUM", "ORDER_NUM"}};
  return def;
}

std::vector<TableDefinition> definitions() { return {testing::ordersDefinition(), linesDefinition()}; }

void seed(Database& db) {
  db.createTable("ORDERS", testing::ordersDefinition());
  db.createTable("LINES", linesDefinition());
  auto orders = db.open("ORDERS");
  auto lines = db.open("LINES");
  for (int i = 1; i <= 12; ++i) {
    appendOrder(*orders, {std::to_string(1000 + i), "C" + std::to_string(i % 3), Date::fromYmd(2026, 3, i),
                          i * 10.5, i % 2 == 0, "CITY" + std::to_string(i)});
    for (int line = 1; line <= 3; ++line) {
      lines->append();
      lines->setString("ORDER_NUM", std::to_string(1000 + i));
      lines->setInteger("LINE", line);
      lines->setString("TEXT", "line " + std::to_string(line) + " of " + std::to_string(1000 + i));
      lines->post();
    }
  }
}

std::vector<uint32_t> rowsOf(Cursor& c, const std::string& order) {
  std::vector<uint32_t> out;
  c.setIndex("ORDER_NUM");
  for (bool found = c.findKey({Value(order)}); found && !c.eof() && c.asString("ORDER_NUM") == order;
       c.next())
    out.push_back(c.recordNumber());
  return out;
}

// Renumbers order `from` to `to` in both tables, deletes the lines of
// order 1006 and pays order 1007: one job.
void job(Database& db, const std::string& from, const std::string& to) {
  auto orders = db.open("ORDERS");
  auto lines = db.open("LINES");
  auto deleted = db.open("LINES");
  auto paid = db.open("ORDERS");
  std::vector<uint32_t> orderRows = rowsOf(*orders, from);
  std::vector<uint32_t> lineRows = rowsOf(*lines, from);
  std::vector<uint32_t> goneRows = rowsOf(*deleted, "1006");
  std::vector<uint32_t> paidRows = rowsOf(*paid, "1007");
  for (auto [c, rows] : {std::pair{orders.get(), &orderRows},
                         {lines.get(), &lineRows},
                         {deleted.get(), &goneRows},
                         {paid.get(), &paidRows}})
    for (uint32_t n : *rows) ASSERT_TRUE(c->lockRecord(n));
  Journal journal(db);
  journal.protect(*lines, lineRows);
  journal.protect(*deleted, goneRows);
  journal.protect(*paid, paidRows);
  journal.protect(*orders, orderRows);
  journal.begin();
  for (uint32_t n : lineRows) {
    lines->gotoRecord(n);
    lines->edit();
    lines->setString("ORDER_NUM", to);
    lines->post();
  }
  for (uint32_t n : goneRows) {
    deleted->clearFilter();
    deleted->setIndex("");
    ASSERT_TRUE(deleted->gotoRecord(n));
    deleted->deleteRecord();
  }
  for (uint32_t n : paidRows) {
    paid->gotoRecord(n);
    paid->edit();
    paid->setBool("PAID", !paid->asBool("PAID"));
    paid->setFloat("AMOUNT", 999.99);
    paid->post();
  }
  for (uint32_t n : orderRows) {
    orders->gotoRecord(n);
    orders->edit();
    orders->setString("ORDER_NUM", to);
    orders->setString("CUST_NUM", "RENUMBERD");
    orders->post();
  }
  journal.commit();
}

// Every visible row of both tables in tag order, read through each tag so
// that an index out of step with its table shows; fails on verify problems.
std::string contents(Database& db) {
  std::string out;
  for (const TableDefinition& def : definitions()) {
    auto c = db.open(def.name);
    for (const std::string& problem : c->verify()) ADD_FAILURE() << problem;
    for (const TagDefinition& tag : def.tags) {
      c->setIndex(tag.name);
      out += def.name + "/" + tag.name + ":";
      for (c->first(); !c->eof(); c->next()) {
        out += std::to_string(c->recordNumber()) + "=";
        for (int f = 0; f < c->fieldCount(); ++f) out += c->asString(f) + "|";
        out += " ";
      }
      out += "\n";
    }
  }
  return out;
}

void copyFolder(MemoryFileSystem& from, MemoryFileSystem& to) {
  to.createDirectories("/data");
  for (const std::string& name : from.listDirectory("/data"))
    to.setContents("/data/" + name, from.contents("/data/" + name));
}

bool hasJournal(FileSystem& fs, const std::string& dir) {
  for (const std::string& name : fs.listDirectory(dir))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".JNL") return true;
  return false;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_seed.createDirectories("/data");
    {
      Database db("/data", m_seed);
      seed(db);
      m_before = contents(db);
    }
    MemoryFileSystem disk;
    copyFolder(m_seed, disk);
    FaultInjectionFileSystem counting(disk);
    {
      Database db("/data", counting);
      db.setKnownDefinitions(definitions());
      job(db, "1005", "NEW5");
      m_writes = counting.writeCount();
      m_changes = counting.changeCount();
    }
    Database db("/data", disk);
    m_after = contents(db);
    ASSERT_NE(m_before, m_after);
    EXPECT_FALSE(hasJournal(disk, "/data"));
  }

  MemoryFileSystem m_seed;
  std::string m_before, m_after;
  uint64_t m_writes = 0, m_changes = 0;
};

TEST_F(JournalTest, AFailedWriteAnywhereInTheJobUndoesAllOfIt) {
  ASSERT_GT(m_writes, 10u);
  for (uint64_t k = 1; k <= m_writes; ++k) {
    SCOPED_TRACE("write " + std::to_string(k));
    MemoryFileSystem disk;
    copyFolder(m_seed, disk);
    FaultInjectionFileSystem faulty(disk);
    Database db("/data", faulty);
    db.setKnownDefinitions(definitions());
    bool failed = false;
    try {
      faulty.failWrite(k);
      job(db, "1005", "NEW5");
    } catch (const Error&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    faulty.clearFaults();
    // This program sees the old state at once, and so does the next one.
    EXPECT_TRUE(contents(db) == m_before);
    Database next("/data", disk);
    next.setKnownDefinitions(definitions());
    EXPECT_TRUE(contents(next) == m_before);
    EXPECT_FALSE(hasJournal(disk, "/data"));
  }
}

TEST_F(JournalTest, AFullDiskLeavesTheOldStateOrTheNew) {
  for (uint64_t room : {0, 100, 600, 2000, 5000, 20000}) {
    SCOPED_TRACE("room " + std::to_string(room));
    MemoryFileSystem disk;
    copyFolder(m_seed, disk);
    FaultInjectionFileSystem faulty(disk);
    {
      Database db("/data", faulty);
      db.setKnownDefinitions(definitions());
      faulty.diskFullAfter(room);
      try {
        job(db, "1005", "NEW5");
      } catch (const Error& e) {
        EXPECT_TRUE(e.code() == ErrorCode::kDiskFull || e.code() == ErrorCode::kIo) << e.what();
      }
    }
    Database next("/data", disk);
    next.setKnownDefinitions(definitions());
    const std::string now = contents(next);
    EXPECT_TRUE(now == m_before || now == m_after);
    EXPECT_FALSE(hasJournal(disk, "/data"));
  }
}

TEST_F(JournalTest, DyingAtAnyChangeLeavesTheOldStateOrTheNew) {
  for (uint64_t k = 0; k < m_changes; ++k) {
    for (size_t torn : {size_t{0}, size_t{5}}) {
      SCOPED_TRACE("dies at change " + std::to_string(k + 1) + ", torn " + std::to_string(torn));
      MemoryFileSystem disk;
      copyFolder(m_seed, disk);
      {
        FaultInjectionFileSystem dying(disk);
        dying.crashAfter(k, torn);
        Database db("/data", dying);
        db.setKnownDefinitions(definitions());
        try {
          job(db, "1005", "NEW5");
        } catch (const Error&) {  // a dead process's later steps may trip over its lost writes
        }
      }
      Database next("/data", disk);
      next.setKnownDefinitions(definitions());
      const std::string now = contents(next);
      EXPECT_TRUE(now == m_before || now == m_after);
      EXPECT_FALSE(hasJournal(disk, "/data"));
    }
  }
}

TEST_F(JournalTest, ARunningJobIsNotUndoneByAnotherDatabase) {
  MemoryFileSystem disk;
  copyFolder(m_seed, disk);
  Database db("/data", disk);
  auto orders = db.open("ORDERS");
  std::vector<uint32_t> rows = rowsOf(*orders, "1003");
  ASSERT_TRUE(orders->lockRecord(rows.front()));
  Journal journal(db);
  journal.protect(*orders, rows);
  journal.begin();
  orders->gotoRecord(rows.front());
  orders->edit();
  orders->setString("ORDER_NUM", "MOVED");
  orders->post();
  {
    Database other("/data", disk);
    EXPECT_EQ(rowsOf(*other.open("ORDERS"), "MOVED").size(), 1u);
    EXPECT_TRUE(hasJournal(disk, "/data"));
  }
  journal.rollback();
  EXPECT_EQ(rowsOf(*orders, "1003"), rows);
  EXPECT_FALSE(hasJournal(disk, "/data"));
}

TEST(JournalFile, ADamagedJournalIsReportedAndKept) {
  MemoryFileSystem disk;
  disk.createDirectories("/data");
  {
    Database db("/data", disk);
    seed(db);
  }
  std::string bytes = "VJNL0001";
  bytes += std::string(40, 'x');
  bytes += "VJNLDONE";
  bytes += std::string(12, '\1');
  disk.setContents("/data/JOB77_1.JNL", bytes);
  Database db("/data", disk);
  try {
    db.open("ORDERS");
    FAIL() << "a damaged journal was ignored";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kCorrupt);
    EXPECT_NE(std::string(e.what()).find("JOB77_1.JNL"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(disk.exists("/data/JOB77_1.JNL"));
}

// A statement over more rows than the journal keeps in memory: the rows
// go to the file as they are protected, and a write failing anywhere, in
// the journal or in the tables, still leaves every amount as it was.
TEST(JournalFile, ALargeJobIsWrittenAsItGoesAndUndoneWhole) {
  MemoryFileSystem seedDisk;
  seedDisk.createDirectories("/data");
  {
    Database db("/data", seedDisk);
    db.createTable("ORDERS", testing::ordersDefinition());
    auto c = db.open("ORDERS");
    for (int i = 0; i < 4000; ++i) {
      appendOrder(*c, {std::to_string(10000 + i), "C", Date::fromYmd(2026, 1, 1), i * 1.0, false, "X"});
    }
  }
  const char* update = "UPDATE ORDERS SET AMOUNT = AMOUNT + 1";
  uint64_t writes = 0;
  {
    MemoryFileSystem disk;
    copyFolder(seedDisk, disk);
    FaultInjectionFileSystem counting(disk);
    Database db("/data", counting);
    EXPECT_EQ(db.execute(update), 4000);
    writes = counting.writeCount();
  }
  ASSERT_GT(writes, 4000u);
  for (uint64_t k : {uint64_t{1}, uint64_t{2}, writes / 2, writes - 1}) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    MemoryFileSystem disk;
    copyFolder(seedDisk, disk);
    FaultInjectionFileSystem faulty(disk);
    {
      Database db("/data", faulty);
      faulty.failWrite(k);
      EXPECT_THROW(db.execute(update), Error);
      faulty.clearFaults();
    }
    Database next("/data", disk);
    auto c = next.open("ORDERS");
    int changed = 0;
    for (c->first(); !c->eof(); c->next())
      changed += c->asFloat("AMOUNT") != std::stoi(c->asString("ORDER_NUM")) - 10000;
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(hasJournal(disk, "/data"));
  }
}

// Runs `work` over and over in a real child process on a seeded folder and
// kills it at a random moment, `rounds` times; after each kill a fresh
// Database opens the folder, every table and tag is verified and `check`
// looks at what the child left.
void killAtRandomMoments(int rounds, unsigned randomSeed, const std::function<void(Database&)>& work,
                         const std::function<void(Database&)>& check) {
  ::vantrel::testing::TempFolder dir;
  const std::string data = dir.file("data");
  FileSystem::standard().createDirectories(data);
  {
    Database db(data);
    seed(db);
  }
  std::mt19937 random(randomSeed);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::Channel started;
    testing::ForkedChild child([&] {
      Database db(data);
      db.setKnownDefinitions(definitions());
      for (int i = 0;; ++i) {
        work(db);
        if (i == 0) started.send('s');
      }
      return 0;
    });
    ASSERT_EQ(started.receive(), 's');
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    child.kill();
    child.wait();
    Database next(data);
    next.setKnownDefinitions(definitions());
    contents(next);  // verifies both tables and every tag
    check(next);
    EXPECT_FALSE(hasJournal(FileSystem::standard(), data));
  }
}

// A real process renumbers an order back and forth and is killed at a
// random moment; the next process finds one whole state and sound tags.
TEST(JournalProcesses, AKilledJobIsUndoneByTheNextProcess) {
  killAtRandomMoments(
      12, 7,
      [](Database& db) {
        const bool forth = !rowsOf(*db.open("ORDERS"), "1005").empty();
        job(db, forth ? "1005" : "NEW5", forth ? "NEW5" : "1005");
      },
      [](Database& next) {
        // Each job renumbers order 1005 one way and flips order 1007's
        // payment: both tell how many jobs landed, and they must agree.
        auto orders = next.open("ORDERS");
        const bool renumbered = rowsOf(*orders, "1005").empty();
        EXPECT_EQ(rowsOf(*orders, renumbered ? "NEW5" : "1005").size(), 1u);
        EXPECT_EQ(rowsOf(*next.open("LINES"), renumbered ? "NEW5" : "1005").size(), 3u);
        EXPECT_EQ(rowsOf(*next.open("LINES"), renumbered ? "1005" : "NEW5").size(), 0u);
        orders->setIndex("ORDER_NUM");
        ASSERT_TRUE(orders->findKey({Value("1007")}));
        EXPECT_EQ(orders->asBool("PAID"), renumbered);
      });
}

// An UPDATE over every row, killed at a random moment, is found applied to
// all rows or to none: every amount moved by the same number of statements.
TEST(JournalProcesses, AKilledUpdateOfManyRowsIsAllOrNothing) {
  killAtRandomMoments(
      8, 5, [](Database& db) { db.execute("UPDATE ORDERS SET AMOUNT = AMOUNT + 1, CITY = 'UPDATED'"); },
      [](Database& next) {
        auto orders = next.open("ORDERS");
        std::set<long> steps;
        for (orders->first(); !orders->eof(); orders->next()) {
          const int i = std::stoi(orders->asString("ORDER_NUM")) - 1000;
          steps.insert(std::lround((orders->asFloat("AMOUNT") - i * 10.5) * 100));
        }
        EXPECT_EQ(steps.size(), 1u);
      });
}

}  // namespace
}  // namespace vantrel::engine
