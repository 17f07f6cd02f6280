/*
 * Exercises the customer and agent search windows through their controls and keys, against rows
 * the fixture adds: three customers, one of them inactive, and two agents. Windows are shown and
 * activated before typing, so key clicks reach the focused search box. Tests cover the order
 * chosen by the construction option, Select's padded key and working copy, the inactive filter and
 * its removal on close, Add's refusals and its success, Cancel and Escape, and the agent search
 * working on the caller's own cursor.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "parties/parties_fixture.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/customer_search_window.h"
#include "ui/data_grid.h"
#include "ui/layout_check.h"
#include "ui/search_box.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

// Returns whether the window became active in time. Tests assert on it so later key clicks are not
// lost.
bool showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

class SearchWindowTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    // In phone order the rows run BETA 555-0100, BOLD 555-0200, ACME 555-0300. With BOLD filtered
    // out, typing "555-02" lands on ACME, the next active record.
    addRow("CUSTOMER", {{"CUST_NUM", "ACME"}, {"NAME", "ACME FREIGHT"}, {"PHONE", "555-0300"}});
    addRow("CUSTOMER", {{"CUST_NUM", "BETA"}, {"NAME", "BETA BOXES"}, {"PHONE", "555-0100"}});
    addRow("CUSTOMER",
           {{"CUST_NUM", "BOLD"}, {"NAME", "ZED OLD WORKS"}, {"PHONE", "555-0200"}, {"INACTIVE", true}});
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"NAME", "CHICAGO CARTAGE"}});
    addRow("AGENTS", {{"AIRPORT", "LAX"}, {"NAME", "ANGELS DELIVERY"}});
  }

  static void type(ui::IncrementalSearchBox& box, const QString& text) { QTest::keyClicks(&box, text); }
};

// The option character picks the start order: 'N' gives name at position 1, 'P' phone at 2, and a
// space customer number at 0. The third argument true opens the window in add mode, which changes
// the label and the geometry.
TEST_F(SearchWindowTest, Option18SetsTheSortListLabelAndTag) {
  const struct {
    char option;
    int position;
    const char* tag;
    const char* label;
  } cases[] = {{'N', 1, "NAME", "Type Customer Name To Find"},
               {'P', 2, "PHONE", "Type Phone# To Find"},
               {' ', 0, "CUST_NUM", "Type Customer # to Find"}};
  for (const auto& c : cases) {
    CustomerSearchWindow window(*m_data, c.option);
    EXPECT_EQ(window.sortList()->currentIndex(), c.position) << c.option;
    EXPECT_EQ(window.searchLabel()->text(), c.label);
    EXPECT_EQ(window.browseCursor().index(), c.tag);
  }
  CustomerSearchWindow addMode(*m_data, 'N', true);
  EXPECT_EQ(addMode.searchLabel()->text(), "Type Customer # to Find (or press + to Add)");
  EXPECT_EQ(addMode.geometry(), QRect(25, 110, 865, 400));
}

TEST_F(SearchWindowTest, SelectEndsWithOkThePaddedNumberAndTheWorkingCopyOnTheRecord) {
  CustomerSearchWindow window(*m_data, 'P');
  ASSERT_TRUE(showActive(window));
  type(*window.searchBox(), "555-02");
  // The inactive customer holds that phone; the nearest active one is next.
  EXPECT_EQ(window.browseCursor().asString("CUST_NUM"), "ACME");
  // Return reaches the default Select button.
  QTest::keyClick(window.searchBox(), Qt::Key_Return);
  EXPECT_EQ(window.result(), static_cast<int>(SearchResult::kOk));
  EXPECT_EQ(window.outcome().result, SearchResult::kOk);
  // Padded with spaces to eight characters.
  EXPECT_EQ(window.outcome().key, "ACME    ");
  EXPECT_EQ(window.workingCursor().asString("NAME"), "ACME FREIGHT");
}

TEST_F(SearchWindowTest, InactiveCustomersAreFoundOnlyWhenIncludedAndTheFilterGoesWithTheWindow) {
  {
    CustomerSearchWindow window(*m_data, 'N');
    ASSERT_TRUE(showActive(window));
    type(*window.searchBox(), "ZED");
    // With only active records shown, typing ZED must end past the last record or stand on a
    // customer other than BOLD.
    EXPECT_TRUE(window.browseCursor().eof() || window.browseCursor().asString("CUST_NUM") != "BOLD");
    window.includeInactiveBox()->setChecked(true);
    type(*window.searchBox(), "ZED");
    EXPECT_EQ(window.browseCursor().asString("CUST_NUM"), "BOLD");
    window.select();
    EXPECT_EQ(window.outcome().key, "BOLD    ");
    // Acquiring the cursor keeps it alive after the window goes, so its filter can still be read
    // once the window is destroyed.
    m_data->acquire("CustSrch");  // held by another window beyond this one
  }
  EXPECT_EQ(m_data->cursor("CustSrch").filter(), "");
  m_data->release("CustSrch");
}

TEST_F(SearchWindowTest, AddEndsWithYesAndRefusalsKeepTheWindowOpen) {
  CustomerSearchWindow window(*m_data, ' ', true);
  ASSERT_TRUE(showActive(window));
  // A number containing "/" is refused, with a message and an emptied box.
  type(*window.searchBox(), "NEW/1");
  window.add();
  EXPECT_EQ(m_prompt.last().text, "Customer Number cannot have character /");
  EXPECT_TRUE(window.searchBox()->text().isEmpty()) << "a refused number empties the box";
  EXPECT_TRUE(window.isVisible());

  type(*window.searchBox(), "ACME");
  window.add();
  EXPECT_EQ(m_prompt.last().text, "Customer Already Exists! - Select a New Number");
  EXPECT_EQ(window.searchBox()->text(), "ACME");
  EXPECT_TRUE(window.isVisible());

  // The refused "ACME" stays in the box, so it is cleared before the new number.
  window.searchBox()->clear();
  type(*window.searchBox(), "NEW1");
  window.add();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), static_cast<int>(SearchResult::kYes));
  EXPECT_EQ(window.outcome().key, "NEW1    ");
  auto row = stored("CUSTOMER", "CUST_NUM", "NEW1");
  ASSERT_TRUE(row);
  // The stored row carries "SAME" in BILL_NAME although the test set only the number.
  EXPECT_EQ(row->asString("BILL_NAME"), "SAME");
}

TEST_F(SearchWindowTest, CancelAndEscapeReturnNoKey) {
  // Runs once with reject() and once with Escape. A Select first leaves BETA as the key and closes
  // the window. The window is then shown again, so the cancel must clear that key.
  for (bool escape : {false, true}) {
    CustomerSearchWindow window(*m_data, ' ');
    ASSERT_TRUE(showActive(window));
    type(*window.searchBox(), "BETA");
    window.select();
    ASSERT_EQ(window.outcome().key, "BETA    ");
    ASSERT_TRUE(showActive(window));
    if (escape) {
      window.searchBox()->clear();
      QTest::keyClick(window.searchBox(), Qt::Key_Escape);
    } else {
      window.reject();
    }
    EXPECT_FALSE(window.isVisible()) << escape;
    EXPECT_EQ(window.result(), static_cast<int>(SearchResult::kCancel)) << escape;
    EXPECT_EQ(window.outcome().result, SearchResult::kCancel);
    EXPECT_EQ(window.outcome().key, "");
  }
}

// Add returns the code as typed, upper-cased: "ab1" becomes "AB1". Select returns it padded to
// eight characters, and the agents cursor finds the record under both forms.
TEST_F(SearchWindowTest, AnAddedAgentCodeIsUnpaddedASelectedOnePaddedAndBothFindTheRecord) {
  // The caller's cursor on AIRPORT serves as the window's working copy.
  engine::Cursor& agents = m_data->acquire("Agents", "AIRPORT");
  std::string added;
  {
    AgentSearchWindow window(*m_data, agents);
    EXPECT_EQ(window.browseCursor().index(), "AIRPORT");
    EXPECT_EQ(window.searchLabel()->text(), "Type Agent Code to Find");
    ASSERT_TRUE(showActive(window));
    type(*window.searchBox(), "ab1");
    window.add();
    EXPECT_EQ(window.result(), static_cast<int>(SearchResult::kYes));
    added = window.outcome().key;
  }
  EXPECT_EQ(added, "AB1");
  // Closing the search leaves the new agent to the input window.
  ASSERT_EQ(agents.state(), engine::CursorState::kInsert);
  agents.setString("NAME", "ALPHA BRAVO");
  agents.post();

  {
    AgentSearchWindow window(*m_data, agents);
    ASSERT_TRUE(showActive(window));
    // Switches to the second sort order so that typing "ALPHA" matches the new agent's name.
    window.setOrder(1);
    type(*window.searchBox(), "ALPHA");
    window.select();
    EXPECT_EQ(window.outcome().result, SearchResult::kOk);
    EXPECT_EQ(window.outcome().key, "AB1     ");
    for (const std::string& key : {added, window.outcome().key}) {
      ASSERT_TRUE(agents.findKey({engine::Value(key)})) << key;
      EXPECT_EQ(agents.asString("NAME"), "ALPHA BRAVO");
    }
  }
  // The search works on the caller's cursor, so the caller releases it after the window.
  m_data->release("Agents");
}

TEST_F(SearchWindowTest, TheSearchWindowsRenderToPng) {
  engine::Cursor& agents = m_data->acquire("Agents", "AIRPORT");
  {
    CustomerSearchWindow customers(*m_data, ' ', true);
    AgentSearchWindow agentSearch(*m_data, agents);
    for (PartySearchWindow* w :
         {static_cast<PartySearchWindow*>(&customers), static_cast<PartySearchWindow*>(&agentSearch)}) {
      // Each image is named after the window's object name.
      const QString path = QString::fromStdString(m_dir.file(w->objectName().toStdString() + ".png"));
      ui::renderToPng(*w, path);
      EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
      EXPECT_EQ(QImage(path).width(), w->width());
      EXPECT_EQ(ui::layoutFaultsOnScreen(*w), std::vector<std::string>{});
    }
  }
  m_data->release("Agents");
}

}  // namespace
}  // namespace vantrel::parties
