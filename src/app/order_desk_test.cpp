// The order desk in the main window: one order form at a time, brought
// forward by the Orders entry while it is open, and Delete Order # kept out
// while it is.
#include "app/order_desk.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <functional>

#include "app/main_window.h"
#include "app/startup.h"
#include "db/folder_setup.h"
#include "db/option_string.h"
#include "dispatch/windows/custody_notes_window.h"
#include "dispatch/windows/dispatch_board_window.h"
#include "engine/database.h"
#include "orders/windows/new_waybill_dialog.h"
#include "orders/windows/order_search_window.h"
#include "parties/windows/customer_search_window.h"
#include "parties/windows/customer_type_dialog.h"
#include "testing/modal_driver.h"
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

// The Orders entry from end to end, as an order taker meets it: the order
// search, Add with the counter on, the New Waybill proposal, the customer
// search, the customer type question, and the order form on the new
// order, filled from the customer.
TEST(OrderDesk, OrdersEntryAddsAnOrderFromTheCounterAndFillsItFromTheCustomer) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  {
    engine::Database db(dir.path());
    auto company = db.open("COMPANY");
    company->first();
    company->edit();
    std::string id(40, ' ');
    id[6] = 'Y';  // order numbers from the counter
    company->setString("ID", id);
    company->setInteger("HCOUNTER", 41);
    company->post();
    auto customers = db.open("CUSTOMER");
    customers->append();
    customers->setString("CUST_NUM", "C1");
    customers->setString("NAME", "ACME FREIGHT");
    customers->setString("CITY_ST", "CHICAGO");
    customers->post();
  }
  ui::ScriptedPrompt prompt;
  auto session = Session::start(QString::fromStdString(dir.path()), prompt);
  ASSERT_NE(session, nullptr);
  MainWindow window(session->context());

  testing::ModalDriver driver([](QWidget* modal) {
    if (auto* search = qobject_cast<orders::OrderSearchWindow*>(modal)) {
      search->add();
    } else if (auto* number = qobject_cast<orders::NewWaybillDialog*>(modal)) {
      number->accept();
    } else if (auto* customers = qobject_cast<parties::CustomerSearchWindow*>(modal)) {
      customers->select();
    } else if (auto* type = qobject_cast<parties::CustomerTypeDialog*>(modal)) {
      type->accept();
    } else {
      return false;
    }
    return true;
  });
  window.entry("EnterWaybills1")->trigger();

  EXPECT_EQ(driver.answered(), 4);
  EXPECT_TRUE(prompt.faults().empty());
  ASSERT_TRUE(window.orders().formOpen());
  engine::Cursor& order = window.orders().form()->order();
  EXPECT_EQ(order.asString("ORDER_NUM"), "42");
  EXPECT_EQ(order.asString("CUST_NUM"), "C1");
  EXPECT_EQ(order.asString("PIK_NAME"), "ACME FREIGHT");  // the pickup customer, the type question's default
  EXPECT_EQ(order.asString("PIK_CITY"), "CHICAGO");
  window.orders().form()->close();
  QApplication::processEvents();

  engine::Database db(dir.path());
  auto company = db.open("COMPANY");
  company->first();
  EXPECT_EQ(company->asInteger("HCOUNTER"), 42);
  auto hawb = db.open("HAWB");
  hawb->setIndex("ORDER_NUM");
  ASSERT_TRUE(hawb->findKey({engine::Value("42")}));
  EXPECT_EQ(hawb->asString("PIK_NAME"), "ACME FREIGHT");  // closing the form posted it
}

}  // namespace
}  // namespace vantrel::app

namespace vantrel::app {
namespace {

// With stamps on (option 25), a status chosen on the order form leaves a
// chain-of-custody stamp and its notes window follows; the board of the
// Dispatching entry opens the order form on its order.
TEST(OrderDesk, AStatusChangeLeavesAStampAndTheBoardOpensTheOrderForm) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  {
    engine::Database db(dir.path());
    auto company = db.open("COMPANY");
    company->first();
    company->edit();
    std::string id(40, ' ');
    id[db::kOptDispatch - 1] = 'Y';
    id[db::kOptChainOfCustody - 1] = 'Y';
    company->setString("ID", id);
    company->post();
    auto lookup = db.open("LOOKUP");
    for (auto [code, meaning] : {std::pair{"OE", "Order Entry"}, {"PU", "Picked Up"}}) {
      lookup->append();
      lookup->setString("TYPE", "U");
      lookup->setString("VALUE", code);
      lookup->setString("MEANING", meaning);
      lookup->post();
    }
    auto hawb = db.open("HAWB");
    hawb->append();
    hawb->setString("ORDER_NUM", "200");
    hawb->setString("STATUS", "OE");
    hawb->post();
  }
  ui::ScriptedPrompt prompt;
  auto session = Session::start(QString::fromStdString(dir.path()), prompt);
  ASSERT_NE(session, nullptr);
  MainWindow window(session->context());

  window.entry("Dispatching1")->trigger();
  auto* board = window.findChild<dispatch::DispatchBoardWindow*>();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->orders().asString("ORDER_NUM"), "200");
  board->select();
  orders::OrderForm* form = window.orders().form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->order().asString("ORDER_NUM"), "200");

  int notesWindows = 0;
  testing::ModalDriver driver([&](QWidget* modal) {
    auto* notes = qobject_cast<dispatch::CustodyNotesWindow*>(modal);
    if (!notes) return false;
    ++notesWindows;
    notes->closeNote();
    return true;
  });
  auto* status = static_cast<QComboBox*>(form->fieldWidget("STATUS"));
  status->setFocus();
  QApplication::processEvents();
  const int picked = status->findText("Picked Up");
  ASSERT_GE(picked, 0);
  status->setCurrentIndex(picked);
  emit status->activated(picked);
  EXPECT_EQ(notesWindows, 1);

  engine::Database db(dir.path());
  auto stamps = db.open("COC");
  stamps->first();
  ASSERT_FALSE(stamps->eof());
  EXPECT_EQ(stamps->asString("ORDER_NUM"), "200");
  EXPECT_EQ(stamps->asString("STAT_CODE"), "PU");
}

}  // namespace
}  // namespace vantrel::app
