// The order form on the offscreen platform over a real data folder: the
// lock rule on the widgets, the keys, the rules run on leaving fields, the
// messages of the buttons, another desktop holding the order, and a
// picture of the form for review.
#include "orders/windows/order_form.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "dispatch/web_address.h"
#include "engine/database.h"
#include "testing/data_folder_test.h"
#include "ui/bound_control.h"
#include "ui/layout_check.h"
#include "ui/record_navigator.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::orders {
namespace {

using B = OrderFormButton;
using engine::Value;
using testing::Fields;

// Another desktop: a separate process that changes the order, then keeps
// it in edit mode (holding its record lock) until it is killed.
class OrderHolder {
 public:
  // Forks a child that opens the folder through its own Database, writes the new pickup name into
  // the order and posts it, then calls edit() again so it keeps the record lock. The child reports
  // 'r' through the pipe only after that second edit, so the constructor returns with the order
  // already held; 'n' means the order number was not found and fails the expectation below.
  OrderHolder(const std::string& folder, const std::string& orderNum, const std::string& pickupName) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      engine::Database db(folder);
      auto order = db.open("HAWB");
      order->setIndex("ORDER_NUM");
      char c = 'n';
      if (order->findKey({Value(orderNum)})) {
        order->edit();
        order->setString("PIK_NAME", pickupName);
        // Posting first puts the other desktop's change on disk, so a refresh in the test can show
        // it; the second edit is what holds the lock.
        order->post();
        order->edit();
        c = 'r';
      }
      (void)!::write(ready[1], &c, 1);
      // The child stays in this loop until it is killed, as release does, so it never returns into
      // the test's own code and its lock lasts exactly as long as the process.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child writes. The parent has already closed its copy of the write end, so
    // if the child dies first the read returns 0 and the expectation fails instead of waiting for
    // ever.
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'r');
    ::close(ready[0]);
  }
  ~OrderHolder() { release(); }
  // Kills the child and reaps it with waitpid so no zombie is left; setting m_pid to -1 makes a
  // second call, such as the destructor's after an explicit release, do nothing.
  void release() {
    // -1 means fork failed or the child is already gone; 0 is only seen inside the child, which
    // never reaches this.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// Each test runs over a fresh data folder from DataFolderTest, with the profit recalculation, the
// Hawb table held open by ORDER_NUM, and three status lookups whose meanings the STATUS list
// shows, e.g. PU as "Picked Up".
class OrderFormTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    m_recalc = std::make_unique<ProfitRecalc>(*m_data, RatingSettings{});
    // The test's own use of Hawb; it is counted in useCount, which is why closing the form still
    // leaves a count of 1.
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
    for (auto [value, meaning] :
         {std::pair{"OE", "Order Entry"}, std::pair{"PU", "Picked Up"}, std::pair{"DL", "Delivered"}}) {
      addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", value}, {"MEANING", meaning}});
    }
  }

  // The form is deleted before Hawb is released and before the folder goes away. m_form is a
  // QPointer, so if the form has already deleted itself, data() is null and the delete does
  // nothing.
  void TearDown() override {
    delete m_form.data();
    m_data->release("Hawb");
    DataFolderTest::TearDown();
  }

  void addOrder(const std::string& orderNum, const Fields& fields) {
    testing::addOrder(*m_hawb, orderNum, fields);
  }

  // A new OrderContext is built from the current m_options on each call, so options a test sets
  // beforehand take effect. The form is shown, made the active window and waited on, since
  // warnings are given on activation; loops delete the previous form before calling this again.
  OrderForm& openForm() {
    m_context = std::make_unique<OrderContext>(OrderContext{*m_data, m_options, m_session, *m_recalc});
    m_form = new OrderForm(*m_context);
    m_form->resize(1100, 800);
    m_form->show();
    QApplication::setActiveWindow(m_form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
    QApplication::processEvents();
    return *m_form;
  }

  // When the field's widget is missing or is not a QLineEdit the expectation fails naming the
  // field, and null is returned.
  QLineEdit* edit(const char* field) {
    auto* w = qobject_cast<QLineEdit*>(m_form->fieldWidget(field));
    EXPECT_TRUE(w) << field;
    return w;
  }

  // TabFocusReason makes the move look like keyboard navigation; processing events lets the
  // focus-out handlers, which run the leave rules, finish before the call returns.
  void focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  // Types into a box as the user would and leaves it for `next`.
  void typeAndLeave(const char* field, const QString& text, const char* next) {
    QLineEdit* box = edit(field);
    focus(box);
    // Selecting all first makes the typed text replace what was there.
    box->selectAll();
    // keyClicks with an empty string sends nothing, so clearing is done by deleting the selection.
    if (text.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Delete);
    } else {
      QTest::keyClicks(box, text);
    }
    // Leaving the box for another is what runs the form's rules for the field.
    focus(m_form->fieldWidget(next));
  }

  std::unique_ptr<ProfitRecalc> m_recalc;
  engine::Cursor* m_hawb = nullptr;
  OrderOptions m_options;
  OrderSession m_session;
  std::unique_ptr<OrderContext> m_context;
  // A QPointer, so it turns null when the form deletes itself on close.
  QPointer<OrderForm> m_form;
};

// Locked fields are told apart by blue text in the tests below.
bool blue(QWidget* w) { return w->palette().color(QPalette::Text) == QColor(Qt::blue); }

