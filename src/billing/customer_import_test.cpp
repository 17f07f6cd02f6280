// The customer import from the accounting package's address export:
// numbered customers with their addresses, the table created when the
// folder has none, and a missing export refused.
#include "billing/customer_import.h"

#include <gtest/gtest.h>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/text.h"
#include "testing/temp_folder.h"

namespace vantrel::billing {
namespace {

using engine::trimmed;

TEST(CustomerImport, NumbersTheExportedCustomersAndFillsTheirAddresses) {
  testing::TempFolder dir;
  // As the package writes it: Windows-1252, tab-separated, a header row,
  // a quoted cell, and a column this import does not use.
  testing::writeFile(
      dir.path() + "/qb_cust.adt",
      "Company Name\tContact\tAddress 1\tAddress 2\tAddress 4\tCity\tState\tZip\tCountry\tBalance\r\n"
      "Caf\xE9 Cargo\tAnn Lee\t1 Pier Rd\tSuite 2\tRear dock\tMiami\tFL\t33101\tUSA\t10.00\r\n"
      "\"Acme \"\"Rocket\"\", Inc\"\t\t5 Main St\t\t\tNewark\tNJ\t07101\t\t0\r\n"
      "\r\n"
      "Beta Freight\t\t9 Dock Rd\t\t\tDallas\tTX\t75201\t\t0\r\n");
  EXPECT_EQ(importCustomers(dir.path()), 3);

  engine::Database db(dir.path());
  auto customer = db.open("CUSTOMER");
  customer->setIndex("CUST_NUM");
  ASSERT_EQ(customer->recordCount(), 3u);
  ASSERT_TRUE(customer->findKey({engine::Value("C0001")}));
  const std::pair<const char*, const char*> first[] = {
      {"NAME", "Caf\u00e9 Cargo"}, {"BILL_NAME", "Caf\u00e9 Cargo"},
      {"ATTENTION", "Ann Lee"},    {"ADDRESS", "1 Pier Rd"},
      {"BILL_STR", "1 Pier Rd"},   {"ADDRESS2", "Suite 2"},
      {"BILL_OTHER", "Rear dock"}, {"CITY_ST", "Miami"},
      {"BILL_CITY", "Miami"},      {"STATE", "FL"},
      {"BILL_STATE", "FL"},        {"ZIP", "33101"},
      {"BILL_ZIP", "33101"},       {"BILL_CTRY", "USA"},
  };
  for (const auto& [field, value] : first) EXPECT_EQ(trimmed(customer->asString(field)), value) << field;
  ASSERT_TRUE(customer->findKey({engine::Value("C0002")}));
  EXPECT_EQ(trimmed(customer->asString("NAME")), "Acme \"Rocket\", Inc");
  ASSERT_TRUE(customer->findKey({engine::Value("C0003")}));
  EXPECT_EQ(trimmed(customer->asString("BILL_CITY")), "Dallas");
}

TEST(CustomerImport, WithoutTheExportNothingIsCreated) {
  testing::TempFolder dir;
  try {
    importCustomers(dir.path());
    ADD_FAILURE() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(e.code(), engine::ErrorCode::kNotFound);
  }
  EXPECT_FALSE(engine::Database(dir.path()).tableExists("CUSTOMER"));
}

TEST(CustomerImport, InstructionsNameTheChosenFolder) {
  EXPECT_EQ(customerImportInstructions("/home/billing/qb")[2], "Save to /home/billing/qb/QB_CUST.ADT");
  EXPECT_EQ(importedCustomerNumber(12), "C0012");
}

}  // namespace
}  // namespace vantrel::billing
