// Shipping labels of a demo order in every layout: how many labels and
// pages a count gives, the page of each stock, what each label says, the
// laser sheet pattern, the Custom layout, the checks made before anything
// prints, and bar codes rendered to an image and read back with zbarimg.
#include "documents/label_run.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include "db/folder_setup.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::documents {
namespace {

using testing::ProcessResult;

// The demo order every test prints labels for.
constexpr const char* kOrder = "100001";

class LabelRunTest : public ::testing::Test {
 protected:
  // Each test gets a fresh data folder with the demo data. It then sets ORIGIN to SFO and
  // AIR_AWBNUM to 12345678 so the Forward Air text is known in advance.
  void SetUp() override {
    db::createMissingTables(data());
    engine::Database database(data());
    db::addDemoData(database);
    setOrder({{"ORIGIN", "SFO"}, {"AIR_AWBNUM", "12345678"}});
  }

  std::string data() const { return m_dir.file("data"); }
  // The data folder comes first and the built program's folder second, the two places a report
  // file may be found.
  ReportFolders folders() const { return {data(), testing::builtProgram("")}; }

  // Edits the demo order in place; a failed ASSERT here leaves only this helper, so the calling
  // test goes on running.
  void setOrder(const std::vector<std::pair<const char*, const char*>>& values) {
    engine::Database database(data());
    auto orders = database.open("HAWB");
    orders->setIndex("ORDER_NUM");
    ASSERT_TRUE(orders->findKey({engine::Value(std::string(kOrder))}));
    orders->edit();
    for (auto& [field, value] : values) orders->setString(field, value);
    orders->post();
  }

  // The Database lives only for the call; the returned run keeps just the request and its work
  // folder.
  LabelRun prepare(const LabelJob& job) {
    engine::Database database(data());
    return prepareLabelRun(database, folders(), job);
  }

  // Every page of the run, one job per copy.
  static std::vector<Page> pagesOf(const LabelRun& run, const ReportFolders& folders) {
    std::vector<Page> pages;
    for (int copy = 0; copy < run.runs; ++copy) {
      // The report is prepared again for every copy, so a Custom run with runs 2 yields its pages
      // twice.
      PreparedReport prepared = prepareReport(run.request, folders);
      ReportJob job(prepared.definition, prepared.options);
      for (Page page; job.nextPage(page);) pages.push_back(page);
    }
    return pages;
  }

  // Joins text items with '|' so a test can match an exact sequence such as "Carton|1|Of|3|".
  static std::string textOf(const Page& page) {
    std::string text;
    for (const PageItem& item : page.items)
      if (item.kind == PageItem::Kind::kText) text += item.text.toStdString() + "|";
    return text;
  }