// Three cases: an invoiced order with lockInvoiced on is locked, a level 1 user is locked whatever
// the option, and an invoiced order without the option stays open. The order is invoiced (INV_NUMC
// set), its pickup agent audited (PUA_AUD "C") and its delivery agent not.
TEST_F(OrderFormTest, LockRuleMakesTheFormReadOnlyButKeepsSignOffAndOpenAgentSectionsEditableWhenInvoiced) {
  struct Case {
    const char* name;
    bool option14;
    int level;
    bool locked;
  };
  const Case cases[] = {
      {"invoiced with option 14", true, 5, true},
      {"level 1 user", false, 1, true},
      {"invoiced without option 14", false, 5, false},
  };
  addOrder("L1", {{"INV_NUMC", "9001"}, {"PUA_AUD", "C"}, {"DA_AUD", ""}, {"PIK_NAME", "Dock 9"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_options.lockInvoiced = c.option14;
    m_data->user().level = c.level;
    OrderForm& form = openForm();
    form.setOpener(B::kDimensions, [] {});
    EXPECT_EQ(form.isLocked(), c.locked);
    EXPECT_EQ(form.lockedLabel()->isVisibleTo(&form), c.locked);
    for (const char* field : {"PIK_NAME", "WRATE_AF", "BILL_NAME", "STATUS", "PUA_NUM"}) {
      EXPECT_EQ(form.control(field)->isLocked(), c.locked) << field;
    }
    EXPECT_EQ(blue(form.fieldWidget("PIK_NAME")), c.locked);
    // Unsigned: the sign-off stays open; the delivery agent is not audited.
    // A read-only user gets none of these openings.
    const bool readOnlyUser = c.level < 2;
    for (const char* field :
         {"SIGN_DATE", "SIGN_TIME", "SIGN_BY", "DA_NUM", "DA_CHARGE", "TRANS_FROM", "CUST_NUM"}) {
      EXPECT_EQ(form.control(field)->isLocked(), readOnlyUser) << field;
      EXPECT_EQ(blue(form.fieldWidget(field)), readOnlyUser) << field;
    }
    // The audited pickup agent section is closed whatever the lock.
    EXPECT_FALSE(form.fieldWidget("PUA_NUM")->isEnabled());
    EXPECT_FALSE(form.button(B::kPickupAgentSearch)->isEnabled());
    EXPECT_EQ(form.button(B::kDeliveryAgentSearch)->isEnabled(), !readOnlyUser);
    EXPECT_EQ(form.button(B::kTransferFromSearch)->isEnabled(), !readOnlyUser);
    // These buttons follow the lock itself, while dimensions and recalculate stay enabled in every
    // case.
    EXPECT_EQ(form.button(B::kRateSheet)->isEnabled(), !c.locked);
    EXPECT_EQ(form.button(B::kPickupMap)->isEnabled(), !c.locked);
    EXPECT_EQ(form.button(B::kBillCustomer)->isEnabled(), !c.locked);
    EXPECT_TRUE(form.button(B::kDimensions)->isEnabled());
    EXPECT_TRUE(form.button(B::kRecalculate)->isEnabled());
    // Typing into a locked box changes nothing, and the user is told why
    // once for the order, not at every key nor in every box.
    m_prompt.clear();
    QLineEdit* name = edit("PIK_NAME");
    focus(name);
    QTest::keyClicks(name, "X");
    // In an open case the text becomes "Dock 9X", so the comparison is true exactly when the form
    // is locked.
    EXPECT_EQ(name->text() == "Dock 9", c.locked);
    focus(edit("BILL_NAME"));
    QTest::keyClicks(edit("BILL_NAME"), "YZ");
    std::vector<std::string> told;
    // One message for the whole order: the level text when the user's level is below 2, otherwise
    // the invoiced text, and none when not locked, although keys went to two boxes.
    if (c.locked) told.push_back(c.level < 2 ? kLockedForUserLevelText : kLockedInvoicedText);
    EXPECT_EQ(m_prompt.texts(), told);
    // Cancelling drops the edit an open case started, so nothing carries into the next case, whose
    // form is opened fresh once this one is deleted.
    m_form->source().cancel();
    delete m_form.data();
  }
}

// With autoEdit off, typing does not start edit mode: the key is refused, the cursor stays in
// browse and the editing buttons stay disabled until F2 starts an explicit edit.
TEST_F(OrderFormTest, WithoutAutoEditF2StartsEditAndEnablesTheEditingButtons) {
  addOrder("E1", {{"PIK_NAME", "Dock 1"}});
  m_options.autoEdit = false;
  OrderForm& form = openForm();
  form.setOpener(B::kMwbInput, [] {});
  // The navigator has an Edit button only in this mode; in the next test, with autoEdit on, it is
  // absent.
  ASSERT_TRUE(form.navigator()->button(ui::NavigatorButton::kEdit));
  for (B b : {B::kRecalculate, B::kBillCustomer, B::kPickupAgentSearch, B::kMwbInput}) {
    // The enum is cast to int so a failure names the button.
    EXPECT_FALSE(form.button(b)->isEnabled()) << static_cast<int>(b);
  }
  EXPECT_TRUE(form.button(B::kPickupMap)->isEnabled());
  QLineEdit* name = edit("PIK_NAME");
  focus(name);
  QTest::keyClicks(name, "X");
  EXPECT_EQ(name->text(), "Dock 1");
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);

  QTest::keyClick(name, Qt::Key_F2);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
  EXPECT_TRUE(form.explicitEdit());
  for (B b : {B::kRecalculate, B::kBillCustomer, B::kPickupAgentSearch, B::kMwbInput}) {
    EXPECT_TRUE(form.button(b)->isEnabled()) << static_cast<int>(b);
  }
  // The PO lines follow only their check box.
  EXPECT_FALSE(form.button(B::kPoDetails)->isEnabled());
  // End moves the caret past the selected text so Y is appended: "Dock 1" becomes "Dock 1Y".
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, "Y");
  EXPECT_EQ(name->text(), "Dock 1Y");
  // Posting ends the explicit edit and the stored record shows the change.
  form.navigator()->press(ui::NavigatorButton::kPost);
  EXPECT_FALSE(form.explicitEdit());
  EXPECT_EQ(storedOrder("E1")->asString("PIK_NAME"), "Dock 1Y");
}

