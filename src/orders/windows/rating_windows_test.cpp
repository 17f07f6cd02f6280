// The rating windows on a real data folder: what each writes to the order
// in use, that RecalcProfit follows, the lock look (read-only, blue, nothing
// written) and the messages the user sees. Each window is also rendered to
// a PNG in the test's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "orders/rating_fixture.h"
#include "orders/windows/dimensions_dialog.h"
#include "orders/windows/more_charges_dialog.h"
#include "orders/windows/pallet_window.h"
#include "orders/windows/rate_selection_dialog.h"
#include "orders/windows/zip_lookup_window.h"
#include "orders/windows/zone_reset_dialog.h"
#include "testing/holding_process.h"
#include "testing/temp_folder.h"
#include "ui/bound_form.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/layout_check.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"
#include "ui/snapshot.h"

namespace vantrel::orders {
namespace {

// Types into a box and leaves it, as Tab would.
void typeAndLeave(QWidget* box, const QString& text) {
  // ASSERT_TRUE in this void helper returns only from the helper. The calling test goes on and
  // fails later at its own checks.
  ASSERT_TRUE(box);
  // A combo gets its edit text set directly. A line edit is cleared with select-all and Backspace,
  // then typed into key by key, so its editing signals fire as they would for a user.
  if (auto* combo = qobject_cast<QComboBox*>(box)) {
    combo->setEditText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  // TabFocusReason is neither PopupFocusReason nor ActiveWindowFocusReason, so LeaveFilter treats
  // this as a real leave. processEvents then runs the queued leave action before the helper
  // returns.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &leave);
  QApplication::processEvents();
}

// Only the Text colour role is compared. setBoxLocked also colours WindowText, but this check does
// not look at it.
bool isBlue(const QWidget* box) { return box->palette().color(QPalette::Text) == QColor(Qt::blue); }

class RatingWindowsTest : public RatingTest {
 protected:
  // The context borrows the data module, session and recalc. TearDown resets it before the recalc,
  // so it never refers to a destroyed ProfitRecalc.
  void SetUp() override {
    RatingTest::SetUp();
    m_recalc = std::make_unique<ProfitRecalc>(*m_data, m_settings);
    m_ctx = std::make_unique<OrderContext>(OrderContext{*m_data, {}, m_session, *m_recalc});
  }
  void TearDown() override {
    m_ctx.reset();
    m_recalc.reset();
    RatingTest::TearDown();
  }

  // Each snapshot writes a PNG into the test folder and expects the layout check to report no
  // faults on screen.
  void snapshot(QWidget& window, const char* name) {
    ui::renderToPng(window, QString::fromStdString(m_dir.file(name)));
    EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_dir.file(name))));
  }

  RatingSettings m_settings{};
  OrderSession m_session;
  std::unique_ptr<ProfitRecalc> m_recalc;
  std::unique_ptr<OrderContext> m_ctx;
};

// --- dimensional weights ---

class DimensionsTest : public RatingWindowsTest {};

TEST_F(DimensionsTest, LinesGiveTheDimWeightAndOkFeedsTheChargeableWeight) {
  // Pickup by weight: 10.00 per 100 lb of chargeable weight.
  addOrder("D1", {{"DIM_1", "2  20 20 20"}, {"CNF_WEIGHT", 50.0}, {"SCALE_PU", "W"}, {"RATE_PU", 10.0}});
  DimensionsDialog dialog(*m_ctx, false, nullptr);
  // A new order takes the company's divisor at once.
  EXPECT_EQ(dialog.factorBox()->text(), "194");
  EXPECT_EQ(storedOrder("D1")->asInteger("DIM_FACTOR"), 194);
  EXPECT_EQ(dialog.partBox(0, 1)->text(), "20");
  EXPECT_EQ(dialog.partBox(1, 0)->text(), "0");
  EXPECT_EQ(dialog.lineTotalBox(0)->text(), "16000");
  EXPECT_EQ(dialog.cubicInchesLabel()->text(), "16000");
  EXPECT_EQ(dialog.cubicFeetLabel()->text(), "9.3");
  EXPECT_EQ(dialog.cubicMetersLabel()->text(), "0.26");
  EXPECT_EQ(dialog.dimWeightLabel()->text(), "82");  // 82.47 drops its remainder

  const char* second[] = {"1", "10", "10", "5"};
  for (int part = 0; part < 4; ++part) typeAndLeave(dialog.partBox(1, part), second[part]);
  EXPECT_EQ(dialog.lineTotalBox(1)->text(), "500");
  EXPECT_EQ(dialog.dimWeightLabel()->text(), "85");
  snapshot(dialog, "dimensions.png");

  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  auto order = storedOrder("D1");
  EXPECT_EQ(order->asString("DIM_1"), "2  20 20 20");
  EXPECT_EQ(order->asString("DIM_2"), "1  10 10 5");
  EXPECT_EQ(order->asString("DIM_3"), "0  0  0  0");
  EXPECT_DOUBLE_EQ(order->asFloat("DIM_CUINCH"), 16500);
  EXPECT_DOUBLE_EQ(order->asFloat("DIM_WEIGHT"), 85);
  // RecalcProfit ran: the chargeable weight was 0, so it takes the larger weight.
  EXPECT_DOUBLE_EQ(order->asFloat("CRG_WEIGHT"), 85);
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_PU"), 8.5);
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 8.5);
  EXPECT_TRUE(m_prompt.records().empty());
}

