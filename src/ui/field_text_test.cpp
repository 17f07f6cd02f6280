/*
 * Unit tests for the field text helpers: money formatting and rounding, which typed numbers
 * parseNumber accepts, how displayText renders each value type, and how storeTyped words a refusal
 * with the caption while the field keeps its stored value.
 */
#include "ui/field_text.h"

#include <gtest/gtest.h>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/text.h"
#include "testing/temp_folder.h"

namespace vantrel::ui {
namespace {

TEST(FieldTextTest, MoneyUsesTheDisplayFormat) {
  // Each pair is an amount and its expected text; the halfway cases such as 1.005 and -1.005
  // expect rounding away from zero, and -0.001 expects no minus sign once rounded to zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0.00"},
      {0.5, "0.50"},
      {12.344, "12.34"},
      {12.345, "12.35"},
      {1.005, "1.01"},
      {-1.005, "-1.01"},
      {999.999, "1,000.00"},
      {1234.5, "1,234.50"},
      {123456, "123,456.00"},
      {1234567.891, "1,234,567.89"},
      {-1234.5, "-1,234.50"},
      {-0.001, "0.00"},
      {1234567890.1, "1,234,567,890.10"},
  };
  for (const auto& [amount, shown] : cases) EXPECT_EQ(formatMoney(amount), shown) << amount;
}

TEST(FieldTextTest, NumbersAreReadAsTypedAndBadInputIsRefused) {
  // nullopt marks text that must be refused: a bare sign or point, misplaced commas, letters, a
  // second point, a comma used as decimal mark and an embedded blank.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12", 12},
      {" 12.50 ", 12.5},
      {"-3", -3},
      {"+4.25", 4.25},
      {".5", 0.5},
      {"1,234.50", 1234.5},
      {"12,345,678", 12345678},
      {"1234567", 1234567},
      {"7.", 7},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1,23", std::nullopt},
      {"12a", std::nullopt},
      {"1.2.3", std::nullopt},
      {",123", std::nullopt},
      {"1,2345", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1 000", std::nullopt},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(parseNumber(typed), expected) << '"' << typed << '"';
}

TEST(FieldTextTest, ValuesShowAsTheirFieldWants) {
  using engine::Date;
  using engine::FieldDefinition;
  using engine::FieldType;
  using engine::Value;
  // FieldDefinition is built as name, type, width and decimals.
  const FieldDefinition amount{"CHARGES", FieldType::kNumeric, 12, 2};
  const FieldDefinition pieces{"PIECES", FieldType::kNumeric, 5, 0};
  const FieldDefinition name{"NAME", FieldType::kCharacter, 30, 0};
  const FieldDefinition date{"ORDER_DATE", FieldType::kDate, 8, 0};
  const FieldDefinition flag{"INACTIVE", FieldType::kLogical, 1, 0};
  EXPECT_EQ(displayText(amount, Value(1234.5), true), "1,234.50");
  EXPECT_EQ(displayText(amount, Value(1234.5), false), "1234.50");
  EXPECT_EQ(displayText(amount, Value(), true), "");
  EXPECT_EQ(displayText(pieces, Value(12), false), "12");
  // With one decimal place, 0.05 is expected to show as "0.1".
  EXPECT_EQ(displayText(FieldDefinition{"FACTOR", FieldType::kNumeric, 5, 1}, Value(0.05), false), "0.1");
  EXPECT_EQ(displayText(FieldDefinition{"RATE", FieldType::kNumeric, 10, 3}, Value(-7), false), "-7.000");
  EXPECT_EQ(displayText(name, Value("ACME"), false), "ACME");
  EXPECT_EQ(displayText(date, Value(Date::fromYmd(2026, 1, 5)), false), "01/05/2026");
  EXPECT_EQ(displayText(flag, Value(true), false), "True");
  EXPECT_EQ(displayText(flag, Value(false), false), "False");
  // These two checks exercise engine::sameName rather than displayText: names compare regardless
  // of case, and a shorter name does not match.
  EXPECT_TRUE(engine::sameName("Cust_Num", "CUST_NUM"));
  EXPECT_FALSE(engine::sameName("CUST_NUM", "CUST_NU"));
}

// What the user typed and the field refused, told in the user's words
// with the caption of the box; the field keeps its value.
TEST(FieldTextTest, RefusedInputIsToldWithTheCaptionNotTheEnginesTerms) {
  // A real table in a temporary folder, so the refusals come from the engine's own checks during
  // storing.
  vantrel::testing::TempFolder folder;
  engine::Database db(folder.path());
  engine::TableDefinition def;
  def.name = "ORDERS";
  // CNF_PIECES N5,0 holds 5 whole digits; WEIGHT N8,2 holds 5 digits before the point.
  def.fields = engine::parseFieldDefinitions("CNF_PIECES N5,0; WEIGHT N8,2; DUE D; NOTE C10");
  db.createTable("ORDERS", def);
  std::unique_ptr<engine::Cursor> c = db.open("ORDERS");
  c->append();
  // Values are set first so that each refused store has a value it must keep.
  c->setFloat("CNF_PIECES", 7);
  c->setFloat("WEIGHT", 1.5);

  struct Case {
    const char* field;
    const char* caption;
    const char* typed;
    const char* told;  // nullptr: stored without a word
  };
  const Case cases[] = {
      {"CNF_PIECES", "Pieces", "99999999999", "Pieces takes at most 5 digits"},
      {"CNF_PIECES", "Pieces", "-99999", "Pieces takes at most 4 digits below zero"},
      {"CNF_PIECES", "Pieces", "99999", nullptr},
      {"CNF_PIECES", "Pieces", " 12x ", "'12x' is not a valid number for Pieces."},
      {"WEIGHT", "Weight", "123456", "Weight takes at most 5 digits before the decimal point"},
      {"WEIGHT", "Weight", "12345.5", nullptr},
      {"DUE", "Due Date", "02/31/2025",
       "'02/31/2025' is not a valid date for Due Date. Type the date as mm/dd/yyyy."},
      {"DUE", "Due Date", "02/28/2025", nullptr},
      {"NOTE", "Note", "plain text", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    const engine::FieldDefinition& field = c->field(c->fieldIndex(k.field));
    // Read before each attempt; a refused store must leave this text unchanged.
    const std::string before = c->asString(k.field);
    try {
      storeTyped(*c, field, k.caption, k.typed);
      EXPECT_EQ(k.told, nullptr) << "stored";
    } catch (const engine::Error& e) {
      // ASSERT stops this case when an error arrives where a store was expected, and prints the
      // engine's message.
      ASSERT_NE(k.told, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), k.told);
      EXPECT_EQ(c->asString(k.field), before);
    }
  }
}

}  // namespace
}  // namespace vantrel::ui
