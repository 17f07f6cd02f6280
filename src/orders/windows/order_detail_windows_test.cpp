// The order's detail windows over a real data folder: international data,
// additional carriers and PO lines, each on the order current in Hawb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "orders/rating_settings.h"
#include "orders/windows/additional_carriers_window.h"
#include "orders/windows/international_window.h"
#include "orders/windows/po_lines_dialog.h"
#include "testing/data_folder_test.h"
#include "testing/widget_fixture.h"
#include "ui/bound_control.h"
#include "ui/data_grid.h"
#include "ui/layout_check.h"
#include "ui/record_navigator.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::orders {
namespace {

using engine::CursorState;
using engine::Value;

class OrderDetailWindowsTest : public testing::DataFolderTest {
 protected:
  // Options are left at their defaults. The two customers have different EINs, so a test can tell
  // which customer's EIN a new international row took.
  void SetUp() override {
    DataFolderTest::SetUp();
    m_recalc = std::make_unique<ProfitRecalc>(*m_data, RatingSettings{});
    m_ctx = std::make_unique<OrderContext>(OrderContext{*m_data, {}, m_session, *m_recalc});
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
    addRow("CUSTOMER", {{"CUST_NUM", "C1"}, {"EIN", "11-1111111"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C2"}, {"EIN", "22-2222222"}});
  }

  // Appends an order and makes it the order in use.
  void addOrder(const std::string& number, const testing::Fields& fields = {}) {
    testing::addOrder(*m_hawb, number, fields);
  }

  // A fresh cursor, apart from the data module's shared ones, reads what was stored. The order
  // number goes in as a parameter, so quotes in it need no escaping.
  std::unique_ptr<engine::Cursor> rowsOf(const char* table, const std::string& order) {
    auto c = m_db->open(table);
    c->setFilter("ORDER_NUM = ?", {Value(order)});
    c->first();
    return c;
  }

  // Ctrl+A selects the text already there, so what is typed replaces it.
  void typeInto(QWidget* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }

  void expectPng(QWidget& window, const char* name) {
    std::string path = m_dir.file(name);
    ui::renderToPng(window, QString::fromStdString(path));
    EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});
    EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 0) << path;
  }