  testing::TempFolder m_dir;
};

// A count of 3 must give exactly three pages on every fixed layout, each page the stock's size in
// points, with nothing outside the paper.
TEST_F(LabelRunTest, EachFixedLayoutGivesOneLabelPerCountOnItsStock) {
  const struct {
    LabelType type;
    const char* file;
    double width, height;  // points
    std::vector<std::string> said;
  } cases[] = {
      {LabelType::kGeneric,
       "B_LBLGEN.rpt",
       324,
       360,
       {"To:", "DOCK", "MIAMI, FL 33126 USA", "From:", "# 100001"}},
      {LabelType::kSpanish, "B_LBLSPAN.rpt", 360, 360, {"Destinación:", "Origen:", "# 100001"}},
      {LabelType::kForwardAir,
       "B_LBLFWDA.rpt",
       432,
       288,
       {"Deliver By:", "12345678", " OF 3 Pieces", "Consignee:", "WA21",
        "Shipper:", "HARBORLINE AIR FREIGHT INC", "SFO"}},
      {LabelType::kDotMatrix, "B_LBLDOT.rpt", 288, 450.72, {"WA21", "House Waybill #", "100001", "3/10.0"}},
      {LabelType::kThermal,
       "B_LBLTHERM.rpt",
       288,
       432,
       {"Carton", "Of", "JAMAICA, NY", "To:", "Ship Date", "Waybill #", "100001", "Service", "Next Day"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LabelJob job;
    job.type = c.type;
    job.orderNumber = kOrder;
    job.count = 3;
    LabelRun run = prepare(job);
    EXPECT_EQ(run.request.reportFile, c.file);
    // Every fixed layout gets a work folder holding its table.
    ASSERT_TRUE(run.work);
    std::vector<Page> pages = pagesOf(run, folders());
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_NEAR(pages[i].width, c.width, 0.01);
      EXPECT_NEAR(pages[i].height, c.height, 0.01);
      std::string text = textOf(pages[i]);
      for (const std::string& part : c.said)
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
      // Nothing printed past the paper's edge.
      for (const PageItem& item : pages[i].items) {
        const QRectF r = item.rect.normalized();
        EXPECT_TRUE(r.left() >= 0 && r.top() >= 0 && r.right() <= pages[i].width &&
                    r.bottom() <= pages[i].height)
            << item.text.toStdString() << " at " << r.left() << "," << r.top() << " to " << r.right() << ","
            << r.bottom();
      }
    }
    // Thermal pages number their cartons 1, 2, 3 out of 3, one per page.
    if (c.type == LabelType::kThermal)
      for (int i = 0; i < 3; ++i)
        EXPECT_NE(textOf(pages[i]).find("Carton|" + std::to_string(i + 1) + "|Of|3|"), std::string::npos)
            << textOf(pages[i]);
    // Forward Air pages carry their piece number, for example "2 OF 3 Pieces" on the second page.
    if (c.type == LabelType::kForwardAir)
      for (int i = 0; i < 3; ++i)
        EXPECT_NE(textOf(pages[i]).find(std::to_string(i + 1) + " OF 3 Pieces"), std::string::npos);
    // Generic labels print nothing per label, so the first and third pages match exactly.
    if (c.type == LabelType::kGeneric) EXPECT_EQ(textOf(pages[0]), textOf(pages[2]));
  }
}

// The default job type is used here, and with suppression on, the order number is missing while
// the address still prints.
TEST_F(LabelRunTest, GenericLabelCanHideTheOrderNumber) {
  LabelJob job;
  job.orderNumber = kOrder;
  job.suppressOrderNumber = true;
  std::vector<Page> pages = pagesOf(prepare(job), folders());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(textOf(pages[0]).find("100001"), std::string::npos) << textOf(pages[0]);
  EXPECT_NE(textOf(pages[0]).find("DOCK"), std::string::npos);
}

// Count 2 on Laser makes 6 rows, which fill two sheets of three rows each; the six flags tick the
// first and the fourth position.
TEST_F(LabelRunTest, LaserPrintsTheTickedPositionsOnEverySheet) {
  LabelJob job;
  job.type = LabelType::kLaser;
  job.orderNumber = kOrder;
  job.count = 2;
  job.laser = {true, false, false, true, false, false};  // top left, middle right
  std::vector<Page> pages = pagesOf(prepare(job), folders());
  ASSERT_EQ(pages.size(), 2u);
  for (const Page& page : pages) {
    EXPECT_NEAR(page.width, 612, 0.01);
    EXPECT_NEAR(page.height, 792, 0.01);
    // Each label is framed by one box: its column and row on the sheet.
    std::set<std::pair<int, int>> placed;
    for (const PageItem& item : page.items)
      if (item.kind == PageItem::Kind::kRect) {
        // Maps the top-left of each box to a column and row after a 36-point offset, using cells
        // 3.75in wide and 3.33in tall at 72 points per inch.
        placed.insert(
            {int((item.rect.left() - 36) / (3.75 * 72)), int((item.rect.top() - 36) / (3.33 * 72))});
        EXPECT_LE(item.rect.bottom(), 792 - 36);
      }
    // Only cells (0,0) and (1,1) may appear on each sheet: the two ticked positions, repeated on
    // both sheets.
    EXPECT_EQ(placed, (std::set<std::pair<int, int>>{{0, 0}, {1, 1}}));
  }
}

// The padded order number must be trimmed; Custom has no work folder and runs twice for count 2.
TEST_F(LabelRunTest, CustomRunsTheSitesLayoutOncePerLabel) {
  LabelJob job;
  job.type = LabelType::kCustom;
  job.orderNumber = " 100001 ";
  job.count = 2;
  LabelRun run = prepare(job);
  EXPECT_FALSE(run.work);
  EXPECT_EQ(run.runs, 2);
  EXPECT_EQ(run.request.windowTitle, "Custom Shipping Label - B_ShpLbl.rpt");
  EXPECT_EQ(run.request.selection, "{Hawb.ORDER_NUM} = \"100001\"");
  std::vector<Page> pages = pagesOf(run, folders());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(textOf(pages[1]).find("Next Day"), std::string::npos) << textOf(pages[1]);

  // A C_SHPLBL.rpt placed in the data folder takes the place of the shipped B_ShpLbl.rpt, as the
  // new window title shows.
  testing::writeFile(
      m_dir.file("data/C_SHPLBL.rpt"),
      "page 4in 2in portrait\ntable Hawb HAWB\nformula SvcReqText = \"\"\nformula CO_NAME = \"\"\n"
      "section D height=1in\n  field 0 0 200 20 : {@CO_NAME} + \"/\" + {@SvcReqText}\n");
  run = prepare(job);
  EXPECT_EQ(run.request.windowTitle, "Custom Shipping Label - C_SHPLBL.rpt");
  pages = pagesOf(run, folders());
  ASSERT_EQ(pages.size(), 2u);
  // The layout defines CO_NAME and SvcReqText as empty, so this text proves the values from
  // prepareLabelRun replace the layout's own.
  EXPECT_EQ(textOf(pages[0]), "HARBORLINE AIR FREIGHT INC/Next Day|");
}

TEST_F(LabelRunTest, MissingOrderAndUnprintableBarCodesStopBeforeAnythingIsWritten) {
  LabelJob job;
  job.type = LabelType::kThermal;
  job.orderNumber = "NOSUCH";
  // An unknown order fails with LabelError before any bar code work.
  EXPECT_THROW(prepare(job), LabelError);

  // A lower-case origin puts a character Code 39 cannot carry into the Forward Air text; the error
  // quotes the whole text and the character.
  setOrder({{"ORIGIN", "sfo"}});
  job.type = LabelType::kForwardAir;
  job.orderNumber = kOrder;
  try {
    prepare(job);
    ADD_FAILURE() << "no error";
  } catch (const LabelError& e) {
    EXPECT_NE(std::string(e.what()).find("sfo4721234567800001"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no character 's'"), std::string::npos) << e.what();
  }
  // The generic label has no bar code.
  job.type = LabelType::kGeneric;
  // The same order still prints on the Generic layout, because that layout has no bar code to
  // check.
  EXPECT_NO_THROW(prepare(job));

  const std::string pdf = m_dir.file("bad.pdf");
  job.type = LabelType::kForwardAir;
  // The command line tool turns the same error into exit code 2 with its prefix, and writes no
  // PDF.
  ProcessResult r = testing::runProcess(testing::builtProgram("vantrelctl"),
                                        {"labels", data(), kOrder, "--type", "FORWARD air", "--pdf", pdf});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("vantrelctl labels: The bar code \"sfo472"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Two runs get separate folders, and the work table sits inside its run's folder.
TEST_F(LabelRunTest, TheWorkFolderIsTheRunsOwnAndGoesWithIt) {
  LabelJob job;
  job.orderNumber = kOrder;
  LabelRun first = prepare(job), second = prepare(job);
  const std::string folder = first.work->path();
  EXPECT_NE(folder, second.work->path());
  EXPECT_TRUE(std::filesystem::exists(first.request.tableNames.at(0)));
  EXPECT_EQ(std::filesystem::path(first.request.tableNames[0]).parent_path(), folder);
  // Assigning an empty LabelRun drops the only shared_ptr, so the folder's destructor removes it
  // at once.
  first = LabelRun{};
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Renders each label of the PDF vantrelctl writes and reads its bar code back.
TEST_F(LabelRunTest, BarCodesReadBackAsTheirText) {
  // New origin and waybill values make Forward Air texts such as "LAX4729876543 00001".
  setOrder({{"ORIGIN", "LAX"}, {"AIR_AWBNUM", "9876543"}});
  const struct {
    const char* type;
    const char* count;
    std::vector<std::string> codes;
  } cases[] = {
      {"Forward Air", "12", {"LAX4729876543 00001", "LAX4729876543 00012"}},
      {"thermal printer", "2", {"100001", "100001"}},
      {"custom", "1", {"100001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string pdf = m_dir.file("labels.pdf");
    ProcessResult made =
        testing::runProcess(testing::builtProgram("vantrelctl"),
                            {"labels", data(), kOrder, "--type", c.type, "--count", c.count, "--pdf", pdf});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string last = c.count;
    // Checks the first and the last page; for a count of 1 both are page 1.
    for (const std::string& page : {std::string("1"), last}) {
      const std::string png = m_dir.file("label-" + page);
      ProcessResult shot = testing::runProcess(
          "/usr/bin/pdftoppm", {"-png", "-r", "150", "-f", page, "-l", page, "-singlefile", pdf, png});
      ASSERT_EQ(shot.exitCode, 0) << shot.err;
      ProcessResult read = testing::runProcess("/usr/bin/zbarimg", {"--raw", "-q", png + ".png"});
      ASSERT_EQ(read.exitCode, 0) << read.err;
      // Page 1 expects the first code in the list and the last page expects the last code.
      EXPECT_EQ(read.out, c.codes[page == "1" ? 0 : c.codes.size() - 1] + "\n");
    }
  }
}

}  // namespace
}  // namespace vantrel::documents