// "2O" ends in a letter O, not a zero. After it is fixed to 20, the line is 1×20×10×10 = 2000.
// With factor 166 that gives 12. The factor "0" becomes 194, giving 2000 / 194 = 10.3, so 10. The
// factor "x" is reported only on accept, which then writes nothing and leaves Hawb in browse.
TEST_F(DimensionsTest, BadBoxesAreReportedAndNothingIsWritten) {
  addOrder("D1", {{"DIM_1", "1  10 10 10"}, {"DIM_FACTOR", 166.0}});
  DimensionsDialog dialog(*m_ctx, false, nullptr);
  EXPECT_EQ(dialog.factorBox()->text(), "166");

  typeAndLeave(dialog.partBox(0, 1), "2O");
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"'2O' is not a valid whole number (length)"});
  EXPECT_EQ(dialog.lineTotalBox(0)->text(), "1000");  // the line keeps its last good total
  // The message box takes the focus with the window: that is no second leave.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(dialog.partBox(0, 1), &away);
  QApplication::processEvents();
  EXPECT_EQ(m_prompt.records().size(), 1u);
  m_prompt.clear();
  dialog.accept();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"'2O' is not a valid whole number (length)"});
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(storedOrder("D1")->asString("DIM_1"), "1  10 10 10");

  typeAndLeave(dialog.partBox(0, 1), "20");
  m_prompt.clear();
  // A factor of 0 or less is the domestic 194; one that is no number leaves the figures as they were.
  typeAndLeave(dialog.factorBox(), "0");
  EXPECT_EQ(dialog.factorBox()->text(), "194");
  EXPECT_EQ(dialog.dimWeightLabel()->text(), "10");
  typeAndLeave(dialog.factorBox(), "x");
  EXPECT_EQ(dialog.dimWeightLabel()->text(), "10");
  EXPECT_TRUE(m_prompt.records().empty());
  dialog.accept();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"'x' is not a valid dimensional weight factor"});
  EXPECT_EQ(storedOrder("D1")->asString("DIM_1"), "1  10 10 10");
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);

  // Rejecting after the failed accepts writes nothing. The earlier "0" factor had also not been
  // stored: DIM_FACTOR is still 166.
  dialog.reject();
  EXPECT_EQ(storedOrder("D1")->asString("DIM_1"), "1  10 10 10");
  EXPECT_EQ(storedOrder("D1")->asInteger("DIM_FACTOR"), 166);
}

// The D2 row belongs to another order and must not count. D1's own row is 1×5×5×4 = 100, but its
// stored TOTAL is 0, so the dialog starts at 1000.
TEST_F(DimensionsTest, MoreDimsRowsFollowTheirSizesAndCountInTheTotal) {
  addOrder("D2", {});
  addRow("DIMS", {{"ORDER_NUM", "D2"}, {"PCS", 9.0}, {"LENGTH", 9.0}, {"WIDTH", 9.0}, {"HEIGHT", 9.0}});
  addOrder("D1", {{"DIM_1", "1  10 10 10"}, {"DIM_FACTOR", 100.0}});
  // A row whose stored total is stale is settled when the grid closes.
  addRow("DIMS", {{"ORDER_NUM", "D1"}, {"PCS", 1.0}, {"LENGTH", 5.0}, {"WIDTH", 5.0}, {"HEIGHT", 4.0}});
  DimensionsDialog dialog(*m_ctx, false, nullptr);
  EXPECT_EQ(dialog.total(), 1000);  // as stored, the row counts 0

  engine::Cursor& dims = m_data->cursor("tblDims");
  {
    MoreDimsDialog more(*m_ctx, dims, false, &dialog);
    more.navigator()->press(ui::NavigatorButton::kInsert);
    ui::GridModel& model = more.grid()->model();
    const int row = model.currentRow();
    // Four 2s make a new row of 2×2×2×2 = 16. With the stale row settled to 100, the extra total
    // is 116.
    for (int column = 0; column < 4; ++column) model.setData(model.index(row, column), QStringLiteral("2"));
    EXPECT_EQ(dims.asInteger("TOTAL"), 16);  // follows as the sizes are typed
    snapshot(more, "more_dims.png");
    more.accept();
    EXPECT_EQ(more.extraTotal(), 116);
  }
  auto rows = m_db->open("DIMS");
  int d1Rows = 0;
  for (rows->first(); !rows->eof(); rows->next()) {
    if (rows->asString("ORDER_NUM") != "D1") continue;
    ++d1Rows;
    EXPECT_EQ(rows->asInteger("TOTAL"), rows->asInteger("PCS") * rows->asInteger("LENGTH") *
                                            rows->asInteger("WIDTH") * rows->asInteger("HEIGHT"));
  }
  EXPECT_EQ(d1Rows, 2);

  dialog.recalculate(-1);
  EXPECT_EQ(dialog.total(), 1116);
  EXPECT_EQ(dialog.dimWeightLabel()->text(), "11");
  dialog.accept();
  EXPECT_DOUBLE_EQ(storedOrder("D1")->asFloat("DIM_CUINCH"), 1116);
  EXPECT_DOUBLE_EQ(storedOrder("D1")->asFloat("DIM_WEIGHT"), 11);
}