  // A non-modal window frees itself once the event loop runs after closing.
  static bool freed(const QPointer<AdditionalCarriersWindow>& window) {
    // Runs pending deferred deletions now, so a window deleted on close is gone before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  }

  OrderSession m_session;
  std::unique_ptr<ProfitRecalc> m_recalc;
  std::unique_ptr<OrderContext> m_ctx;
  engine::Cursor* m_hawb = nullptr;
};

TEST_F(OrderDetailWindowsTest, InternationalRowIsCreatedOnTypingAndTotalsTheDeclaredValues) {
  addOrder("INT1", {{"CUST_NUM", "C2"}, {"CUBICMETER", 1.5}});
  // Another window left the shared customer cursor on a different customer.
  engine::Cursor& customers = m_data->acquire("Customer", "CUST_NUM");
  ASSERT_TRUE(customers.findKey({Value("C1")}));
  {
    InternationalDataDialog dialog(*m_ctx);
    ASSERT_TRUE(testing::showActive(dialog));
    EXPECT_EQ(dialog.windowTitle(), "International Data");
    // The open dialog holds one lease on Internat; it drops back to 0 after the dialog is
    // destroyed.
    EXPECT_EQ(m_data->useCount("Internat"), 1);
    // No row exists yet, so the total is "0".
    EXPECT_EQ(dialog.totalText(), "0");
    const char* values[] = {"100", "250", "0", "75"};
    const char* boxes[] = {"EXD_VAL", "EXD_VAL2", "EXD_VAL3", "EXD_VAL4"};
    for (int i = 0; i < 4; ++i) typeInto(dialog.findChild<QWidget*>(boxes[i]), values[i]);
    // Leaving the last box lets the total catch up: 100 + 250 + 0 + 75 = 425.
    testing::tabTo(*dialog.findChild<QWidget*>("DEL_CNTRY"));
    EXPECT_EQ(dialog.totalText(), "425");
    typeInto(dialog.findChild<QWidget*>("DEL_CNTRY"), "GERMANY");
    expectPng(dialog, "international_data.png");
    dialog.accept();
    EXPECT_EQ(m_hawb->state(), CursorState::kEdit);  // put back into edit mode for the order form
  }
  EXPECT_EQ(m_data->useCount("Internat"), 0);
  // The dialog left Hawb in edit mode, so it is posted here before the stored rows are read.
  m_hawb->post();
  m_data->release("Customer");

  auto row = rowsOf("INTERNAT", "INT1");
  ASSERT_TRUE(row->hasRecord());
  EXPECT_EQ(row->asString("EIN_NUM"), "22-2222222");
  EXPECT_FALSE(row->asBool("NDR"));
  EXPECT_EQ(row->asString("DEL_CNTRY"), "GERMANY");
  EXPECT_EQ(row->asInteger("EXD_VAL"), 100);
  EXPECT_EQ(row->asInteger("EXD_VAL4"), 75);
  // Many keystrokes still created only one row.
  row->next();
  EXPECT_TRUE(row->eof());
}

TEST_F(OrderDetailWindowsTest, InternationalWindowAddsNoRowUntilChangedAndEditsTheOneThatExists) {
  addOrder("INT2", {{"CUST_NUM", "C1"}});
  {
    InternationalDataDialog dialog(*m_ctx);
    ASSERT_TRUE(testing::showActive(dialog));
    // Closed with no change, so no row may exist afterwards.
    dialog.reject();
  }
  EXPECT_FALSE(rowsOf("INTERNAT", "INT2")->hasRecord());
  {
    InternationalDataDialog dialog(*m_ctx);
    ASSERT_TRUE(testing::showActive(dialog));
    // A click on the NDR checkbox is enough to create the row, and it sets NDR to true.
    QTest::mouseClick(dialog.findChild<QWidget*>("NDR"), Qt::LeftButton);
    dialog.accept();
  }
  {
    auto row = rowsOf("INTERNAT", "INT2");
    ASSERT_TRUE(row->hasRecord());
    EXPECT_TRUE(row->asBool("NDR"));
    EXPECT_EQ(row->asString("EIN_NUM"), "11-1111111");
    row->edit();
    // Values set straight in the table: 40 + 0 + 2 + 0 gives the "42" the next opening shows.
    row->setFloat("EXD_VAL", 40.0);
    row->setFloat("EXD_VAL3", 2.0);
    row->post();
  }
  {
    InternationalDataDialog dialog(*m_ctx);
    ASSERT_TRUE(testing::showActive(dialog));
    EXPECT_EQ(dialog.totalText(), "42");
    typeInto(dialog.findChild<QWidget*>("ECCN"), "EAR99");
    dialog.accept();
  }
  auto row = rowsOf("INTERNAT", "INT2");
  ASSERT_TRUE(row->hasRecord());
  EXPECT_TRUE(row->asBool("NDR"));
  EXPECT_EQ(row->asString("ECCN"), "EAR99");
  // Editing an order that already has its row adds no second one.
  row->next();
  EXPECT_TRUE(row->eof());
}

TEST_F(OrderDetailWindowsTest, PoLinesShowOnlyTheOrdersRowsEvenWithQuotesInItsNumber) {
  // The number holds both a single and a double quote.
  const std::string order = "O'B\"1";
  addOrder(order);
  addOrder("O");
  addRow("PO_DTL", {{"ORDER_NUM", "O"}, {"PO_NUM", "OTHER"}});
  addRow("PO_DTL", {{"ORDER_NUM", order}, {"PO_NUM", "P-2"}});
  addRow("PO_DTL", {{"ORDER_NUM", order}, {"PO_NUM", "P-1"}});
  // addOrder left "O" current, so the quoted order is made current again.
  ASSERT_TRUE(m_hawb->findKey({Value(order)}));

  PoLinesDialog dialog(*m_ctx);
  ASSERT_TRUE(testing::showActive(dialog));
  EXPECT_EQ(dialog.windowTitle(), QString::fromStdString("PO#s for Waybill# " + order));
  ui::GridModel& grid = dialog.grid().model();
  // Only the quoted order's two lines; "OTHER" belongs to order "O".
  ASSERT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "PO DEPARTMENT#");
  // Sorted, since the grid's row order is not what is being checked.
  QStringList shown = {grid.index(0, 0).data().toString(), grid.index(1, 0).data().toString()};
  shown.sort();
  EXPECT_EQ(shown, QStringList({"P-1", "P-2"}));
  expectPng(dialog, "po_lines.png");