// With the default autoEdit the navigator has no Edit button, and F2 neither starts edit mode nor
// sets the explicit-edit flag.
TEST_F(OrderFormTest, F2DoesNothingWhenTypingStartsEditMode) {
  addOrder("E2", {});
  OrderForm& form = openForm();
  EXPECT_FALSE(form.navigator()->button(ui::NavigatorButton::kEdit));
  QTest::keyClick(form.fieldWidget("PIK_NAME"), Qt::Key_F2);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  EXPECT_FALSE(form.explicitEdit());
}

// Page Up scrolls the form to the top and focuses CUST_NUM; Page Down scrolls to the bottom and
// focuses CRG_WEIGHT or, when the carrier is audited (AIR_AUD "C"), the dimensions button instead.
TEST_F(OrderFormTest, PageKeysScrollAndFocusTheCustomerOrTheWeight) {
  struct Case {
    const char* name;
    const char* carrierAudit;
    bool up;
    const char* focused;  // object name of the control that gets the focus
  };
  const Case cases[] = {
      {"Page Up", "", true, "CUST_NUM"},
      {"Page Down", "", false, "CRG_WEIGHT"},
      {"Page Down with the carrier audited", "C", false, "btn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own order: "PU", "PD" and "PDC".
    addOrder(std::string("P") + (c.up ? "U" : "D") + c.carrierAudit, {{"AIR_AUD", c.carrierAudit}});
    OrderForm& form = openForm();
    form.setOpener(B::kDimensions, [] {});
    // The start box is never the one the key should focus, so the focus check shows a real move.
    QWidget* start = form.fieldWidget(c.up ? "WRATE_MISC" : "PIK_NAME");
    focus(start);
    QTest::keyClick(start, c.up ? Qt::Key_PageUp : Qt::Key_PageDown);
    QApplication::processEvents();
    QScrollBar* bar = form.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), c.up ? bar->minimum() : bar->maximum());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    // "btn" marks the case whose focus lands on a button, which has no field name to compare.
    if (std::string(c.focused) == "btn") {
      EXPECT_EQ(focused, form.button(B::kDimensions));
    } else {
      EXPECT_EQ(focused->objectName(), c.focused);
    }
    delete m_form.data();
  }
}

TEST_F(OrderFormTest, PageKeysPutAnExplicitEditBackAfterRecalculating) {
  addOrder("X1", {{"WRATE_AF", 100.0}});
  m_options.autoEdit = false;
  OrderForm& form = openForm();
  QWidget* name = form.fieldWidget("PIK_NAME");
  focus(name);
  QTest::keyClick(name, Qt::Key_F2);
  ASSERT_TRUE(form.explicitEdit());
  QTest::keyClick(name, Qt::Key_PageDown);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
  EXPECT_DOUBLE_EQ(storedOrder("X1")->asFloat("INV_AMT"), 100.0);
}

// Opening recalculates, so INV_AMT starts at the 100.0 of WRATE_AF. Leaving a rating field posts
// and recalculates, 100 + 25 giving 125, and returns the cursor to browse; leaving PIK_NAME keeps
// the edit open and writes nothing yet.
TEST_F(OrderFormTest, LeavingARatingFieldRecalculatesAndOtherFieldsDoNot) {
  addOrder("R1", {{"WRATE_AF", 100.0}});
  OrderForm& form = openForm();
  ASSERT_DOUBLE_EQ(storedOrder("R1")->asFloat("INV_AMT"), 100.0);  // opening recalculates

  typeAndLeave("WRATE_PU", "25", "WRATE_DEL");
  EXPECT_DOUBLE_EQ(storedOrder("R1")->asFloat("INV_AMT"), 125.0);
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);

  typeAndLeave("PIK_NAME", "Dock 2", "PIK_OTHER");
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
  EXPECT_TRUE(storedOrder("R1")->isEmpty("PIK_NAME"));

  // A rate box is not on the list, but leaving the group recalculates too.
  typeAndLeave("RATE_MISC", "3", "WRATE_MISC");
  // Moving from one rate box to another inside the group keeps the edit open.
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
  typeAndLeave("RATE_PU", "1", "CCN");
  // Leaving the group for CCN posts, and the pending PIK_NAME goes out with it.
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(storedOrder("R1")->asString("PIK_NAME"), "Dock 2");
  (void)form;
}

