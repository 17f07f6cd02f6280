// The renumbering and deletion jobs land whole or not at all: a write that
// fails at any point of the job, a process that dies at any change, and a
// real process killed at a random moment each leave every table in the old
// state or the new one, with sound tags, once the folder is opened again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "db/data_folder_database.h"
#include "db/folder_check.h"
#include "db/folder_setup.h"
#include "db/key_renumbering.h"
#include "db/order_deletion.h"
#include "db/order_renumbering.h"
#include "db/part_renumbering.h"
#include "db/table_definitions.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/memory_file_system.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::db {
namespace {

using engine::Value;

// These are the tables whose full contents are compared before and after each job.
constexpr const char* kTables[] = {"HAWB",     "NOTES",    "DIMS",     "INTERNAT", "RMA",   "PO_DTL",  "COC",
                                   "MSTDTLWB", "MASTERWB", "CUSTOMER", "AGENTS",   "PARTS", "PARTSDTL"};

// Opens a fresh cursor for each row, then appends and posts one record holding the given fields.
void add(engine::Database& db, const std::string& table, const std::map<std::string, Value>& fields) {
  auto c = db.open(table);
  c->append();
  for (const auto& [name, value] : fields) c->setValue(name, value);
  c->post();
}

// Two customers, two agents, orders with a row in every detail table and
// master-waybill lines, parts with movements.
void seed(engine::Database& db) {
  // Each object is created with one add call per row, each through its own cursor.
  for (const char* c : {"C1", "C2"}) add(db, "CUSTOMER", {{"CUST_NUM", Value(c)}});
  for (const char* a : {"LAX", "JFK"}) add(db, "AGENTS", {{"AIRPORT", Value(a)}});
  for (int i = 0; i < 4; ++i) {
    const std::string number = std::to_string(100 + i);
    // Orders 100 and 101 share master M1, while 102 and 103 get M2 and M3, matching the three
    // MASTERWB rows.
    const std::string master = i < 2 ? "M1" : "M" + std::to_string(i);
    // Odd orders go to C2 and even orders to C1. Every order is picked up by LAX, and odd ones are
    // also delivered by LAX, so renumbering LAX touches a row through both fields. The dates run
    // from the 10th to the 13th, so the job's cutoff of the 12th falls inside the range.
    add(db, "HAWB",
        {{"ORDER_NUM", Value(number)},
         {"CUST_NUM", Value(i % 2 ? "C2" : "C1")},
         {"PUA_NUM", Value("LAX")},
         {"DA_NUM", Value(i % 2 ? "LAX" : "JFK")},
         {"AIR_AWBNUM", Value(master)},
         {"ORDER_DATE", Value(engine::Date::fromYmd(2019, 1, 10 + i))}});
    for (const char* table : {"NOTES", "DIMS", "INTERNAT", "RMA", "PO_DTL", "COC"})
      add(db, table, {{"ORDER_NUM", Value(number)}});
    // A second note per order means the jobs handle more than one detail row per order.
    add(db, "NOTES", {{"ORDER_NUM", Value(number)}});
    add(db, "MSTDTLWB", {{"AIR_AWBNUM", Value(master)}, {"ORDER_NUM", Value(number)}});
  }
  for (const char* m : {"M1", "M2", "M3"}) add(db, "MASTERWB", {{"AIR_AWBNUM", Value(m)}});
  add(db, "PARTS", {{"PART_NUM", Value("P1")}, {"CUST_NUM", Value("C1")}, {"GUID", Value("G1")}});
  // Three movements carry the part's GUID G1 as their PDTL_GUID.
  for (int i = 0; i < 3; ++i) add(db, "PARTSDTL", {{"PART_NUM", Value("P1")}, {"PDTL_GUID", Value("G1")}});
}

// Every live record of the job's tables; verify problems fail the test.
std::string contents(engine::Database& db) {
  // Produces one line per table listing "recno=" followed by each non-empty field. Record numbers
  // are part of the text, so a state rebuilt at other positions compares unequal.
  std::string out;
  for (const char* table : kTables) {
    auto c = db.open(table);
    for (const std::string& problem : c->verify()) ADD_FAILURE() << problem;
    out += std::string(table) + ":";
    for (c->first(); !c->eof(); c->next()) {
      out += std::to_string(c->recordNumber()) + "=";
      for (int f = 0; f < c->fieldCount(); ++f)
        if (!c->isEmpty(f)) out += c->asString(f) + "|";
      out += " ";
    }
    out += "\n";
  }
  return out;
}

struct Job {
  const char* name;
  std::function<void(engine::Database&, ui::ScriptedPrompt&)> run;
};

// Jobs that ask for confirmation queue a Yes first. The other jobs are run without a queued
// answer.
const Job kJobs[] = {
    {"change order number",
     [](engine::Database& db, ui::ScriptedPrompt& p) { changeOrderNumber(db, p, "100", "900"); }},
    {"change customer number",
     [](engine::Database& db, ui::ScriptedPrompt& p) {
       p.answer(ui::Button::kYes);
       renumberKey(db, p, customerRenumbering(), "C1", "C9");
     }},
    {"change agent code",
     [](engine::Database& db, ui::ScriptedPrompt& p) {
       p.answer(ui::Button::kYes);
       renumberKey(db, p, agentRenumbering(), "LAX", "BUR");
     }},
    {"change part number",
     [](engine::Database& db, ui::ScriptedPrompt& p) { changeOrDeletePart(db, p, 1, "P7"); }},
    {"delete part",
     [](engine::Database& db, ui::ScriptedPrompt& p) {
       p.answer(ui::Button::kYes);
       changeOrDeletePart(db, p, 1, kDeletePartWord);
     }},
    {"delete order", [](engine::Database& db, ui::ScriptedPrompt& p) { deleteOrder(db, p, "100", false); }},
    {"delete old orders",
     [](engine::Database& db, ui::ScriptedPrompt& p) {
       deleteOrdersBefore(db, p, engine::Date::fromYmd(2019, 1, 12));
     }},
};

class MaintenanceJobFaults : public ::testing::Test {
 protected:
  // The seeded folder is built once on disk, and its files are copied into memory. Each case then
  // starts from its own copy of those bytes.
  static void SetUpTestSuite() {
    ::vantrel::testing::TempFolder dir;
    createMissingTables(dir.path());
    {
      // The inner scope closes the database before its files are read.
      auto db = openDataFolder(dir.path());
      seed(*db);
    }
    s_seed = new engine::MemoryFileSystem;
    s_seed->createDirectories("/data");
    for (const std::string& name : engine::FileSystem::standard().listDirectory(dir.path()))
      s_seed->setContents("/data/" + name, ::vantrel::testing::readFile(dir.file(name)));
  }
  static void TearDownTestSuite() {
    delete s_seed;
    s_seed = nullptr;
  }