// The locked dialog shows the company divisor 194 without storing it. The More Dims grid is
// read-only with no Insert button, and the stale row keeps its 0 total. Accept ends as Rejected
// with nothing written.
TEST_F(DimensionsTest, LockedOrderShowsBlueAndWritesNothing) {
  addOrder("D1", {{"DIM_1", "1  10 10 10"}});
  addRow("DIMS", {{"ORDER_NUM", "D1"}, {"PCS", 1.0}, {"LENGTH", 5.0}, {"WIDTH", 5.0}, {"HEIGHT", 4.0}});
  DimensionsDialog dialog(*m_ctx, true, nullptr);
  EXPECT_EQ(dialog.factorBox()->text(), "194");
  EXPECT_TRUE(storedOrder("D1")->isEmpty("DIM_FACTOR"));
  for (QLineEdit* box : {dialog.partBox(0, 0), dialog.partBox(5, 3), dialog.factorBox()}) {
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(isBlue(box));
  }
  {
    MoreDimsDialog more(*m_ctx, m_data->cursor("tblDims"), true, &dialog);
    EXPECT_TRUE(more.grid()->model().isReadOnly());
    EXPECT_EQ(more.navigator()->button(ui::NavigatorButton::kInsert), nullptr);
    EXPECT_FALSE(more.source().autoEdit());
    more.accept();
    EXPECT_EQ(more.extraTotal(), 0);  // the stale row is not settled
  }
  auto row = m_db->open("DIMS");
  row->first();
  EXPECT_EQ(row->asInteger("TOTAL"), 0);
  snapshot(dialog, "dimensions_locked.png");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(storedOrder("D1")->asString("DIM_2"), "");
  EXPECT_TRUE(storedOrder("D1")->isEmpty("DIM_WEIGHT"));
}

TEST_F(DimensionsTest, RunDimensionsReturnsWhetherTheDimensionsWereSaved) {
  addOrder("D1", {{"DIM_1", "1  10 10 10"}});
  // The single-shot timer fires once runDimensions has entered the dialog's modal loop. At that
  // point the dialog is the active modal widget and can be accepted.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<DimensionsDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  EXPECT_EQ(runDimensions(*m_ctx, false, nullptr), QDialog::Accepted);
  // 1×10×10×10 = 1000 cubic inches / 194 = 5.15, so 5.
  EXPECT_DOUBLE_EQ(storedOrder("D1")->asFloat("DIM_WEIGHT"), 5);
}

// --- additional charges ---

class MoreChargesTest : public RatingWindowsTest {};

TEST_F(MoreChargesTest, LeavingARateAndClosingRecalculateTheLinesAndTheTotal) {
  addOrder("M1", {{"CRG_WEIGHT", 200.0}, {"WRATE_AF", 50.0}, {"SCALE_MIS2", "W"}});
  MoreChargesDialog dialog(*m_ctx, false, nullptr);
  typeAndLeave(dialog.box("RATE_MIS2"), "5");
  EXPECT_DOUBLE_EQ(storedOrder("M1")->asFloat("WRATE_MIS2"), 10);  // 200 lb at 5.00 per 100
  EXPECT_DOUBLE_EQ(storedOrder("M1")->asFloat("INV_AMT"), 60);

  // A line without a scale keeps the amount typed by hand.
  typeAndLeave(dialog.box("DESC_MIS3"), "Storage");
  typeAndLeave(dialog.box("WRATE_MIS3"), "7.25");
  snapshot(dialog, "more_charges.png");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  auto order = storedOrder("M1");
  EXPECT_EQ(order->asString("DESC_MIS3"), "Storage");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_MIS3"), 7.25);
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 67.25);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  EXPECT_TRUE(m_prompt.records().empty());
}

