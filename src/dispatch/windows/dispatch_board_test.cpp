// The dispatch board and its details window on a real folder: the rows it
// shows and their colours, the driver filter, a refresh that keeps the
// user's order, the read-only refusals and Deliver All's question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "db/current_user.h"
#include "dispatch/board_rules.h"
#include "dispatch/windows/dispatch_board_window.h"
#include "dispatch/windows/dispatch_details_window.h"
#include "dispatch/windows/status_colours_dialog.h"
#include "testing/data_folder_test.h"
#include "testing/holding_process.h"
#include "ui/bound_control.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"

namespace vantrel::dispatch {
namespace {

using engine::Date;

class DispatchBoardTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Dates count from today so the colours do not depend on the run date: B1 is due in two days,
    // B2 was due yesterday, B3 was due five days ago and has no agent, and B4 is signed today.
    const Date today = Date::today();
    addRow("HAWB", {{"ORDER_NUM", "B1"}, {"DA_NAME", "JOE"}, {"DEL_DATE", today.addDays(2).toMdy()}});
    addRow("HAWB", {{"ORDER_NUM", "B2"}, {"DA_NAME", "ANN"}, {"DEL_DATE", today.addDays(-1).toMdy()}});
    addRow("HAWB", {{"ORDER_NUM", "B3"}, {"DEL_DATE", today.addDays(-5).toMdy()}});
    addRow("HAWB", {{"ORDER_NUM", "B4"}, {"DA_NAME", "JOE"}, {"SIGN_DATE", today.toMdy()}});
  }

  // Order number -> background colour, for the rows the board shows.
  std::vector<std::pair<std::string, QColor>> rows(DispatchBoardWindow& board) {
    std::vector<std::pair<std::string, QColor>> out;
    QAbstractItemModel& model = board.grid()->model();
    // Column 0's text, trimmed, stands for the order number, and its background role gives the
    // colour.
    for (int r = 0; r < model.rowCount(); ++r)
      out.emplace_back(model.index(r, 0).data().toString().trimmed().toStdString(),
                       model.index(r, 0).data(Qt::BackgroundRole).value<QColor>());
    return out;
  }
};

TEST_F(DispatchBoardTest, ShowsTheOpenOrdersColouredAndTheDriverFilterHidesTheRest) {
  DispatchBoardWindow board(*m_data, {});
  board.resize(1320, 600);
  board.show();
  using Rows = std::vector<std::pair<std::string, QColor>>;
  // B4 is left out as signed; B3 is expected with no background at all.
  EXPECT_EQ(rows(board), (Rows{{"B1", kOnTimeColour}, {"B2", kPastDueColour}, {"B3", QColor()}}));

  board.driverAssignedBox()->setChecked(true);
  // Checking the box drops B3, the one order without DA_NAME.
  EXPECT_EQ(rows(board), (Rows{{"B1", kOnTimeColour}, {"B2", kPastDueColour}}));
  board.driverAssignedBox()->setChecked(false);

  // Sort order 6 is expected to switch the cursor to the OPEN_DA index without losing any row.
  board.setSortOrder(6);  // Delivery Agent, over the open orders' own tag
  EXPECT_EQ(board.orders().index(), "OPEN_DA");
  EXPECT_EQ(rows(board).size(), 3u);
}

TEST_F(DispatchBoardTest, RefreshKeepsTheUsersOrderAndDropsSignedOnes) {
  DispatchBoardWindow board(*m_data, {});
  board.show();
  board.orders().next();
  ASSERT_EQ(board.orders().asString("ORDER_NUM"), "B2");
  {
    // A second cursor on the stored table signs B1, as another desktop would.
    auto other = storedOrder("B1");  // another desktop signs B1
    other->edit();
    other->setDate("SIGN_DATE", Date::today());
    other->post();
  }
  // After starting, the board is expected to have refreshed already: B1 is gone, B2 stays current
  // and, now first, sits at row 0.
  board.startRefreshing();
  EXPECT_TRUE(board.timer()->isActive());
  EXPECT_EQ(board.orders().asString("ORDER_NUM"), "B2");
  EXPECT_EQ(board.grid()->model().currentRow(), 0);
  EXPECT_EQ(rows(board).size(), 2u);

  // The board lost the focus and another window moved Hawb; it comes back.
  board.rememberPosition();
  // After the refresh the rows are B2 and B3, so first then next leaves the cursor on B3 until
  // restorePosition brings back B2.
  board.orders().first();
  board.orders().next();
  board.restorePosition();
  EXPECT_EQ(board.orders().asString("ORDER_NUM"), "B2");
}