// The form writes the order before its rules run on leaving a box; the box
// itself writes on leaving too. A text the field refuses is told once.
TEST_F(OrderFormTest, AFieldThatRefusesWhatWasTypedSaysSoOnceInItsCaptionsWords) {
  addOrder("F1", {{"CNF_PIECES", 3}});
  openForm();
  struct Case {
    const char* field;
    const char* typed;
    const char* next;
    const char* told;
  };
  // Pieces refuse a number longer than five digits and a text that is no number; the order date
  // refuses 02/31, a day that does not exist.
  const Case cases[] = {
      {"CNF_PIECES", "99999999999", "PIK_NAME", "Pieces takes at most 5 digits"},
      {"CNF_PIECES", "3x", "PIK_NAME", "'3x' is not a valid number for Pieces."},
      {"ORDER_DATE", "02/31/2025", "PIK_NAME",
       "'02/31/2025' is not a valid date for Order Date. Type the date as mm/dd/yyyy."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_prompt.clear();
    typeAndLeave(c.field, c.typed, c.next);
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{c.told});
    // A refused box keeps both the focus and the text as typed, so the user can correct it.
    EXPECT_TRUE(edit(c.field)->hasFocus());
    EXPECT_EQ(edit(c.field)->text(), c.typed);
    // Cancelling drops the refused edit before the next case, which is why the stored pieces are
    // still 3 at the end.
    m_form->source().cancel();
  }
  EXPECT_EQ(storedOrder("F1")->asFloat("CNF_PIECES"), 3);
}