TEST_F(MoreChargesTest, HintsNameEachLine) {
  addOrder("M1", {});
  MoreChargesDialog dialog(*m_ctx, false, nullptr);
  // Field suffixes 2 to 4 are shown to the user as descriptions #1 to #3.
  for (int line = 2; line <= 4; ++line) {
    const std::string n = std::to_string(line);
    EXPECT_EQ(dialog.box("DESC_MIS" + n)->toolTip(),
              QStringLiteral("Additional Charges Description #%1").arg(line - 1));
    EXPECT_EQ(dialog.box("SCALE_MIS" + n)->toolTip(), "Enter your Zone Code\nor M for Manual Override.");
  }
}

TEST_F(MoreChargesTest, LockedOrderIsBlueReadOnlyAndClosingWritesNothing) {
  // INV_AMT is behind its lines on purpose: a recalculation would show.
  addOrder("M1", {{"CRG_WEIGHT", 200.0}, {"SCALE_MIS2", "W"}, {"RATE_MIS2", 5.0}});
  MoreChargesDialog dialog(*m_ctx, true, nullptr);
  for (const char* field : {"DESC_MIS2", "SCALE_MIS3", "RATE_MIS4", "WRATE_MIS2"}) {
    auto* box = qobject_cast<QLineEdit*>(dialog.box(field));
    ASSERT_TRUE(box) << field;
    EXPECT_TRUE(box->isReadOnly()) << field;
    EXPECT_TRUE(isBlue(box)) << field;
  }
  // On the locked order the typed 9 is never stored. Hawb stays in browse, and RATE_MIS2 keeps its
  // 5.
  typeAndLeave(dialog.box("RATE_MIS2"), "9");
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  snapshot(dialog, "more_charges_locked.png");
  dialog.accept();
  auto order = storedOrder("M1");
  EXPECT_DOUBLE_EQ(order->asFloat("RATE_MIS2"), 5);
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_MIS2"), 0);
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 0);
}

// --- rate selection and zone reset ---

constexpr const char* kNoMatch = "Cannot find a matching service request. Please enter rate manually!";

// The fixture gives two ZIP codes with coordinates, a customer named TARIFF with zone rates and a
// minimum, and one RATES row. addTariffOrder ties an order to all three.
class FreightTest : public RatingWindowsTest {
 protected:
  void SetUp() override {
    RatingWindowsTest::SetUp();
    // One degree of latitude apart: 69.09 miles.
    addRow("ZIPCODE", {{"ZIP", "11111"}, {"CITY", "SPRINGFIELD"}, {"LATITUDE", 40.0}, {"LONGITUDE", -75.0}});
    addRow("ZIPCODE", {{"ZIP", "22222"}, {"CITY", "BOSTON"}, {"LATITUDE", 41.0}, {"LONGITUDE", -75.0}});
    addRow("CUSTOMER", {{"CUST_NUM", "TARIFF"},
                        {"T_LBL_Z_1", "S"},
                        {"T_SAME_MIN", 75.0},
                        {"T_SAME_Z_2", 60.0},
                        {"T_SAME_Z_3", 40.0},
                        {"T_ZIP_Z_1", 50.0},
                        {"T_ZIP_Z_2", 100.0}});
    addRow("RATES", {{"DESC", "HALF LB"},
                     {"RBASED_ON", "WT"},
                     {"RATE", 0.5},
                     {"MIN", 20.0},
                     {"COMMENTS", "Small parcels"}});
  }

  // An order of the TARIFF customer between the two ZIP codes.
  void addTariffOrder(const std::string& orderNum, Fields fields) {
    // The customer and ZIP fields are appended after the caller's fields.
    fields.insert(fields.end(), {{"CUST_NUM", "TARIFF"}, {"PIK_ZIP", "11111"}, {"DEL_ZIP", "22222"}});
    addOrder(orderNum, fields);
  }
};

TEST_F(FreightTest, RateSelectionOpensOnTheOrdersRateSourceWithTheRoadDistance) {
  struct Case {
    const char* zone;
    const char* source;
    const char* storedSource;
    RateSelectionDialog::Panel panel;
  };
  // An empty source becomes "C" for the zone "Z3" and "M" for an empty zone or "M". An existing
  // "R" opens the rate sheet. The unknown "X" opens Manual but stays stored as "X". Every case
  // gets 69 road miles.
  const Case cases[] = {
      {"Z3", "", "C", RateSelectionDialog::kCustomer},  // an empty source is filled at once
      {"", "", "M", RateSelectionDialog::kManual},       {"M", "", "M", RateSelectionDialog::kManual},
      {"Z1", "R", "R", RateSelectionDialog::kRateSheet}, {"MXR", "X", "X", RateSelectionDialog::kManual},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + "/" + c.source);
    const std::string orderNum = "O" + std::to_string(++n);
    addTariffOrder(orderNum, {{"SCALE_AF", c.zone}, {"RTYPE_AF", c.source}});
    RateSelectionDialog dialog(*m_ctx, false, nullptr);
    EXPECT_EQ(dialog.panel(), c.panel);
    EXPECT_TRUE(dialog.panelButtons()->button(c.panel)->isChecked());
    EXPECT_EQ(dialog.zoneBox()->currentText().toStdString(), c.zone);
    auto order = storedOrder(orderNum);
    EXPECT_EQ(order->asString("RTYPE_AF"), c.storedSource);
    EXPECT_EQ(order->asInteger("MILES"), 69);
  }
  EXPECT_TRUE(m_prompt.records().empty());
}

