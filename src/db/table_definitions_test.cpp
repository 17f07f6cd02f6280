/*
 * Checks the table definitions against fixed facts: field counts and the names at both ends for
 * the main tables, one entry per table name with 37 in all, tag names and expressions, and the
 * types, widths and decimals of chosen HAWB fields. Every lookup goes through findTableDefinition,
 * so the cases also exercise its matching of names in any case and with ".dbf".
 */
#include "db/table_definitions.h"

#include <gtest/gtest.h>

#include <set>

namespace vantrel::db {
namespace {

// A field added, dropped or moved at either end of a table fails here; hawbti.dbf and _IMPCUST
// must match HAWB and CUSTOMER, whose fields they share.
TEST(TableDefinitions, FieldCountsAndOrderOfTheMainTables) {
  struct Case {
    const char* table;
    size_t fields;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"HAWB", 222, "Order_Num", "WRate_Mis4"},
      {"CUSTOMER", 127, "Cust_Num", "ZIP"},
      {"COMPANY", 51, "Link", "WBPtrName"},
      {"AGENTS", 31, "AirPort", "ZIP"},
      {"HAWBIMPO", 84, "Order_Num", "WRate_Af"},
      {"DIALDAT", 94, "Order_Num", "Air_TrNum"},
      {"VANTREL_SCHEDULE", 55, "AUTO_START", "XML_REMOTE"},
      {"hawbti.dbf", 222, "Order_Num", "WRate_Mis4"},
      {"_IMPCUST", 127, "Cust_Num", "ZIP"},
  };
  for (const Case& c : cases) {
    const engine::TableDefinition* d = findTableDefinition(c.table);
    // ASSERT ends this test before the null definition would be dereferenced below.
    ASSERT_NE(d, nullptr) << c.table;
    EXPECT_EQ(d->fields.size(), c.fields) << c.table;
    EXPECT_EQ(d->fields.front().name, c.first) << c.table;
    EXPECT_EQ(d->fields.back().name, c.last) << c.table;
  }
}

TEST(TableDefinitions, EveryTableIsKnownOnceWithValidTags) {
  std::set<std::string> names;
  for (const auto& d : allTableDefinitions()) {
    EXPECT_TRUE(names.insert(d.name).second) << d.name;
    for (const auto& tag : d.tags) {
      // A tag name longer than ten characters fails, as does a tag without an expression.
      EXPECT_LE(tag.name.size(), 10u) << d.name << "." << tag.name;
      EXPECT_FALSE(tag.expression.empty());
    }
  }
  // Adding or removing a table means changing this count too.
  EXPECT_EQ(names.size(), 37u);
  EXPECT_EQ(findTableDefinition("NOSUCH"), nullptr);
  ASSERT_NE(findTableDefinition("COC"), nullptr);
  EXPECT_TRUE(findTableDefinition("COC")->tags.at(0).descending);
  EXPECT_TRUE(findTableDefinition("ZIPCODE")->tags.at(1).caseInsensitive);
}

TEST(TableDefinitions, WidthsAndDecimalsAsDefined) {
  const auto* hawb = findTableDefinition("HAWB");
  // fieldIndex is given "NOTETEXT" and "rate_af", so field names match in any case.
  const auto& notetext = hawb->fields[hawb->fieldIndex("NOTETEXT")];
  EXPECT_EQ(notetext.width, 750);
  const auto& rate = hawb->fields[hawb->fieldIndex("rate_af")];
  EXPECT_EQ(rate.type, engine::FieldType::kNumeric);
  EXPECT_EQ(rate.width, 10);
  EXPECT_EQ(rate.decimals, 4);
  EXPECT_EQ(hawb->fields[hawb->fieldIndex("Sign_Date")].type, engine::FieldType::kDate);
  // Starts at 1 because the record length is one byte more than the sum of the widths: 1 + the 222
  // widths = 4219.
  int recordLength = 1;
  for (const auto& f : hawb->fields) recordLength += f.width;
  EXPECT_EQ(recordLength, 4219);
}

}  // namespace
}  // namespace vantrel::db
