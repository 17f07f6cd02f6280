// The order desk in the main window: one order form at a time, brought
// forward by the Orders entry while it is open, and Delete Order # kept out
// while it is.
#include "app/order_desk.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "app/main_window.h"
#include "app/startup.h"
#include "db/folder_setup.h"
#include "testing/temp_folder.h"
#include "ui/cursor_lease.h"
#include "ui/scripted_prompt.h"

namespace vantrel::app {
namespace {

TEST(OrderDesk, OneFormAtATimeAndDeleteOrderRefusedWhileItIsOpen) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  ui::ScriptedPrompt prompt;
  auto session = Session::start(QString::fromStdString(dir.path()), prompt);
  ASSERT_NE(session, nullptr);
  db::DataModule& data = session->context().data;
  {
    ui::CursorLease hawb(data, "Hawb");
    hawb.cursor().append();
    hawb.cursor().setString("ORDER_NUM", "100");
    hawb.cursor().post();
  }
  MainWindow window(session->context());
  ui::CursorLease hawb(data, "Hawb", "ORDER_NUM");
  hawb.cursor().first();
  window.orders().showOrderForm();
  ASSERT_TRUE(window.orders().formOpen());
  QPointer<orders::OrderForm> form = window.orders().form();
  ASSERT_TRUE(form);

  window.entry("EnterWaybills1")->trigger();  // brought forward, no second form and no search
  EXPECT_EQ(window.orders().form(), form.data());

  prompt.clear();
  window.entry("DeleteOrder1")->trigger();
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"Please close the Waybill Input Form!"});

  form->close();
  QApplication::processEvents();
  EXPECT_FALSE(window.orders().formOpen());
}

}  // namespace
}  // namespace vantrel::app