// The rate-unit label and the debug panel are both decided at construction. That is why the second
// dialog is built only after the settings change and after debug.txt is written.
TEST_F(FreightTest, RateSelectionShowsTheRateUnitAndTheDebugPanelOnlyWithDebugTxt) {
  addTariffOrder("O1", {{"RTYPE_AF", "M"}});
  {
    RateSelectionDialog dialog(*m_ctx, false, nullptr);
    EXPECT_EQ(dialog.rateUnitLabel()->text(), "Rate per 100 wt");
    EXPECT_TRUE(dialog.debugPanel()->isHidden());
  }
  // ratePerPound switches the customer panel's caption to per-pound. The rate-sheet test below
  // uses the same switch for its per-pound pricing.
  m_recalc->setSettings({.ratePerPound = true});
  ::vantrel::testing::writeFile(m_dir.file("debug.txt"), "");
  RateSelectionDialog dialog(*m_ctx, false, nullptr);
  EXPECT_EQ(dialog.rateUnitLabel()->text(), "Rate per lb");
  EXPECT_FALSE(dialog.debugPanel()->isHidden());
  snapshot(dialog, "rate_selection_debug.png");
}

// Zone Z3's rate is 40.00: 250 lb at 40.00 per 100 is 100.00, above the 75.00 minimum. The unknown
// zone "7" shows the no-match message, clears the zone and charges the 75.00 minimum. Back on Z2
// at 60.00, 250 lb gives 150.00, which Continue stores and copies into INV_AMT.
TEST_F(FreightTest, ByCustomerTheZoneBoxPricesTheTariffAndItsMessagesShow) {
  addTariffOrder("C1", {{"SERV_REQU", "S"}, {"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z2"}, {"RTYPE_AF", "C"}});
  RateSelectionDialog dialog(*m_ctx, false, nullptr);
  ASSERT_EQ(dialog.panel(), RateSelectionDialog::kCustomer);
  EXPECT_EQ(dialog.customerForm()->widget("RATE_AF")->toolTip(), "Blank field to load default rate");
  EXPECT_EQ(dialog.customerButton()->toolTip(), "View Calculated Rate (automatic on exit)");
  typeAndLeave(dialog.zoneBox(), "Z3");
  auto order = storedOrder("C1");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z3");
  EXPECT_DOUBLE_EQ(order->asFloat("RATE_AF"), 40);
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 100);  // 250 lb at 40.00 per 100, above the 75.00 minimum
  snapshot(dialog, "rate_selection_customer.png");

  // A zone no family has: the message, the zone cleared and the minimum charged.
  typeAndLeave(dialog.zoneBox(), "7");
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kNoMatch});
  order = storedOrder("C1");
  EXPECT_EQ(order->asString("SCALE_AF"), "");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 75);

  m_prompt.clear();
  typeAndLeave(dialog.zoneBox(), "Z2");
  dialog.accept();
  EXPECT_TRUE(m_prompt.records().empty());
  order = storedOrder("C1");
  EXPECT_EQ(order->asString("RTYPE_AF"), "C");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z2");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 150);
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 150);
}

// No SERV_REQU is set. The calculate button raises the message, and Continue prices again. Only
// one message is expected in total.
TEST_F(FreightTest, ByCustomerWithoutAServiceRequestAsksForOne) {
  addTariffOrder("C2", {{"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z3"}, {"RTYPE_AF", "C"}, {"RATE_AF", 40.0}});
  RateSelectionDialog dialog(*m_ctx, false, nullptr);
  dialog.calculateByCustomer();
  // Continue prices the order again: the user was already told.
  dialog.accept();
  EXPECT_EQ(m_prompt.texts(),
            std::vector<std::string>{"Order# C2 Service Request Level Required to Compute Rate."});
  auto order = storedOrder("C2");
  EXPECT_EQ(order->asString("RTYPE_AF"), "C");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z3");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 100);  // rating goes on, by the order's rate without a minimum
}

