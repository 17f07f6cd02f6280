/*
 * Exercises the new-order functions: the checks and key of a typed number, the status lookup, the
 * defaults of an appended row, the refusal of a taken number, and the abandonment with the
 * give-back of a drawn number. The fixture runs each test on a DataFolderTest folder and hands the
 * order functions the data module's Hawb cursor. The two-desktop tests fork real processes on the
 * same folder and start them together through a pipe, so the lock around the existence check and
 * the append is tested across processes rather than within one.
 */
#include "orders/new_order.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "engine/date.h"
#include "orders/order_counter.h"
#include "testing/data_folder_test.h"

namespace vantrel::orders {
namespace {

using engine::Value;
using testing::Fields;

// m_hawb is the data module's Hawb cursor on index ORDER_NUM, the same cursor every order function
// in these tests is given.
class NewOrderTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
  }

  // Reads HCOUNTER through a fresh COMPANY cursor, so the stored counter is seen apart from any
  // cursor a test or desktop used.
  int64_t counter() {
    auto c = m_db->open("COMPANY");
    c->first();
    return c->asInteger("HCOUNTER");
  }

  // The order as stored under its padded key; nullptr when there is none.
  std::unique_ptr<engine::Cursor> storedNew(const std::string& number) {
    // Pads the number as appendNewOrder stores it, so "N1" is looked up as "N1" followed by eight
    // blanks.
    return stored("HAWB", "ORDER_NUM", orderNumberKey(number));
  }

  engine::Cursor* m_hawb = nullptr;
};

TEST(NewOrderNumber, TypedNumbersAreCheckedFromTheLeftAndKeyedToTenCharacters) {
  using R = TypedNumberRefusal;
  const struct {
    const char* box;
    std::optional<R> refusal;
  } cases[] = {
      {"", R::kBlank},
      {"   ", R::kBlank},
      {"A$1", R::kDollarOrPercent},
      {"12%", R::kDollarOrPercent},
      {"A B", R::kSpaceQuoteOrAmpersand},
      {"O'BRIEN", R::kSpaceQuoteOrAmpersand},
      {"A&B", R::kSpaceQuoteOrAmpersand},
      {" 12", R::kSpaceQuoteOrAmpersand},  // the untrimmed text is examined
      {"$&", R::kDollarOrPercent},         // the first offending character decides
      {"&$", R::kSpaceQuoteOrAmpersand},
      {"AB-12/7", std::nullopt},
  };
  // The box text is printed in quotes so a failing case shows its blanks.
  for (const auto& c : cases) EXPECT_EQ(checkTypedNumber(c.box), c.refusal) << '"' << c.box << '"';

  EXPECT_STREQ(refusalText(R::kBlank), "Cannot Add a blank HAWB #. Please enter a number in the search box.");
  EXPECT_STREQ(refusalText(R::kDollarOrPercent), "Customer Number cannot have $ or %");
  EXPECT_STREQ(refusalText(R::kSpaceQuoteOrAmpersand), "Waybill Number with space, ' or & is not allowed!");

  // "  123 " is trimmed to "123" and padded with seven blanks to ten characters.
  EXPECT_EQ(orderNumberKey("  123 "), "123       ");
  EXPECT_EQ(orderNumberKey("ABCDEFGHIJKL"), "ABCDEFGHIJ");
  EXPECT_EQ(orderNumberKey("ÄBCDEFGHIJKL"), "ÄBCDEFGHIJ");  // ten characters, not ten UTF-8 bytes
}

