/*
 * Tests the window manager, cursor leases and window snapshots. A WindowManager keeps one child of
 * the MDI area per key: asking again brings the same content forward and un-minimises it, and
 * leaving the content by any route removes its frame so the next request builds it afresh. If the
 * factory throws, nothing is added, and a window that ignores its close event keeps its frame.
 * CountingPool mirrors the pool's contract: the first lease of a table opens its cursor, later
 * leases share it, and the last release closes it. That lets the lease tests check counts after
 * copies, moves, failed constructions and destroyed windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <set>

#include "engine/error.h"
#include "testing/widget_fixture.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/record_navigator.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"
#include "ui/window_manager.h"

namespace vantrel::ui {
namespace {

// `created` counts factory calls, so the test can tell a window brought forward from one made
// again.
TEST(WindowManagerTest, AChildWindowExistsOnceAndComesForwardWhenAskedAgain) {
  QMdiArea area;
  area.resize(800, 600);
  ASSERT_TRUE(testing::showActive(area));
  WindowManager windows(area);
  int created = 0;
  auto make = [&] {
    ++created;
    return new QLabel("Customers");
  };

  QPointer<QWidget> first = &windows.show("customers", make);
  windows.show("orders", [] { return new QLabel("Orders"); });
  // The window shown most recently is the active one.
  EXPECT_EQ(static_cast<QLabel*>(area.activeSubWindow()->widget())->text(), "Orders");

  // parentWidget() is the QMdiSubWindow frame; minimising it checks that a repeated show()
  // restores the window as well as activating it.
  first->parentWidget()->showMinimized();
  QWidget& again = windows.show("customers", make);
  EXPECT_EQ(&again, first.data());
  EXPECT_EQ(created, 1);
  EXPECT_EQ(area.subWindowList().size(), 2);
  EXPECT_EQ(area.activeSubWindow()->widget(), first.data());
  EXPECT_FALSE(area.activeSubWindow()->isMinimized());

  // Closing frees the window; the next request makes a new one.
  area.activeSubWindow()->close();
  // The close only queues the deletion; sending DeferredDelete events runs it, and without this
  // `first` would still be alive.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_FALSE(windows.isOpen("customers"));
  windows.show("customers", make);
  EXPECT_EQ(created, 2);
  EXPECT_TRUE(windows.isOpen("customers"));

  // A window that cannot be made shows nothing.
  EXPECT_THROW(
      windows.show("broken", []() -> QWidget* { throw engine::Error(engine::ErrorCode::kNotFound, "no"); }),
      engine::Error);
  // The throwing factory left no frame behind: the two frames are "customers" and "orders".
  EXPECT_FALSE(windows.isOpen("broken"));
  EXPECT_EQ(area.subWindowList().size(), 2);
}

// Several rounds, so a deletion that posts further events or deletions of its own also completes
// before the test looks.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// However the content of a child window leaves, its frame goes with it and
// the next request makes the window afresh; minimising is not leaving.
TEST(WindowManagerTest, AWindowThatClosesItselfTakesItsFrameAlong) {
  // `dialog` makes the content a QDialog, whose reject(), accept() and Escape handling differ from
  // a plain widget's.
  struct Case {
    const char* how;
    bool dialog;
    std::function<void(QWidget&)> leave;
  };
  const Case cases[] = {
      {"close()", false, [](QWidget& w) { w.close(); }},
      {"close() on a window freed on close", false,
       [](QWidget& w) {
         // With WA_DeleteOnClose the content is destroyed by the close instead of only hidden, so
         // the frame must follow either way.
         w.setAttribute(Qt::WA_DeleteOnClose);
         w.close();
       }},
      {"a dialog's reject()", true, [](QWidget& w) { static_cast<QDialog&>(w).reject(); }},
      {"a dialog's accept()", true, [](QWidget& w) { static_cast<QDialog&>(w).accept(); }},
      {"Escape in a dialog", true, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"Escape in a window", false, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"deleteLater()", false, [](QWidget& w) { w.deleteLater(); }},
  };
  QMdiArea area;
  area.resize(800, 600);
  ASSERT_TRUE(testing::showActive(area));
  WindowManager windows(area);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int created = 0;
    auto make = [&]() -> QWidget* {
      ++created;
      return c.dialog ? new QDialog : new QWidget;
    };
    // Minimise and settle first: the frame must survive, and show() must return the same content,
    // before the leave is tried.
    QWidget& first = windows.show("w", make);
    first.parentWidget()->showMinimized();
    settle();
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(&windows.show("w", make), &first);

    c.leave(first);
    settle();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(windows.isOpen("w"));
    QWidget& again = windows.show("w", make);
    EXPECT_EQ(created, 2);
    // The new window is shown, not left minimised like the first.
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Closing through the frame empties the area, so each case starts from none.
    again.parentWidget()->close();
    settle();
  }
}

// A window that refuses to close (what was typed must be put right first)
// keeps its frame, whichever way the user tried.
TEST(WindowManagerTest, AWindowThatRefusesToCloseKeepsItsFrame) {
  QMdiArea area;
  area.resize(800, 600);
  ASSERT_TRUE(testing::showActive(area));
  WindowManager windows(area);
  // Ignoring the close event keeps the widget open for as long as `refuse` is set.
  struct Stubborn : QWidget {
    bool refuse = true;
    void closeEvent(QCloseEvent* e) override {
      if (refuse) e->ignore();
    }
  };
  auto& stubborn = windows.showWindow<Stubborn>("stubborn", [] { return new Stubborn; });
  auto* frame = qobject_cast<QMdiSubWindow*>(stubborn.parentWidget());
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"close()", [&] { stubborn.close(); }},
      {"the frame's close box", [&] { frame->close(); }},
      {"Escape", [&] { QTest::keyClick(&stubborn, Qt::Key_Escape); }},
      {"close all", [&] { EXPECT_FALSE(windows.closeAll()); }},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    close();
    settle();
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(windows.find("stubborn"), &stubborn);
    EXPECT_TRUE(stubborn.isVisible());
  }
  // Once it accepts, closeAll() succeeds and the frame goes too.
  stubborn.refuse = false;
  EXPECT_TRUE(windows.closeAll());
  settle();
  EXPECT_TRUE(area.subWindowList().isEmpty());
  EXPECT_FALSE(windows.isOpen("stubborn"));
}

// execModal takes ownership of the dialog. The zero-delay timer fires inside the dialog's own
// event loop, so accept() ends that loop. The callback sees the dialog and its result before it is
// freed, and afterwards the QPointer is null.
TEST(WindowManagerTest, AModalDialogIsFreedWhenItCloses) {
  QPointer<QDialog> seen;
  auto dialog = std::make_unique<QDialog>();
  seen = dialog.get();
  QTimer::singleShot(0, [&] { seen->accept(); });
  int readResult = -1;
  int result = execModal(std::move(dialog), [&](QDialog& d, int r) {
    EXPECT_EQ(&d, seen.data());
    readResult = r;
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(readResult, QDialog::Accepted);
  EXPECT_TRUE(seen.isNull());
}

// A pool that counts uses, as the data module does.
class CountingPool : public CursorPool {
 public:
  explicit CountingPool(engine::Database& db) : m_db(db) {}
  // The first acquire of a name opens the cursor, and later ones share it. operator[] creates the
  // slot for a name not seen before.
  engine::Cursor& acquire(std::string_view name) override {
    Slot& s = m_slots[std::string(name)];
    if (s.uses++ == 0) s.cursor = m_db.open(name);
    return *s.cursor;
  }
  // A release with no uses left does nothing; the release that brings uses to zero closes the
  // cursor.
  void release(std::string_view name) noexcept override {
    Slot& s = m_slots[std::string(name)];
    if (s.uses > 0 && --s.uses == 0) s.cursor.reset();
  }
  int uses(const std::string& name) { return m_slots[name].uses; }
  bool isOpen(const std::string& name) { return m_slots[name].cursor != nullptr; }

 private:
  struct Slot {
    int uses = 0;
    std::unique_ptr<engine::Cursor> cursor;
  };
  engine::Database& m_db;
  std::map<std::string, Slot> m_slots;
};

TEST(CursorLeaseTest, AWindowHoldsItsCursorsForItsLife) {
  testing::CustomerFolder folder;
  CountingPool pool(folder.db);
  ScriptedPrompt prompt;
  {
    // The third argument names the index tag that the lease puts the cursor on.
    CursorLease first(pool, "CUSTOMER", "NAME");
    EXPECT_EQ(first->index(), "NAME");
    {
      CursorLease second(pool, "CUSTOMER");
      EXPECT_EQ(&second.cursor(), &first.cursor());
      EXPECT_EQ(pool.uses("CUSTOMER"), 2);
      // Moving passes the lease on without a new acquire, and the moved-from lease does not
      // release.
      CursorLease moved = std::move(second);
      EXPECT_EQ(pool.uses("CUSTOMER"), 2);
    }
    // Both inner leases are gone, but only one release happened: the moved-from lease gives back
    // nothing.
    EXPECT_EQ(pool.uses("CUSTOMER"), 1);
    EXPECT_TRUE(pool.isOpen("CUSTOMER"));
  }
  EXPECT_FALSE(pool.isOpen("CUSTOMER"));

  // An unknown tag: the acquire is given back.
  EXPECT_THROW(CursorLease(pool, "CUSTOMER", "NO_TAG"), engine::Error);
  EXPECT_EQ(pool.uses("CUSTOMER"), 0);

  // A window whose source holds the lease keeps the cursor until it is gone.
  auto window = std::make_unique<QWidget>();
  // The DataSource owns the lease and is a child of the window, so window.reset() destroys it and
  // releases the cursor.
  auto* source = new DataSource(CursorLease(pool, "CUSTOMER", "CUST_NUM"), prompt,
                                DataSource::EditMode::kAutoEdit, window.get());
  source->cursor().first();
  new BoundForm(*source, {{"NAME", "Name"}}, window.get());
  EXPECT_EQ(pool.uses("CUSTOMER"), 1);
  window.reset();
  EXPECT_EQ(pool.uses("CUSTOMER"), 0);
  EXPECT_FALSE(pool.isOpen("CUSTOMER"));
}

TEST(SnapshotTest, AWindowRendersToAPngOfItsSize) {
  testing::CustomerFolder folder;
  std::unique_ptr<engine::Cursor> cursor = folder.open();
  ScriptedPrompt prompt;
  DataSource source(*cursor, prompt);
  QWidget window;
  window.setWindowTitle("Customer Input");
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new RecordNavigator(source));
  layout->addWidget(
      new BoundForm(source, {{"CUST_NUM", "Customer #"}, {"NAME", "Name"}, {"BALANCE", "Balance"}}));
  window.resize(420, 260);

  const std::string path = folder.folder.file("customer.png");
  renderToPng(window, QString::fromStdString(path));
  const std::string bytes = vantrel::testing::readFile(path);
  ASSERT_GT(bytes.size(), 8u);
  // The file begins with the PNG signature.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  QImage image(QString::fromStdString(path));
  // The picture has the widget's size of 420 by 260.
  EXPECT_EQ(image.size(), QSize(420, 260));
  // Not a blank picture: the form's text is drawn.
  std::set<QRgb> colours;
  // Sampling every third pixel is enough to tell a drawn form from a blank fill.
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u);

  // Writing into a folder that does not exist throws instead of failing silently.
  EXPECT_THROW(renderToPng(window, QString::fromStdString(folder.folder.file("no/such/folder/x.png"))),
               std::runtime_error);
}

}  // namespace
}  // namespace vantrel::ui
