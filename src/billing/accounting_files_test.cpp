// The accounting packages' files from the shared fixture, compared byte for
// byte with the golden files; every IIF transaction balancing; an invoice
// unbalanced in the review grid refused; fields quoted or cleaned for their
// format; and a file that fails half-way leaving the old one in place.
#include "billing/accounting_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "billing/delimited_text.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/money.h"
#include "testing/accounting_fixture.h"
#include "testing/data_folder_test.h"

namespace vantrel::billing {
namespace {

// Each test starts from a data folder holding the shared accounting fixture, then runs
// extractInvoices with customerByName set; the ASSERT stops the test when the extraction reports a
// problem, so later failures never come from a bad extraction.
class AccountingFilesTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    testing::writeAccountingFixture(*m_db);
    const Extraction extraction = extractInvoices(*m_db, storedAccountSetup(*m_db), {.customerByName = true});
    ASSERT_EQ(extraction.problem, "");
  }

  // Builds the package's file anew from the stored account setup on every call, so a test that
  // edits a record first (as the refusal test does) sees its edit.
  AccountingFile file(AccountingPackage package) {
    return accountingFile(*m_db, package, storedAccountSetup(*m_db));
  }
};

TEST_F(AccountingFilesTest, EachFormatMatchesItsGoldenFile) {
  const std::pair<AccountingPackage, const char*> cases[] = {
      {AccountingPackage::kQuickBooks, "quickbooks.iif"},
      {AccountingPackage::kPeachtree, "peachtree.csv"},
      {AccountingPackage::kMyob, "myob.txt"},
  };
  for (const auto& [package, golden] : cases) {
    // Names the golden file in any failure, since all three packages run in one loop.
    SCOPED_TRACE(golden);
    const AccountingFile written = file(package);
    EXPECT_EQ(written.problem, "");
    // Both invoices of the fixture are expected, in this order, whatever the package.
    EXPECT_EQ(written.invoices, (std::vector<std::string>{"5001", "5002"}));
    EXPECT_EQ(written.text, testing::readFile(std::string(VANTREL_ACCOUNTING_FILES) + "/" + golden));
  }
}

// Each IIF line ends in CR before the LF that getline strips, and its fields are tab-separated.
// TRNS opens a transaction with its amount in field 6, each SPL adds field 5, and ENDTRNS needs
// the sum at zero. Amounts are rounded to whole cents before adding, so a value held as 212.5499…
// still counts as 21255 and float error cannot break the balance.
TEST_F(AccountingFilesTest, EveryIifTransactionBalancesToTheCent) {
  std::istringstream lines(file(AccountingPackage::kQuickBooks).text);
  int transactions = 0;
  long cents = 0;
  bool open = false;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << line;
    std::vector<std::string> fields;
    std::istringstream cells(line.substr(0, line.size() - 1));
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields[0] == "TRNS") {
      // Transactions cannot nest: a second TRNS before ENDTRNS fails.
      ASSERT_FALSE(open);
      open = true;
      cents = std::lround(std::stod(fields[6]) * 100);
    } else if (fields[0] == "SPL") {
      ASSERT_TRUE(open);
      cents += std::lround(std::stod(fields[5]) * 100);
    } else if (fields[0] == "ENDTRNS") {
      ASSERT_TRUE(open);
      EXPECT_EQ(cents, 0) << "transaction " << transactions + 1;
      open = false;
      ++transactions;
    }
  }
  // The file must not end inside a transaction, and there must be one transaction per invoice, two
  // in all.
  EXPECT_FALSE(open);
  EXPECT_EQ(transactions, 2);
}

TEST_F(AccountingFilesTest, AnInvoiceUnbalancedInTheGridIsRefused) {
  // Setting INCOME1 of invoice 5002 to 199.0 makes its income lines come to 211.55 against 212.55
  // on the invoice. Every package must then refuse with the same CR-joined message, no text and no
  // invoice list.
  auto record = stored("QBOOKAR", "INV_NUM", "5002");
  record->edit();
  record->setFloat("INCOME1", 199.0);
  record->post();
  for (AccountingPackage package :
       {AccountingPackage::kQuickBooks, AccountingPackage::kPeachtree, AccountingPackage::kMyob}) {
    const AccountingFile refused = file(package);
    EXPECT_EQ(refused.problem,
              "Invoice# 5002 does not balance: its income lines come to $ 211.55, the invoice to $ 212.55.\r"
              "Correct it in the grid before creating the file.");
    EXPECT_EQ(refused.text, "");
    EXPECT_TRUE(refused.invoices.empty());
  }
}

// Plain and empty text pass through unchanged, and a comma, a quote or a line break forces
// quoting, with each inner quote doubled. tsvField turns a tab, a CR and an LF each into one
// blank, so "\r\n" becomes two blanks, and it leaves quotes and commas alone.
TEST(DelimitedText, QuotesOnlyWhatWouldSplitTheField) {
  const std::pair<const char*, const char*> csv[] = {
      {"Plain text 12.50", "Plain text 12.50"}, {"", ""},
      {"Acme, Inc", "\"Acme, Inc\""},           {"6\" crate", "\"6\"\" crate\""},
      {"two\r\nlines", "\"two\r\nlines\""},
  };
  for (const auto& [text, quoted] : csv) EXPECT_EQ(csvField(text), quoted) << text;
  EXPECT_EQ(tsvField("Bay 4\tDock 2\r\nRear"), "Bay 4 Dock 2  Rear");
  EXPECT_EQ(tsvField("Acme \"Rocket\", Inc"), "Acme \"Rocket\", Inc");
}

// With a write fault injected, writeWholeFile throws, the old contents stay and no .part file is
// left behind. After clearFaults the same call replaces the file and again leaves no .part.
TEST(WholeFile, AFailedWriteLeavesTheOldFileAndNoPart) {
  testing::TempFolder dir;
  const std::string path = dir.path() + "/export.iif";
  testing::writeFile(path, "old");
  engine::FaultInjectionFileSystem fs(engine::FileSystem::standard());
  fs.failWrite(1);
  EXPECT_THROW(writeWholeFile(fs, path, "new contents"), engine::Error);
  EXPECT_EQ(testing::readFile(path), "old");
  EXPECT_FALSE(fs.exists(path + ".part"));

  fs.clearFaults();
  writeWholeFile(fs, path, "new contents");
  EXPECT_EQ(testing::readFile(path), "new contents");
  EXPECT_FALSE(fs.exists(path + ".part"));
}

}  // namespace
}  // namespace vantrel::billing