TEST_F(FreightTest, ByRateSheetLoadsTheRowsRateAndChargesItsMinimum) {
  m_recalc->setSettings({.ratePerPound = true});
  addTariffOrder("R1", {{"CRG_WEIGHT", 30.0}});
  RateSelectionDialog dialog(*m_ctx, false, nullptr);
  ASSERT_EQ(dialog.panel(), RateSelectionDialog::kManual);
  // choosePanel writes "R" and posts at once, before any rate is calculated.
  dialog.choosePanel(RateSelectionDialog::kRateSheet);
  EXPECT_EQ(storedOrder("R1")->asString("RTYPE_AF"), "R");

  auto* description = qobject_cast<QComboBox*>(dialog.rateSheetForm()->widget("RDESC_AF"));
  ASSERT_TRUE(description);
  const int row = description->findText("HALF LB");
  ASSERT_GE(row, 0);
  description->setCurrentIndex(row);
  // Emitting activated imitates the user picking the row, which refreshes the basis, minimum and
  // comments.
  emit description->activated(row);
  EXPECT_EQ(dialog.basisLabel()->text(), "Weight Rate by lb");
  EXPECT_EQ(dialog.minimumBox()->text(), "20.00");
  EXPECT_EQ(dialog.commentsBox()->text(), "Small parcels");

  dialog.calculateByRateSheet();
  auto order = storedOrder("R1");
  EXPECT_EQ(order->asString("RDESC_AF"), "HALF LB");
  EXPECT_DOUBLE_EQ(order->asFloat("RATE_AF"), 0.5);
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 20);  // 30 lb at 0.50 is 15.00, under the minimum
  snapshot(dialog, "rate_selection_rate_sheet.png");

  dialog.accept();
  order = storedOrder("R1");
  EXPECT_EQ(order->asString("SCALE_AF"), "RS");
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 20);
  EXPECT_TRUE(m_prompt.records().empty());
}

// Choosing Manual immediately stores "M" as both the rate source and the zone. The typed freight
// then survives Continue, and INV_AMT follows it.
TEST_F(FreightTest, ManualKeepsTheFreightAsTyped) {
  addTariffOrder("M1", {{"SERV_REQU", "S"}, {"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z3"}, {"RTYPE_AF", "C"}});
  RateSelectionDialog dialog(*m_ctx, false, nullptr);
  dialog.choosePanel(RateSelectionDialog::kManual);
  auto order = storedOrder("M1");
  EXPECT_EQ(order->asString("RTYPE_AF"), "M");
  EXPECT_EQ(order->asString("SCALE_AF"), "M");
  typeAndLeave(dialog.manualForm()->widget("WRATE_AF"), "123.45");
  dialog.accept();
  order = storedOrder("M1");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 123.45);
  EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), 123.45);
}

// Because the order is locked, open() never runs. RTYPE_AF stays empty, so the dialog starts on
// Manual and MILES stays 0. The calls to choosePanel and calculateByCustomer and the accept then
// write nothing and show no message.
TEST_F(FreightTest, RateSelectionOnALockedOrderChangesNothing) {
  addTariffOrder("L1", {{"SERV_REQU", "S"}, {"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z3"}});
  RateSelectionDialog dialog(*m_ctx, true, nullptr);
  EXPECT_EQ(dialog.panel(), RateSelectionDialog::kManual);
  for (QAbstractButton* button : dialog.panelButtons()->buttons()) EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(dialog.zoneBox()->isEnabled());
  EXPECT_FALSE(dialog.customerButton()->isEnabled());
  auto* rate = qobject_cast<QLineEdit*>(dialog.customerForm()->widget("RATE_AF"));
  EXPECT_TRUE(rate->isReadOnly());
  EXPECT_TRUE(isBlue(rate));
  dialog.choosePanel(RateSelectionDialog::kCustomer);
  dialog.calculateByCustomer();
  snapshot(dialog, "rate_selection_locked.png");
  dialog.accept();
  auto order = storedOrder("L1");
  EXPECT_EQ(order->asString("RTYPE_AF"), "");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z3");
  EXPECT_EQ(order->asInteger("MILES"), 0);
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 0);
  EXPECT_TRUE(m_prompt.records().empty());
}