// The type M row never counts; "delivered" and "DELIVERED" both match ignoring case, and DV, later
// in VALUE order than DL, wins; "Delivered late" is a different meaning.
TEST_F(NewOrderTest, StatusCodeIsTheLastStatusRowOfTheMeaningIgnoringCase) {
  // With no lookup rows the result is empty.
  EXPECT_EQ(statusCodeForMeaning(*m_db, kDeliveredMeaning), "");
  addRow("LOOKUP", {{"TYPE", "M"}, {"VALUE", "ZZ"}, {"MEANING", "Delivered"}});
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "DL"}, {"MEANING", "delivered"}});
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "DV"}, {"MEANING", "DELIVERED"}});
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "DZ"}, {"MEANING", "Delivered late"}});
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "OE"}, {"MEANING", "Order Entry"}});
  EXPECT_EQ(statusCodeForMeaning(*m_db, kDeliveredMeaning), "DV");
  EXPECT_EQ(statusCodeForMeaning(*m_db, kOrderEntryMeaning), "OE");
  EXPECT_EQ(statusCodeForMeaning(*m_db, "INVOICED"), "");
}

TEST_F(NewOrderTest, NewOrderGetsTheDefaults) {
  setCompany({{"DESC_PU", "PICKUP"},
              {"DESC_DEL", "DELIVERY"},
              {"DESC_MISC", "FUEL"},
              {"DESC_MIS2", "WAIT"},
              {"DESC_MIS3", "LIFTGATE"},
              {"DESC_MIS4", "INSIDE"},
              {"CO_DIM", 194}});
  // N1 has no "Order Entry" row and gets kFirstStatus; N2 finds the upper-cased "ORDER ENTRY" row;
  // N3 also shows the login-screen option writing the user name.
  const struct {
    const char* number;
    bool statusRow;
    bool loginScreen;
    const char* status;
    const char* userAdd;
  } cases[] = {
      {"N1", false, false, "01", ""},
      {"N2", true, false, "OE", ""},
      {"N3", true, true, "OE", "MARY"},
  };
  // The name is set for every case, yet only the case with loginScreen expects it in USER_ADD.
  m_data->user().name = "MARY";
  for (const auto& c : cases) {
    // The rows accumulate, so N3 sees two OE rows; the last one's VALUE is OE either way.
    if (c.statusRow) addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "OE"}, {"MEANING", "ORDER ENTRY"}});
    OrderOptions options;
    options.loginScreen = c.loginScreen;
    // The number is keyed before the call, as appendNewOrder requires.
    ASSERT_TRUE(appendNewOrder(*m_data, options, *m_hawb, orderNumberKey(c.number)));
    EXPECT_EQ(m_hawb->asString("ORDER_NUM"), c.number);
    auto order = storedNew(c.number);
    ASSERT_TRUE(order) << c.number;
    EXPECT_EQ(order->asDate("ORDER_DATE"), engine::Date::today());
    const Fields expected = {{"DESC_PU", "PICKUP"}, {"DESC_DEL", "DELIVERY"},  {"DESC_MISC", "FUEL"},
                             {"DESC_MIS2", "WAIT"}, {"DESC_MIS3", "LIFTGATE"}, {"DESC_MIS4", "INSIDE"},
                             {"DIM_FACTOR", 194},   {"STATUS", c.status}};
    for (const auto& [field, value] : expected)
      EXPECT_EQ(order->value(field), value) << c.number << " " << field;
    // An empty dimension line is stored as twelve zeros.
    for (const char* dim : {"DIM_1", "DIM_2", "DIM_3", "DIM_4", "DIM_5", "DIM_6"})
      EXPECT_EQ(order->asString(dim), "000000000000") << dim;
    for (const char* flag : {"EXPORTED", "INTERNATL", "AIR_COMPUT", "RMA", "EDI_POS"})
      EXPECT_EQ(order->value(flag), Value(false)) << c.number << " " << flag;
    EXPECT_EQ(order->asString("USER_ADD"), c.userAdd) << c.number;
  }
  // A successful append shows nothing through the prompt.
  EXPECT_TRUE(m_prompt.records().empty());
}

