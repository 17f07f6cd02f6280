// The Custom Reports window over a real data folder: the sort toggle and
// Preview handing the company record's ranges to the chosen report.
#include "documents/windows/custom_reports_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "documents/report_runner.h"
#include "documents/windows/desktop_report_viewer.h"
#include "documents/windows/report_preview.h"
#include "engine/database.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::documents {
namespace {

// The layout declares every formula the request sets, each with a default value. Its first line
// echoes the texts joined by '|'. Its second line shows both dates and whether COMPANY.END_DATE is
// null, so the test reads back exactly what reached the report.
const char* kEcho = R"(
table Company COMPANY
formula StartOrder = ""
formula EndOrder = ""
formula StartCust = ""
formula EndCust = ""
formula StartRep = ""
formula EndRep = ""
formula StartDate = Date (1900, 1, 1)
formula EndDate = Date (1900, 1, 1)
formula TitleCompany = ""
section RH height=20
  field 0 0 500 10 : {@TitleCompany} + "|" + {@StartOrder} + "|" + {@EndOrder} + "|" + {@StartCust} + "|" + \
                     {@EndCust} + "|" + {@StartRep} + "|" + {@EndRep}
  field 0 10 500 10 : ToText({@StartDate}, "yyyy-MM-dd") + "|" + ToText({@EndDate}, "yyyy-MM-dd") + "|" + \
                      ToText(IsNull({Company.END_DATE}))
)";

TEST(CustomReportsWindowTest, SortsTheCatalogAndPreviewsWithTheCompanyRanges) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  // Written as the site's C_ file, named in the catalog entry below.
  testing::writeFile(dir.file("C_MINE.rpt"), kEcho);
  engine::Database database(dir.path());
  {
    auto reports = database.open("REPORTS");
    // The two entries sort differently: "Alpha" comes first by title, and "C_MINE.rpt" comes first
    // by file.
    for (auto [title, file] : {std::pair{"Zeta listing", "C_MINE.rpt"}, {"Alpha", "Z_LAST.rpt"}}) {
      reports->append();
      reports->setString("TITLE", title);
      reports->setString("FILE", file);
      reports->setString("TYPE", "L");
      reports->post();
    }
    auto company = database.open("COMPANY");
    company->first();
    company->edit();
    company->setString("CO_NAME", "O'BRIEN AIR");
    // The quotes in CO_NAME and START_ORD check that single-quote doubling brings the text through
    // unchanged.
    company->setString("START_ORD", "100'01");
    company->setString("END_ORD", "ZZZ");
    company->setString("START_CUST", "C1");
    company->setString("START_REP", "NY");
    // END_DATE, END_CUST and END_REP stay unset, so the echo shows empty fields and IsNull gives
    // True.
    company->setDate("START_DATE", engine::Date::fromYmd(2026, 2, 1));
    company->post();
  }
  ui::ScriptedPrompt prompt;
  db::DataModule module(database, prompt);
  // Both report folders point at the temporary folder, where C_MINE.rpt lives.
  ReportRunner runner({dir.path(), dir.path()}, prompt);
  DesktopReportViewer viewer(prompt);
  runner.setViewer(&viewer);
  auto* window = new CustomReportsWindow(module, database, runner, prompt);
  window->show();
  EXPECT_EQ(window->windowTitle(), "Custom Reports");
  // The constructor leases one Reports and one Company cursor.
  EXPECT_EQ(module.useCount("Reports"), 1);
  EXPECT_EQ(module.useCount("Company"), 1);

  window->sortButton()->click();
  EXPECT_EQ(window->sortButton()->text(), "&Sorted by Title");
  EXPECT_EQ(module.cursor("Reports").asString("TITLE"), "Alpha");
  // The second click switches to FILE order, so the current entry becomes "Zeta listing", whose
  // file is C_MINE.rpt.
  window->sortButton()->click();
  EXPECT_EQ(window->sortButton()->text(), "&Sorted by Report Name");
  EXPECT_EQ(module.cursor("Reports").asString("FILE"), "C_MINE.rpt");

  // Called directly, so a thrown error would fail the test rather than go through the prompt.
  window->preview();
  ReportPreview* preview = viewer.lastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "Zeta listing - C_MINE.rpt");
  const Page& page = preview->page(1);
  ASSERT_EQ(page.items.size(), 2u);
  // The empty END_CUST between "C1" and "NY", and the empty END_REP at the end, show as nothing
  // between the bars.
  EXPECT_EQ(page.items[0].text, "O'BRIEN AIR|100'01|ZZZ|C1||NY|");
  // The unset end date prints as empty text, and IsNull reports it as True.
  EXPECT_EQ(page.items[1].text, "2026-02-01||True");
  preview->close();
  EXPECT_TRUE(prompt.faults().empty());

  window->cancel();
  // Closing only schedules deletion, so the deferred deletes run here before the cursor counts are
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(module.useCount("Reports"), 0);  // closing releases both tables
  EXPECT_EQ(module.useCount("Company"), 0);

  // The braces fill the six range texts in order, then two default dates; only the first text and
  // the company name carry quotes to double.
  ReportRequest r = customReportRequest("T", "F.rpt", {"O'1", "", "", "", "", "", {}, {}}, "A'B");
  EXPECT_EQ(r.formulaValues[0], "'O''1'");
  EXPECT_EQ(r.formulaValues.back(), "'A''B'");
  EXPECT_EQ(r.windowTitle, "T - F.rpt");
}

}  // namespace
}  // namespace vantrel::documents