TEST_F(DispatchBoardTest, DeliverAllAsksFirstAndIsRefusedToReadOnlyLevels) {
  DispatchBoardWindow board(*m_data, {});
  // Cancel on the question must leave every order unsigned.
  m_prompt.answer(ui::Button::kCancel);
  board.deliverAll();
  EXPECT_TRUE(storedOrder("B1")->isEmpty("SIGN_DATE"));

  // Levels 0 and 1 are refused with the read-only text, and nothing is signed.
  for (int level : {0, 1}) {
    m_data->user().level = level;
    board.deliverAll();
    EXPECT_EQ(m_prompt.last().text, kReadOnlyRefusal);
    EXPECT_TRUE(storedOrder("B3")->isEmpty("SIGN_DATE"));
  }

  m_data->user().level = db::kLevelFullAccess;
  m_prompt.answer(ui::Button::kYes);
  board.deliverAll();
  // With full access and Yes, all three open orders get today's sign date and the board empties.
  for (const char* order : {"B1", "B2", "B3"})
    EXPECT_EQ(storedOrder(order)->asDate("SIGN_DATE"), Date::today());
  EXPECT_EQ(board.grid()->model().rowCount(), 0);
}

TEST_F(DispatchBoardTest, TheDetailsWindowIsReadOnlyForLevelZeroAndItsSignDateDropsTheOrder) {
  DispatchBoardWindow board(*m_data, {});
  m_data->user().level = db::kLevelReadOnly;
  {
    // The details window opens on the board's current order, B1; every listed field is locked and
    // agent assignment is refused.
    DispatchDetailsWindow details(*m_data, ' ');
    for (const char* field : {"SIGN_DATE", "STATUS", "DA_NAME", "CALL_BY", "NOTETEXT"})
      EXPECT_TRUE(details.control(field)->isLocked()) << field;
    details.assignAgent(orders::AgentSlot::kDelivery);
    EXPECT_EQ(m_prompt.last().text, kReadOnlyRefusal);
  }
  m_data->user().level = db::kLevelFullAccess;
  {
    DispatchDetailsWindow details(*m_data, ' ');
    ASSERT_TRUE(details.source().edit());
    details.source().cursor().setDate("SIGN_DATE", Date::today());
    // closeDetails is expected to post the sign date, so the next refresh drops B1.
    details.closeDetails();
  }
  board.refresh();
  EXPECT_EQ(rows(board).size(), 2u);
  EXPECT_EQ(storedOrder("B1")->asDate("SIGN_DATE"), Date::today());
}

TEST_F(DispatchBoardTest, ASecondDispatcherIsToldTheOrderIsInUseUntilTheFirstLetsGo) {
  DispatchBoardWindow board(*m_data, {});
  // A separate process holds B1's HAWB record, as another dispatcher's desktop would.
  auto other = std::make_unique<testing::HoldingProcess>(
      testing::HoldRequest{m_dir.path(), "HAWB", "ORDER_NUM", "B1"});
  ASSERT_TRUE(other->holds()) << other->error();
  DispatchDetailsWindow details(*m_data, ' ');
  details.show();
  auto* signBy = qobject_cast<QLineEdit*>(details.fieldWidget("SIGN_BY"));
  ASSERT_NE(signBy, nullptr);
  signBy->setFocus();
  // The first keystroke tries to edit; the lock message must show and the source must stay out of
  // edit.
  QTest::keyClicks(signBy, "X");
  ASSERT_FALSE(m_prompt.texts().empty());
  EXPECT_EQ(m_prompt.texts().back(), ui::DataSource::kRecordLockedText);
  EXPECT_FALSE(details.source().isEditing());

  // Ending the process releases the record, so the next edit succeeds and closeDetails stores
  // SIGN_BY.
  other.reset();  // the first dispatcher posted and let go
  signBy->clear();
  QTest::keyClicks(signBy, "SMITH");
  details.closeDetails();
  EXPECT_EQ(storedOrder("B1")->asString("SIGN_BY"), "SMITH");
}

}  // namespace
}  // namespace vantrel::dispatch
