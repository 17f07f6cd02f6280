// Customer and agent address labels over the demo data: the request the
// window hands the runner, and the sheets the shipped layouts make of it:
// twenty labels to a letter sheet, two across, within the range and the
// active filter.
#include "documents/address_labels.h"

#include <gtest/gtest.h>

#include <set>

#include "db/folder_setup.h"
#include "documents/report_job.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::documents {
namespace {

// Each test gets a fresh folder with the missing tables created and the demo data added.
class AddressLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    engine::Database database(m_dir.path());
    db::addDemoData(database);
  }
  ReportFolders folders() const { return {m_dir.path(), testing::builtProgram("")}; }

  // The bold first line (the name) of each label, with its column, per page.
  std::vector<std::vector<std::pair<std::string, int>>> sheets(const ReportRequest& request) {
    PreparedReport prepared = prepareReport(request, folders());
    ReportJob job(prepared.definition, prepared.options);
    std::vector<std::vector<std::pair<std::string, int>>> pages;
    for (Page page; job.nextPage(page);) {
      pages.emplace_back();
      for (const PageItem& item : page.items)
        if (item.font.bold()) {
          // Every name must sit at least 36 units above the page bottom, which is half an inch at
          // the 72-per-inch scale the column test below uses.
          EXPECT_LE(item.rect.bottom(), page.height - 36);
          // A left edge before 4 inches counts as column 0, and anything further right as column
          // 1.
          pages.back().push_back({item.text.toStdString(), item.rect.left() < 4 * 72 ? 0 : 1});
        }
    }
    return pages;
  }

  testing::TempFolder m_dir;
};

// Shows the trimming, the doubling of a quote inside the literal, the empty "To" taking "From",
// and an empty "From" staying ''.
TEST_F(AddressLabelsTest, RequestCarriesTheRangeAndTheFilter) {
  ReportRequest r = addressLabelsRequest(folders(), AddressLabelKind::kCustomers, " C1'01 ", "", true);
  EXPECT_EQ(r.reportFile, "B_CLBL.rpt");
  EXPECT_EQ(r.windowTitle, "Customer Labels - B_CLBL.rpt");
  EXPECT_EQ(r.copies, 1);
  EXPECT_TRUE(r.selection.empty());
  EXPECT_EQ(r.formulaNames, (std::vector<std::string>{"StartAcct", "EndAcct", "lActiveOnly"}));
  EXPECT_EQ(r.formulaValues, (std::vector<std::string>{"'C1''01'", "'C1''01'", "True"}));
  r = addressLabelsRequest(folders(), AddressLabelKind::kAgents, "", "ZZZ", false);
  EXPECT_EQ(r.windowTitle, "Agent Labels - B_ALBL.rpt");
  EXPECT_EQ(r.formulaValues, (std::vector<std::string>{"''", "'ZZZ'", "False"}));
}

// The full customer range fits one sheet of 20 names, starting at the left. After C1002 is marked
// inactive, the active-only range C1001 to C1003 keeps two labels, one per column. C1002 still
// prints when the filter is off.
TEST_F(AddressLabelsTest, TwentyLabelsToASheetTwoAcross) {
  auto pages = sheets(addressLabelsRequest(folders(), AddressLabelKind::kCustomers, "", "ZZZ", false));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 20u);
  EXPECT_EQ(pages[0][0], (std::pair<std::string, int>{"ACME PRECISION PARTS INC", 0}));
  EXPECT_EQ(pages[0][1].second, 1);
  EXPECT_EQ(pages[0][19].second, 1);

  {
    engine::Database database(m_dir.path());
    auto customers = database.open("CUSTOMER");
    customers->setIndex("CUST_NUM");
    ASSERT_TRUE(customers->findKey({engine::Value(std::string("C1002"))}));
    customers->edit();
    customers->setBool("INACTIVE", true);
    customers->post();
  }
  pages = sheets(addressLabelsRequest(folders(), AddressLabelKind::kCustomers, "C1001", "C1003", true));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);  // C1002 is inactive
  EXPECT_EQ(pages[0][0].second, 0);
  EXPECT_EQ(pages[0][1].second, 1);
  EXPECT_EQ(
      sheets(addressLabelsRequest(folders(), AddressLabelKind::kCustomers, "C1002", "", false))[0].size(),
      1u);

  // Agent labels must also fill both columns on their first sheet.
  auto agents = sheets(addressLabelsRequest(folders(), AddressLabelKind::kAgents, "", "ZZZ", false));
  ASSERT_FALSE(agents.empty());
  std::set<int> columns;
  for (auto& [name, column] : agents[0]) columns.insert(column);
  EXPECT_EQ(columns, (std::set<int>{0, 1}));
}

}  // namespace
}  // namespace vantrel::documents
