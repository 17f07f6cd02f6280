/*
 * Widget tests for IncrementalSearchBox over a customer table holding the folder's three customers
 * plus four added ones, keyed by customer number as text. Each test drives the box with simulated
 * keys and checks the box text, the caret and the record under the cursor. TearDown fails any test
 * whose prompt logged a fault.
 */
#include "ui/search_box.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "testing/widget_fixture.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

class SearchBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A second cursor adds the rows before the cursor under test is opened.
    std::unique_ptr<engine::Cursor> c = folder.db.open("CUSTOMER");
    for (testing::Customer added : {testing::Customer{"2001", "BETTER BOXES"},
                                    {"2002", "BETA LOGISTICS"},
                                    {"1100", "ACME WEST"},
                                    {"20", "ACE"}})
      testing::addCustomer(*c, added);
    cursor = folder.open();
    // The box sits inside a shown, active window, so it receives real key events. Errors go
    // through the scripted prompt.
    source = std::make_unique<DataSource>(*cursor, prompt, DataSource::EditMode::kExplicitEdit);
    box = new IncrementalSearchBox(*source, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    ASSERT_TRUE(testing::showActive(window));
    box->setFocus();
  }
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  testing::CustomerFolder folder;  // 1001 ACME, 1002 BETA, 1003 ZETA
  std::unique_ptr<engine::Cursor> cursor;
  ScriptedPrompt prompt;
  std::unique_ptr<DataSource> source;
  QWidget window;
  IncrementalSearchBox* box = nullptr;
};

TEST_F(SearchBoxTest, EachKeyEditsTheTextAndMovesToTheNearestKey) {
  int plus = 0;
  QObject::connect(box, &IncrementalSearchBox::plusPressed, [&] { ++plus; });
  struct Step {
    std::function<void()> key;
    const char* text;
    const char* number;  // the customer the cursor is on afterwards
  };
  auto type = [this](const char* keys) { return [this, keys] { QTest::keyClicks(box, keys); }; };
  auto press = [this](Qt::Key k) { return [this, k] { QTest::keyClick(box, k); }; };
  // The keys in order are 1001, 1002, 1003, 1100, 20, 2001, 2002. For example, "200" sorts after
  // "20" and before "2001", so its nearest key is 2001.
  const Step steps[] = {
      {type("2"), "2", "20"},
      {type("00"), "200", "2001"},
      {type("2"), "2002", "2002"},
      {type("+"), "2002", "2002"},   // swallowed
      {type("9"), "20029", "2002"},  // past every key: the last record
      {press(Qt::Key_Backspace), "2002", "2002"},
      {press(Qt::Key_Backspace), "200", "2001"},
      {press(Qt::Key_Escape), "", "1001"},
      {type("11"), "11", "1100"},
  };
  // Each step also checks that the caret sits at the end of the text.
  for (const Step& s : steps) {
    s.key();
    SCOPED_TRACE(s.text);
    EXPECT_EQ(box->text(), s.text);
    EXPECT_EQ(box->cursorPosition(), box->text().size());
    EXPECT_EQ(cursor->asString("CUST_NUM"), s.number);
  }
  EXPECT_EQ(plus, 1);
}

TEST_F(SearchBoxTest, ANewSortOrderStartsOverAndNamesSearchWithBlanks) {
  box->setUpperCase(true);
  QTest::keyClicks(box, "20");
  box->changeOrder("NAME");
  EXPECT_EQ(box->text(), "");
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(cursor->index(), "NAME");
  // By name the order is ACE, ACME, ACME WEST, BETA, BETA LOGISTICS, BETTER BOXES, ZETA.
  EXPECT_EQ(cursor->asString("NAME"), "ACE");  // first by name

  QTest::keyClicks(box, "beta l");
  EXPECT_EQ(box->text(), "BETA L");
  EXPECT_EQ(cursor->asString("NAME"), "BETA LOGISTICS");
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClick(box, Qt::Key_Backspace);
  // Two Backspaces turn "BETA L" into "BETA", which matches the record BETA exactly.
  EXPECT_EQ(cursor->asString("NAME"), "BETA");
}

TEST_F(SearchBoxTest, EscapeOnAnEmptyBoxAndArrowsGoOnToTheWindowAndTheGrid) {
  std::unique_ptr<engine::Cursor> reader = folder.db.open("CUSTOMER");
  DataGrid grid(*source, *reader, {{"CUST_NUM"}, {"NAME"}}, &window);
  window.layout()->addWidget(&grid);
  box->setNavigationTarget(&grid);
  // The arrows reach the grid through the box, so two Downs end on 1003 while the box keeps the
  // focus.
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(cursor->asString("CUST_NUM"), "1003");
  EXPECT_TRUE(box->hasFocus());

  bool escapeReachedWindow = false;
  struct EscapeFilter : QObject {
    bool* seen;
    explicit EscapeFilter(bool* s) : seen(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) *seen = true;
      return false;
    }
  } filter(&escapeReachedWindow);
  window.installEventFilter(&filter);
  // The box ignores Escape when it is empty, so the key propagates to the window.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(escapeReachedWindow);
}

}  // namespace
}  // namespace vantrel::ui