TEST_F(NewOrderTest, TakenNumberIsRefusedAndNothingIsAdded) {
  addRow("HAWB", {{"ORDER_NUM", "ABCDEFGHIJ"}, {"CUST_NUM", "KEEP"}});
  // Twelve characters are cut to ten before the check, so this is the same order.
  EXPECT_FALSE(appendNewOrder(*m_data, {}, *m_hawb, orderNumberKey("ABCDEFGHIJKL")));
  // Exactly one message, and the cursor back in browse, so no half-made append is left open.
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kOrderExistsText});
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(m_db->open("HAWB")->recordCount(), 1u);
  // The existing order keeps its CUST_NUM: the refused number did not overwrite it.
  EXPECT_EQ(storedNew("ABCDEFGHIJ")->asString("CUST_NUM"), "KEEP");
}

TEST_F(NewOrderTest, AbandonedOrderIsGoneAndOnlyItsOwnDrawnNumberGoesBack) {
  const struct {
    const char* name;
    int64_t drawn;        // what the New Waybill dialog drew (0: typed number)
    const char* number;   // the order's number
    int64_t othersDrawn;  // numbers other desktops drew after it
    bool inEdit;          // the customer step had put the order into edit
    int64_t counterAfter;
  } cases[] = {
      {"drawn and untouched", 124, "124", 0, false, 123},        {"drawn, in edit", 124, "124", 0, true, 123},
      {"another desktop drew since", 124, "124", 1, false, 125}, {"typed number", 0, "124", 0, false, 124},
      {"drawn number overtyped", 124, "500", 0, false, 124},
  };
  // Row "100" is the row the cursor returns to after each abandonment and the only row left at the
  // end.
  addRow("HAWB", {{"ORDER_NUM", "100"}});
  for (const auto& c : cases) {
    // The counter stands as it would just after the dialog drew `drawn`; typed-number cases start
    // it at 124. Trace: drawn 124, untouched, give-back sets it to 123; one draw by another
    // desktop makes it 125, which no longer equals 124, so it stays 125.
    setCompany({{"HCOUNTER", c.drawn ? c.drawn : 124}});
    OrderSession session;
    session.drawnNumber = c.drawn;
    ASSERT_TRUE(appendNewOrder(*m_data, {}, *m_hawb, orderNumberKey(c.number)));
    // Each draw uses its own COMPANY cursor, as another desktop would.
    for (int64_t i = 0; i < c.othersDrawn; ++i) {
      auto company = m_db->open("COMPANY");
      OrderCounter(*company).draw();
    }
    // The order is left in an unposted edit, which abandonment must still remove.
    if (c.inEdit) {
      m_hawb->edit();
      m_hawb->setString("CUST_NUM", "ACME");
    }
    // Cleared so only the abandonment's message is compared.
    m_prompt.clear();
    abandonNewOrder(*m_data, *m_hawb, session);
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kOrderCancelledText}) << c.name;
    EXPECT_EQ(counter(), c.counterAfter) << c.name;
    EXPECT_EQ(session.drawnNumber, 0) << c.name;
    EXPECT_FALSE(storedNew(c.number)) << c.name;
    EXPECT_FALSE(storedNew(kAbandonedOrderNumber)) << c.name;
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse) << c.name;
    EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "100") << c.name;
  }
  // The rows are deleted, not left behind under any number.
  EXPECT_EQ(m_db->open("HAWB")->recordCount(), 1u);
}

// Two desktops: real processes on one data folder, started together.
class TwoDesktopsTest : public NewOrderTest {
 protected:
  // Each desktop creates 150 orders, enough for the two processes to overlap.
  static constexpr int kOrdersEach = 150;

