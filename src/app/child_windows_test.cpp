// Every child window the main menu and the toolbar open, closed each way a
// user closes it and opened again: it comes back whole, on its record, and
// no empty frame is ever left in the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "app/main_window.h"
#include "app/startup.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "orders/windows/order_search_window.h"
#include "parties/windows/party_search_window.h"
#include "testing/modal_driver.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::app {
namespace {

// The four ways a user closes a child window; every window case runs with each of them.
enum class Way { kOwnButton, kEscape, kFrameClose, kCloseAll };

const char* wayName(Way way) {
  switch (way) {
    case Way::kOwnButton:
      return "own button";
    case Way::kEscape:
      return "Escape";
    case Way::kFrameClose:
      return "frame's close box";
    case Way::kCloseAll:
      return "Window > Close All";
  }
  return "?";
}

struct WindowCase {
  const char* opener;      // menu entry that opens it
  const char* toolButton;  // toolbar button that opens it too, or nullptr
  const char* recordBox;   // box that shows the window's record, or nullptr
};

class ChildWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    auto db = db::openDataFolder(m_dir.path());
    db::addDemoData(*db);
  }

  static QMdiArea* area(MainWindow& window) { return window.findChild<QMdiArea*>(); }

  // Returns the active frame's content, or nullptr when no frame is active.
  static QWidget* openContent(MainWindow& window) {
    QMdiSubWindow* frame = area(window)->activeSubWindow();
    return frame ? frame->widget() : nullptr;
  }

  static QString recordShown(QWidget* content, const char* box) {
    auto* edit = content->findChild<QLineEdit*>(box);
    return edit ? edit->text().trimmed() : QString();
  }

  // The button a user presses to leave the window.
  static QPushButton* ownCloseButton(QWidget* content) {
    // Mnemonic ampersands are removed before matching, and only visible buttons count; the first
    // match wins.
    for (QPushButton* b : content->findChildren<QPushButton*>()) {
      const QString text = b->text().remove('&');
      if (b->isVisible() && (text == "Close" || text == "Cancel")) return b;
    }
    return nullptr;
  }

  // Three rounds of events and deferred deletes, so frames closed with deleteLater are gone before
  // the frames are counted.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  static void closeBy(Way way, MainWindow& window, QWidget* content) {
    switch (way) {
      case Way::kOwnButton: {
        QPushButton* button = ownCloseButton(content);
        ASSERT_NE(button, nullptr) << "no Close or Cancel button";
        button->click();
        break;
      }
      case Way::kEscape: {
        // Escape goes to the focused child, or to the window itself when nothing inside has focus.
        QWidget* focus = content->focusWidget() ? content->focusWidget() : content;
        QTest::keyClick(focus, Qt::Key_Escape);
        // A box that held a change takes the first Escape; the second leaves.
        if (!content->isHidden() && area(window)->subWindowList().size() == 1)
          QTest::keyClick(focus, Qt::Key_Escape);
        break;
      }
      case Way::kFrameClose:
        // The content's parent widget is expected to be its QMdiSubWindow frame.
        qobject_cast<QMdiSubWindow*>(content->parentWidget())->close();
        break;
      case Way::kCloseAll:
        window.entry("CloseAll1")->trigger();
        break;
    }
    settle();
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
};

TEST_F(ChildWindowsTest, EveryWindowClosesWithItsFrameAndOpensAgainWhole) {
  // Customers1 appears twice so that both customer toolbar buttons reopen the window.
  const WindowCase windows[] = {
      {"EnterWaybills1", "btnOrders", "ORDER_NUM"},
      {"Customers1", "btnCustomers", "CUST_NUM"},
      {"Customers1", "btnCustomers2", "CUST_NUM"},
      {"Agents1", "btnAgents", "AIRPORT"},
      {"ZipCodeLookup1", "btnZipCodes", nullptr},
      {"CustomReports1", nullptr, nullptr},
      {"Setup1", nullptr, "CO_NAME"},
      {"BackupData1", nullptr, nullptr},
      {"RestoreData1", nullptr, nullptr},
      {"ChangeOrder1", nullptr, nullptr},
      {"CopyOrder1", nullptr, nullptr},
      {"DeleteOrder1", nullptr, nullptr},
  };
  // The session opens on the temporary folder with demo data, and every message goes to the
  // scripted prompt.
  auto session = Session::start(QString::fromStdString(m_dir.path()), m_prompt);
  ASSERT_NE(session, nullptr);
  MainWindow window(session->context());
  window.resize(1280, 800);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The searches in front of the record windows take their first row.
  testing::ModalDriver driver([](QWidget* modal) {
    if (auto* parties = qobject_cast<parties::PartySearchWindow*>(modal)) {
      parties->select();
    } else if (auto* orders = qobject_cast<orders::OrderSearchWindow*>(modal)) {
      orders->select();
    } else {
      return false;
    }
    return true;
  });

  for (const WindowCase& w : windows) {
    for (Way way : {Way::kOwnButton, Way::kEscape, Way::kFrameClose, Way::kCloseAll}) {
      SCOPED_TRACE(std::string(w.opener) + " / " + (w.toolButton ? w.toolButton : "-") + ", closed by " +
                   wayName(way));
      window.entry(w.opener)->trigger();
      settle();
      QWidget* content = openContent(window);
      ASSERT_NE(content, nullptr) << "nothing opened";
      // The record is taken before closing, so the reopened window can be checked for the same
      // record.
      const QString record = w.recordBox ? recordShown(content, w.recordBox) : QString();
      if (w.recordBox) EXPECT_FALSE(record.isEmpty()) << "no record shown in " << w.recordBox;

      closeBy(way, window, content);
      EXPECT_TRUE(area(window)->subWindowList().isEmpty()) << "a frame was left behind";

      // The window reopens through its toolbar button where it has one, so both ways of opening
      // are exercised.
      window.entry(w.toolButton ? w.toolButton : w.opener)->trigger();
      settle();
      EXPECT_EQ(area(window)->subWindowList().size(), 1);
      QWidget* again = openContent(window);
      EXPECT_NE(again, nullptr) << "an empty frame came back";
      if (again) {
        EXPECT_TRUE(again->isVisible());
        // The minimum size catches a frame that came back collapsed.
        EXPECT_GT(again->width(), 100);
        EXPECT_GT(again->height(), 50);
        if (w.recordBox) EXPECT_EQ(recordShown(again, w.recordBox), record);
      }

      // The next case starts on an empty desk, even after a failure here.
      window.entry("CloseAll1")->trigger();
      settle();
      // Deleting any frame that survived Close All keeps a failure in one case from spreading to
      // the next.
      qDeleteAll(area(window)->subWindowList());
    }
  }
  // No prompt faults and no prompt messages are expected across all the cases.
  EXPECT_TRUE(m_prompt.faults().empty());
  for (const std::string& text : m_prompt.texts()) ADD_FAILURE() << "unexpected message: " << text;
}

}  // namespace
}  // namespace vantrel::app