// The customer TARIFF prices zone 1 of its same-day family at 2.00 per 100 lb with a 1.00 minimum.
// Each case leaves one field of an order rated by that tariff and expects the air freight
// recomputed and posted with no message.
TEST_F(OrderFormTest, LeavingAWeightOrTheServicePricesTheOrderByTheTariff) {
  addRow("LOOKUP", {{"TYPE", "S"}, {"VALUE", "S"}, {"MEANING", "Same Day"}});
  addRow("CUSTOMER", {{"CUST_NUM", "TARIFF"}, {"T_LBL_Z_1", "S"}, {"T_SAME_Z_1", 2.0}, {"T_SAME_MIN", 1.0}});
  struct Case {
    const char* field;
    const char* typed;  // nullptr: the service is chosen from its list
    double freight;     // zone 1 of the same-day family: 2.00 per 100 lb
  };
  // Worked: 300 lb is 3 × 2.00 = 6.00; 500 lb typed into CNF_WEIGHT, with CRG_WEIGHT at 0, gives 5
  // × 2.00 = 10.00; the other cases keep 100 lb and so 2.00.
  const Case cases[] = {
      {"CRG_WEIGHT", "300", 6.0}, {"CNF_WEIGHT", "500", 10.0},  // the chargeable weight follows when it was 0
      {"CNF_PIECES", "4", 2.0},   {"DEC_VALUE", "100", 2.0},
      {"COD_FEE", "5", 2.0},      {"SERV_REQU", nullptr, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string orderNum = std::string("W") + c.field;
    // Only the CNF_WEIGHT case starts CRG_WEIGHT at 0, the case where the rule fills the
    // chargeable weight from the typed one.
    const bool weightLeftToTheRule = std::string(c.field) == "CNF_WEIGHT";
    // The SERV_REQU case starts with no service, so picking one from the list is the change being
    // left.
    addOrder(orderNum, {{"CUST_NUM", "TARIFF"},
                        {"RTYPE_AF", "C"},
                        {"SCALE_AF", "Z1"},
                        {"SERV_REQU", std::string(c.field) == "SERV_REQU" ? "" : "S"},
                        {"CRG_WEIGHT", weightLeftToTheRule ? 0.0 : 100.0}});
    OrderForm& form = openForm();
    m_prompt.clear();
    if (c.typed) {
      typeAndLeave(c.field, c.typed, "PIK_NAME");
    } else {
      QWidget* service = form.fieldWidget("SERV_REQU");
      focus(service);
      // The Down key picks an entry from the service list as a keyboard user would.
      QTest::keyClick(service, Qt::Key_Down);
      focus(form.fieldWidget("PIK_NAME"));
    }
    auto order = storedOrder(orderNum);
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
    EXPECT_DOUBLE_EQ(order->asFloat("WRATE_AF"), c.freight);
    // The total adds any COD fee: 2.00 of freight plus the typed 5 gives 7.00 in the COD_FEE case.
    EXPECT_DOUBLE_EQ(order->asFloat("INV_AMT"), c.freight + order->asFloat("COD_FEE"));
    // The streamed front() is only evaluated when the expectation fails, that is when the list is
    // not empty.
    EXPECT_TRUE(m_prompt.texts().empty()) << m_prompt.texts().front();
    delete m_form.data();
  }
}

// The order has a tariff customer, a rate type and a weight but no service. Leaving three pricing
// fields tells about the missing service once, and both the typed zone and the rate type stay, in
// the record and in the box.
TEST_F(OrderFormTest, AMissingServiceIsToldOnceAndKeepsTheZoneAndTheTariff) {
  addRow("CUSTOMER", {{"CUST_NUM", "TARIFF"}, {"T_LBL_Z_1", "S"}, {"T_SAME_Z_1", 2.0}});
  addOrder("NS1", {{"CUST_NUM", "TARIFF"}, {"RTYPE_AF", "C"}, {"CRG_WEIGHT", 100.0}});
  OrderForm& form = openForm();
  typeAndLeave("SCALE_AF", "Z1", "PIK_NAME");
  typeAndLeave("CRG_WEIGHT", "200", "PIK_NAME");
  typeAndLeave("DEC_VALUE", "10", "PIK_NAME");
  EXPECT_EQ(m_prompt.texts(),
            std::vector<std::string>{"Order# NS1 Service Request Level Required to Compute Rate."});
  auto order = storedOrder("NS1");
  EXPECT_EQ(order->asString("SCALE_AF"), "Z1");
  EXPECT_EQ(order->asString("RTYPE_AF"), "C");
  EXPECT_EQ(edit("SCALE_AF")->text(), "Z1");
  (void)form;
}

// Filling date, time and signer sets STATUS to DL and the list to "Delivered"; clearing the time
// puts back the status the order had, PU, and posting stores PU.
TEST_F(OrderFormTest, SignOffSetsDeliveredAndClearingTheTimeRestoresTheStatus) {
  addOrder("S1", {{"STATUS", "PU"}});
  OrderForm& form = openForm();
  auto* status = static_cast<QComboBox*>(form.fieldWidget("STATUS"));
  EXPECT_EQ(status->currentText(), "Picked Up");

  typeAndLeave("SIGN_DATE", "12/13/2026", "SIGN_TIME");
  typeAndLeave("SIGN_TIME", "10:15", "SIGN_BY");
  typeAndLeave("SIGN_BY", "R SMITH", "SIGN_DATE");
  EXPECT_EQ(m_hawb->asString("STATUS"), "DL");
  EXPECT_EQ(status->currentText(), "Delivered");

  typeAndLeave("SIGN_TIME", "", "SIGN_BY");
  // The restored status is checked only after the focus has moved on once more.
  focus(form.fieldWidget("CALL_BY"));
  EXPECT_EQ(m_hawb->asString("STATUS"), "PU");
  EXPECT_EQ(status->currentText(), "Picked Up");
  form.navigator()->press(ui::NavigatorButton::kPost);
  EXPECT_EQ(storedOrder("S1")->asString("STATUS"), "PU");
}

// Each case sets the company's rate sheet and adds an order, replaces the desktop with a recorder,
// presses one button, and expects either exactly one message or exactly one opened address.
TEST_F(OrderFormTest, ButtonsCheckWhatTheyNeedAndReportWhatTheDesktopRefused) {
  QString sheet = QString::fromStdString(m_dir.file("rates.pdf"));
  {
    // A small PDF written in its own scope, so the file is closed before any button looks for it.
    QFile f(sheet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
  }
  struct Case {
    const char* name;
    Fields order;
    const char* rateSheet;
    bool desktopOpens;
    B button;
    std::optional<std::string> message;  // nullopt: the desktop got `opened`
    std::string opened;
  };
  // The expected map addresses are built by the same dispatch functions from these addresses; the
  // delivery street has an ampersand and no zip, and the recorder keeps addresses fully encoded,
  // so they are compared in that form.
  const dispatch::PostalAddress pickup{"1 Main St", "Boston", "MA", "02110"};
  const dispatch::PostalAddress delivery{"9 Elm & Oak", "Austin", "TX", ""};
  const Fields both{{"PIK_STREET", "1 Main St"}, {"PIK_CITY", "Boston"},        {"PIK_STATE", "MA"},
                    {"PIK_ZIP", "02110"},        {"DEL_STREET", "9 Elm & Oak"}, {"DEL_CITY", "Austin"},
                    {"DEL_STATE", "TX"}};
  const std::string base = "https://maps.example.com";
  const Case cases[] = {
      {"pickup map without city",
       {{"DEL_CITY", "Austin"}},
       "",
       true,
       B::kPickupMap,
       "Please Enter Pick Up City",
       ""},
      {"delivery map without city",
       {{"PIK_CITY", "Boston"}},
       "",
       true,
       B::kDeliveryMap,
       "Please Enter Deliver City",
       ""},
      {"route tests the pickup first", {}, "", true, B::kRoute, "Please Enter Pick Up City", ""},
      {"route without delivery city",
       {{"PIK_CITY", "Boston"}},
       "",
       true,
       B::kRoute,
       "Please Enter Deliver City",
       ""},
      {"pickup map", both, "", true, B::kPickupMap, std::nullopt, dispatch::mapLocationAddress(base, pickup)},
      {"route", both, "", true, B::kRoute, std::nullopt, dispatch::mapRouteAddress(base, pickup, delivery)},
      {"map refused by the desktop", both, "", false, B::kDeliveryMap, " Error Opening Link - Error # 1", ""},
      {"no rate sheet set up",
       {},
       "",
       true,
       B::kRateSheet,
       "Please setup the file in company setup screen!",
       ""},
      {"rate sheet missing",
       {},
       "gone.pdf",
       true,
       B::kRateSheet,
       "Please setup the file in company setup screen!",
       ""},
      {"rate sheet",
       {},
       "rates.pdf",
       true,
       B::kRateSheet,
       std::nullopt,
       QUrl::fromLocalFile(sheet).toString().toStdString()},
      {"rate sheet refused by the desktop",
       {},
       "rates.pdf",
       false,
       B::kRateSheet,
       " Error Opening rates.pdf - Error # 1",
       ""},
      {"MWB input without master", {}, "", true, B::kMwbInput, "Master Waybill# Cannot Be Blank!", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The company record is changed through a separate handle before the form opens: an empty
      // name, a file that is not there, and the PDF above.
      auto company = m_db->open("COMPANY");
      company->first();
      company->edit();
      company->setString("RATE_SHEET", c.rateSheet);
      company->post();
    }
    // Each case gets its own order, "B1" to "B12".
    addOrder("B" + std::to_string(++n), c.order);
    OrderForm& form = openForm();
    form.setMapsBase(base);
    // The MWB input window must not open; its only case has no master number and expects the
    // blank-master message.
    form.setOpener(B::kMwbInput, [] { ADD_FAILURE() << "opened without a master number"; });
    std::vector<std::string> opened;
    // Records each address instead of launching it and answers as the case says, so the refusal
    // messages can be produced without a desktop.
    form.setDesktopOpener([&](const QUrl& url) {
      opened.push_back(url.toString(QUrl::FullyEncoded).toStdString());
      return c.desktopOpens;
    });
    m_prompt.clear();
    form.press(c.button);
    if (c.message) {
      // ASSERT, so last() is read only when there is exactly one message.
      ASSERT_EQ(m_prompt.records().size(), 1u);
      EXPECT_EQ(m_prompt.last().text, *c.message);
    } else {
      EXPECT_TRUE(m_prompt.records().empty());
      EXPECT_EQ(opened, std::vector<std::string>{c.opened});
    }
    delete m_form.data();
  }
}

// Two cases, every option off and every option on, checking the parts the four options show, hide
// or relabel, and whether a city typed in lower case is upper-cased on leaving.
TEST_F(OrderFormTest, OptionsShowAndHideTheirParts) {
  struct Case {
    const char* name;
    bool hideProfit;
    bool pallets;
    bool login;
    bool upperCities;
  };
  const Case cases[] = {{"all off", false, false, false, false}, {"all on", true, true, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_options.hideProfit = c.hideProfit;
    m_options.pallets = c.pallets;
    m_options.loginScreen = c.login;
    m_options.upperCaseCities = c.upperCities;
    addOrder("O" + std::to_string(++n), {});
    OrderForm& form = openForm();
    EXPECT_EQ(form.fieldWidget("PROFIT")->isVisibleTo(&form), !c.hideProfit);
    EXPECT_EQ(form.button(B::kRecalculate)->isVisibleTo(&form), !c.hideProfit);
    EXPECT_EQ(form.button(B::kPallets)->isVisibleTo(&form), c.pallets);
    // With pallets the AIRLINE box is relabelled and the flight fields are hidden.
    EXPECT_EQ(form.fieldLabel("AIRLINE")->text(), c.pallets ? "# Pallets" : "Airline");
    for (const char* field : {"FLIGHTNO", "AIR_SERV", "FREIGHTNO"}) {
      EXPECT_EQ(form.fieldWidget(field)->isVisibleTo(&form), !c.pallets) << field;
    }
    EXPECT_EQ(form.fieldWidget("SAT")->isVisibleTo(&form), c.login);
    typeAndLeave("DEL_CITY", "austin", "DEL_STATE");
    // Read from the cursor, which is still in edit; the cancel that follows drops the change.
    EXPECT_EQ(m_hawb->asString("DEL_CITY"), c.upperCities ? "AUSTIN" : "austin");
    m_form->source().cancel();
    delete m_form.data();
  }
}

// The company's CO_DIMI is 166 and each order has 194. Pressing dimensions on an order without
// DIM_1 asks whether it is international: Yes sets INTERNATL, takes 166 and enables the
// International button, No keeps 194. With DIM_1 present nothing is asked; the dimensions window
// opens once in every case.
TEST_F(OrderFormTest, DimensionsOfAnOrderWithoutThemAskIfItIsInternational) {
  {
    auto company = m_db->open("COMPANY");
    company->first();
    company->edit();
    company->setInteger("CO_DIMI", 166);
    company->post();
  }
  struct Case {
    const char* name;
    Fields order;
    std::optional<ui::Button> answer;
    bool international;
    int64_t factor;
  };
  const Case cases[] = {
      {"Yes takes the international factor", {{"DIM_FACTOR", 194}}, ui::Button::kYes, true, 166},
      {"No keeps the order as it is", {{"DIM_FACTOR", 194}}, ui::Button::kNo, false, 194},
      {"dimensions already there: no question",
       {{"DIM_FACTOR", 194}, {"DIM_1", "001002003004"}},
       std::nullopt,
       false,
       194},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addOrder("D" + std::to_string(++n), c.order);
    OrderForm& form = openForm();
    int opened = 0;
    form.setOpener(B::kDimensions, [&] { ++opened; });
    m_prompt.clear();
    // An answer is queued only for the cases that ask.
    if (c.answer) m_prompt.answer(*c.answer);
    form.press(B::kDimensions);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m_prompt.records().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(m_hawb->asBool("INTERNATL"), c.international);
    EXPECT_EQ(m_hawb->asInteger("DIM_FACTOR"), c.factor);
    EXPECT_EQ(form.button(B::kInternational)->isEnabled(), c.international);
    m_form->source().cancel();
    delete m_form.data();
  }
}

// Cancel to the question leaves CUST_NUM as ACME, and the customer search is not reached.
TEST_F(OrderFormTest, ChangingTheBillToCustomerOfAnInvoicedOrderAsksFirst) {
  addOrder("V1", {{"INV_NUMC", "7001"}, {"CUST_NUM", "ACME"}});
  OrderForm& form = openForm();
  m_prompt.clear();
  m_prompt.answer(ui::Button::kCancel);
  form.press(B::kBillCustomer);  // Cancel: the customer search never opens
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"This order has been invoiced. Change Customer?"});
  EXPECT_EQ(m_hawb->asString("CUST_NUM"), "ACME");
}

// With lockInvoiced in the rating settings, the invoiced order keeps its stored INV_AMT of 80
// through opening, although its freight is 100. Pressing recalculate asks first: No leaves 80, Yes
// recalculates to 100.
TEST_F(OrderFormTest, ManualRecalculationOfAnInvoicedOrderAsksFirst) {
  struct Case {
    const char* name;
    ui::Button answer;
    double total;
  };
  const Case cases[] = {{"No keeps the invoiced charges", ui::Button::kNo, 80.0},
                        {"Yes recalculates them", ui::Button::kYes, 100.0}};
  m_recalc->setSettings(RatingSettings{.lockInvoiced = true});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string orderNum = "I" + std::to_string(++n);
    addOrder(orderNum, {{"INV_NUMC", "5001"}, {"WRATE_AF", 100.0}, {"INV_AMT", 80.0}, {"PROFIT", 1.0}});
    OrderForm& form = openForm();
    m_prompt.clear();
    m_prompt.answer(c.answer);
    form.press(B::kRecalculate);
    ASSERT_EQ(m_prompt.records().size(), 1u);
    EXPECT_EQ(m_prompt.last().text, "Recalculate this Invoiced Waybill?");
    EXPECT_DOUBLE_EQ(storedOrder(orderNum)->asFloat("INV_AMT"), c.total);
    delete m_form.data();
  }
}