  dialog.accept();
  // Closing clears the filter on the shared PO cursor.
  EXPECT_TRUE(m_data->cursor("tblPODtl").filter().empty());
}

TEST_F(OrderDetailWindowsTest, PoLineGetsTheOrderNumberAndALineSavedWithoutNumberIsDeleted) {
  addOrder("PO1");
  {
    PoLinesDialog dialog(*m_ctx);
    ASSERT_TRUE(testing::showActive(dialog));
    engine::Cursor& lines = m_data->cursor("tblPODtl");
    ui::RecordNavigator& navigator = dialog.navigator();

    navigator.press(ui::NavigatorButton::kInsert);
    ASSERT_EQ(lines.state(), CursorState::kInsert);
    lines.setString("PO_NUM", "4711");
    lines.setInteger("PIECES", 3);
    navigator.press(ui::NavigatorButton::kPost);

    // The second line gets a department but no PO number; after posting it is gone and the grid
    // keeps one row.
    navigator.press(ui::NavigatorButton::kInsert);
    lines.setString("DEPT_NUM", "D9");
    navigator.press(ui::NavigatorButton::kPost);
    EXPECT_EQ(dialog.grid().model().rowCount(), 1);
    dialog.accept();
  }
  EXPECT_EQ(m_data->useCount("tblPODtl"), 0);
  auto rows = rowsOf("PO_DTL", "PO1");
  ASSERT_TRUE(rows->hasRecord());
  EXPECT_EQ(rows->asString("PO_NUM"), "4711");
  EXPECT_EQ(rows->asInteger("PIECES"), 3);
  rows->next();
  EXPECT_TRUE(rows->eof());
  auto all = m_db->open("PO_DTL");
  // Across the whole table only one row is left, so the line without a number was deleted, not
  // kept under another order.
  EXPECT_EQ(all->recordCount(), 1u);
}

TEST_F(OrderDetailWindowsTest, CarrierAuditRuleFreezesCompletedCarriersOnALockedOrder) {
  struct Case {
    const char* name;
    bool moreCarriers;
    bool lockInvoiced;
    bool locked;
    const char* air2Audit;
    const char* air3Audit;
    bool carrier2Frozen;
    bool carrier3Frozen;
  };
  // A lower-case "c" counts as complete, like "C" ("carrier 3 only" freezes AIR3 while "X" leaves
  // AIR2 open). Freezing needs option 14 (lockInvoiced) and a locked window together.
  const Case cases[] = {
      {"four rows, lower-case c", true, true, true, "c", "", true, false},
      {"two rows, both complete", false, true, true, "C", "C", true, true},
      {"option 14 off", true, false, true, "C", "C", false, false},
      {"order not locked", false, true, false, "C", "C", false, false},
      {"carrier 3 only", false, true, true, "X", "c", false, true},
  };
  // The same order, with an invoice number, serves every case; only its audit fields and the
  // options change.
  addOrder("CAR1", {{"INV_NUMC", "INV1"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_hawb->edit();
    m_hawb->setString("AIR2_AUD", c.air2Audit);
    m_hawb->setString("AIR3_AUD", c.air3Audit);
    m_hawb->post();
    m_ctx->options.moreCarriers = c.moreCarriers;
    m_ctx->options.lockInvoiced = c.lockInvoiced;
    QPointer<AdditionalCarriersWindow> window = new AdditionalCarriersWindow(*m_ctx, c.locked);
    window->show();
    // moreCarriers picks the four-carrier layout (it has AIR5_AUD) or the two-carrier one (it has
    // AIRLINE2).
    EXPECT_EQ(window->objectName(), c.moreCarriers ? "TfrmMultiCarriers" : "TAddCarForm");
    EXPECT_EQ(window->box("AIR5_AUD") != nullptr, c.moreCarriers);
    EXPECT_EQ(window->box("AIRLINE2") != nullptr, !c.moreCarriers);
    for (const char* field : {"AIR2_SERV", "AIR2_AWBN", "AIR2_TRUCK", "AIR2_CHARG", "AIR2_AUD"}) {
      ui::BoundControl* box = window->box(field);
      ASSERT_NE(box, nullptr) << field;
      EXPECT_EQ(box->isLocked(), c.carrier2Frozen) << field;
      // A frozen box is both locked and shown in blue text.
      EXPECT_EQ(box->widget()->palette().color(QPalette::Text) == QColor(Qt::blue), c.carrier2Frozen)
          << field;
    }
    EXPECT_EQ(window->box("AIR3_CHARG")->isLocked(), c.carrier3Frozen);
    if (c.moreCarriers) {
      // AIR4's audit is empty in every case, so it never freezes.
      EXPECT_FALSE(window->box("AIR4_CHARG")->isLocked());
    } else {
      EXPECT_EQ(window->box("AIRLINE2")->isLocked(), c.carrier2Frozen);
    }
    window->accept();
    // Every case must free its window before the next one opens.
    EXPECT_TRUE(freed(window));
  }
}

TEST_F(OrderDetailWindowsTest, CarrierWindowRunsTheRuleOnLeavingAnAuditBoxAndPostsOnOk) {
  addOrder("CAR2", {{"INV_NUMC", "INV2"}});
  m_ctx->options.lockInvoiced = true;
  m_ctx->options.moreCarriers = true;
  QPointer<AdditionalCarriersWindow> window = new AdditionalCarriersWindow(*m_ctx, true);
  ASSERT_TRUE(testing::showActive(*window));
  EXPECT_EQ(window->findChild<QWidget*>("AIR2_TRUCK")->toolTip(), "If Trucked instead of Flown");
  typeInto(window->box("AIR3_CHARG")->widget(), "125.50");
  typeInto(window->box("AIR3_AUD")->widget(), "c");
  // Typing the audit letter alone does not freeze; the rule runs only when focus leaves the audit
  // box.
  EXPECT_FALSE(window->box("AIR3_CHARG")->isLocked());
  testing::tabTo(*window->box("AIR4_SERV")->widget());
  EXPECT_TRUE(window->box("AIR3_CHARG")->isLocked());
  EXPECT_TRUE(window->box("AIR3_AUD")->isLocked());
  // Carrier 2's audit is empty, so it stays open.
  EXPECT_FALSE(window->box("AIR2_CHARG")->isLocked());
  typeInto(window->box("AIR4_TRUCK")->widget(), "ROAD RUNNER");
  expectPng(*window, "additional_carriers_four.png");

  // The window's only push button is OK; it posts Hawb, which ends in browse.
  window->findChild<QPushButton*>()->click();
  EXPECT_TRUE(freed(window));
  EXPECT_EQ(m_hawb->state(), CursorState::kBrowse);
  // Opened on its own, the cursor shows what OK actually stored.
  auto stored = m_db->open("HAWB");
  stored->setIndex("ORDER_NUM");
  ASSERT_TRUE(stored->findKey({Value("CAR2")}));
  EXPECT_DOUBLE_EQ(stored->asFloat("AIR3_CHARG"), 125.5);
  EXPECT_EQ(stored->asString("AIR3_AUD"), "c");
  EXPECT_EQ(stored->asString("AIR4_TRUCK"), "ROAD RUNNER");

  // The two-carrier layout, unlocked, closed with close() instead of OK, must free itself too.
  m_ctx->options.moreCarriers = false;
  window = new AdditionalCarriersWindow(*m_ctx, false);
  window->show();
  EXPECT_EQ(window->findChild<QWidget*>("AIRLINE3")->toolTip(), "Enter Airline Code (or Trucker Below)");
  expectPng(*window, "additional_carriers_two.png");
  window->close();
  EXPECT_TRUE(freed(window));
}

}  // namespace
}  // namespace vantrel::orders
