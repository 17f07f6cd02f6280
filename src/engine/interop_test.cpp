// Tables travel both ways between this engine and another xBase reader and
// writer (python3-dbf, Debian's package, run as /usr/bin/python3).
#include <gtest/gtest.h>

#include "engine/database.h"
#include "engine/error.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

using ::vantrel::testing::readFile;
using ::vantrel::testing::runProcess;
using ::vantrel::testing::TempFolder;
using ::vantrel::testing::writeFile;

// Every test in this suite is skipped when this interpreter or the dbf module is missing.
const char* const kPython = "/usr/bin/python3";

// Runs a python3-dbf script in the folder; returns its standard output.
std::string runPython(const TempFolder& folder, const std::string& script) {
  // A preamble imports the modules and changes into the temp folder, so the scripts' relative
  // table names land beside the engine's files. The folder path is placed inside single quotes.
  writeFile(folder.file("script.py"),
            "import dbf, datetime, os\nos.chdir(" + std::string("'") + folder.path() + "')\n" + script);
  ::vantrel::testing::ProcessResult r = runProcess(kPython, {folder.file("script.py")});
  // A nonzero exit fails the test, showing standard error, but the output is still returned.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FileSystem::standard().exists(kPython) || runProcess(kPython, {"-c", "import dbf"}).exitCode != 0)
      GTEST_SKIP() << "python3-dbf is not installed";
  }
  TempFolder folder;
};

