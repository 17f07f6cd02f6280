// The Shipping Labels window over the demo data: the count read as typed,
// the order search when the order is not on file, the laser positions
// asked before the sheet runs, and a bar code error shown instead of a
// preview.
#include "documents/windows/shipping_labels_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "db/folder_setup.h"
#include "documents/report_runner.h"
#include "documents/windows/desktop_report_viewer.h"
#include "documents/windows/report_preview.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::documents {
namespace {

class ShippingLabelsWindowTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder with all tables and the demo data, and a viewer that remembers
  // the last preview. The window starts on order 100001. Its picker counts its calls and returns
  // m_chosen, which is nullopt (cancelled) until a test sets it.
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    m_database = std::make_unique<engine::Database>(m_dir.path());
    db::addDemoData(*m_database);
    m_runner =
        std::make_unique<ReportRunner>(ReportFolders{m_dir.path(), testing::builtProgram("")}, m_prompt);
    m_viewer = std::make_unique<DesktopReportViewer>(m_prompt);
    m_runner->setViewer(m_viewer.get());
    m_window = new ShippingLabelsWindow(
        *m_database, *m_runner, m_prompt,
        [this](QWidget*) {
          ++m_searches;
          return m_chosen;
        },
        "100001");
  }
  // Deleting a null pointer is harmless, which matters because APreviewOutlivesTheWindow deletes
  // the window itself and clears m_window.
  void TearDown() override { delete m_window; }

  // Previews and returns the pages of the preview, closing it.
  int previewPages(std::string* title = nullptr) {
    m_window->preview();
    ReportPreview* preview = m_viewer->lastPreview();
    // No preview window means preview returned early or showed an error.
    if (!preview) return 0;
    // Going to the last page first makes pagesKnown cover every page, not only the pages made so
    // far.
    preview->lastPage();
    const int pages = preview->pagesKnown();
    if (title) *title = preview->windowTitle().toStdString();
    preview->close();
    return pages;
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<engine::Database> m_database;
  std::unique_ptr<ReportRunner> m_runner;
  std::unique_ptr<DesktopReportViewer> m_viewer;
  ShippingLabelsWindow* m_window = nullptr;
  std::optional<std::string> m_chosen;
  int m_searches = 0;
};

TEST_F(ShippingLabelsWindowTest, PreviewsTheCountTypedOrOne) {
  EXPECT_EQ(m_window->typeBox()->currentText(), "Generic");
  // Seven label types, with Generic selected by default.
  EXPECT_EQ(m_window->typeBox()->count(), 7);
  m_window->typeBox()->setCurrentText("Thermal Printer");
  m_window->countBox()->setText("3");
  std::string title;
  EXPECT_EQ(previewPages(&title), 3);
  EXPECT_EQ(title, "Thermal Printer Shipping Labels - B_LBLTHERM.rpt");
  m_window->countBox()->setText("many");
  // A count that is not a number previews one label and shows 1 afterwards.
  EXPECT_EQ(previewPages(), 1);
  EXPECT_EQ(m_window->countBox()->text(), "1");
  EXPECT_EQ(m_searches, 0);
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(ShippingLabelsWindowTest, APreviewOutlivesTheWindow) {
  m_window->typeBox()->setCurrentText("Forward Air");
  m_window->countBox()->setText("3");
  m_window->preview();
  ReportPreview* preview = m_viewer->lastPreview();
  ASSERT_NE(preview, nullptr);
  // The destructor hands the work folder to the runner, so the preview can still make and export
  // all three pages.
  delete m_window;  // the list of labels the preview reads stays
  m_window = nullptr;
  preview->lastPage();
  EXPECT_EQ(preview->pagesKnown(), 3);
  EXPECT_EQ(preview->exportPdf(QString::fromStdString(m_dir.file("copy.pdf"))), 3);
  preview->close();
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(ShippingLabelsWindowTest, AnOrderNotOnFileOpensTheSearchAndTakesItsPieces) {
  m_window->orderBox()->setText("NOSUCH");
  // The picker still returns nullopt here, so the order stays unknown.
  EXPECT_EQ(previewPages(), 0);  // the search was cancelled: nothing runs
  EXPECT_EQ(m_searches, 1);

  m_chosen = "100002";  // 8 pieces
  // Picking 100002 replaces the order and takes its 8 pieces as the count.
  EXPECT_EQ(previewPages(), 8);
  EXPECT_EQ(m_window->orderBox()->text(), "100002");
  EXPECT_EQ(m_window->countBox()->text(), "8");
}

TEST_F(ShippingLabelsWindowTest, LaserAsksThePositionsFirst) {
  LaserPositionsDialog dialog;
  EXPECT_EQ(dialog.positions(), kDefaultLaserPositions);
  // box(4) is array index 3, which is the fourth element below.
  dialog.box(4)->setChecked(true);
  EXPECT_EQ(dialog.positions(), (LaserPositions{true, false, false, true, false, false}));

  int asked = 0;
  // The asker cancels on the first call and answers with position 6 on the second, so only the
  // second preview runs.
  m_window->setPositionsAsker([&](QWidget*) -> std::optional<LaserPositions> {
    ++asked;
    if (asked == 1) return std::nullopt;
    return LaserPositions{false, false, false, false, false, true};
  });
  m_window->typeBox()->setCurrentText("Laser");
  m_window->countBox()->setText("2");
  EXPECT_EQ(previewPages(), 0);  // cancelled
  EXPECT_EQ(previewPages(), 2);
  EXPECT_EQ(asked, 2);
}

TEST_F(ShippingLabelsWindowTest, AnUnprintableBarCodeIsShownAndNothingRuns) {
  {
    auto orders = m_database->open("HAWB");
    orders->setIndex("ORDER_NUM");
    ASSERT_TRUE(orders->findKey({engine::Value(std::string("100001"))}));
    orders->edit();
    // An ORIGIN containing '_' makes the Forward Air bar code fail. The error is prompted and no
    // preview opens.
    orders->setString("ORIGIN", "S_F");
    orders->post();
  }
  m_window->typeBox()->setCurrentText("Forward Air");
  EXPECT_EQ(previewPages(), 0);
  ASSERT_FALSE(m_prompt.records().empty());
  EXPECT_EQ(m_prompt.last().icon, ui::Icon::kError);
  EXPECT_NE(m_prompt.last().text.find("no character '_'"), std::string::npos) << m_prompt.last().text;
}

}  // namespace
}  // namespace vantrel::documents
