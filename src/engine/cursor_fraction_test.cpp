// Cursor::gotoFraction and Cursor::fraction: the scroll bar's jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/memory_file_system.h"

namespace vantrel::engine {
namespace {

std::string keyText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", n);
  return text;
}

// 30,000 keys of 100 bytes inserted one by one in shuffled order: leaves
// hold at most 78 entries and branches 76 children, so the tag grows three
// levels of pages that splits left anywhere between half and wholly full.
// KIND: 'C' for the last quarter of the keys, else 'A' for multiples of 3
// and 'B' for the rest.
class GrownTable {
 public:
  static constexpr int kKeys = 30000;
  static GrownTable& get() {
    static GrownTable table;
    return table;
  }
  std::unique_ptr<Cursor> open(std::string_view index, std::string_view filter = {}) {
    std::unique_ptr<Cursor> c = db->open("KEYS");
    c->setIndex(index);
    if (!filter.empty()) c->setFilter(filter);
    return c;
  }

  MemoryFileSystem fs;
  std::unique_ptr<Database> db;

 private:
  GrownTable() {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
    db->createTable("KEYS",
                    TableDefinition{"KEYS", parseFieldDefinitions("NUM C100; KIND C1"), {{"NUM", "NUM"}}});
    std::unique_ptr<Cursor> c = db->open("KEYS", {.exclusive = true});
    std::vector<int> keys(kKeys);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(19));
    for (int n : keys) {
      c->append();
      c->setString("NUM", keyText(n));
      c->setString("KIND", n >= kKeys / 4 * 3 ? "C" : n % 3 == 0 ? "A" : "B");
      c->post();
    }
  }
};

int landedKey(Cursor& c) { return c.hasRecord() ? std::stoi(c.asString("NUM")) : -1; }

// The estimate assumes the pages below a branch hold equal numbers of
// entries. Pages grown by random inserts hold between half and all of their
// capacity, and the last page of each level is mostly thinner than the
// rest, so the estimate lands somewhat late: on this table by up to 1.6% of
// the keys. A descent that took a wrong child or dropped the remainder at
// the root (about a dozen children here) would be off by several percent
// more than the 3% allowed. The table is the same on every run.
constexpr double kTolerance = 0.03;

TEST(CursorFraction, TagOrderLandsNearTheFractionOfTheKeysAndReportsItBack) {
  GrownTable& table = GrownTable::get();
  std::unique_ptr<Cursor> c = table.open("NUM");
  const int last = GrownTable::kKeys - 1;
  for (double f : {0.0, 0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1.0}) {
    SCOPED_TRACE(f);
    c->gotoFraction(f);
    ASSERT_TRUE(c->hasRecord());
    if (f == 0.0 || f == 1.0) {
      EXPECT_EQ(landedKey(*c), f == 0.0 ? 0 : last);  // the ends are exact
    } else {
      EXPECT_NEAR(landedKey(*c), f * last, kTolerance * GrownTable::kKeys);
    }
    // Read back from the same path down the tree: off by less than one leaf entry's share.
    EXPECT_NEAR(c->fraction(), f, 1e-3);
  }
  c->next();
  EXPECT_TRUE(c->eof());  // 1 is the last record
}

TEST(CursorFraction, RecordOrderIsTheRecordNumber) {
  GrownTable& table = GrownTable::get();
  std::unique_ptr<Cursor> c = table.open("");
  const uint32_t count = GrownTable::kKeys;
  for (double f : {0.0, 0.5, 0.75, 1.0}) {
    SCOPED_TRACE(f);
    c->gotoFraction(f);
    EXPECT_EQ(c->recordNumber(), static_cast<uint32_t>(std::lround(1 + f * (count - 1))));
    EXPECT_DOUBLE_EQ(c->fraction(), static_cast<double>(c->recordNumber() - 1) / (count - 1));
  }
}