// The holder changes PIK_NAME and keeps the record in edit; meanwhile Edit and F2 each say the
// order cannot be edited and leave the cursor in browse. When the holder is killed at the end of
// its scope the lock is free, Refresh reads the other desktop's name, and DEL_NAME is posted over
// it, so both changes survive.
TEST_F(OrderFormTest, AnOrderHeldByAnotherDesktopCannotBeEditedAndNothingIsLost) {
  addOrder("H1", {{"DEL_NAME", "Pier 4"}});
  m_options.autoEdit = false;
  OrderForm& form = openForm();
  {
    OrderHolder other(m_dir.path(), "H1", "FROM OTHER DESK");
    m_prompt.clear();
    form.navigator()->press(ui::NavigatorButton::kEdit);
    ASSERT_EQ(m_prompt.records().size(), 1u);
    EXPECT_EQ(m_prompt.last().text, OrderForm::kCannotEdit);
    EXPECT_FALSE(form.explicitEdit());
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
    m_prompt.clear();
    QTest::keyClick(form.fieldWidget("PIK_NAME"), Qt::Key_F2);
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{OrderForm::kCannotEdit});
  }
  // The other desktop let go: its change is there and ours goes on top.
  form.navigator()->press(ui::NavigatorButton::kRefresh);
  form.navigator()->press(ui::NavigatorButton::kEdit);
  ASSERT_TRUE(form.explicitEdit());
  EXPECT_EQ(edit("PIK_NAME")->text(), "FROM OTHER DESK");
  typeAndLeave("DEL_NAME", "Pier 5", "DEL_OTHER");
  form.navigator()->press(ui::NavigatorButton::kPost);
  auto h1 = storedOrder("H1");
  EXPECT_EQ(h1->asString("PIK_NAME"), "FROM OTHER DESK");
  EXPECT_EQ(h1->asString("DEL_NAME"), "Pier 5");
}

