/*
 * Tests the table file layer against an in-memory file system: the exact header, descriptor and
 * record bytes of a new table, the rejection of damaged headers without writing to them, recovery
 * from bytes left past the counted records, and case-insensitive table names on a real folder. The
 * FieldCodec tests cover values apart from any file: number formatting and rounding, decoding
 * stored text, and NUL bytes in error text. Each DbfFileTest case gets a fresh fixture, so /data
 * starts empty.
 */
#include "engine/dbf_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/database.h"
#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/field_codec.h"
#include "engine/memory_file_system.h"
#include "engine/storage_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

// Little-endian 16-bit read, the byte order of every header number; the unsigned char casts keep
// bytes above 0x7F from sign-extending.
uint32_t get16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
uint32_t get32(const std::string& s, size_t at) { return get16(s, at) | (get16(s, at + 2) << 16); }
// Writes only the low 16 bits of v; anything above them is dropped.
void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

class DbfFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
  }

  // ORDERS with two records, as bytes.
  std::string twoRecordTable() {
    db->createTable("ORDERS", testing::ordersDefinition());
    auto c = db->open("ORDERS");
    // The non-ASCII letters are stored as single Windows-1252 bytes (Ü as 0xDC, ü as 0xFC); the
    // second order has an empty Date() and a negative amount.
    testing::appendOrder(*c, {"1001", "MÜLLER", Date::fromYmd(2026, 12, 13), 12.5, true, ""});
    testing::appendOrder(*c, {"1002", "ACME", Date(), -3, false, "Zürich"});
    return fs.contents("/data/ORDERS.DBF");
  }

  MemoryFileSystem fs;
  std::unique_ptr<Database> db;
};

TEST_F(DbfFileTest, WritesTheDbaseIIIFormatOtherToolsRead) {
  std::string f = twoRecordTable();
  Date today = Date::today();
  EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x03);
  EXPECT_EQ(static_cast<unsigned char>(f[1]), today.year() - 1900);
  EXPECT_EQ(static_cast<unsigned char>(f[2]), today.month());
  EXPECT_EQ(static_cast<unsigned char>(f[3]), today.day());
  EXPECT_EQ(get32(f, 4), 2u);
  // 257 bytes: the 32-byte header, seven 32-byte descriptors and the one-byte 0x0D terminator.
  const uint32_t headerLength = 32 + 7 * 32 + 1;
  // 358 bytes: the deletion flag plus the seven field widths in order.
  const uint32_t recordLength = 1 + 10 + 8 + 8 + 10 + 1 + 20 + 300;
  EXPECT_EQ(get16(f, 8), headerLength);
  EXPECT_EQ(get16(f, 10), recordLength);
  EXPECT_EQ(static_cast<unsigned char>(f[29]), 0x03);  // Windows-1252

  struct Field {
    const char* name;
    char type;
    int byte16, byte17;
  };
  // NOTE is 300 wide, too wide for one byte: byte 16 holds 300 % 256 = 44 and byte 17, the
  // decimals byte of N fields, holds 300 / 256 = 1.
  const Field fields[] = {{"ORDER_NUM", 'C', 10, 0},
                          {"CUST_NUM", 'C', 8, 0},
                          {"ORDER_DATE", 'D', 8, 0},
                          {"AMOUNT", 'N', 10, 2},
                          {"PAID", 'L', 1, 0},
                          {"CITY", 'C', 20, 0},
                          {"NOTE", 'C', 300 % 256, 300 / 256}};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(fields[i].name);
    std::string d = f.substr(32 + 32 * i, 32);
    EXPECT_EQ(d.substr(0, 11),
              std::string(fields[i].name) + std::string(11 - std::strlen(fields[i].name), '\0'));
    EXPECT_EQ(d[11], fields[i].type);
    EXPECT_EQ(static_cast<unsigned char>(d[16]), fields[i].byte16);
    EXPECT_EQ(static_cast<unsigned char>(d[17]), fields[i].byte17);
  }
  EXPECT_EQ(f[headerLength - 1], '\x0D');

  std::string r1 = f.substr(headerLength, recordLength);
  // The first 38 bytes of record 1: live flag, text left-aligned and blank-padded, the date as
  // yyyymmdd, 12.5 right-aligned in 10 with two decimals, and T for true.
  EXPECT_EQ(r1.substr(0, 1 + 10 + 8 + 8 + 10 + 1), " 1001      M\xDCLLER  20261213     12.50T");
  EXPECT_EQ(r1.substr(38), std::string(320, ' '));
  std::string r2 = f.substr(headerLength + recordLength, recordLength);
  // Record 2 holds an empty date as eight blanks, -3 as -3.00 and F for false.
  EXPECT_EQ(r2.substr(0, 58), " 1002      ACME                 -3.00FZ\xFCrich              ");
  EXPECT_EQ(f.size(), headerLength + 2 * recordLength + 1);
  EXPECT_EQ(f.back(), '\x1A');

  auto c = db->open("ORDERS");
  c->deleteRecord();
  // Deleting the first record puts '*' in its flag byte, the first byte after the header.
  EXPECT_EQ(fs.contents("/data/ORDERS.DBF")[headerLength], '*');
}