  // Opens the database over whichever file system is given, with the system's table definitions.
  static std::unique_ptr<engine::Database> open(engine::FileSystem& fs) {
    auto db = std::make_unique<engine::Database>("/data", fs);
    db->setKnownDefinitions(allTableDefinitions());
    return db;
  }

  static void copySeed(engine::MemoryFileSystem& disk) {
    disk.createDirectories("/data");
    for (const std::string& name : s_seed->listDirectory("/data"))
      disk.setContents("/data/" + name, s_seed->contents("/data/" + name));
  }

  static engine::MemoryFileSystem* s_seed;
};

engine::MemoryFileSystem* MaintenanceJobFaults::s_seed = nullptr;

// For each job, a clean run records the after state and the number of writes and changes. Then
// every write is made to fail in turn, and the process is made to die at each change.
TEST_F(MaintenanceJobFaults, EachFailedWriteOrDeathLeavesTheOldStateOrTheNew) {
  std::string before;
  {
    engine::MemoryFileSystem disk;
    copySeed(disk);
    before = contents(*open(disk));
  }
  for (const Job& job : kJobs) {
    SCOPED_TRACE(job.name);
    std::string after;
    uint64_t writes = 0, changes = 0;
    {
      engine::MemoryFileSystem disk;
      copySeed(disk);
      {
        engine::FaultInjectionFileSystem counting(disk);
        auto db = open(counting);
        ui::ScriptedPrompt prompt;
        job.run(*db, prompt);
        // The clean run must not have been turned away as in use, or the counts below would
        // measure nothing.
        ASSERT_EQ(prompt.last().text.find("in use"), std::string::npos);
        writes = counting.writeCount();
        changes = counting.changeCount();
      }
      after = contents(*open(disk));
      // The job has to change something, or the old-or-new check would pass trivially.
      ASSERT_NE(after, before);
    }
    // Each write position from the first to the last reported by the clean run is made to fail
    // once.
    for (uint64_t k = 1; k <= writes; ++k) {
      SCOPED_TRACE("write " + std::to_string(k) + " fails");
      engine::MemoryFileSystem disk;
      copySeed(disk);
      engine::FaultInjectionFileSystem faulty(disk);
      auto db = open(faulty);
      ui::ScriptedPrompt prompt;
      faulty.failWrite(k);
      EXPECT_THROW(job.run(*db, prompt), engine::Error);
      // After the failure, both the open database and a fresh open of the disk must show the old
      // contents.
      faulty.clearFaults();
      EXPECT_TRUE(contents(*db) == before);
      EXPECT_TRUE(contents(*open(disk)) == before);
    }
    // The run dies at each change count the clean run reached. A later open of the disk must then
    // find either the whole old state or the whole new one.
    for (uint64_t k = 0; k < changes; ++k) {
      SCOPED_TRACE("dies at change " + std::to_string(k + 1));
      engine::MemoryFileSystem disk;
      copySeed(disk);
      {
        engine::FaultInjectionFileSystem dying(disk);
        dying.crashAfter(k, 7);
        auto db = open(dying);
        ui::ScriptedPrompt prompt;
        try {
          job.run(*db, prompt);
        } catch (const engine::Error&) {  // a dead process's later steps may trip over its lost writes
        }
      }
      const std::string now = contents(*open(disk));
      EXPECT_TRUE(now == before || now == after);
    }
  }
}

// A real process renumbers an order and a customer back and forth while it
// is killed at random moments; whoever opens the folder next finds each
// key in one place only, and a clean check.
TEST(MaintenanceJobKills, AKilledJobLeavesEveryKeyWhole) {
  ::vantrel::testing::TempFolder dir;
  createMissingTables(dir.path());
  {
    auto db = openDataFolder(dir.path());
    seed(*db);
  }
  // The fixed seed makes the kill delays repeat from run to run.
  std::mt19937 random(11);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The child writes one byte after its first full pass, so the parent kills it only once both
    // keys have moved at least once.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Flushing before fork keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    pid_t child = ::fork();
    // The child loops until killed, flipping order 101 and 901 and customer C2 and C8, and picks
    // each direction by which key is on file now.
    if (child == 0) {
      ::close(ready[0]);
      auto db = openDataFolder(dir.path());
      ui::ScriptedPrompt prompt;
      for (int i = 0;; ++i) {
        const bool orderHere = !db->query("SELECT ORDER_NUM FROM HAWB WHERE ORDER_NUM = '101'")->eof();
        changeOrderNumber(*db, prompt, orderHere ? "101" : "901", orderHere ? "901" : "101");
        const bool customerHere = !db->query("SELECT CUST_NUM FROM CUSTOMER WHERE CUST_NUM = 'C2'")->eof();
        prompt.answer(ui::Button::kYes);
        renumberKey(*db, prompt, customerRenumbering(), customerHere ? "C2" : "C8",
                    customerHere ? "C8" : "C2");
        if (i == 0) (void)!::write(ready[1], "r", 1);
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // The parent waits between 0 and 29,999 microseconds before the kill.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    auto db = openDataFolder(dir.path());
    auto countOf = [&](const std::string& table, const std::string& field, const std::string& key) {
      return db->query("SELECT COUNT(*) AS N FROM " + table + " WHERE " + field + " = ?", {Value(key)})
          ->asInteger("N");
    };
    // Whichever number the order now has, it must exist once in HAWB and in every detail table,
    // and the other number must be gone.
    const std::string order = countOf("HAWB", "ORDER_NUM", "101") ? "101" : "901";
    const std::string gone = order == "101" ? "901" : "101";
    EXPECT_EQ(countOf("HAWB", "ORDER_NUM", order), 1);
    for (const char* table : {"NOTES", "DIMS", "INTERNAT", "RMA", "PO_DTL", "MSTDTLWB"}) {
      EXPECT_EQ(countOf(table, "ORDER_NUM", gone), 0) << table;
      EXPECT_GE(countOf(table, "ORDER_NUM", order), 1) << table;
    }
    const std::string customer = countOf("CUSTOMER", "CUST_NUM", "C2") ? "C2" : "C8";
    const std::string old = customer == "C2" ? "C8" : "C2";
    EXPECT_EQ(countOf("CUSTOMER", "CUST_NUM", customer), 1);
    EXPECT_EQ(countOf("HAWB", "CUST_NUM", old), 0);
    // The odd orders 101 and 103 carry C2, so the customer key appears in two HAWB rows.
    EXPECT_EQ(countOf("HAWB", "CUST_NUM", customer), 2);
    // checkFolder reports journals and verify problems, so an empty list means reopening undid any
    // interrupted job and the tags are sound.
    EXPECT_EQ(checkFolder(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vantrel::db