// A filter that hides records lands on the first visible one at or after
// the place the fraction names, or on the last visible one when none
// follows; a filter on the tag's leading part bounds the fractions to its
// range.
TEST(CursorFraction, FiltersAndRangesDecideWhereAJumpLands) {
  GrownTable& table = GrownTable::get();
  std::unique_ptr<Cursor> all = table.open("NUM");
  all->gotoFraction(0.5);
  const int unfiltered = landedKey(*all);

  struct Case {
    const char* filter;
    double fraction;
    int low, high;  // where the landed key must lie
    double reported;
  };
  const int last = GrownTable::kKeys - 1;
  const int tolerance = static_cast<int>(kTolerance * GrownTable::kKeys);
  const Case cases[] = {
      // Every third key shows: the next multiple of 3 from the unfiltered landing.
      {"KIND = 'A'", 0.5, (unfiltered + 2) / 3 * 3, (unfiltered + 2) / 3 * 3, 0.5},
      // Nothing visible after the estimate: the last visible record.
      {"KIND <> 'C'", 0.9, 22499, 22499, 0.75},
      {"KIND = 'C'", 0.0, 22500, 22500, 0.75},
      {"KIND = 'C'", 1.0, last, last, 1.0},
      // A range of the tag: scaled into it (the middle of the tag would be
      // 15000, outside it), its ends exact.
      {"NUM >= '010000' .AND. NUM <= '013999'", 0.0, 10000, 10000, 0.0},
      {"NUM >= '010000' .AND. NUM <= '013999'", 0.5, 12000 - tolerance, 12000 + tolerance, 0.5},
      {"NUM >= '010000' .AND. NUM <= '013999'", 1.0, 13999, 13999, 1.0},
      {"NUM = '777777'", 0.5, -1, -1, 0.0},  // an empty range
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.filter) + " at " + std::to_string(t.fraction));
    std::unique_ptr<Cursor> c = table.open("NUM", t.filter);
    c->gotoFraction(t.fraction);
    const int landed = landedKey(*c);
    EXPECT_GE(landed, t.low);
    EXPECT_LE(landed, t.high);
    EXPECT_NEAR(c->fraction(), t.reported, t.low == t.high ? 2 * kTolerance : 1e-3);
  }
}

// Small tables: the empty table, one record, and a deleted record where a
// jump lands, in record order and in tag order.
TEST(CursorFraction, SmallAndEmptyTablesAndDeletedRecords) {
  MemoryFileSystem fs;
  fs.createDirectories("/data");
  Database db("/data", fs);
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int deleted;                     // record number, 0 for none
    std::vector<uint32_t> expected;  // record at 0, 0.5 and 1; 0 = none
  };
  const Case cases[] = {
      {"empty", {}, 0, {0, 0, 0}},
      {"one record", {"M"}, 0, {1, 1, 1}},
      {"the middle deleted", {"A", "B", "C"}, 2, {1, 3, 3}},
      {"the last deleted", {"A", "B", "C"}, 3, {1, 2, 2}},
  };
  for (const Case& t : cases) {
    const std::string name = "T" + std::to_string(&t - cases);
    db.createTable(name, TableDefinition{name, parseFieldDefinitions("K C4"), {{"K", "K"}}});
    std::unique_ptr<Cursor> c = db.open(name);
    for (const std::string& k : t.keys) {
      c->append();
      c->setString("K", k);
      c->post();
    }
    if (t.deleted != 0) {
      ASSERT_TRUE(c->gotoRecord(static_cast<uint32_t>(t.deleted)));
      c->deleteRecord();
    }
    for (const char* index : {"", "K"}) {
      c->setIndex(index);
      const double fractions[] = {0.0, 0.5, 1.0};
      for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(std::string(t.name) + ", tag '" + index + "' at " + std::to_string(fractions[i]));
        c->gotoFraction(fractions[i]);
        EXPECT_EQ(c->recordNumber(), t.expected[i]);
        EXPECT_EQ(c->eof(), t.expected[i] == 0);
        const double reported = c->fraction();
        EXPECT_GE(reported, 0.0);
        EXPECT_LE(reported, 1.0);
      }
    }
  }
}

}  // namespace
}  // namespace vantrel::engine