// A second process holds the H1 record. The rate dialog's open() and the dimensions accept each
// show the record-locked text once. Neither leaves Hawb in edit, and nothing reaches the record.
TEST_F(FreightTest, AnOrderHeldOnAnotherDesktopIsLeftAsItIs) {
  addTariffOrder("H1", {{"SCALE_AF", "Z3"}, {"DIM_1", "1  10 10 10"}});
  ::vantrel::testing::HoldingProcess holder(
      {.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "H1"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  const std::string held = ui::DataSource::kRecordLockedText;
  { RateSelectionDialog rates(*m_ctx, false, nullptr); }
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{held});
  DimensionsDialog dimensions(*m_ctx, false, nullptr);
  dimensions.accept();
  EXPECT_EQ(dimensions.result(), QDialog::Rejected);
  EXPECT_EQ(m_prompt.texts(), (std::vector<std::string>{held, held}));
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  holder.release();
  auto order = storedOrder("H1");
  EXPECT_EQ(order->asString("RTYPE_AF"), "");
  EXPECT_EQ(order->asInteger("MILES"), 0);
  EXPECT_TRUE(order->isEmpty("DIM_FACTOR"));
  EXPECT_TRUE(order->isEmpty("DIM_WEIGHT"));
}

// Answers the zone reset dialog that runZoneReset is about to show.
void answerZoneReset(std::function<void(ZoneResetDialog&)> answer) {
  // This is scheduled before runZoneReset is called, so it runs inside that dialog's modal loop.
  // If the answer leaves the dialog open, it is rejected so the test cannot hang.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<ZoneResetDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    answer(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

TEST_F(FreightTest, ZoneResetSetsTheFreightByTheChosenLineAndAlwaysTheMiles) {
  struct Case {
    ZoneResetChoice choice;
    const char* rate;
    const char* zone;
    double crgWeight;
    double rateAf;
    double freight;
  };
  // Zone reset cases: miles times rate is 69 × 2 = 138, with the chargeable weight set to 1. Miles
  // times weight rate is 69 × 0.10 × 250 = 1725.
  const Case cases[] = {
      // 69 miles is within the 100 of zone 2: 250 lb at 60.00 per 100.
      {ZoneResetChoice::kCustomerTariff, "", "Z2", 250, 60, 150},
      {ZoneResetChoice::kMilesTimesRate, "2", "MXR", 1, 138, 138},
      {ZoneResetChoice::kMilesTimesWeightRate, "0.1", "MXWR", 250, 1725, 1725},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::string orderNum = "Z" + std::to_string(++n);
    addTariffOrder(orderNum,
                   {{"SERV_REQU", "S"}, {"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z7"}, {"RTYPE_AF", "C"}});
    answerZoneReset([&](ZoneResetDialog& dialog) {
      EXPECT_EQ(dialog.distanceLabel()->text(), "Distance: 69 miles");
      if (c.choice == ZoneResetChoice::kMilesTimesRate) typeAndLeave(dialog.milesRateBox(), c.rate);
      if (c.choice == ZoneResetChoice::kMilesTimesWeightRate)
        typeAndLeave(dialog.milesWeightRateBox(), c.rate);
      EXPECT_TRUE(dialog.choiceButton(c.choice)->isChecked());
      if (n == 1) snapshot(dialog, "zone_reset.png");
      dialog.accept();
    });
    EXPECT_EQ(runZoneReset(*m_ctx, nullptr), QDialog::Accepted);
    // runZoneReset leaves Hawb in edit with MILES set. The test posts it itself, which stands in
    // for the order form's post.
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);  // MILES is set last, for the form to post
    EXPECT_EQ(m_hawb->asInteger("MILES"), 69);
    m_hawb->post();
    auto order = storedOrder(orderNum);
    EXPECT_EQ(order->asString("SCALE_AF"), c.zone);
    EXPECT_DOUBLE_EQ(order->asFloat("CRG_WEIGHT"), c.crgWeight);
    EXPECT_DOUBLE_EQ(order->asFloat("RATE_AF"), c.rateAf);
    EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), c.freight);
  }
  EXPECT_TRUE(m_prompt.records().empty());
}

// A miles rate of "0" selects no choice, so the customer tariff stays checked. Typing "abc" into
// the weight-rate box selects that choice, but accept refuses it with a message and the dialog
// stays open. After reject, only MILES is set.
TEST_F(FreightTest, ZoneResetRefusesABadRateAndCancelOnlySetsTheMiles) {
  addTariffOrder("Z1", {{"CRG_WEIGHT", 250.0}, {"SCALE_AF", "Z7"}, {"WRATE_AF", 99.0}});
  answerZoneReset([&](ZoneResetDialog& dialog) {
    // A rate box left at "0" chooses nothing.
    typeAndLeave(dialog.milesRateBox(), "0");
    EXPECT_TRUE(dialog.choiceButton(ZoneResetChoice::kCustomerTariff)->isChecked());
    typeAndLeave(dialog.milesWeightRateBox(), "abc");
    EXPECT_TRUE(dialog.choiceButton(ZoneResetChoice::kMilesTimesWeightRate)->isChecked());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"'abc' is not a valid rate."});
    dialog.reject();
  });
  EXPECT_EQ(runZoneReset(*m_ctx, nullptr), QDialog::Rejected);
  EXPECT_EQ(m_hawb->asInteger("MILES"), 69);
  m_hawb->post();
  auto order = storedOrder("Z1");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z7");
  EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), 99);
  EXPECT_DOUBLE_EQ(order->asFloat("CRG_WEIGHT"), 250);
}