TEST_F(DbfFileTest, BadFilesGiveAClearErrorAndStayAsTheyWere) {
  const std::string good = twoRecordTable();
  // Taken from the good file so cases that move offsets use its real header length, 257.
  const uint32_t headerLength = get16(good, 8);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;  // part of the error text
  };
  // Each damage is applied to a fresh copy of the good bytes; 'no room' leaves 40 - 32 = 8 bytes
  // after the header, too few for one descriptor, and the memo and binary cases change a
  // descriptor's type byte at offset 11.
  const Case cases[] = {
      {"empty file", [](std::string& f) { f.clear(); }, "too short"},
      {"cut inside the first 32 bytes", [](std::string& f) { f.resize(20); }, "too short"},
      {"cut inside the field descriptors", [](std::string& f) { f.resize(100); }, "ends inside the header"},
      {"a Visual FoxPro table", [](std::string& f) { f[0] = '\x30'; }, "version byte 0x30"},
      {"a memo field", [](std::string& f) { f[32 + 32 * 2 + 11] = 'M'; }, "type 'M'"},
      {"a binary field type", [](std::string& f) { f[32 + 11] = '\x01'; }, "type code 1"},
      {"record length off by one", [](std::string& f) { put16(f, 10, get16(f, 10) + 1); }, "add up to"},
      {"no room for a field", [](std::string& f) { put16(f, 8, 40); }, "no room"},
      {"descriptors without terminator",
       [&](std::string& f) {
         // With the terminator overwritten and the stated length 272, a next descriptor after the
         // seventh would span bytes 256 to 288, past that length.
         f[headerLength - 1] = 'X';
         put16(f, 8, headerLength + 15);
       },
       "run past the header"},
      {"zero-width field", [](std::string& f) { f[32 + 16] = 0; }, "width"},
      {"count beyond the data", [](std::string& f) { put32(f, 4, 3); },
       "counts 3 records but the file holds 2"},
      {"huge count", [](std::string& f) { put32(f, 4, 0xFFFFFFFF); }, "counts 4294967295"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    std::string bad = good;
    tc.damage(bad);
    fs.setContents("/data/BAD.DBF", bad);
    try {
      db->open("BAD");
      FAIL() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kCorrupt);
      EXPECT_NE(std::string(e.what()).find(tc.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("BAD.DBF"), std::string::npos) << e.what();
    }
    // Opening a bad file must write nothing: the bytes stay exactly as damaged.
    EXPECT_EQ(fs.contents("/data/BAD.DBF"), bad);
  }
}

TEST_F(DbfFileTest, ATailLeftByAnInterruptedAppendIsIgnoredAndOverwritten) {
  std::string f = twoRecordTable();
  const uint32_t recordLength = get16(f, 10);
  // Tails: none, a partial record of 7 bytes, one whole uncounted record, and a record plus one
  // byte.
  for (size_t tail : {size_t{0}, size_t{7}, size_t{recordLength}, size_t{recordLength + 1}}) {
    SCOPED_TRACE(tail);
    // The final 0x1A end mark is cut off and replaced by the tail.
    std::string crashed = f.substr(0, f.size() - 1) + std::string(tail, 'Q');
    fs.setContents("/data/TAIL.DBF", crashed);
    {
      auto c = db->open("TAIL");
      // The header's count wins over the file length: tail bytes are not records.
      EXPECT_EQ(c->physicalRecordCount(), 2u);
      c->append();
      c->setString("ORDER_NUM", "1003");
      c->post();
    }
    auto c = db->open("TAIL");
    // 1003 comes right after the two old records, so the append wrote over the tail rather than
    // after it.
    EXPECT_EQ(testing::column(*c, "ORDER_NUM"), (std::vector<std::string>{"1001", "1002", "1003"}));
  }
  // A table without the end mark is read all the same.
  fs.setContents("/data/NOMARK.DBF", f.substr(0, f.size() - 1));
  EXPECT_EQ(db->open("NOMARK")->recordCount(), 2u);
}

TEST_F(DbfFileTest, TableNamesMatchWithoutRegardToCase) {
  ::vantrel::testing::TempFolder folder;
  Database disk(folder.path());
  disk.createTable("HawbTI", "ORDER_NUM C10");
  // A mixed-case name is stored as an upper-case file, yet lookups find it in any case, with or
  // without the .dbf suffix.
  EXPECT_TRUE(FileSystem::standard().exists(folder.file("HAWBTI.DBF")));
  EXPECT_TRUE(disk.tableExists("hawbti.dbf"));
  EXPECT_EQ(disk.open("HawbTI.dbf")->tableName(), "HAWBTI");
  EXPECT_EQ(disk.tablePath("hAwBtI"), folder.file("HAWBTI.DBF"));

  // A table another tool wrote in lower case keeps its names, index included.
  ::vantrel::testing::writeFile(folder.file("lower.dbf"),
                                ::vantrel::testing::readFile(folder.file("HAWBTI.DBF")));
  {
    // The table is reported as LOWER, but its index is created beside the file as lower.cdx,
    // keeping the stem's case.
    auto c = disk.open("LOWER", {true});
    EXPECT_EQ(c->tableName(), "LOWER");
    c->createTag({"ORDER_NUM", "ORDER_NUM"});
  }
  EXPECT_TRUE(FileSystem::standard().exists(folder.file("lower.cdx")));
  EXPECT_EQ(disk.open("Lower")->definition().tags.size(), 1u);
  EXPECT_THROW(disk.createTable("LOWER", "A C1"), Error);  // exists, whatever the case
  try {
    disk.open("MISSING");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kNotFound);
  }
}

