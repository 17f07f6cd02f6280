// The runner as windows use it, over the desktop's viewer: the preview
// window (place, page width, navigation, export), printing through Qt's
// print support with copies, the runner state flags and the closing events.
#include "documents/report_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

#include "documents/windows/desktop_report_viewer.h"
#include "documents/windows/report_preview.h"
#include "documents/windows/report_printing.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::documents {
namespace {

// 30 rows at 11 to a page: three pages.
const char* kLayout = R"(
page 300 200
margins 20
table Items ITEMS
section PH height=20
  field 0 0 200 20 : "Items page " + ToText(PageNumber, 0)
section D height=12
  field 0 0 200 12 : {Items.NAME}
)";

// Each test gets a fresh folder holding an ITEMS table of 30 rows and the B_ITEMS.rpt layout. The
// runner shows its previews through m_viewer.
class ReportRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_runner.setViewer(&m_viewer);
    std::filesystem::create_directories(m_dir.file("data"));
    engine::Database db(m_dir.file("data"));
    // The 11 rows a page come from 200 high, less two 20-point margins and the 20-point header:
    // 140 / 12 = 11. The pages therefore hold 11, 11 and 8 rows.
    db.createTable("ITEMS", "NAME C20");
    auto t = db.open("ITEMS");
    for (int i = 1; i <= 30; ++i) {
      t->append();
      t->setString("NAME", "item " + std::to_string(i));
      t->post();
    }
    testing::writeFile(m_dir.file("data/B_ITEMS.rpt"), kLayout);
    m_request.windowTitle = "Items - B_ITEMS.rpt";
    m_request.reportFile = "B_ITEMS.rpt";
  }

  static int pdfPages(const std::string& pdf) {
    testing::ProcessResult r = testing::runProcess("/usr/bin/pdfinfo", {pdf});
    size_t at = r.out.find("Pages:");
    // Returns the number after "Pages:" in pdfinfo's output, or -1 if it printed none.
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  // Declared after m_prompt because it keeps a reference to it.
  DesktopReportViewer m_viewer{m_prompt};
  ReportRunner m_runner{{m_dir.file("data"), m_dir.file("program")}, m_prompt};
  ReportRequest m_request;
};

TEST_F(ReportRunnerTest, PreviewOpensAtPageWidthAndPagesOnDemand) {
  EXPECT_EQ(m_runner.run(m_request), JobState::kCompleted);
  ReportPreview* preview = m_viewer.lastPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowTitle(), "Items - B_ITEMS.rpt");
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  QRect frame = preview->geometry();
  // Matches DesktopReportViewer::preview: 20 pixels narrower and 140 lower than the screen, 10 in
  // from the left and 70 down.
  EXPECT_EQ(frame.height(), screen.height() - 140);
  EXPECT_EQ(frame.width(), screen.width() - 20);
  EXPECT_EQ(frame.top(), 70);
  EXPECT_EQ(frame.left(), 10);

  EXPECT_FALSE(preview->allPagesKnown());
  // The constructor made one page ahead, so the count is 2 and not yet final.
  EXPECT_EQ(preview->pageLabel(), "Page 1 of 2+");
  preview->nextPage();
  EXPECT_EQ(preview->currentPage(), 2);
  preview->lastPage();
  EXPECT_TRUE(preview->allPagesKnown());
  EXPECT_EQ(preview->pageLabel(), "Page 3 of 3");
  // Past the end, and later before the start, the page stays where it is.
  preview->nextPage();
  EXPECT_EQ(preview->currentPage(), 3);
  preview->firstPage();
  preview->previousPage();
  EXPECT_EQ(preview->currentPage(), 1);
  EXPECT_EQ(preview->page(2).items.front().text, "Items page 2");

  std::string pdf = m_dir.file("export.pdf");
  // Export runs a fresh job, so it writes all three pages on its own.
  EXPECT_EQ(preview->exportPdf(QString::fromStdString(pdf)), 3);
  EXPECT_EQ(pdfPages(pdf), 3);
  // The export says where the file went, in the preview and on the desktop's status bar.
  const std::string written = "PDF written to " + pdf + " (3 pages)";
  EXPECT_EQ(m_prompt.notices(), std::vector<std::string>{written});
  EXPECT_EQ(preview->findChild<QStatusBar*>()->currentMessage().toStdString(), written);
  preview->close();
  // Deletion on close waits for the event loop, so the pointer only empties after processing
  // events.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_viewer.lastPreview(), nullptr);  // freed on close
}

