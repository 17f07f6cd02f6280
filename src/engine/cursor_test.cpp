/*
 * Exercises Cursor through a Database on an in-memory file system. Each CursorTest starts from a
 * fresh six-record ORDERS table and checks moves, tag orders, searches, filters, deletion,
 * bookmarks, field conversion, editing, hooks, observers, master-detail links and locking. The
 * rows are chosen so that tag orders differ from record order, two cities differ only by case, one
 * city is blank, two orders are paid, and the amounts include zero and a fraction; most expected
 * lists below follow from them. Tests that need more data add tables to the same Database, and the
 * last test opens a second Database on the same folder to show locks acting across both.
 */
#include "engine/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"

namespace vantrel::engine {
namespace {

using testing::appendOrder;
using testing::column;
using testing::OrderRow;

// Every date in the data falls in December 2026, so day(2) is the date the text "12/02/2026"
// names: text dates here read month, day, year.
Date day(int d) { return Date::fromYmd(2026, 12, d); }

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
    // The table is opened as "orders" but was created as "ORDERS", so table names match whatever
    // their case.
    db->createTable("ORDERS", testing::ordersDefinition());
    orders = db->open("orders");
    // Record numbers 1..6 in this order.
    const OrderRow rows[] = {
        {"1003", "ACME", day(3), 300, false, "Boston"},  {"1001", "ZETA", day(1), 100, true, "boston"},
        {"1005", "ACME", day(1), 50.5, false, "Austin"}, {"1002", "BETA", day(2), 1200, false, "Chicago"},
        {"1004", "ACME", day(2), 75, true, "Denver"},    {"1006", "BETA", day(9), 0, false, ""},
    };
    for (const OrderRow& r : rows) appendOrder(*orders, r);
  }

  // Walks the whole view from first() until eof(), so it moves the cursor and leaves it at the
  // end; a caller that needs a position must move again.
  std::vector<uint32_t> recordNumbers(Cursor& c) {
    std::vector<uint32_t> out;
    for (c.first(); !c.eof(); c.next()) out.push_back(c.recordNumber());
    return out;
  }

  MemoryFileSystem fs;
  std::unique_ptr<Database> db;
  std::unique_ptr<Cursor> orders;
};

TEST_F(CursorTest, MovesInRecordOrderAndInEveryKindOfTagOrder) {
  Cursor& c = *orders;
  EXPECT_EQ(recordNumbers(c), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  struct Case {
    const char* tag;
    std::vector<std::string> orders;
  };
  // Expected orders follow from the fixture. By customer then date, ACME's orders run day 1, 2, 3
  // (1005, 1004, 1003). The two Boston rows tie in the case-blind CITY tag and keep record order
  // (records 1 then 2), and the blank city sorts first. AMOUNT runs 1200, 300, 100, 75, 50.5, 0.
  // OPEN holds the four unpaid orders.
  const Case cases[] = {
      {"ORDER_NUM", {"1001", "1002", "1003", "1004", "1005", "1006"}},
      {"cust_num", {"1005", "1004", "1003", "1002", "1006", "1001"}},  // customer, then date
      {"CITY", {"1006", "1005", "1003", "1001", "1002", "1004"}},      // "Boston" = "boston"
      {"AMOUNT", {"1002", "1003", "1001", "1004", "1005", "1006"}},    // descending
      {"OPEN", {"1002", "1003", "1005", "1006"}},                      // unpaid only
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.tag);
    c.setIndex(tc.tag);
    EXPECT_EQ(column(c, "ORDER_NUM"), tc.orders);
    std::vector<std::string> backwards;
    // Walking back from last() until bof() must give the same sequence reversed, which checks
    // backward moves against forward ones for every tag.
    for (c.last(); !c.bof(); c.prior()) backwards.push_back(c.asString("ORDER_NUM"));
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, tc.orders);
  }
  EXPECT_THROW(c.setIndex("NOPE"), Error);
}

