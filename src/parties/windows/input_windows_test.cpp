/*
 * Drives the Customer Input, Customer Search and Agent windows through their navigators, boxes and
 * key clicks against the fixture's tables, then checks the stored rows and the prompt's recorded
 * messages. typeInto types the way a user would, into a focused line edit whose text is fully
 * selected. whenShown reaches windows that run their own modal loop. SetUp adds two customers and
 * one agent: RATED, with every tariff field filled, is the copy source; ACME has an address and a
 * billing name. The counts of customers in later tests start from these two rows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "parties/customer_record.h"
#include "parties/parties_fixture.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/customer_input_window.h"
#include "parties/windows/customer_search_window.h"
#include "testing/widget_fixture.h"
#include "ui/bound_form.h"
#include "ui/layout_check.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

// The ASSERTs return only from this helper. Selecting all first makes the typed text replace
// whatever the box held.
void typeInto(QWidget* box, const QString& text) {
  ASSERT_TRUE(box);
  auto* edit = qobject_cast<QLineEdit*>(box);
  ASSERT_TRUE(edit);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Runs `act` on the window of type T once one is shown (the modal windows
// a button opens run their own event loop).
template <class T, class Act>
void whenShown(Act act) {
  // Polls the top-level widgets every 10 ms. The timer is started before the blocking call, and
  // its timeout runs inside the modal loop that call starts. The timer has no parent, so
  // deleteLater is what frees it.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<T*>(w);
      // A window of type T that is built but not yet visible is passed over until a later tick.
      if (!window || !window->isVisible()) continue;
      // The timer stops before act runs, so act runs once even when it opens another modal loop of
      // its own.
      timer->stop();
      timer->deleteLater();
      act(window);
      return;
    }
  });
  timer->start();
}

class InputWindowTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    // Worked values: family n gets MIN 10+n and zone z gets n + z/10, so the second family's zone
    // 3 is 1.3. The ZIP zones are 100*z and the labels are the letter 'A'+z, so zone 1 is "B".
    Fields source = {{"CUST_NUM", "RATED"}, {"NAME", "RATED CO"}, {"FUELCHRATE", 7.5}};
    int n = 0;
    for (const char* family : kTariffFamilies) {
      source.emplace_back(std::string("T_") + family + "_MIN", 10.0 + n);
      for (int zone = 1; zone <= kTariffZones; ++zone)
        source.emplace_back(std::string("T_") + family + "_Z_" + std::to_string(zone), n + zone / 10.0);
      ++n;
    }
    for (int zone = 1; zone <= kTariffZones; ++zone) {
      source.emplace_back("T_ZIP_Z_" + std::to_string(zone), 100 * zone);
      source.emplace_back("T_LBL_Z_" + std::to_string(zone), std::string(1, char('A' + zone)));
    }
    addRow("CUSTOMER", source);
    // ACME's BILL_NAME is not SAME, so the Post test shows the billing block being overwritten.
    addRow("CUSTOMER", {{"CUST_NUM", "ACME"},
                        {"NAME", "ACME FREIGHT"},
                        {"ADDRESS", "1 MAIN ST"},
                        {"CITY_ST", "CHICAGO"},
                        {"STATE", "IL"},
                        {"ZIP", "60601"},
                        {"COUNTRY", "USA"},
                        {"ATTENTION", "PAT LEE"},
                        {"BILL_NAME", "OTHER CO"}});
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"NAME", "CHICAGO CARTAGE"}});
  }
};

TEST_F(InputWindowTest, PostWithBillNameSameCopiesTheAddressIntoTheBillingBlock) {
  // The key is given with trailing blanks and still finds ACME. A stored customer's number box is
  // read-only.
  CustomerInputWindow window(*m_data, "ACME    ", ' ');
  window.show();
  ASSERT_EQ(window.customer().asString("CUST_NUM"), "ACME");
  EXPECT_TRUE(window.numberBox()->isReadOnly());
  // Typed in lower case, the word is still taken as SAME.
  typeInto(window.fieldWidget("BILL_NAME"), "same");
  window.navigator()->press(ui::NavigatorButton::kPost);
  auto row = stored("CUSTOMER", "CUST_NUM", "ACME");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->asString("BILL_NAME"), "ACME FREIGHT");
  // ATTENTION lands in BILL_OTHER and ADDRESS in BILL_STR; the other fields map by name.
  EXPECT_EQ(row->asString("BILL_OTHER"), "PAT LEE");
  EXPECT_EQ(row->asString("BILL_STR"), "1 MAIN ST");
  EXPECT_EQ(row->asString("BILL_CITY"), "CHICAGO");
  EXPECT_EQ(row->asString("BILL_STATE"), "IL");
  EXPECT_EQ(row->asString("BILL_ZIP"), "60601");
  EXPECT_EQ(row->asString("BILL_CTRY"), "USA");
}

TEST_F(InputWindowTest, ANameWithAnAmpersandKeepsTheFocusAndIsNeitherPostedNorClosedOn) {
  CustomerInputWindow window(*m_data, "ACME", ' ');
  // The window must be active for the focus moves to be real, since the name check runs when the
  // focus leaves the name.
  ASSERT_TRUE(testing::showActive(window));
  QWidget* name = window.fieldWidget("NAME");
  QWidget* contact = window.fieldWidget("ATTENTION");
  auto leaveName = [&] {
    contact->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  };
  typeInto(name, "TOOL & DIE");
  leaveName();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"Name cannot contain \"&\""});
  EXPECT_EQ(QApplication::focusWidget(), name);

  // Leaving the name, Post and the save on close each refuse it once: three identical messages,
  // and the stored name is unchanged.
  window.navigator()->press(ui::NavigatorButton::kPost);
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>(3, kCustomerNameRefused));
  EXPECT_EQ(stored("CUSTOMER", "CUST_NUM", "ACME")->asString("NAME"), "ACME FREIGHT");
  QApplication::processEvents();  // the focus goes back to the name after each refusal

  typeInto(name, "TOOL AND DIE");
  leaveName();
  // Once the name is accepted the focus moves on, and closing saves it with no further message.
  EXPECT_EQ(QApplication::focusWidget(), contact);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(m_prompt.texts().size(), 3u);
  EXPECT_EQ(stored("CUSTOMER", "CUST_NUM", "ACME")->asString("NAME"), "TOOL AND DIE");
}

// "+" in the search of a new order: a blank customer in the Customer Input
// window; when that closes the search is still there and finds the customer.
TEST_F(InputWindowTest, PlusInTheAddModeSearchCompletesABlankCustomerInTheInputWindow) {
  // One case uses the plain '+' key and one the keypad plus; the keypad case closes without typing
  // anything.
  const struct {
    bool keypad;
    const char* number;  // empty: the user closes without giving one
  } cases[] = {{false, "NEW2"}, {true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keypad);
    // Counted again for each case, so the dropped blank customer can be checked.
    const uint64_t customersBefore = m_db->open("CUSTOMER")->recordCount();
    CustomerSearchWindow search(*m_data, ' ', true);
    ASSERT_TRUE(testing::showActive(search));
    QTest::keyClicks(search.searchBox(), "NE");
    bool shown = false;
    // Armed before the '+' click below, because that click blocks until the input window is
    // closed.
    whenShown<CustomerInputWindow>([&](CustomerInputWindow* input) {
      shown = true;
      EXPECT_EQ(input->customer().state(), engine::CursorState::kInsert);
      EXPECT_FALSE(input->numberBox()->isReadOnly());
      EXPECT_TRUE(input->numberBox()->text().isEmpty());
      if (*c.number) {
        typeInto(input->numberBox(), c.number);
        typeInto(input->fieldWidget("NAME"), "NEW TWO CO");
        m_prompt.answer(ui::Button::kYes);
      }
      input->close();
    });
    if (c.keypad)
      QTest::keyClick(search.searchBox(), Qt::Key_Plus, Qt::KeypadModifier);
    else
      QTest::keyClick(search.searchBox(), '+');
    ASSERT_TRUE(shown);
    EXPECT_TRUE(search.isVisible());
    // The search text typed before '+' survives the input window.
    EXPECT_EQ(search.searchBox()->text(), "NE");
    if (!*c.number) {
      EXPECT_EQ(m_db->open("CUSTOMER")->recordCount(), customersBefore) << "the blank customer is not kept";
      continue;
    }
    auto added = stored("CUSTOMER", "CUST_NUM", c.number);
    ASSERT_TRUE(added);
    // BILL_NAME equal to NAME shows that the new customer started as SAME.
    EXPECT_EQ(added->asString("BILL_NAME"), "NEW TWO CO") << "a new customer starts as SAME";
    QTest::keyClicks(search.searchBox(), "W2");
    EXPECT_EQ(search.browseCursor().asString("CUST_NUM"), "NEW2");
    search.select();
    EXPECT_EQ(search.outcome().result, SearchResult::kOk);
    // The key comes back padded with blanks to eight characters.
    EXPECT_EQ(search.outcome().key, "NEW2    ");
  }
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kSaveNewCustomerQuestion});
}

// A new customer is saved with a number or not at all: Post refuses what
// the search's Add refuses and keeps the record and the number box open.
TEST_F(InputWindowTest, PostingANewCustomerRefusesABlankForbiddenOrTakenNumber) {
  const struct {
    const char* number;
    const char* message;  // nullptr: saved
  } cases[] = {
      {"", "Cannot save a blank Customer #. Please enter a Customer #."},
      {"A/B", "Customer Number cannot have character /"},
      {"ACME", "Customer Already Exists! - Select a New Number"},
      {"NEW7", nullptr},
  };
  // A blank key leaves the cursor where it is. Insert is pressed only after the window is shown.
  CustomerInputWindow window(*m_data, "", ' ');
  ASSERT_TRUE(testing::showActive(window));
  window.navigator()->press(ui::NavigatorButton::kInsert);
  typeInto(window.fieldWidget("NAME"), "SEVEN SEAS");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    m_prompt.clear();
    // The blank case clears the box; every other case types its number over what the previous case
    // left.
    if (*c.number)
      typeInto(window.numberBox(), c.number);
    else
      window.numberBox()->clear();
    window.navigator()->press(ui::NavigatorButton::kPost);
    // Lets the focus set after a refusal arrive before it is checked.
    QApplication::processEvents();
    if (!c.message) {
      // On success nothing is told and the number box turns read-only again.
      EXPECT_TRUE(m_prompt.records().empty());
      EXPECT_TRUE(window.numberBox()->isReadOnly());
      auto added = stored("CUSTOMER", "CUST_NUM", c.number);
      ASSERT_TRUE(added);
      EXPECT_EQ(added->asString("NAME"), "SEVEN SEAS");
      continue;
    }
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(window.customer().state(), engine::CursorState::kInsert);
    EXPECT_EQ(window.customer().asString("NAME"), "SEVEN SEAS") << "what was typed stays";
    EXPECT_FALSE(window.numberBox()->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), window.numberBox());
  }
  // Only NEW7 was added: RATED, ACME and NEW7.
  EXPECT_EQ(m_db->open("CUSTOMER")->recordCount(), 3u);
}

// Closing never throws away what the user typed into a new customer without asking.
TEST_F(InputWindowTest, ClosingOnANewCustomerAsksWhenSomethingWasTyped) {
  const struct {
    const char* what;
    const char* name;    // typed into the new record; empty: nothing typed
    const char* number;  // typed into the number box
    std::optional<ui::Button> answer;
    std::vector<std::string> told;
    bool closes;
    bool kept;
  } cases[] = {
      {"nothing typed", "", "", std::nullopt, {}, true, false},
      {"No drops it", "DROPPED CO", "DROP1", ui::Button::kNo, {kSaveNewCustomerQuestion}, true, false},
      {"Cancel stays", "HELD CO", "HOLD1", ui::Button::kCancel, {kSaveNewCustomerQuestion}, false, false},
      {"Yes saves it", "KEPT CO", "KEEP1", ui::Button::kYes, {kSaveNewCustomerQuestion}, true, true},
      {"Yes without a number stays",
       "NO NUMBER CO",
       "",
       ui::Button::kYes,
       {kSaveNewCustomerQuestion, "Cannot save a blank Customer #. Please enter a Customer #."},
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompt.clear();
    const uint64_t before = m_db->open("CUSTOMER")->recordCount();
    auto* window = new CustomerInputWindow(*m_data, "", ' ');
    // The window deletes itself on close through a deferred delete; the QPointer below tracks
    // whether that happened.
    window->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(testing::showActive(*window));
    QPointer<CustomerInputWindow> alive(window);
    window->navigator()->press(ui::NavigatorButton::kInsert);
    if (*c.number) typeInto(window->numberBox(), c.number);
    if (*c.name) typeInto(window->fieldWidget("NAME"), c.name);  // left unfinished in its box
    // The answer is queued before close, which asks the question.
    if (c.answer) m_prompt.answer(*c.answer);
    EXPECT_EQ(window->close(), c.closes);
    QApplication::processEvents();
    EXPECT_EQ(m_prompt.texts(), c.told);
    EXPECT_EQ(m_db->open("CUSTOMER")->recordCount(), before + (c.kept ? 1 : 0));
    // The Cancel case and the case with no number keep the window in insert with the typed name.
    // Cancel on the navigator, then close, drops the record.
    if (!c.closes) {
      ASSERT_TRUE(alive);
      EXPECT_EQ(alive->customer().state(), engine::CursorState::kInsert);
      EXPECT_EQ(alive->customer().asString("NAME"), c.name);
      alive->navigator()->press(ui::NavigatorButton::kCancel);
      alive->close();
    }
    // The window goes before the data module it leases from.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // By now every case's window has been deleted, whether the first close succeeded or not.
    EXPECT_FALSE(alive);
  }
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(InputWindowTest, TariffsAreCopiedFieldForFieldAndAnUnknownSourceIsReported) {
  CustomerInputWindow window(*m_data, "ACME", ' ');
  // An unknown source is reported and nothing is copied, so T_SAME_MIN stays 0.
  window.copyFromBox()->setText("NOBODY");
  window.copyTariffsFromBox();
  EXPECT_EQ(m_prompt.last().text, "Could not find Customer # NOBODY");
  EXPECT_DOUBLE_EQ(stored("CUSTOMER", "CUST_NUM", "ACME")->asFloat("T_SAME_MIN"), 0);

  // The blanks around the source number are trimmed before the lookup.
  window.copyFromBox()->setText(" RATED ");
  window.copyTariffsFromBox();
  auto copy = stored("CUSTOMER", "CUST_NUM", "ACME");
  auto from = stored("CUSTOMER", "CUST_NUM", "RATED");
  int compared = 0;
  for (int i = 0; i < from->fieldCount(); ++i) {
    const std::string name = from->field(i).name;
    // Compares every T_ field plus FUELCHRATE. The count 80 is FUELCHRATE, one MIN for each of
    // seven families, seven families by eight zones, then the ZIP and label zones.
    if (name.rfind("T_", 0) != 0 && name != "FUELCHRATE") continue;
    EXPECT_EQ(copy->asString(name), from->asString(name)) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 1 + 7 + 7 * 8 + 8 + 8);
  // Fields outside the tariffs, such as the name, are left alone.
  EXPECT_EQ(copy->asString("NAME"), "ACME FREIGHT");
}

TEST_F(InputWindowTest, DeletingBelowLevelFiveIsRefusedThroughTheNavigator) {
  // Level 4 is refused and level 5 allowed, for both windows. Yes is queued for each delete
  // confirmation.
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    m_data->user().level = level;
    {
      // The customer window is destroyed before the agent window opens.
      CustomerInputWindow customers(*m_data, "ACME", ' ');
      m_prompt.answer(ui::Button::kYes);
      customers.navigator()->press(ui::NavigatorButton::kDelete);
    }
    AgentInputWindow agents(*m_data, "ORD");
    m_prompt.answer(ui::Button::kYes);
    agents.navigator()->press(ui::NavigatorButton::kDelete);
    const bool refused = level < 5;
    EXPECT_EQ(stored("CUSTOMER", "CUST_NUM", "ACME") != nullptr, refused);
    EXPECT_EQ(stored("AGENTS", "AIRPORT", "ORD") != nullptr, refused);
    if (refused) {
      const auto texts = m_prompt.texts();
      // The customer message may appear anywhere among the texts; the agent message is the last
      // one.
      EXPECT_NE(std::find(texts.begin(), texts.end(), "You are not authorized to delete customers"),
                texts.end());
      EXPECT_EQ(texts.back(), "You are not authorized to delete agents");
    }
    m_prompt.clear();
  }
}

TEST_F(InputWindowTest, TheAgentWindowCompletesAnAgentAddedInTheSearchOrDropsIt) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // The lease holds the Agents cursor across the search's add and is then moved into the input
    // window, which finds that cursor still in insert.
    ui::CursorLease hold(*m_data, "Agents", "AIRPORT");
    {
      AgentSearchWindow search(*m_data, hold.cursor());
      search.show();
      QTest::keyClicks(search.searchBox(), keep ? "AB1" : "AB2");
      search.add();
    }
    AgentInputWindow window(*m_data, std::move(hold), keep ? "AB1" : "AB2");
    ASSERT_EQ(window.agent().state(), engine::CursorState::kInsert);
    typeInto(window.form()->widget("NAME"), "ALPHA BRAVO");
    // Cancel before close drops the added agent; a plain close saves it.
    if (!keep) window.navigator()->press(ui::NavigatorButton::kCancel);
    window.close();
    auto row = stored("AGENTS", "AIRPORT", keep ? "AB1" : "AB2");
    ASSERT_EQ(row != nullptr, keep);
    if (keep) {
      EXPECT_EQ(row->asString("NAME"), "ALPHA BRAVO");
    }
  }
}

// The web side reads the password as stored: the windows only hide it.
TEST_F(InputWindowTest, WebPasswordsAreMaskedOnTheScreenAndStoredAsTyped) {
  // Both windows mask the password with Password echo mode yet store the typed text unchanged, '+'
  // included.
  struct Case {
    const char* window;
    const char* table;
    const char* keyField;
    const char* key;
    const char* passwordField;
  };
  const Case cases[] = {
      {"customer", "CUSTOMER", "CUST_NUM", "ACME", "CUST_PWD"},
      {"agent", "AGENTS", "AIRPORT", "ORD", "PASSWORD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    std::function<void()> post;
    if (std::string(c.window) == "customer") {
      auto* customer = new CustomerInputWindow(*m_data, c.key, ' ');
      window.reset(customer);
      box = qobject_cast<QLineEdit*>(customer->fieldWidget(c.passwordField));
      post = [customer] { customer->navigator()->press(ui::NavigatorButton::kPost); };
    } else {
      ui::CursorLease hold(*m_data, "Agents", "AIRPORT");
      auto* agent = new AgentInputWindow(*m_data, std::move(hold), c.key);
      window.reset(agent);
      box = qobject_cast<QLineEdit*>(agent->form()->widget(c.passwordField));
      post = [agent] { agent->navigator()->press(ui::NavigatorButton::kPost); };
    }
    window->show();
    ASSERT_TRUE(box);
    typeInto(box, "Se+cret9");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box->displayText().contains("cret"));
    post();
    auto row = stored(c.table, c.keyField, c.key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->asString(c.passwordField), "Se+cret9");
    // Deletes this case's window before the next case builds its own.
    window.reset();
  }
}

TEST_F(InputWindowTest, TheDefaultAgentComesFromTheAgentSearchOrANewlyCompletedAgent) {
  const struct {
    const char* typed;
    bool add, keep;
    const char* expected;
  } cases[] = {{"ORD", false, true, "ORD"}, {"NEW1", true, true, "NEW1"}, {"NEW2", true, false, "NEW1"}};
  CustomerInputWindow window(*m_data, "ACME", ' ');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    whenShown<AgentSearchWindow>([c](AgentSearchWindow* search) {
      QTest::keyClicks(search->searchBox(), c.typed);
      if (!c.add) {
        search->select();
        return;
      }
      // Armed before search->add(), which opens the agent input window modally.
      whenShown<AgentInputWindow>([c](AgentInputWindow* agent) {
        EXPECT_TRUE(agent->isModal());
        if (!c.keep) agent->navigator()->press(ui::NavigatorButton::kCancel);
        agent->close();
      });
      search->add();
    });
    // Blocks in the agent search; the search is driven from the timer armed above.
    window.chooseDefaultAgent();
    EXPECT_EQ(stored("CUSTOMER", "CUST_NUM", "ACME")->asString("DFLT_AGENT"), c.expected);
    EXPECT_EQ(stored("AGENTS", "AIRPORT", c.typed) != nullptr, c.keep);
  }
}

TEST_F(InputWindowTest, TheInputWindowsRenderToPng) {
  // RATED is shown so the tariff pages have values. Every page is rendered, and each PNG must
  // match the window's size.
  CustomerInputWindow customers(*m_data, "RATED", ' ');
  AgentInputWindow agents(*m_data, "ORD");
  customers.resize(1000, 620);
  agents.resize(600, 700);
  for (int page = 0; page < customers.pages()->count(); ++page) {
    customers.pages()->setCurrentIndex(page);
    const QString path = QString::fromStdString(m_dir.file("TCustForm" + std::to_string(page) + ".png"));
    ui::renderToPng(customers, path);
    EXPECT_EQ(QImage(path).size(), customers.size());
  }
  EXPECT_EQ(ui::layoutFaultsOnScreen(customers), std::vector<std::string>{});
  const QString path = QString::fromStdString(m_dir.file("TAgentForm.png"));
  ui::renderToPng(agents, path);
  EXPECT_EQ(QImage(path).size(), agents.size());
  EXPECT_EQ(ui::layoutFaultsOnScreen(agents), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel::parties