// python3-dbf writes a db3 table with a deleted record, empty values and cp1252 text, plus a
// second table with a 700-wide character field. The engine then reads both. The names opened
// differ in case from the names written.
TEST_F(InteropTest, TablesWrittenByPythonDbfReadTheSameHere) {
  runPython(folder, R"(
t = dbf.Table('PyOrders.dbf', 'name C(12); amount N(9,2); count N(4,0); day D; ok L', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Müller & Söh', 1234.5, 7, datetime.date(2026, 12, 13), True))
t.append(('gone', 1, 1, None, False))
t.append(('€ only', None, None, None, None))
t.append(('Z', -0.25, -3, datetime.date(2000, 2, 29), False))
dbf.delete(t[1])
t.close()
w = dbf.Table('PYWIDE.DBF', 'code C(2); text C(700)', dbf_type='clp', codepage='cp1252')
w.open(dbf.READ_WRITE)
w.append(('A1', 'x' * 650 + 'é'))
w.close()
)");
  Database db(folder.path());
  auto c = db.open("pyorders");
  // The physical count includes the deleted record.
  ASSERT_EQ(c->physicalRecordCount(), 4u);
  EXPECT_EQ(c->recordCount(), 3u);  // the deleted one is hidden
  EXPECT_EQ(c->field(0).width, 12);
  EXPECT_EQ(c->field(1).decimals, 2);
  c->first();
  EXPECT_EQ(c->asString("NAME"), "Müller & Söh");
  EXPECT_EQ(c->asFloat("AMOUNT"), 1234.5);
  EXPECT_EQ(c->asInteger("COUNT"), 7);
  EXPECT_EQ(c->asDate("DAY"), Date::fromYmd(2026, 12, 13));
  EXPECT_TRUE(c->asBool("OK"));
  c->next();
  // next skips the deleted second record, landing on the third.
  EXPECT_EQ(c->asString("NAME"), "€ only");
  for (const char* empty : {"AMOUNT", "COUNT", "DAY", "OK"}) {
    EXPECT_TRUE(c->isEmpty(empty)) << empty;
    // Empty number, date and logical fields read back as an empty Value.
    EXPECT_EQ(c->value(empty), Value()) << empty;
  }
  c->next();
  EXPECT_EQ(c->asString("AMOUNT"), "-0.25");
  EXPECT_EQ(c->asInteger("COUNT"), -3);
  EXPECT_EQ(c->asDate("DAY"), Date::fromYmd(2000, 2, 29));
  EXPECT_FALSE(c->asBool("OK"));

  auto w = db.open("PyWide");
  EXPECT_EQ(w->field(1).width, 700);
  EXPECT_EQ(w->asString("TEXT"), std::string(650, 'x') + "é");
}

// The reverse direction: the engine writes rows, including empty values, a deleted record and a
// 750-wide note. python3-dbf then prints what it reads.
TEST_F(InteropTest, TablesWrittenHereReadTheSameInPythonDbf) {
  Database db(folder.path());
  db.createTable("OURS", "NAME C12; AMOUNT N9,2; COUNT N4,0; DAY D; OK L; NOTE C750");
  auto c = db.open("OURS");
  struct Row {
    const char* name;
    Value amount, count, day, ok;
    std::string note;
  };
  const Row rows[] = {
      {"Müller & Co", 1234.5, 7, Date::fromYmd(2026, 12, 13), true, std::string(740, 'n') + "ü"},
      {"deleted", 1, 1, Value(), false, ""},
      {"€ only", Value(), Value(), Value(), Value(), ""},
      {"Z", -0.25, -3, Date::fromYmd(2000, 2, 29), false, "short"},
  };
  for (const Row& r : rows) {
    c->append();
    c->setString("NAME", r.name);
    c->setValue("AMOUNT", r.amount);
    c->setValue("COUNT", r.count);
    c->setValue("DAY", r.day);
    c->setValue("OK", r.ok);
    c->setString("NOTE", r.note);
    c->post();
  }
  c->gotoRecord(2);
  c->deleteRecord();
  // The cursor is released before the script runs.
  c.reset();

  std::string out = runPython(folder, R"(
t = dbf.Table('OURS.DBF', dbf_type='clp')
t.open(dbf.READ_ONLY)
print(t.codepage.name)
for r in t:
    note = r.note.rstrip()
    print(dbf.is_deleted(r), repr(r.name.rstrip()), r.amount, r.count, r.day, r.ok, len(note), repr(note[-2:]))
)");
  // The amount of 1 comes back from Python as 1.0. The first note's length of 741 is 740 'n'
  // characters plus 'ü'.
  EXPECT_EQ(out,
            "cp1252\n"
            "False 'Müller & Co' 1234.5 7 2026-12-13 True 741 'nü'\n"
            "True 'deleted' 1.0 1 None False 0 ''\n"
            "False '€ only' None None None None 0 ''\n"
            "False 'Z' -0.25 -3 2000-02-29 False 5 'rt'\n");
}

// A row appended by python3-dbf must be found through the engine's tags after the table is opened
// again.
TEST_F(InteropTest, AnAppendByAnotherProgramIsIndexedAtTheNextOpen) {
  Database db(folder.path());
  TableDefinition def;
  def.fields = parseFieldDefinitions("ORDER_NUM C10; CITY C20");
  def.tags = {{"ORDER_NUM", "ORDER_NUM"}, {"CITY", "CITY", true}};
  db.createTable("SHARED", def);
  {
    auto c = db.open("SHARED");
    c->append();
    c->setString("ORDER_NUM", "1");
    c->setString("CITY", "Boston");
    c->post();
  }
  runPython(folder, R"(
t = dbf.Table('SHARED.DBF')
t.open(dbf.READ_WRITE)
t.append(('2', 'Zürich'))
t.close()
)");
  auto c = db.open("SHARED");
  c->setIndex("CITY");
  // The CITY tag, defined with a third value of true, finds "zürich" for the stored "Zürich".
  EXPECT_TRUE(c->findKey({"zürich"}));
  EXPECT_EQ(c->asString("ORDER_NUM"), "2");
  EXPECT_TRUE(c->verify().empty());
  // The table file still ends with the 0x1A end marker.
  EXPECT_EQ(readFile(folder.file("SHARED.DBF")).back(), '\x1A');
}

}  // namespace
}  // namespace vantrel::engine
