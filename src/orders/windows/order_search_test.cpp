/*
 * Drives the order search window, the text search window, the new waybill dialog and the customer
 * step over a real data folder holding four orders and a company counter of 124. RecordingHost
 * stands in for the order form and records, in order, what the search tells it. A search choice or
 * an Add moves the shared Hawb cursor and fills session fields such as chosenOrder, focusOrderDate
 * and drawnNumber, which the checks read back together with HCOUNTER on the COMPANY record.
 * CustomerStepTest starts from the state an Add leaves, with order 125 appended, and checks that
 * the step either abandons that order and gives its number back or fills it in.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "engine/date.h"
#include "orders/new_order.h"
#include "orders/order_counter.h"
#include "orders/windows/customer_step.h"
#include "orders/windows/new_waybill_dialog.h"
#include "orders/windows/order_context.h"
#include "orders/windows/order_form_host.h"
#include "orders/windows/order_search_window.h"
#include "orders/windows/text_search_window.h"
#include "testing/data_folder_test.h"
#include "ui/data_grid.h"
#include "ui/layout_check.h"
#include "ui/scripted_prompt.h"
#include "ui/search_box.h"
#include "ui/snapshot.h"

namespace vantrel::orders {
namespace {

using engine::Value;
using testing::Fields;

// Shows, activates and waits for a window; returns whether it became active.
bool showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// The order form's side as the search sees it: what it was told, in order.
class RecordingHost : public OrderFormHost {
 public:
  explicit RecordingHost(OrderSession& session) : m_session(session) {}
  // Sets formOpen as the real form would, so later calls see the form as open.
  void showOrderForm() override {
    calls.push_back("show");
    m_session.formOpen = true;
  }
  void orderChosen() override { calls.push_back("chosen"); }
  void orderAdded() override { calls.push_back("added"); }
  std::vector<std::string> calls;

 private:
  OrderSession& m_session;
};

// The folder holds 1001 and 1003 for ACME at NYC on 12/13/2026, 1002 for BETA at LAX on 12/01/2026
// and 2001 for CRUX at LAX on 11/30/2026; the counter is 124, so the next drawn number is 125.
class OrderSearchTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    m_recalc = std::make_unique<ProfitRecalc>(*m_data, RatingSettings{});
    m_context = std::make_unique<OrderContext>(OrderContext{*m_data, {}, m_session, *m_recalc});
    // The caller keeps the order in use open, as the order form or the Orders entry does.
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
    // Add is allowed unless a test turns it off.
    m_session.addAllowed = true;
    addOrder("1001", "12/13/2026", {{"CUST_NUM", "ACME"}, {"SAT", "NYC"}, {"PIK_NAME", "O'HARE CARGO"}});
    addOrder("1002", "12/01/2026", {{"CUST_NUM", "BETA"}, {"SAT", "LAX"}, {"DEL_NAME", "ZENITH"}});
    addOrder("1003", "12/13/2026", {{"CUST_NUM", "ACME"}, {"SAT", "NYC"}, {"DEL_NAME", "ALPHA"}});
    addOrder("2001", "11/30/2026",
             {{"CUST_NUM", "CRUX"}, {"SAT", "LAX"}, {"PO_NUM", "PO-77"}, {"DEL_NAME", "ALL CARGO"}});
    setCounter(124);
  }

  // After the folder is torn down, every answer a test queued on the scripted prompt must have
  // been used up.
  void TearDown() override {
    DataFolderTest::TearDown();
    EXPECT_EQ(m_prompt.answersLeft(), 0u);
  }

  // Fields is taken by value so the number and date go into this copy only; the date must be a
  // valid mm/dd/yyyy, as the optional is dereferenced.
  void addOrder(const std::string& number, const char* date, Fields fields) {
    fields.emplace_back("ORDER_NUM", number);
    fields.emplace_back("ORDER_DATE", *engine::Date::fromMdy(date));
    addRow("HAWB", fields);
  }

  // HCOUNTER on the first COMPANY record is the counter order numbers are drawn from.
  void setCounter(int64_t value) {
    auto c = m_db->open("COMPANY");
    c->first();
    c->edit();
    c->setInteger("HCOUNTER", value);
    c->post();
  }

  int64_t counter() {
    auto c = m_db->open("COMPANY");
    c->first();
    return c->asInteger("HCOUNTER");
  }

  // Looks the number up through a fresh handle after padding it with orderNumberKey; stored keys
  // are ten characters long, as "1003      " below shows.
  bool orderExists(const std::string& number) {
    auto c = m_db->open("HAWB");
    c->setIndex("ORDER_NUM");
    return c->findKey({Value(orderNumberKey(number))});
  }

  uint64_t orderCount() { return m_db->open("HAWB")->recordCount(); }

  // The orders the grid shows, top to bottom, read from its model.
  static std::vector<std::string> gridOrders(OrderSearchWindow& window) {
    std::vector<std::string> numbers;
    ui::GridModel& model = window.grid()->model();
    for (int row = 0; row < model.rowCount(); ++row)
      numbers.push_back(model.data(model.index(row, 0)).toString().trimmed().toStdString());
    return numbers;
  }

  std::unique_ptr<ProfitRecalc> m_recalc;
  OrderSession m_session;
  std::unique_ptr<OrderContext> m_context;
  engine::Cursor* m_hawb = nullptr;
};

// formKind 'T' with Add not allowed gives a picker: its own title and label, no Add or parts
// button, and add() does nothing, leaving four orders. The ordinary window shows both buttons, the
// parts one disabled, opens at a fixed geometry sorted by order number on 1001, and has sixteen
// columns.
TEST_F(OrderSearchTest, WindowShowsItsControlsByTheCallersFlagsAndRendersForReview) {
  m_context->options.formKind = 'T';
  m_session.addAllowed = false;
  {
    OrderSearchWindow picker(*m_context, nullptr);
    EXPECT_EQ(picker.windowTitle(), "Select an order");
    EXPECT_TRUE(picker.addButton()->isHidden());
    EXPECT_TRUE(picker.partsButton()->isHidden());
    EXPECT_EQ(picker.searchLabel()->text(), "Type Waybill # to Find");
    picker.add();  // no Add for a picker, even when called
    EXPECT_EQ(orderCount(), 4u);
  }
  m_context->options.formKind = ' ';
  m_session.addAllowed = true;
  OrderSearchWindow window(*m_context, nullptr);
  EXPECT_FALSE(window.addButton()->isHidden());
  EXPECT_FALSE(window.partsButton()->isHidden());
  EXPECT_FALSE(window.partsButton()->isEnabled());
  EXPECT_EQ(window.searchLabel()->text(), "Type Order # to Find (or press Add Button)");
  EXPECT_EQ(window.geometry(), QRect(25, 110, 900, 400));
  EXPECT_EQ(window.sortList()->currentText(), "Order Number");
  EXPECT_EQ(window.browseCursor().asString("ORDER_NUM"), "1001");
  std::vector<std::string> headers;
  for (int c = 0; c < window.grid()->model().columnCount(); ++c)
    headers.push_back(window.grid()->model().headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(headers, (std::vector<std::string>{"Order #", "Order Date", "Customer", "Master WB#", "Origin",
                                               "Pickup From", "Dest", "Deliver To", "PO #", "Invoice Date",
                                               "Invoice #", "Amount", "Sales Rep", "Del. Reference",
                                               "Carrier", "Status"}));
  const QString png = QString::fromStdString(m_dir.file("order_search.png"));
  ui::renderToPng(window, png);
  EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});
  EXPECT_FALSE(ui::renderWidget(window).isNull());
}

// For each of the nine sort orders, setOrder switches the index, empties the search box, and makes
// the matching column current and scrolled into view.
TEST_F(OrderSearchTest, SortOrdersSetTheirTagAndDatesAreSearchedOnlyWhenComplete) {
  OrderSearchWindow window(*m_context, nullptr);
  ASSERT_TRUE(showActive(window));
  const char* tags[] = {"ORDER_NUM", "AIR_AWBNUM", "CUST_NUM",   "DEL_NAME", "CCN",
                        "INV_NUMC",  "STATUS",     "ORDER_DATE", "INV_DATE"};
  ASSERT_EQ(window.sortList()->count(), 9);
  for (int i = 0; i < 9; ++i) {
    // Text goes in first so that the emptying can be seen.
    window.searchBox()->setText("X");
    window.setOrder(i);
    EXPECT_EQ(window.browseCursor().index(), tags[i]) << i;
    EXPECT_TRUE(window.searchBox()->text().isEmpty()) << i;
    // The column searched is the current one and in view, however far right it lies.
    QTableView& view = window.grid()->view();
    const QModelIndex current = view.currentIndex();
    EXPECT_EQ(window.grid()->model().columns()[static_cast<size_t>(current.column())].field, tags[i]) << i;
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(current))) << i;
  }

  // Typing searches the current index by key: under ORDER_NUM "2" finds 2001 and "9", past every
  // key, lands on the last. Under ORDER_DATE only a complete date moves the cursor, and 2001, the
  // earliest date, is first in that order.
  const struct {
    int order;
    const char* typed;
    const char* expected;  // the order current after typing
  } cases[] = {
      {0, "100", "1001"},        {0, "2", "2001"}, {0, "9", "2001"},  // past the last key: the last order
      {3, "z", "1002"},                                               // upper-cased as typed: "ZENITH"
      {7, "12/1", "2001"},        // part of a date: stays on the first order
      {7, "9/30", "2001"},        // (as a key it would lie past every date)
      {7, "12/13/2026", "1001"},  // a full date: the first order of that date
      {7, "12/02/2026", "1001"},  // no order that day: the next date
  };
  for (const auto& c : cases) {
    window.setOrder(c.order);
    QTest::keyClicks(window.searchBox(), c.typed);
    EXPECT_EQ(window.browseCursor().asString("ORDER_NUM"), c.expected) << c.typed;
  }
  // Taking a character off a full date leaves the cursor where the date put it; emptying goes to the first.
  window.setOrder(7);
  QTest::keyClicks(window.searchBox(), "12/01/2026");
  EXPECT_EQ(window.browseCursor().asString("ORDER_NUM"), "1002");
  // Taking one character off leaves a partial date, which does not move the cursor off 1002.
  QTest::keyClick(window.searchBox(), Qt::Key_Backspace);
  EXPECT_EQ(window.browseCursor().asString("ORDER_NUM"), "1002");
  // Escape empties the box, and an empty box goes to the first order by date, 2001.
  QTest::keyClick(window.searchBox(), Qt::Key_Escape);
  EXPECT_TRUE(window.searchBox()->text().isEmpty());
  EXPECT_EQ(window.browseCursor().asString("ORDER_NUM"), "2001");
}

// Levels 3 and 0 with an office see only that office's orders; level 3 without an office and level
// 5 with one see all four. The text search is built with the window's office filter and finds the
// same orders as the grid.
TEST_F(OrderSearchTest, SatelliteOfficeUsersSeeOnlyTheirOfficeInTheGridAndTheTextSearch) {
  const struct {
    int level;
    const char* office;
    std::vector<std::string> grid;
    std::vector<std::string> textFound;  // searching "A", found in every order's names
  } cases[] = {
      {3, "NYC", {"1001", "1003"}, {"1001", "1003"}},
      {0, "LAX", {"1002", "2001"}, {"1002", "2001"}},
      {3, "", {"1001", "1002", "1003", "2001"}, {"1001", "1002", "1003", "2001"}},
      {5, "NYC", {"1001", "1002", "1003", "2001"}, {"1001", "1002", "1003", "2001"}},
  };
  // Held open here so the filter can be looked at after each window is gone.
  engine::Cursor& hawbSrch = m_data->acquire("HawbSrch");
  for (const auto& c : cases) {
    m_data->user().level = c.level;
    m_data->user().satelliteOffice = c.office;
    {
      OrderSearchWindow window(*m_context, nullptr);
      // A page of 10 holds all four orders.
      window.grid()->model().setPageSize(10);
      EXPECT_EQ(gridOrders(window), c.grid) << c.level << c.office;
      TextSearchWindow text(*m_data, window.officeFilter());
      text.searchBox()->setText("a");
      text.search();
      std::vector<std::string> found;
      for (text.rows()->first(); !text.rows()->eof(); text.rows()->next())
        found.push_back(text.rows()->asString("ORDER_NUM"));
      // Sorted, since the text search's own order is not part of the check.
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, c.textFound) << c.level << c.office;
    }
    EXPECT_EQ(hawbSrch.filter(), "") << "the office filter goes with the window";
  }
  m_data->release("HawbSrch");
}

// Empty text gives a message and no rows. Searching ignores case, takes quotes and percent signs
// literally, and does not look at the order number itself.
TEST_F(OrderSearchTest, TextSearchFindsQuotesAndLowerCaseButNotTheOrderNumber) {
  TextSearchWindow window(*m_data, "");
  window.search();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"Please enter the text to search!"});
  EXPECT_EQ(window.rows(), nullptr);
  const struct {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"o'hare", {"1001"}},  // a quote is searched for, lower case finds upper case
      {"po-77", {"2001"}},
      {"1003", {}},  // the order number itself is not searched
      {"100%", {}},  // a percent sign means itself
  };
  for (const auto& c : cases) {
    window.searchBox()->setText(c.text);
    window.search();
    ASSERT_NE(window.rows(), nullptr) << c.text;
    std::vector<std::string> found;
    for (window.rows()->first(); !window.rows()->eof(); window.rows()->next())
      found.push_back(window.rows()->asString("ORDER_NUM"));
    EXPECT_EQ(found, c.found) << c.text;
  }
  window.select();  // nothing found: the window stays open without a choice
  EXPECT_FALSE(window.chosen());
  window.searchBox()->setText("zenith");
  window.search();
  window.select();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  // The chosen key keeps its padding: "1002      ".
  EXPECT_EQ(window.chosen(), std::optional<std::string>("1002      "));
}

// Select moves the shared Hawb cursor to the found order, records its padded key, asks for the
// order date to take focus and clears openFormOnChoice. The host is told to show the form only
// when asked, and then of the choice; an already open form hears only of the choice.
TEST_F(OrderSearchTest, SelectMovesTheOrderInUseAndTellsTheForm) {
  const struct {
    bool openFormOnChoice;
    bool formOpen;
    std::vector<std::string> calls;
  } cases[] = {
      {false, false, {}},
      {true, false, {"show", "chosen"}},
      {false, true, {"chosen"}},
  };
  for (const auto& c : cases) {
    // A fresh session per case, since select changes it; the host keeps a reference to this same
    // object, so assigning it is enough.
    m_session = OrderSession{};
    m_session.openFormOnChoice = c.openFormOnChoice;
    m_session.formOpen = c.formOpen;
    RecordingHost host(m_session);
    OrderSearchWindow window(*m_context, &host);
    // The cursor starts on 1001 so that the move to 1003 shows.
    m_hawb->first();
    QTest::keyClicks(window.searchBox(), "1003");
    window.select();
    EXPECT_EQ(window.result(), static_cast<int>(OrderSearchResult::kOk));
    EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "1003");
    EXPECT_EQ(m_session.chosenOrder, "1003      ");
    EXPECT_TRUE(m_session.focusOrderDate);
    EXPECT_FALSE(m_session.openFormOnChoice);
    EXPECT_EQ(host.calls, c.calls) << c.openFormOnChoice << c.formOpen;
  }
  // Cancel returns kCancel and also clears the request to open the form.
  m_session = OrderSession{};
  m_session.openFormOnChoice = true;
  OrderSearchWindow window(*m_context, nullptr);
  window.reject();
  EXPECT_EQ(window.result(), static_cast<int>(OrderSearchResult::kCancel));
  EXPECT_FALSE(m_session.openFormOnChoice);
}

// A key chosen in the text search switches back to the order-number index, from DEL_NAME here, and
// selects it; no choice selects what the search box found, 1002.
TEST_F(OrderSearchTest, TextSearchEndSelectsTheChosenOrderOrTheCurrentOne) {
  OrderSearchWindow chosen(*m_context, nullptr);
  chosen.setOrder(3);
  chosen.textSearchEnded(std::string("2001      "));
  EXPECT_EQ(chosen.browseCursor().index(), "ORDER_NUM");
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "2001");
  EXPECT_EQ(chosen.result(), static_cast<int>(OrderSearchResult::kOk));

  OrderSearchWindow cancelled(*m_context, nullptr);
  QTest::keyClicks(cancelled.searchBox(), "1002");
  cancelled.textSearchEnded(std::nullopt);
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "1002");
  EXPECT_EQ(m_session.chosenOrder, "1002      ");
  EXPECT_EQ(cancelled.result(), static_cast<int>(OrderSearchResult::kOk));
}

TEST_F(OrderSearchTest, TextSearchButtonRunsTheWindowAndSelectsWhatWasChosen) {
  OrderSearchWindow window(*m_context, nullptr);
  ASSERT_TRUE(showActive(window));
  // The text search runs modally, so it is driven from a timer that fires inside its event loop;
  // if something else is modal, the test fails and closes that window so the loop ends instead of
  // hanging.
  QTimer::singleShot(0, [this] {
    auto* text = qobject_cast<TextSearchWindow*>(QApplication::activeModalWidget());
    if (!text) {
      ADD_FAILURE() << "the text search is not the modal window";
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    text->searchBox()->setText("alpha");
    text->search();
    text->select();
  });
  window.textSearch();
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "1003");
  EXPECT_EQ(window.result(), static_cast<int>(OrderSearchResult::kOk));
}

// Each bad number is refused with its own message and the window stays open with result 0;
// afterwards the folder still has four orders and the counter is still 124.
TEST_F(OrderSearchTest, AddRefusesBadAndTakenNumbersAndAddsNothing) {
  const struct {
    bool counter;
    const char* typed;
    const char* message;
  } cases[] = {
      {false, "", kBlankOrderNumberText},
      {false, "AB$1", kDollarPercentText},
      {false, "50%", kDollarPercentText},
      {false, "A B", kSpaceQuoteAmpersandText},
      {false, "O'B", kSpaceQuoteAmpersandText},
      {false, "A&B", kSpaceQuoteAmpersandText},
      {false, "1001", kOrderExistsText},
      {true, "1002", kOrderExistsText},  // a typed number is used even with the counter on
  };
  for (const auto& c : cases) {
    m_context->options.hawbCounter = c.counter;
    OrderSearchWindow window(*m_context, nullptr);
    window.searchBox()->setText(c.typed);
    m_prompt.clear();
    window.add();
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{c.message}) << c.typed;
    EXPECT_EQ(window.result(), 0) << c.typed;
  }
  EXPECT_EQ(orderCount(), 4u);
  EXPECT_EQ(counter(), 124);
}

// A typed number longer than ten characters is cut: "NEW-ORDER-12" becomes "NEW-ORDER-". The
// counter is not used, so nothing is drawn, and the host hears "added" before "show".
TEST_F(OrderSearchTest, AddWithATypedNumberCutsItAndTellsTheForm) {
  m_session.formOpen = true;
  RecordingHost host(m_session);
  OrderSearchWindow window(*m_context, &host);
  window.searchBox()->setText("NEW-ORDER-12");
  window.add();
  EXPECT_EQ(window.result(), static_cast<int>(OrderSearchResult::kYes));
  EXPECT_TRUE(orderExists("NEW-ORDER-"));
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "NEW-ORDER-");
  EXPECT_EQ(m_session.chosenOrder, "NEW-ORDER-");
  EXPECT_EQ(m_session.drawnNumber, 0);
  EXPECT_TRUE(m_session.focusOrderDate);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"added", "show"}));
  EXPECT_EQ(counter(), 124);
}

// The number asker stands in for running the dialog, whose prepare draws the next number and
// records it in the session. Worked through: OK draws 125 from 124 and adds the order; Cancel
// draws 126 and gives it back, leaving 125; when another desktop draws 127 meanwhile, nothing is
// given back and the counter stays 127.
TEST_F(OrderSearchTest, AddFromTheCounterDrawsAndCancelGivesTheNumberBackUnlessSomeoneDrewSince) {
  m_context->options.hawbCounter = true;
  struct Case {
    const char* name;
    bool ok;
    bool otherDesktopDraws;
    int64_t counterAfter;
    bool added;
  } cases[] = {
      {"OK", true, false, 125, true},
      {"Cancel", false, false, 125, false},  // counter was 125 after the first case
      {"Cancel after another draw", false, true, 127, false},
  };
  // Back to 124 so the first draw is 125.
  setCounter(124);
  for (const Case& c : cases) {
    const int64_t before = counter();
    const uint64_t rows = orderCount();
    OrderSearchWindow window(*m_context, nullptr);
    std::string proposal;
    window.setNumberAsker([&]() -> std::optional<std::string> {
      NewWaybillDialog dialog(*m_context, {}, &window);
      EXPECT_TRUE(dialog.prepare());
      proposal = dialog.numberBox()->text().toStdString();
      EXPECT_EQ(m_session.drawnNumber, before + 1);
      // A draw through a separate COMPANY handle plays the other desktop.
      if (c.otherDesktopDraws) {
        auto company = m_db->open("COMPANY");
        OrderCounter(*company).draw();
      }
      if (!c.ok) {
        dialog.reject();
        return std::nullopt;
      }
      dialog.accept();
      return dialog.orderNumber();
    });
    window.add();
    EXPECT_EQ(proposal, std::to_string(before + 1)) << c.name;
    EXPECT_EQ(counter(), c.counterAfter) << c.name;
    EXPECT_EQ(orderExists(proposal), c.added) << c.name;
    EXPECT_EQ(orderCount(), rows + (c.added ? 1 : 0)) << c.name;
    // A kept order leaves its drawn number in the session; a cancelled one clears it.
    EXPECT_EQ(m_session.drawnNumber, c.added ? before + 1 : 0) << c.name;
    EXPECT_EQ(window.result(), c.added ? static_cast<int>(OrderSearchResult::kYes) : 0) << c.name;
  }
}

// Prepare draws 125 in every case. Accepting 125 keeps it; a whole number such as 300 moves the
// counter to it and clears the drawn number; "A300" is not whole, so the counter stays at the
// drawn 125. When the counter moved to 126 meanwhile, keeping the proposal leaves 126.
TEST_F(OrderSearchTest, NewWaybillDialogOkFollowsAWholeNumberAndTheMasterWaybillLabelTouchesNothing) {
  m_context->options.hawbCounter = true;
  const struct {
    const char* typed;    // over the proposal 125
    bool otherDeskDraws;  // another desktop draws 126 while the dialog is open
    int64_t counterAfter;
    int64_t drawnAfter;
  } cases[] = {
      {"125", false, 125, 125},
      {"300", false, 300, 0},
      {"A300", false, 125, 0},  // not a whole number: the counter stays as drawn
      {"125", true, 126, 125},  // the proposal kept: the other desktop's draw stands
  };
  for (const auto& c : cases) {
    setCounter(124);
    NewWaybillDialog dialog(*m_context, {});
    ASSERT_TRUE(dialog.prepare());
    if (c.otherDeskDraws) setCounter(126);
    EXPECT_EQ(dialog.label()->text(), "Enter New Waybill Number");
    dialog.numberBox()->setText(c.typed);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
    EXPECT_EQ(counter(), c.counterAfter) << c.typed;
    EXPECT_EQ(m_session.drawnNumber, c.drawnAfter) << c.typed;
  }

  // A number with a space is refused and the dialog stays open; rejecting then gives 125 back,
  // leaving 124.
  setCounter(124);
  NewWaybillDialog refused(*m_context, {});
  ASSERT_TRUE(refused.prepare());
  refused.numberBox()->setText("12 5");
  m_prompt.clear();
  refused.accept();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kSpaceQuoteAmpersandText});
  EXPECT_NE(refused.result(), QDialog::Accepted);
  refused.reject();
  EXPECT_EQ(counter(), 124);

  // With dispatch open the proposal carries the DPCH prefix and the result is padded to ten
  // characters; the draw of 125 stands.
  m_session.drawnNumber = 0;
  NewWaybillDialog::Setup dispatch;
  dispatch.dispatchOpen = true;
  NewWaybillDialog fromDispatch(*m_context, dispatch);
  ASSERT_TRUE(fromDispatch.prepare());
  EXPECT_EQ(fromDispatch.numberBox()->text(), "DPCH125");
  fromDispatch.accept();
  EXPECT_EQ(fromDispatch.orderNumber(), "DPCH125   ");
  EXPECT_EQ(counter(), 125);

  // Neither of these setups proposes a number, draws, or touches drawnNumber, whether accepted or
  // cancelled; the typed text is returned as it is.
  for (NewWaybillDialog::Setup quiet :
       {NewWaybillDialog::Setup{true, false, false}, NewWaybillDialog::Setup{false, false, true}}) {
    m_session.drawnNumber = 77;
    NewWaybillDialog dialog(*m_context, quiet);
    ASSERT_TRUE(dialog.prepare());
    EXPECT_TRUE(dialog.numberBox()->text().isEmpty());
    if (quiet.masterWaybill) {
      EXPECT_EQ(dialog.label()->text(), "Enter New Master Waybill Number");
    }
    dialog.numberBox()->setText("999");
    dialog.accept();
    EXPECT_EQ(dialog.text(), "999");
    NewWaybillDialog cancelled(*m_context, quiet);
    ASSERT_TRUE(cancelled.prepare());
    cancelled.reject();
    EXPECT_EQ(counter(), 125);
    EXPECT_EQ(m_session.drawnNumber, 77);
  }
}

// Starts where an Add leaves off: counter 125 with 125 recorded as drawn, order 125 appended and
// chosen, and the customer ACME on file. The cursor is then moved away, so the step has to find
// the order by the chosen key.
class CustomerStepTest : public OrderSearchTest {
 protected:
  void SetUp() override {
    OrderSearchTest::SetUp();
    addRow("CUSTOMER", {{"CUST_NUM", "ACME"},
                        {"NAME", "ACME FREIGHT"},
                        {"CITY_ST", "CHICAGO"},
                        {"BILL_NAME", "ACME BILLING"},
                        {"CODE", "JD"},
                        {"SAT", "NYC"}});
    setCounter(124);
    m_session.drawnNumber = 125;
    setCounter(125);
    ASSERT_TRUE(appendNewOrder(*m_data, {}, *m_hawb, orderNumberKey("125")));
    m_session.chosenOrder = orderNumberKey("125");
    m_hawb->first();  // something moved the order in use since Add
  }

  // Scripted hooks: the customer search returns the given outcome, completing a new customer
  // records its key, and the type question returns the given answer, nullopt standing for Cancel.
  CustomerStepHooks hooks(parties::SearchOutcome outcome, std::optional<parties::CustomerTypeAnswer> answer) {
    CustomerStepHooks h;
    h.searchCustomer = [outcome] { return outcome; };
    h.completeNewCustomer = [this](const std::string& key) { completed.push_back(key); };
    h.askCustomerType = [answer] { return answer; };
    return h;
  }

  std::vector<std::string> completed;
};

// Cancel in the search or at the type question tells the user, deletes order 125 rather than
// renaming it, gives the number back, 125 to 124, and clears drawnNumber.
TEST_F(CustomerStepTest, CancelInTheSearchOrTheQuestionAbandonsTheOrderAndGivesTheNumberBack) {
  const struct {
    const char* name;
    parties::SearchOutcome outcome;
  } cases[] = {
      {"search cancelled", {parties::SearchResult::kCancel, ""}},
      {"question cancelled", {parties::SearchResult::kOk, "ACME    "}},
  };
  for (const auto& c : cases) {
    // The first case deletes the order, so the second appends it again with the counter and drawn
    // number restored.
    if (!orderExists("125")) {
      m_session.drawnNumber = 125;
      setCounter(125);
      ASSERT_TRUE(appendNewOrder(*m_data, {}, *m_hawb, orderNumberKey("125")));
    }
    m_prompt.clear();
    EXPECT_EQ(runCustomerStep(*m_context, hooks(c.outcome, std::nullopt)), CustomerStepResult::kAbandoned)
        << c.name;
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kOrderCancelledText}) << c.name;
    EXPECT_FALSE(orderExists("125")) << c.name;
    EXPECT_FALSE(orderExists(kAbandonedOrderNumber)) << c.name;
    EXPECT_EQ(counter(), 124) << c.name;
    EXPECT_EQ(m_session.drawnNumber, 0) << c.name;
  }
  EXPECT_TRUE(completed.empty());
}

// OK with an existing customer fills it in as pickup; Yes marks a new customer, which is completed
// first and used here as delivery. Either way the billing name and CODE, as CCN, are copied, the
// order stays in edit and the drawn number is cleared.
TEST_F(CustomerStepTest, ChosenOrNewCustomerIsCopiedIntoTheOrderLeftInEdit) {
  const struct {
    parties::SearchOutcome outcome;
    parties::CustomerRole role;
    const char* pikName;
    const char* delName;
    std::vector<std::string> completed;
  } cases[] = {
      {{parties::SearchResult::kOk, "ACME    "}, parties::CustomerRole::kPickup, "ACME FREIGHT", "", {}},
      {{parties::SearchResult::kYes, "ACME    "},
       parties::CustomerRole::kDelivery,
       "",
       "ACME FREIGHT",
       {"ACME    "}},
  };
  for (const auto& c : cases) {
    completed.clear();
    parties::CustomerTypeAnswer answer;
    answer.role = c.role;
    m_session.drawnNumber = 125;
    EXPECT_EQ(runCustomerStep(*m_context, hooks(c.outcome, answer)), CustomerStepResult::kCompleted);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kEdit);
    EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "125");
    EXPECT_EQ(m_hawb->asString("CUST_NUM"), "ACME");
    EXPECT_EQ(m_hawb->asString("PIK_NAME"), c.pikName);
    EXPECT_EQ(m_hawb->asString("DEL_NAME"), c.delName);
    EXPECT_EQ(m_hawb->asString("BILL_NAME"), "ACME BILLING");
    EXPECT_EQ(m_hawb->asString("CCN"), "JD");
    EXPECT_EQ(m_session.drawnNumber, 0);
    // Cancelling the edit leaves order 125 as it was for the next case.
    m_hawb->cancel();
  }
  // The drawn number is kept, so the counter stays at 125.
  EXPECT_EQ(counter(), 125);
  EXPECT_TRUE(m_prompt.records().empty());
}

}  // namespace
}  // namespace vantrel::orders