// --- ZIP code lookup ---

TEST_F(RatingWindowsTest, ZipLookupSearchesByCityZipAndAreaCode) {
  // The cursor starts on the CITY index at the first city in order, ALBANY. Typed letters are
  // upper-cased. Cutting "SPRINGF" back to "SPRIN" moves to SPRINGDALE, the first city in order
  // with that prefix.
  for (const Fields& row :
       std::vector<Fields>{{{"ZIP", "11111"}, {"CITY", "SPRINGFIELD"}, {"STATE", "IL"}, {"AREA_CODE", "217"}},
                           {{"ZIP", "22222"}, {"CITY", "BOSTON"}, {"STATE", "MA"}, {"AREA_CODE", "617"}},
                           {{"ZIP", "33333"}, {"CITY", "SPRINGDALE"}, {"STATE", "AR"}, {"AREA_CODE", "479"}},
                           {{"ZIP", "44444"}, {"CITY", "ALBANY"}, {"STATE", "NY"}, {"AREA_CODE", "518"}}})
    addRow("ZIPCODE", row);
  ZipLookupWindow window(*m_data);
  EXPECT_EQ(window.windowTitle(), "Zip Code Lookup");
  engine::Cursor& zips = window.zipCodes();
  EXPECT_EQ(zips.index(), "CITY");
  EXPECT_EQ(zips.asString("CITY"), "ALBANY");
  EXPECT_EQ(window.focusWidget(), window.cityBox());

  QTest::keyClicks(window.cityBox(), "springf");
  EXPECT_EQ(window.cityBox()->text(), "SPRINGF");
  EXPECT_EQ(zips.asString("ZIP"), "11111");
  QTest::keyClick(window.cityBox(), Qt::Key_Backspace);
  QTest::keyClick(window.cityBox(), Qt::Key_Backspace);
  EXPECT_EQ(zips.asString("CITY"), "SPRINGDALE");  // "SPRIN" is nearest to it

  struct Case {
    ui::IncrementalSearchBox* box;
    const char* tag;
    const char* firstZip;
    const char* typed;
    const char* foundZip;
  };
  for (const Case& c : {Case{window.zipBox(), "ZIP", "11111", "3", "33333"},
                        Case{window.areaCodeBox(), "AREA_CODE", "11111", "6", "22222"}}) {
    SCOPED_TRACE(c.tag);
    // Entering the ZIP or area-code box switches the cursor to that box's index, which puts 11111
    // first. "3" then finds 33333, and "6" finds area code 617, which is ZIP 22222. Escape clears
    // the box.
    QFocusEvent enter(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(c.box, &enter);
    EXPECT_EQ(zips.index(), c.tag);
    EXPECT_EQ(zips.asString("ZIP"), c.firstZip);
    QTest::keyClicks(c.box, c.typed);
    EXPECT_EQ(zips.asString("ZIP"), c.foundZip);
    QTest::keyClick(c.box, Qt::Key_Escape);
    EXPECT_TRUE(c.box->text().isEmpty());
  }
  snapshot(window, "zip_lookup.png");
}

// --- pallet pricing ---

TEST_F(RatingWindowsTest, PalletWindowShowsTheNotesBesideTheMainWindow) {
  ::vantrel::testing::writeFile(m_dir.file("PALLET.TXT"),
                                "Pallet 1-4: \x80"
                                "45.00\r\nOver 4: call\r\n");
  QWidget main;
  main.setGeometry(100, 50, 1000, 700);
  // The windows are created with new and have WA_DeleteOnClose. They are parented to main's
  // top-level window, so they are destroyed together with main.
  auto* pallet = new PalletWindow(*m_ctx, false, &main);
  EXPECT_EQ(pallet->windowTitle(), "Pallet Pricing");
  EXPECT_FALSE(pallet->isModal());
  EXPECT_EQ(pallet->notes()->toPlainText(), QString::fromUtf8("Pallet 1-4: \u20ac45.00\nOver 4: call\n"));
  EXPECT_TRUE(pallet->notes()->isReadOnly());
  // This is main's right edge minus the window's width minus 20, and main's top plus 100.
  EXPECT_EQ(pallet->pos(), QPoint(100 + 1000 - pallet->width() - 20, 50 + 100));
  snapshot(*pallet, "pallet.png");

  std::remove(m_dir.file("PALLET.TXT").c_str());
  // Once the file is removed, the notes name the missing file, and the locked window shows them in
  // blue.
  auto* missing = new PalletWindow(*m_ctx, true, &main);
  EXPECT_TRUE(missing->notes()->toPlainText().contains("pallet.txt was not found"));
  EXPECT_TRUE(isBlue(missing->notes()));
}

}  // namespace
}  // namespace vantrel::orders