// The form marks the session open and takes one use of tblZipCodes; closing posts the pending
// edit, including text typed into a box not yet left, gives the table back and deletes the form.
TEST_F(OrderFormTest, ClosingPostsTheEditAndReleasesTheTables) {
  addOrder("C1", {{"WRATE_AF", 40.0}});
  OrderForm& form = openForm();
  EXPECT_TRUE(m_session.formOpen);
  EXPECT_EQ(m_data->useCount("tblZipCodes"), 1);
  typeAndLeave("PIK_NAME", "Dock 7", "PIK_OTHER");
  QLineEdit* other = edit("PIK_OTHER");
  QTest::keyClicks(other, "Door 2");  // not yet left when the form closes
  form.close();
  QApplication::processEvents();
  // The form is deleted later; processEvents does not run deferred deletes, so they are sent
  // explicitly before the QPointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(m_form.isNull());
  EXPECT_FALSE(m_session.formOpen);
  EXPECT_EQ(m_data->useCount("tblZipCodes"), 0);
  EXPECT_EQ(m_data->useCount("Hawb"), 1);  // the test's own
  auto c1 = storedOrder("C1");
  EXPECT_EQ(c1->asString("PIK_NAME"), "Dock 7");
  EXPECT_EQ(c1->asString("PIK_OTHER"), "Door 2");
  EXPECT_DOUBLE_EQ(c1->asFloat("INV_AMT"), 40.0);
}