// Another program's NUL bytes in a field: the message that names the value
// keeps its whole text, even where only what() reaches the user.
TEST(FieldCodec, AValueHoldingANulByteIsReportedWhole) {
  FieldDefinition amount{"AMOUNT", FieldType::kNumeric, 8, 2};
  // The explicit length keeps the bytes after the NUL; from the literal alone the string would end
  // at "  12".
  const std::string raw("  12\0x45", 8);
  try {
    fieldcodec::decode(amount, raw);
    FAIL() << "a NUL inside a number was read";
  } catch (const Error& e) {
    const std::string text = e.what();
    // E2 90 80 is U+2400 in UTF-8, which visibleMessage puts where the NUL was, so what() keeps
    // the text after it.
    EXPECT_NE(text.find("12\xE2\x90\x80x45"), std::string::npos) << text;
    EXPECT_NE(text.find("which is not"), std::string::npos) << text;
  }
}

TEST(FieldCodec, NumbersAreRoundedTheWayTheyRead) {
  struct Case {
    double value;
    int width, decimals;
    const char* expected;  // nullptr: does not fit
  };
  // Halves round away from zero as the decimal text reads, though 2.675 as a double lies just
  // below it; -0.004 gives 0.00 with no minus sign; 99.995 becomes 100.00, which fits width 6 but
  // not 5; NAN and values wider than the field give no text.
  const Case cases[] = {
      {2.675, 6, 2, "  2.68"},
      {-2.675, 6, 2, " -2.68"},
      {0.125, 5, 2, " 0.13"},
      {-0.004, 5, 2, " 0.00"},
      {0.1 + 0.2, 4, 2, "0.30"},
      {99.995, 6, 2, "100.00"},
      {99.995, 5, 2, nullptr},
      {5.5, 3, 0, "  6"},
      {-5.5, 3, 0, " -6"},
      {1234.5, 6, 0, "  1235"},
      {1e15, 16, 0, "1000000000000000"},
      {0.0001, 6, 4, "0.0001"},
      {123456.0, 5, 0, nullptr},
      {-1.0, 2, 0, "-1"},
      {0.0, 4, 1, " 0.0"},
      {NAN, 10, 2, nullptr},
      {12.0, 4, 1, "12.0"},
      {1.23456789012e-10, 5, 2, " 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::optional<std::string> text = fieldcodec::formatNumber(c.value, c.width, c.decimals);
    if (c.expected)
      EXPECT_EQ(text.value_or("<none>"), c.expected);
    else
      EXPECT_FALSE(text.has_value()) << *text;
  }
}

TEST(FieldCodec, StoredValuesReadBackAsTheyWereMeant) {
  FieldDefinition n{"N", FieldType::kNumeric, 8, 2};
  FieldDefinition d{"D", FieldType::kDate, 8};
  FieldDefinition l{"L", FieldType::kLogical, 1};
  struct Case {
    const FieldDefinition* field;
    std::string raw;
    Value value;
    const char* text;
  };
  // Blank numbers and dates, and the date 00000000, decode to the null Value and an empty string;
  // logical fields accept T, Y and lower-case f, while '?' or blank is null; dates print as
  // m/d/yyyy.
  const Case cases[] = {
      {&n, "   12.50", 12.5, "12.50"},  {&n, "        ", Value(), ""},
      {&n, "  -0.01 ", -0.01, "-0.01"}, {&d, "20261213", Date::fromYmd(2026, 12, 13), "12/13/2026"},
      {&d, "        ", Value(), ""},    {&d, "00000000", Value(), ""},
      {&l, "T", true, "True"},          {&l, "f", false, "False"},
      {&l, "?", Value(), ""},           {&l, " ", Value(), ""},
      {&l, "Y", true, "True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(fieldcodec::decode(*c.field, c.raw), c.value);
    EXPECT_EQ(fieldcodec::asString(*c.field, c.raw), c.text);
  }
  // Damaged values are errors naming the field, not guesses.
  for (auto [field, raw] :
       {std::pair{&n, "  12,50 "}, std::pair{&d, "2026-12-"}, std::pair{&n, "********"}}) {
    try {
      fieldcodec::decode(*field, raw);
      FAIL() << raw;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kCorrupt);
      EXPECT_NE(std::string(e.what()).find("field " + field->name), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vantrel::engine