  // Runs `work` in two child processes that start at the same moment; each
  // writes one line per order number it created. Returns every line of both.
  std::vector<std::string> runTwoDesktops(const std::function<void(db::DataModule&, std::ostream&)>& work) {
    // The pipe is a start gate: each child blocks in read until the parent closes the write end,
    // and then both get end of file at once.
    int go[2];
    EXPECT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int desktop = 0; desktop < 2; ++desktop) {
      pid_t pid = ::fork();
      // The child closes its own copy of the write end; otherwise its read would never see end of
      // file.
      if (pid == 0) {
        ::close(go[1]);
        char c;
        // A byte or a read error means the gate did not work as a gate, so the child exits with 4.
        if (::read(go[0], &c, 1) != 0) ::_exit(4);
        int status = 0;
        try {
          // Each child opens its own Database, prompt and DataModule on the folder, so the two
          // desktops share only the files and their locks.
          engine::Database db(m_dir.path());
          ui::ScriptedPrompt prompt;
          db::DataModule data(db, prompt);
          std::ostringstream created;
          work(data, created);
          // Files are named by the child's pid so the parent, which knows each pid from fork, can
          // find them.
          testing::writeFile(m_dir.file("created-" + std::to_string(::getpid())), created.str());
        } catch (const std::exception& e) {
          testing::writeFile(m_dir.file("failed-" + std::to_string(::getpid())), e.what());
          status = 3;
        }
        ::_exit(status);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // both children see the end of the pipe at once
    std::vector<std::string> lines;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // On failure the message shows the exception text the child wrote.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << testing::readFile(m_dir.file("failed-" + std::to_string(pid)));
      std::istringstream in(testing::readFile(m_dir.file("created-" + std::to_string(pid))));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(TwoDesktopsTest, OrdersAddedFromTheCounterAtTheSameTimeNeverShareANumber) {
  std::vector<std::string> created = runTwoDesktops([](db::DataModule& data, std::ostream& out) {
    engine::Cursor& hawb = data.acquire("Hawb", "ORDER_NUM");
    engine::Cursor& company = data.acquire("Company");
    for (int i = 0; i < kOrdersEach; ++i) {
      // Each number is drawn first and then appended; a draw of 17 is keyed to "17" and eight
      // blanks.
      const std::string number = std::to_string(OrderCounter(company).draw());
      // Only orders that were actually appended are reported.
      if (appendNewOrder(data, {}, hawb, orderNumberKey(number))) out << number << "\n";
    }
  });
  std::set<std::string> distinct(created.begin(), created.end());
  // All 300 appends succeeded, so no drawn number had already been taken by the other desktop.
  EXPECT_EQ(created.size(), 2u * kOrdersEach);
  EXPECT_EQ(distinct.size(), created.size());
  // One increment per draw across both desktops.
  EXPECT_EQ(counter(), 2 * kOrdersEach);
  EXPECT_EQ(m_db->open("HAWB")->recordCount(), 2u * kOrdersEach);
}

TEST_F(TwoDesktopsTest, SameNumberTypedOnTwoDesktopsIsCreatedExactlyOnce) {
  std::vector<std::string> created = runTwoDesktops([](db::DataModule& data, std::ostream& out) {
    engine::Cursor& hawb = data.acquire("Hawb", "ORDER_NUM");
    for (int i = 0; i < kOrdersEach; ++i) {
      // Both desktops type the same T0 to T149, so every number is contested.
      const std::string number = "T" + std::to_string(i);
      if (appendNewOrder(data, {}, hawb, orderNumberKey(number))) out << number << "\n";
    }
  });
  std::map<std::string, int> times;
  for (const std::string& n : created) ++times[n];
  // Each of the 150 numbers was created by one desktop or the other.
  EXPECT_EQ(times.size(), static_cast<size_t>(kOrdersEach));
  for (const auto& [number, count] : times) EXPECT_EQ(count, 1) << number << " created by both desktops";
  // The table holds exactly 150 rows, so no second copy slipped in between a check and an append.
  EXPECT_EQ(m_db->open("HAWB")->recordCount(), static_cast<uint64_t>(kOrdersEach));
}

}  // namespace
}  // namespace vantrel::orders