// The first page is drawn at the width the window gives it, not at the
// size the view had before the window was laid out.
TEST_F(ReportRunnerTest, TheFirstPageIsDrawnAtPageWidth) {
  m_runner.run(m_request);
  ReportPreview* preview = m_viewer.lastPreview();
  ASSERT_NE(preview, nullptr);
  // Lets the window be laid out; the viewport's resize then redraws the page at the new width.
  QApplication::processEvents();
  auto* scroll = preview->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The same 24-pixel allowance dotsPerInch keeps. The image width may differ by rounding.
  const int room = scroll->viewport()->width() - 24;
  EXPECT_GT(room, 500);
  EXPECT_NEAR(scroll->widget()->width(), room, 2);
  EXPECT_EQ(preview->findChild<QComboBox*>()->currentText(), "Page Width");
  preview->close();
}

TEST_F(ReportRunnerTest, CtrlWheelAndCtrlPlusMinusZoomInSteps) {
  m_runner.run(m_request);
  ReportPreview* preview = m_viewer.lastPreview();
  ASSERT_NE(preview, nullptr);
  // Shortcuts only fire in the active window.
  QApplication::setActiveWindow(preview);
  ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
  QWidget* view = preview->findChild<QScrollArea*>()->viewport();
  auto wheel = [view](int delta, Qt::KeyboardModifiers modifiers) {
    QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent event(at, view->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    // Sent straight to the viewport, where the preview's event filter sees it.
    QApplication::sendEvent(view, &event);
  };
  struct Case {
    const char* input;
    std::function<void()> act;
    int percent;
  };
  const Case cases[] = {
      {"Ctrl+wheel up", [&] { wheel(120, Qt::ControlModifier); }, 110},
      {"Ctrl+wheel down", [&] { wheel(-120, Qt::ControlModifier); }, 90},
      {"wheel without Ctrl scrolls", [&] { wheel(-120, Qt::NoModifier); }, 100},
      {"Ctrl+plus", [&] { QTest::keyClick(preview, Qt::Key_Plus, Qt::ControlModifier); }, 110},
      {"Ctrl+= (plus without Shift)", [&] { QTest::keyClick(preview, Qt::Key_Equal, Qt::ControlModifier); },
       110},
      {"Ctrl+minus", [&] { QTest::keyClick(preview, Qt::Key_Minus, Qt::ControlModifier); }, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Every case starts at 100 %, so 110 and 90 are the steps on either side.
    preview->setZoom(ReportPreview::Zoom::kActualSize);
    ASSERT_EQ(preview->zoomPercent(), 100);
    c.act();
    // For the plain wheel the zoom stays at actual size, whose box item also reads "100%".
    EXPECT_EQ(preview->zoomPercent(), c.percent);
    EXPECT_EQ(preview->findChild<QComboBox*>()->currentText(), QString("%1%").arg(c.percent));
  }
  // From page width, zooming steps on from the scale the page has.
  preview->setZoom(ReportPreview::Zoom::kPageWidth);
  const int pageWidth = preview->zoomPercent();
  preview->zoomIn();
  EXPECT_GT(preview->zoomPercent(), pageWidth);
  // More zoomOut calls than there are steps, showing that 25 is the floor.
  for (int i = 0; i < 30; ++i) preview->zoomOut();
  EXPECT_EQ(preview->zoomPercent(), 25);
  preview->close();
}

// A report asked for from a modal dialog: the preview takes clicks at once,
// and stays usable as an ordinary window after the dialog has gone.
TEST_F(ReportRunnerTest, APreviewOpenedFromAModalDialogTakesClicksAtOnce) {
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  // The preview is made a child window of owner.
  m_viewer.setPreviewOwner(&owner);
  QDialog dialog(&owner);
  dialog.setModal(true);
  QPointer<ReportPreview> preview;
  int pageAfterClick = 0;
  // Runs inside dialog.exec(), so the dialog is the active modal widget when the report is asked
  // for.
  QTimer::singleShot(0, &dialog, [&] {
    m_runner.run(m_request);
    preview = m_viewer.lastPreview();
    ASSERT_NE(preview, nullptr);
    // The preview has turned modal over the dialog.
    EXPECT_EQ(QGuiApplication::modalWindow(), preview->windowHandle());
    QWidget* next = nullptr;
    for (QToolButton* b : preview->findChildren<QToolButton*>())
      if (b->text() == ">") next = b;
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    pageAfterClick = preview->currentPage();
    // Hiding the dialog queues becomeModeless, which the processEvents after exec() then carries
    // out.
    dialog.accept();
  });
  dialog.exec();
  QApplication::processEvents();
  EXPECT_EQ(pageAfterClick, 2);
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(preview->parentWidget(), &owner);
  preview->close();
}

TEST_F(ReportRunnerTest, ClosingEventsSwitchThePrinterFlagsOffAndAskTheInvoiceQuestion) {
  struct Case {
    const char* title;
    bool asks;
  };
  // Only the two upper-case INVOICE titles ask. A shortened or mixed-case title does not.
  const Case cases[] = {{"INVOICE", true},
                        {"INVOICE - B_INV.rpt", true},
                        {"Invoice", false},
                        {"INVOIC", false},
                        {"Items - B_ITEMS.rpt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int asked = 0;
    m_runner.setInvoiceClosedHandler([&] { ++asked; });
    m_runner.state().fixedPrinter = true;
    m_request.windowTitle = c.title;
    m_runner.run(m_request);
    ASSERT_NE(m_viewer.lastPreview(), nullptr);
    EXPECT_EQ(asked, 0);  // nothing until the window closes
    EXPECT_TRUE(m_runner.state().fixedPrinter);
    // The closed signal reaches the runner before close() returns, so the checks below need no
    // event processing.
    m_viewer.lastPreview()->close();
    EXPECT_EQ(asked, c.asks ? 1 : 0);
    EXPECT_FALSE(m_runner.state().fixedPrinter);
    EXPECT_FALSE(m_runner.state().outputToPrinter);
  }
}

TEST_F(ReportRunnerTest, PrintsEveryCopyThroughQtPrintSupport) {
  for (int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    // Printing goes to a PDF file, so no physical printer is needed and pdfinfo can count the
    // pages.
    QPrinter printer(QPrinter::HighResolution);
    std::string out = m_dir.file("printed" + std::to_string(copies) + ".pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    m_runner.state().outputToPrinter = true;
    m_request.copies = copies;
    QString closedTitle;
    QObject::connect(&m_runner, &ReportRunner::outputClosed, [&](const QString& t) { closedTitle = t; });
    EXPECT_EQ(m_runner.runTo(m_request, printerOutput(printer)), JobState::kCompleted);
    // Each copy repeats all three pages.
    EXPECT_EQ(pdfPages(out), 3 * copies);
    EXPECT_EQ(closedTitle, "Items - B_ITEMS.rpt");  // printing ended
    EXPECT_FALSE(m_runner.state().outputToPrinter);
  }
}

TEST_F(ReportRunnerTest, OutputToPrinterWithoutAnyPrinterFailsAndResetsTheFlags) {
  // Needs a machine without printers, where no index names one.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  m_runner.state().outputToPrinter = true;
  m_runner.state().fixedPrinter = true;
  m_runner.state().rememberedPrinter = 3;
  // The error still clears both printer flags.
  EXPECT_THROW(m_runner.run(m_request), ReportError);
  EXPECT_FALSE(m_runner.state().outputToPrinter);
  EXPECT_FALSE(m_runner.state().fixedPrinter);
}

TEST_F(ReportRunnerTest, TopMarginSortIndexAndErrors) {
  m_runner.setWaybillLines(72);  // half an inch
  EXPECT_EQ(m_runner.topMarginTwipsValue(), 720);
  m_runner.run(m_request);
  // With applyTopMargin off, the first item sits at the layout's own 20 margin.
  EXPECT_DOUBLE_EQ(m_viewer.lastPreview()->page(1).items.front().rect.top(), 20);  // the flag is off
  m_viewer.lastPreview()->close();

  m_runner.state().applyTopMargin = true;
  m_runner.run(m_request);
  // 720 twips are 36 points, and they replace the layout's margin of 20 rather than adding to it.
  EXPECT_DOUBLE_EQ(m_viewer.lastPreview()->page(1).items.front().rect.top(), 36);
  m_viewer.lastPreview()->close();

  m_runner.setWaybillLines(0);  // 0 leaves the report's own margin
  m_runner.run(m_request);
  EXPECT_DOUBLE_EQ(m_viewer.lastPreview()->page(1).items.front().rect.top(), 20);
  m_viewer.lastPreview()->close();

  m_request.sortIndex = 0;
  int pages = 0;
  EXPECT_EQ(m_runner.runToPdf(m_request, QString::fromStdString(m_dir.file("s.pdf")), &pages),
            JobState::kCompleted);
  EXPECT_EQ(pages, 3);
  // sortIndex 0 yields one prompt text, and the report still runs in full.
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"SortIndex Disabled"});

  m_request.sortIndex = -1;
  m_request.reportFile = "B_MISSING.rpt";
  m_runner.state().outputToPrinter = true;
  // A missing layout throws and clears outputToPrinter.
  EXPECT_THROW(m_runner.runToPdf(m_request, QString::fromStdString(m_dir.file("m.pdf"))), ReportError);
  EXPECT_FALSE(m_runner.state().outputToPrinter);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the hourglass is gone after an error
}

}  // namespace
}  // namespace vantrel::documents