// An order numbered _DELETE_ME counts as abandoned, and activating the form warns of it. The flag
// is shown for the current order's customer SLOW, whose record carries a remark code. orderChosen
// updates the exported and paid labels for the order current at that call.
TEST_F(OrderFormTest, BecomingActiveWarnsOfAnAbandonedOrderAndFlagsTheCustomer) {
  addRow("CUSTOMER", {{"CUST_NUM", "SLOW"}, {"REMARKCODE", "EX3P;DEADBEAT"}});
  addOrder("_DELETE_ME", {});
  addOrder("A1", {{"CUST_NUM", "SLOW"}, {"EXPORTED", true}, {"INV_AMT", 50.0}, {"INV_AMT_PD", 50.0}});
  m_prompt.clear();
  OrderForm& form = openForm();
  EXPECT_EQ(
      m_prompt.texts(),
      std::vector<std::string>{"Incomplete order found. Delete order _DELETE_ME in Waybill Audit Utility"});
  EXPECT_TRUE(form.customerFlag()->isVisibleTo(&form));

  // The search chose another order: the labels follow it.
  form.orderChosen();
  EXPECT_TRUE(form.exportedLabel()->isVisibleTo(&form));
  EXPECT_TRUE(form.paidLabel()->isVisibleTo(&form));
  // A2 is not exported and has paid 20 of 50, so both labels go once the form is told; the next
  // activation also hides the customer flag, A2 having no customer.
  addOrder("A2", {{"INV_AMT", 50.0}, {"INV_AMT_PD", 20.0}});
  form.orderChosen();
  EXPECT_FALSE(form.exportedLabel()->isVisibleTo(&form));
  EXPECT_FALSE(form.paidLabel()->isVisibleTo(&form));
  form.becameActive();
  EXPECT_FALSE(form.customerFlag()->isVisibleTo(&form));
}

// A message box owned by the form going away hands activation back to the form, which must not
// repeat the abandoned-order warning; activating another top-level window and then the form does
// repeat it.
TEST_F(OrderFormTest, ABoxOfTheFormClosingIsNoNewActivation) {
  addOrder("_DELETE_ME", {});
  addOrder("W1", {});
  OrderForm& form = openForm();
  const std::vector<std::string> warned{
      "Incomplete order found. Delete order _DELETE_ME in Waybill Audit Utility"};
  ASSERT_EQ(m_prompt.texts(), warned);

  // The warning's own box closing must not show the warning again.
  auto activate = [](QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
  };
  m_prompt.clear();
  {
    QMessageBox box(QMessageBox::Warning, "Vantrel", "Incomplete order found.", QMessageBox::Ok, &form);
    ASSERT_TRUE(activate(box));
    box.hide();
    ASSERT_TRUE(activate(form));
  }
  EXPECT_TRUE(m_prompt.texts().empty());

  // Coming back from another window is.
  QWidget other;
  ASSERT_TRUE(activate(other));
  ASSERT_TRUE(activate(form));
  EXPECT_EQ(m_prompt.texts(), warned);
}

// Leaving DEL_ZIP with 78701 looks the zip up: city and state are filled, the country is set to
// USA, and the focus jumps past them to DEL_TELE.
TEST_F(OrderFormTest, LeavingTheZipFillsTheAddressAndMovesTheFocusOn) {
  addRow("ZIPCODE", {{"ZIP", "78701"}, {"CITY", "AUSTIN"}, {"STATE", "TX"}});
  addOrder("Z1", {});
  OrderForm& form = openForm();
  typeAndLeave("DEL_NAME", "Harbor", "DEL_ZIP");  // typing put the order into edit mode
  typeAndLeave("DEL_ZIP", "78701", "DEL_STREET");
  // Events are processed once more, so any queued focus change has happened before the checks.
  QApplication::processEvents();
  EXPECT_EQ(edit("DEL_CITY")->text(), "AUSTIN");
  EXPECT_EQ(edit("DEL_STATE")->text(), "TX");
  EXPECT_EQ(edit("DEL_CTRY")->text(), "USA");
  EXPECT_EQ(QApplication::focusWidget(), form.fieldWidget("DEL_TELE"));
}

// A carrier type of TRUCK relabels FLIGHTNO as "Booking #". The form is rendered to a PNG and
// checked for layout faults on screen, then its whole scrolled page is rendered to a second PNG.
TEST_F(OrderFormTest, FormIsRenderedForReview) {
  addOrder("0000123", {{"PIK_NAME", "Acme Widgets"},
                       {"PIK_CITY", "BOSTON"},
                       {"DEL_NAME", "Harbor Freight Dock"},
                       {"DEL_CITY", "AUSTIN"},
                       {"STATUS", "PU"},
                       {"CNF_PIECES", 3},
                       {"CNF_WEIGHT", 120.0},
                       {"WRATE_AF", 85.0},
                       {"CARR_TYPE", "TRUCK"}});
  OrderForm& form = openForm();
  EXPECT_EQ(form.fieldLabel("FLIGHTNO")->text(), "Booking #");
  QString path = QString::fromStdString(m_dir.file("order_form.png"));
  ui::renderToPng(form, path);
  EXPECT_EQ(ui::layoutFaultsOnScreen(form), std::vector<std::string>{});
  EXPECT_GT(QFile(path).size(), 0);
  // The whole page, not only what the scroll area shows.
  QString page = QString::fromStdString(m_dir.file("order_form_page.png"));
  ui::renderToPng(*form.scrollArea()->widget(), page);
  EXPECT_GT(QFile(page).size(), 0);
}

}  // namespace
}  // namespace vantrel::orders
