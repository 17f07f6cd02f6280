// Every window the main window opens, as a user meets it on a 1280x800
// screen over the demo company: it opens inside the main window, wide
// enough for what it shows, and no bound control of it lies outside, is
// cut off or overlaps another, at its opening size or maximised.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>

#include "app/main_window.h"
#include "app/order_desk.h"
#include "app/startup.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/customer_input_window.h"
#include "testing/temp_folder.h"
#include "ui/cursor_lease.h"
#include "ui/layout_check.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::app {
namespace {

class WindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    auto db = db::openDataFolder(m_dir.path());
    db::addDemoData(*db);
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
};

TEST_F(WindowLayoutTest, EveryWindowFitsAndShowsItsControlsWholeAt1280x800) {
  auto session = Session::start(QString::fromStdString(m_dir.path()), m_prompt);
  ASSERT_NE(session, nullptr);
  AppContext& ctx = session->context();
  MainWindow window(ctx);
  window.resize(1280, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* area = window.findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  ui::CursorLease orders(ctx.data, "Hawb", "ORDER_NUM");
  orders.cursor().first();

  struct Case {
    const char* name;
    std::function<void()> open;
  };
  auto menu = [&](const char* entry) { return [&window, entry] { window.entry(entry)->trigger(); }; };
  const Case cases[] = {
      {"order form", [&] { window.orders().showOrderForm(); }},
      {"customer input",
       [&] {
         window.showSingle("Customers1",
                           [&] { return new parties::CustomerInputWindow(ctx.data, "C1001   ", 'N'); });
       }},
      {"agent input",
       [&] { window.showSingle("Agents1", [&] { return new parties::AgentInputWindow(ctx.data, ""); }); }},
      {"setup", menu("Setup1")},
      {"custom reports", menu("CustomReports1")},
      {"backup", menu("BackupData1")},
      {"restore", menu("RestoreData1")},
      {"zip code lookup", menu("ZipCodeLookup1")},
      {"change order number", menu("ChangeOrder1")},
      {"copy order number", menu("CopyOrder1")},
      {"delete order number", menu("DeleteOrder1")},
  };
  const QString pictures = qEnvironmentVariable("VANTREL_SNAPSHOT_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    QApplication::processEvents();
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height();
    // As wide as its content asks, unless the main window is narrower.
    EXPECT_GE(sub->width(), std::min(sub->sizeHint().width(), area->viewport()->width()));
    EXPECT_EQ(ui::layoutFaults(*sub), std::vector<std::string>{});
    if (!pictures.isEmpty())
      ui::renderToPng(window, pictures + "/" + QString(c.name).replace(' ', '_') + ".png");
    // Maximised, the boxes keep the width of what they hold.
    sub->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(ui::layoutFaults(*sub), std::vector<std::string>{}) << "maximised";
    if (!pictures.isEmpty())
      ui::renderToPng(window, pictures + "/" + QString(c.name).replace(' ', '_') + "_maximised.png");
    sub->showNormal();
    sub->close();
    QApplication::processEvents();
  }
  EXPECT_TRUE(m_prompt.faults().empty()) << m_prompt.faults().front();
}

}  // namespace
}  // namespace vantrel::app