TEST_F(CursorTest, EndTestsFollowTheMoves) {
  Cursor& c = *orders;
  c.setIndex("ORDER_NUM");
  c.first();
  EXPECT_FALSE(c.bof());
  EXPECT_FALSE(c.eof());
  // prior() from the first record sets bof but keeps that record current instead of leaving the
  // cursor unpositioned; next() past the last record does the same with eof.
  c.prior();
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.asString("ORDER_NUM"), "1001");  // stays on the first record
  c.last();
  c.next();
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.asString("ORDER_NUM"), "1006");
  // A filter that hides every record sets both ends, clears the record number and the count, and
  // makes field reads fail with kNotPositioned.
  c.setFilter("CUST_NUM = 'NOBODY'");
  EXPECT_TRUE(c.eof());
  EXPECT_TRUE(c.bof());
  EXPECT_FALSE(c.hasRecord());
  EXPECT_EQ(c.recordNumber(), 0u);
  EXPECT_EQ(c.recordCount(), 0u);
  try {
    c.asString("ORDER_NUM");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kNotPositioned);
  }
}

TEST_F(CursorTest, FindKeyAndFindNearest) {
  Cursor& c = *orders;
  EXPECT_THROW(c.findKey({"1001"}), Error);  // no index set
  c.setIndex("CUST_NUM");
  // In CUST_NUM, a key of only the customer matches that customer's first entry, the one with the
  // earliest date; adding the date narrows it to one order.
  EXPECT_TRUE(c.findKey({"ACME"}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1005");  // first ACME by date
  EXPECT_TRUE(c.findKey({"ACME", day(2)}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1004");
  EXPECT_TRUE(c.findKey({"acme", "12/03/2026"}) == false);  // exact, case matters in this tag
  EXPECT_FALSE(c.findKey({"ACM"}));                         // the key part is padded: not a prefix
  c.findNearest({"ACM"});
  EXPECT_EQ(c.asString("ORDER_NUM"), "1005");
  // findNearest lands on the first entry at or after the key. BETA with day 5 falls between 1002
  // (day 2) and 1006 (day 9), so it lands on 1006. A key after every entry leaves the cursor at
  // eof with no record.
  c.findNearest({"BETA", day(5)});
  EXPECT_EQ(c.asString("ORDER_NUM"), "1006");
  c.findNearest({"ZZZ"});
  EXPECT_TRUE(c.eof());
  EXPECT_FALSE(c.hasRecord());

  c.setIndex("CITY");  // case-insensitive tag: any case finds
  EXPECT_TRUE(c.findKey({"BOSTON"}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1003");
  EXPECT_TRUE(c.findKey({"chicago"}));
  // In the descending AMOUNT tag, "after" means smaller. 100 matches 1001 exactly, while 99 goes
  // on to the next smaller amount, 75, which is 1004.
  c.setIndex("AMOUNT");  // descending: nearest goes down from the value
  c.findNearest({100.0});
  EXPECT_EQ(c.asString("ORDER_NUM"), "1001");
  c.findNearest({99.0});
  EXPECT_EQ(c.asString("ORDER_NUM"), "1004");
  c.setIndex("OPEN");  // conditional tag: a paid order is not in it
  EXPECT_FALSE(c.findKey({"1001"}));
  EXPECT_TRUE(c.findKey({"1002"}));
}

TEST_F(CursorTest, LocateSearchesAnyFieldsInViewOrder) {
  Cursor& c = *orders;
  c.setIndex("ORDER_NUM");
  EXPECT_TRUE(c.locate({"CUST_NUM"}, {"ACME"}));
  // locate walks the current view: in ORDER_NUM order, 1001 (ZETA) and 1002 (BETA) are passed
  // before 1003, the first ACME.
  EXPECT_EQ(c.asString("ORDER_NUM"), "1003");  // first in ORDER_NUM order, not record order
  // With default options the match is exact and case-sensitive, so "BOSTON" finds neither "Boston"
  // nor "boston". As the next cases show, the first option flag lets case differ, finding 1001
  // first in this order. The second flag lets a value match a leading part, so "bos" together with
  // ACME reaches 1003.
  EXPECT_FALSE(c.locate({"CITY"}, {"BOSTON"}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1003");  // a failed locate does not move
  EXPECT_TRUE(c.locate({"CITY"}, {"BOSTON"}, {true, false}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1001");
  EXPECT_TRUE(c.locate({"CITY", "CUST_NUM"}, {"bos", "ACME"}, {true, true}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1003");
  EXPECT_TRUE(c.locate({"AMOUNT"}, {1200.0}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1002");
  EXPECT_TRUE(c.locate({"ORDER_DATE", "PAID"}, {"12/02/2026", true}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1004");
  // An empty Value matches the blank CITY of record 6.
  EXPECT_TRUE(c.locate({"CITY"}, {Value()}));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1006");
  try {
    c.locate({"NO_FIELD"}, {"x"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kFieldNotFound);
  }
}

TEST_F(CursorTest, FiltersCountOnlyVisibleRecordsWithOrWithoutAnIndex) {
  Cursor& c = *orders;
  struct Case {
    const char* filter;
    Params params;
    std::vector<std::string> orders;  // in ORDER_NUM order
  };
  // Each expected list is derived from the fixture. For example, unpaid with amount over 60 keeps
  // 1002 (1200) and 1003 (300) but drops 1005 (50.5) and 1006 (0). The second and third cases bind
  // positional and named parameters.
  const Case cases[] = {
      {"CUST_NUM = 'ACME'", {}, {"1003", "1004", "1005"}},
      {"CUST_NUM = ? AND ORDER_DATE >= ?", {"ACME", day(2)}, {"1003", "1004"}},
      {"CUST_NUM = :c", Params().set("c", "BETA"), {"1002", "1006"}},
      {"PAID = FALSE AND AMOUNT > 60", {}, {"1002", "1003"}},
      {"CITY = ''", {}, {"1006"}},
      {"ORDER_DATE = '12/01/2026'", {}, {"1001", "1005"}},
  };
  // The same filters run with no tag, with a tag on another field, with a tag whose leading field
  // the filter tests, and with a conditional tag; every way of reading the view must count and
  // show the same records.
  for (const char* tag : {"", "ORDER_NUM", "CUST_NUM", "OPEN"}) {
    for (const Case& tc : cases) {
      SCOPED_TRACE(std::string(tag) + " / " + tc.filter);
      c.setIndex(tag);
      c.setFilter(tc.filter, tc.params);
      EXPECT_EQ(c.filter(), tc.filter);
      std::vector<std::string> expected = tc.orders;
      // OPEN leaves out the paid orders 1001 and 1004, so they drop from whatever the filter alone
      // would show.
      if (std::string(tag) == "OPEN")  // the paid orders are not in this tag
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const std::string& o) { return o == "1001" || o == "1004"; }),
                       expected.end());
      EXPECT_EQ(c.recordCount(), expected.size());
      std::vector<std::string> seen = column(c, "ORDER_NUM");
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, expected);
      // The same records read in record order.
      std::vector<uint32_t> numbers;
      seen.clear();
      // scanInRecordOrder must visit the filtered view in ascending record numbers whatever the
      // tag, which the is_sorted check confirms; returning true keeps the scan going.
      c.scanInRecordOrder([&] {
        numbers.push_back(c.recordNumber());
        seen.push_back(c.asString("ORDER_NUM"));
        return true;
      });
      EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, expected);
    }
  }
  c.clearFilter();
  c.setIndex("");
  EXPECT_EQ(c.recordCount(), 6u);
  EXPECT_EQ(c.physicalRecordCount(), 6u);
  // A bare field name is not a condition and is refused with Error; an incomplete comparison fails
  // to parse and throws SyntaxError.
  EXPECT_THROW(c.setFilter("CUST_NUM"), Error);  // not a condition
  EXPECT_THROW(c.setFilter("CUST_NUM = "), SyntaxError);
}

// Reads in record order go in blocks of a few hundred of these records: a
// table several blocks long, read whole and through tag ranges whose records
// lie close together (one read spans several) and far apart (one read each).
TEST_F(CursorTest, RecordOrderReadsSeeEveryRecordAcrossBlockSeams) {
  db->createTable("BULK", testing::ordersDefinition());
  auto bulk = db->open("bulk");
  const int kRows = 2400;
  const char* const kCustomers[] = {"ACME", "BETA", "GAMMA"};
  auto orderNum = [](int i) { return std::to_string(200000 + i); };
  // Row i becomes record i + 1 with order number 200000 + i, so each record's number can be
  // checked against its order number. Customers cycle through three values, days through 28 and
  // cities through 50.
  for (int i = 0; i < kRows; ++i)
    appendOrder(*bulk, {orderNum(i), kCustomers[i % 3], day(1 + i % 28), double(i), i % 5 == 0,
                        "C" + std::to_string(i % 50)});
  // Every seventh row, starting at i = 3 (i % 7 == 3), is deleted, so gaps fall throughout the
  // table.
  auto deleted = [](int i) { return i % 7 == 3; };
  for (int i = 0; i < kRows; ++i)
    if (deleted(i)) {
      ASSERT_TRUE(bulk->gotoRecord(static_cast<uint32_t>(i + 1)));
      bulk->deleteRecord();
    }
  struct Case {
    const char* tag;
    const char* filter;
    std::function<bool(int)> shows;
  };
  // Each case pairs a tag and filter with the same condition written over the row index. The first
  // case reads without a tag, the ACME case gives records three apart, and the CITY case gives
  // records fifty apart. day(1 + i % 28) is on or after the 20th exactly when i % 28 >= 19.
  const Case cases[] = {
      {"", "AMOUNT >= 100", [](int i) { return i >= 100; }},
      {"CUST_NUM", "CUST_NUM = 'ACME'", [](int i) { return i % 3 == 0; }},
      {"CUST_NUM", "CUST_NUM = 'BETA' AND ORDER_DATE >= '12/20/2026'",
       [](int i) { return i % 3 == 1 && i % 28 >= 19; }},
      {"CITY", "CITY = 'C7'", [](int i) { return i % 50 == 7; }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.tag) + " / " + tc.filter);
    bulk->setIndex(tc.tag);
    bulk->setFilter(tc.filter);
    std::vector<uint32_t> expected;
    for (int i = 0; i < kRows; ++i)
      if (!deleted(i) && tc.shows(i)) expected.push_back(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(bulk->recordCount(), expected.size());
    std::vector<uint32_t> seen;
    int wrongRecord = 0;
    bulk->scanInRecordOrder([&] {
      const uint32_t n = bulk->recordNumber();
      seen.push_back(n);
      // Counts records whose order number does not match their record number, which would show a
      // record read from the wrong place in a block.
      wrongRecord += bulk->asString("ORDER_NUM") != orderNum(static_cast<int>(n) - 1);
      return true;
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(wrongRecord, 0);
  }
}

TEST_F(CursorTest, DeletedRecordsAreHiddenEverywhere) {
  Cursor& c = *orders;
  c.setIndex("ORDER_NUM");
  ASSERT_TRUE(c.findKey({"1003"}));
  // Deleting moves the cursor to the next record of the view: 1003 goes and 1004 follows. Deleting
  // the last record leaves the cursor on the new last one, 1005, with eof set.
  c.deleteRecord();
  EXPECT_EQ(c.asString("ORDER_NUM"), "1004");  // moved to the next record
  c.last();
  c.deleteRecord();  // the last one: stays on the new last record, at the end
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.asString("ORDER_NUM"), "1005");
  EXPECT_EQ(column(c, "ORDER_NUM"), (std::vector<std::string>{"1001", "1002", "1004", "1005"}));
  EXPECT_EQ(c.recordCount(), 4u);
  // The deleted records leave four visible but six physical. Record 1 (1003) can no longer be
  // reached by number, by locate or by key.
  EXPECT_EQ(c.physicalRecordCount(), 6u);
  c.setIndex("");
  EXPECT_EQ(recordNumbers(c), (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_FALSE(c.gotoRecord(1));
  EXPECT_TRUE(c.gotoRecord(2));
  EXPECT_FALSE(c.locate({"ORDER_NUM"}, {"1003"}));
  c.setIndex("CUST_NUM");
  EXPECT_FALSE(c.findKey({"ACME", day(3)}));
  // verify returns an empty list, so the file and its tags still agree after the deletes.
  EXPECT_TRUE(c.verify().empty());
}

TEST_F(CursorTest, BookmarksReturnToTheSameRecordInAnyOrder) {
  Cursor& c = *orders;
  c.setIndex("CUST_NUM");
  ASSERT_TRUE(c.findKey({"BETA"}));
  // A bookmark taken in CUST_NUM order returns to 1002, and next then continues in that order, to
  // 1006.
  Bookmark mark = c.bookmark();
  c.first();
  EXPECT_TRUE(c.gotoBookmark(mark));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1002");
  c.next();  // moves on from there in tag order
  EXPECT_EQ(c.asString("ORDER_NUM"), "1006");
  // gotoRecord and gotoBookmark fail when the target lies outside the current view: record 2 is
  // paid and so not in OPEN, the bookmarked 1002 is BETA under an ACME filter, and record 99 does
  // not exist.
  c.setIndex("OPEN");
  EXPECT_FALSE(c.gotoRecord(2));  // paid: not in this tag's view
  c.setFilter("CUST_NUM = 'ACME'");
  EXPECT_FALSE(c.gotoBookmark(mark));
  EXPECT_FALSE(c.gotoRecord(99));
}

TEST_F(CursorTest, FieldAccessAndConversions) {
  Cursor& c = *orders;
  c.append();
  c.setString("order_num", "2000");
  // Text longer than the field is cut, not refused. The reads after post show that the date text
  // is read month first and the amount is rounded to two places.
  c.setString("CUST_NUM", "MÜLLER&CO-LONGER");  // cut to the field's width
  c.setString("ORDER_DATE", "1/2/2027");
  c.setString("AMOUNT", "12.345");
  c.setString("PAID", "y");
  c.setString("NOTE", std::string(290, 'x') + "€ end");
  c.post();
  EXPECT_EQ(c.asString("CUST_NUM"), "MÜLLER&C");
  EXPECT_EQ(c.asDate("ORDER_DATE"), Date::fromYmd(2027, 1, 2));
  EXPECT_EQ(c.asString("ORDER_DATE"), "01/02/2027");
  EXPECT_EQ(c.asString("AMOUNT"), "12.35");
  EXPECT_DOUBLE_EQ(c.asFloat("AMOUNT"), 12.35);
  EXPECT_EQ(c.asInteger("AMOUNT"), 12);
  EXPECT_TRUE(c.asBool("PAID"));
  EXPECT_EQ(c.asString("PAID"), "True");
  EXPECT_EQ(c.asString("NOTE"), std::string(290, 'x') + "€ end");
  EXPECT_EQ(c.value("AMOUNT"), Value(12.35));
  EXPECT_EQ(c.value("CITY"), Value());
  EXPECT_TRUE(c.isEmpty("CITY"));
  int note = c.fieldIndex("NOTE");
  EXPECT_EQ(c.field(note).width, 300);
  // The note's 290 x's, the euro sign's three bytes and " end" come to 297 bytes, within the
  // 300-wide field.
  EXPECT_EQ(c.asString(note).size(), 297u);  // "€" is three bytes of UTF-8

  c.edit();
  // clear empties a field: an empty amount reads as 0, an empty date reads as the default Date and
  // as empty text, and an empty logical reads as false. A date stored into a text field is written
  // in month/day/year form.
  c.clear("AMOUNT");
  c.clear("ORDER_DATE");
  c.clear("PAID");
  c.setValue("CITY", Value(Date::fromYmd(2026, 1, 5)));
  c.post();
  EXPECT_TRUE(c.isEmpty("AMOUNT"));
  EXPECT_EQ(c.asFloat("AMOUNT"), 0);
  EXPECT_EQ(c.asDate("ORDER_DATE"), Date());
  EXPECT_EQ(c.asString("ORDER_DATE"), "");
  EXPECT_FALSE(c.asBool("PAID"));
  EXPECT_EQ(c.asString("CITY"), "01/05/2026");

  struct Bad {
    const char* field;
    Value value;
    ErrorCode code;
  };
  // Each bad value must throw its own code. A comma decimal and an unknown logical word are type
  // mismatches, an amount too big for the field's width is too long, and a number cannot go into a
  // date field.
  const Bad bad[] = {
      {"NOPE", "x", ErrorCode::kFieldNotFound},
      {"AMOUNT", "12,5", ErrorCode::kTypeMismatch},
      {"AMOUNT", 123456789.0, ErrorCode::kValueTooLong},
      {"ORDER_DATE", "13/45/2026", ErrorCode::kTypeMismatch},
      {"PAID", "maybe", ErrorCode::kTypeMismatch},
      {"ORDER_DATE", 5.0, ErrorCode::kTypeMismatch},
  };
  c.edit();
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.field);
    try {
      c.setValue(b.field, b.value);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), b.code) << e.what();
    }
  }
  // cancel leaves edit mode, so setString afterwards must fail with kInvalidState.
  c.cancel();
  for (const char* name : {"NOPE", "ORDER_NUMX", ""}) {
    try {
      c.asString(name);
      FAIL() << name;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kFieldNotFound);
    }
  }
  try {
    c.setString("CITY", "x");  // not in edit
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kInvalidState);
  }
}

TEST_F(CursorTest, EditPostCancelAndTheTagsFollow) {
  Cursor& c = *orders;
  c.setIndex("ORDER_NUM");
  ASSERT_TRUE(c.findKey({"1001"}));
  c.edit();
  EXPECT_EQ(c.state(), CursorState::kEdit);
  // While editing, reads come from the edit buffer; cancel drops the buffer, so reads return to
  // the stored record.
  c.setString("ORDER_NUM", "1999");
  c.setBool("PAID", false);
  EXPECT_EQ(c.asString("ORDER_NUM"), "1999");  // the buffer while editing
  c.cancel();
  EXPECT_EQ(c.asString("ORDER_NUM"), "1001");
  c.edit();
  c.setString("ORDER_NUM", "1999");
  c.setBool("PAID", false);
  c.post();
  EXPECT_EQ(c.state(), CursorState::kBrowse);
  // After post the old key is gone from ORDER_NUM and the new one is found. PAID became false, so
  // the record enters the conditional OPEN tag, where 1999 is the last key.
  EXPECT_FALSE(c.findKey({"1001"}));
  EXPECT_TRUE(c.findKey({"1999"}));
  c.setIndex("OPEN");  // now unpaid: entered the conditional tag
  EXPECT_TRUE(c.findKey({"1999"}));
  c.last();
  EXPECT_EQ(c.asString("ORDER_NUM"), "1999");
  c.insert();
  c.setString("ORDER_NUM", "0999");
  // next() posts the new record, so the state returns to browse; 0999 becomes the first ORDER_NUM
  // key and the seventh physical record.
  c.next();  // a move posts the pending record
  EXPECT_EQ(c.state(), CursorState::kBrowse);
  c.setIndex("ORDER_NUM");
  c.first();
  EXPECT_EQ(c.asString("ORDER_NUM"), "0999");
  EXPECT_EQ(c.physicalRecordCount(), 7u);
  EXPECT_TRUE(c.verify().empty());
}

TEST_F(CursorTest, PostIfKeyAbsentRefusesADuplicateKey) {
  Cursor& c = *orders;
  c.append();
  c.setString("ORDER_NUM", "1003");
  // A duplicate key leaves the record unposted and the cursor still inserting, so the caller can
  // change the key and try again.
  EXPECT_FALSE(c.postIfKeyAbsent("ORDER_NUM"));
  EXPECT_EQ(c.state(), CursorState::kInsert);
  c.setString("ORDER_NUM", "1007");
  EXPECT_TRUE(c.postIfKeyAbsent("order_num"));
  EXPECT_EQ(c.asString("ORDER_NUM"), "1007");
  EXPECT_EQ(c.physicalRecordCount(), 7u);
  // A deleted record does not hold its key any more.
  c.setIndex("ORDER_NUM");
  ASSERT_TRUE(c.findKey({"1007"}));
  // Once 1007 is deleted the same key can be posted again; calling postIfKeyAbsent outside insert
  // mode throws.
  c.deleteRecord();
  c.append();
  c.setString("ORDER_NUM", "1007");
  EXPECT_TRUE(c.postIfKeyAbsent("ORDER_NUM"));
  EXPECT_THROW(c.postIfKeyAbsent("ORDER_NUM"), Error);  // not inserting
}

// newRecord fills CITY in every new record. beforePost aborts silently on an empty order number
// and throws on "BAD". beforeDelete aborts the delete of 1001.
class RecordingHooks : public CursorHooks {
 public:
  void newRecord(Cursor& c) override {
    log += "new ";
    c.setString("CITY", "Default");
  }
  void beforePost(Cursor& c) override {
    log += "beforePost ";
    if (c.asString("ORDER_NUM").empty()) throw AbortOperation();
    if (c.asString("ORDER_NUM") == "BAD") throw Error(ErrorCode::kInvalidState, "no bad orders");
  }
  void afterPost(Cursor&) override { log += "afterPost "; }
  void beforeDelete(Cursor& c) override {
    log += "beforeDelete ";
    if (c.asString("ORDER_NUM") == "1001") throw AbortOperation();
  }
  void afterDelete(Cursor&) override { log += "afterDelete "; }
  std::string log;
};

class RecordingObserver : public CursorObserver {
 public:
  void cursorChanged(Cursor&, CursorEvent event) override { events.push_back(event); }
  std::vector<CursorEvent> events;
};

TEST_F(CursorTest, HooksRunInsideTheOperationsAndCanAbortThem) {
  Cursor& c = *orders;
  RecordingHooks hooks;
  c.setHooks(&hooks);
  c.append();
  EXPECT_EQ(c.asString("CITY"), "Default");
  // The expected log follows the calls. append logs new. The empty post, the BAD post and the 2001
  // post each log beforePost, and only the last adds afterPost. The move with an empty number logs
  // one beforePost. The refused delete and the accepted delete each log beforeDelete, and only the
  // second adds afterDelete.
  c.post();  // no order number: aborted silently, still inserting
  EXPECT_EQ(c.state(), CursorState::kInsert);
  c.setString("ORDER_NUM", "BAD");
  EXPECT_THROW(c.post(), Error);
  EXPECT_EQ(c.state(), CursorState::kInsert);
  c.setString("ORDER_NUM", "2001");
  c.post();
  EXPECT_EQ(c.physicalRecordCount(), 7u);
  // A move posts first; when the hook refuses, the cursor stays with its edit.
  c.edit();
  c.setString("ORDER_NUM", "");
  // The emptied order number makes beforePost abort, so the cursor stays on record 7, the 2001
  // order just appended.
  c.first();
  EXPECT_EQ(c.state(), CursorState::kEdit);
  EXPECT_EQ(c.recordNumber(), 7u);
  c.cancel();
  c.setIndex("ORDER_NUM");
  ASSERT_TRUE(c.findKey({"1001"}));
  c.deleteRecord();  // refused by the hook
  EXPECT_TRUE(c.findKey({"1001"}));
  ASSERT_TRUE(c.findKey({"1002"}));
  c.deleteRecord();
  EXPECT_FALSE(c.findKey({"1002"}));
  EXPECT_EQ(
      hooks.log,
      "new beforePost beforePost beforePost afterPost beforePost beforeDelete beforeDelete afterDelete ");
}

TEST_F(CursorTest, ObserversHearMovesStatesFieldsAndResets) {
  Cursor& c = *orders;
  RecordingObserver seen;
  c.addObserver(&seen);
  c.first();
  c.edit();
  c.setString("CITY", "x");
  c.post();
  c.setIndex("CITY");
  c.removeObserver(&seen);
  c.next();
  using E = CursorEvent;
  // Each call is heard as one event: first moves, edit and post change the state, setString
  // changes a field and setIndex resets. The next() after removeObserver is not heard.
  EXPECT_EQ(seen.events,
            (std::vector<E>{E::kMoved, E::kStateChanged, E::kFieldChanged, E::kStateChanged, E::kReset}));
}

TEST_F(CursorTest, MasterDetailShowsOnlyTheMastersRecords) {
  db->createTable("CUSTOMER", "CUST_NUM C8; NAME C30");
  auto customers = db->open("CUSTOMER");
  for (const char* id : {"ACME", "BETA", "GAMMA", "ZETA"}) {
    customers->append();
    customers->setString("CUST_NUM", id);
    customers->post();
  }
  auto detail = db->open("ORDERS");
  // The link must work with a tag led by the link field, with a tag on another field and with no
  // tag.
  for (const char* tag : {"CUST_NUM", "ORDER_NUM", ""}) {  // leading tag, other tag, no tag
    SCOPED_TRACE(tag);
    detail->setIndex(tag);
    detail->setMasterLink(customers.get(), "CUST_NUM", "CUST_NUM");
    customers->first();
    EXPECT_EQ(detail->recordCount(), 3u);
    std::vector<std::string> acme = column(*detail, "ORDER_NUM");
    std::sort(acme.begin(), acme.end());
    EXPECT_EQ(acme, (std::vector<std::string>{"1003", "1004", "1005"}));
    customers->next();
    // Moving the master moves the detail onto the new master's records. A master with no orders,
    // or a new unposted master record, leaves the detail empty.
    EXPECT_EQ(detail->asString("CUST_NUM"), "BETA");  // moved with the master
    EXPECT_EQ(detail->recordCount(), 2u);
    detail->setFilter("AMOUNT > 0");
    EXPECT_EQ(detail->recordCount(), 1u);
    detail->clearFilter();
    customers->next();  // GAMMA has no orders
    EXPECT_FALSE(detail->hasRecord());
    EXPECT_EQ(detail->recordCount(), 0u);
    customers->append();  // a new master record shows no details
    EXPECT_EQ(detail->recordCount(), 0u);
    customers->cancel();
    customers->last();
    EXPECT_EQ(detail->asString("ORDER_NUM"), "1001");
    // A new detail takes the master's key when the caller sets it; it shows at once.
    uint64_t before = detail->recordCount();
    detail->append();
    detail->setString("CUST_NUM", "ZETA");
    // Each pass builds a different order number (9C, 9O, 9N, from the tag's first letter or N), so
    // the three appended details never collide; after the loop, six orders plus three make nine.
    detail->setString("ORDER_NUM", std::string("9") + (tag[0] ? tag[0] : 'N'));
    detail->post();
    EXPECT_EQ(detail->recordCount(), before + 1);
    detail->setMasterLink(nullptr, "", "");
  }
  EXPECT_EQ(detail->recordCount(), 9u);
  auto master = db->open("CUSTOMER");
  detail->setMasterLink(master.get(), "CUST_NUM", "CUST_NUM");
  // The count of nine after the master is gone shows that no link filter remains on the detail.
  master.reset();  // a master that goes away leaves the detail unlinked
  EXPECT_EQ(detail->recordCount(), 9u);
  try {
    detail->setMasterLink(customers.get(), "CUST_NUM", "NOPE");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kFieldNotFound);
  }
}

TEST_F(CursorTest, CursorsOfOneDatabaseShareTheTableButNotRecordLocks) {
  auto other = db->open("ORDERS");
  orders->first();
  other->first();
  // Record locks belong to the cursor, not to the Database: the second cursor cannot edit or
  // delete the record the first one is editing, but it can edit another.
  ASSERT_TRUE(orders->tryEdit());
  EXPECT_FALSE(other->tryEdit());  // the same record, another cursor
  try {
    other->edit();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kRecordLocked);
  }
  EXPECT_THROW(other->deleteRecord(), Error);
  other->next();
  EXPECT_TRUE(other->tryEdit());  // another record is free
  other->cancel();
  orders->setFloat("AMOUNT", 301);
  orders->post();
  other->first();
  EXPECT_EQ(other->asString("AMOUNT"), "301.00");  // re-read on the move
  EXPECT_TRUE(other->tryEdit());
  other->cancel();

  EXPECT_TRUE(orders->lockRecord(3));
  EXPECT_FALSE(other->lockRecord(3));
  orders->unlockRecord(3);
  EXPECT_TRUE(other->lockRecord(3));
  other.reset();  // closing a cursor lets its locks go
  EXPECT_TRUE(orders->lockRecord(3));

  other = db->open("ORDERS");
  other->append();
  other->setString("ORDER_NUM", "3000");
  other->post();
  orders->last();
  EXPECT_EQ(orders->asString("ORDER_NUM"), "3000");  // appends by others are seen

  // The second open option asks for read-only access, which isReadOnly confirms; append, edit and
  // delete then each fail with kReadOnly.
  auto readOnly = db->open("ORDERS", {false, true});
  EXPECT_TRUE(readOnly->isReadOnly());
  for (auto op :
       {+[](Cursor& c) { c.append(); }, +[](Cursor& c) { c.edit(); }, +[](Cursor& c) { c.deleteRecord(); }}) {
    try {
      op(*readOnly);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kReadOnly);
    }
  }
}

TEST_F(CursorTest, TwoDatabasesOnOneFolderLockLikeTwoProcesses) {
  Database second("/data", fs);
  auto theirs = second.open("ORDERS");
  orders->first();
  theirs->first();
  ASSERT_TRUE(orders->tryEdit());
  EXPECT_FALSE(theirs->tryEdit());
  orders->setFloat("AMOUNT", 1);
  orders->post();
  // After the first Database posts 1, the second reads 1.00 and posts 2, and refresh brings the
  // 2.00 back to the first cursor.
  ASSERT_TRUE(theirs->tryEdit());  // edit re-reads under the lock
  EXPECT_EQ(theirs->asString("AMOUNT"), "1.00");
  theirs->setFloat("AMOUNT", theirs->asFloat("AMOUNT") + 1);
  theirs->post();
  orders->refresh();
  EXPECT_EQ(orders->asString("AMOUNT"), "2.00");

  try {
    // An exclusive open fails while any cursor holds the table; once one cursor holds it
    // exclusively, every other open fails, from either Database.
    second.open("ORDERS", {true});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kTableInUse);
  }
  theirs.reset();
  orders.reset();
  auto mine = second.open("ORDERS", {true});
  EXPECT_TRUE(mine->isExclusive());
  try {
    db->open("ORDERS");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kTableInUse);
  }
  try {
    second.open("ORDERS");  // not even from the same Database
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kTableInUse);
  }
}

}  // namespace
}  // namespace vantrel::engine
