// Where windows open: inside the main window's area, at the size their
// content asks for, and where each user last left them.
#include "ui/window_places.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace vantrel::ui {
namespace {

TEST(WindowPlacesTest, APlaceIsKeptInsideTheArea) {
  struct Case {
    const char* what;
    QRect wanted;
    QSize area;
    QRect place;
  };
  const Case cases[] = {
      {"fits as it is", {100, 50, 400, 300}, {1000, 700}, {100, 50, 400, 300}},
      {"sticks out on the right: moved in", {800, 50, 400, 300}, {1000, 700}, {600, 50, 400, 300}},
      {"sticks out below: moved up", {10, 600, 400, 300}, {1000, 700}, {10, 400, 400, 300}},
      {"larger than the area: cut to it", {-20, 30, 1400, 900}, {1000, 700}, {0, 0, 1000, 700}},
      {"no area yet: left alone", {800, 50, 400, 300}, {}, {800, 50, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fitInside(c.wanted, c.area), c.place);
  }
}

class Content : public QLabel {
 public:
  Content() : QLabel("content") {}
  QSize sizeHint() const override { return {520, 330}; }
};

QMdiSubWindow* open(QMdiArea& area, const QString& key, const QString& user) {
  auto* sub = area.addSubWindow(new Content);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  placeWindow(*sub, key, user);
  sub->show();
  QApplication::processEvents();
  return sub;
}

TEST(WindowPlacesTest, AChildOpensAtItsContentsSizeThenWhereItsUserLeftIt) {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1000, 700);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  QMdiSubWindow* first = open(*area, "Orders", "ANNA");
  EXPECT_GE(first->width(), 520);
  EXPECT_GE(first->height(), 330);
  EXPECT_TRUE(area->viewport()->rect().contains(first->geometry()));
  first->setGeometry(60, 40, 600, 420);
  first->close();
  QApplication::processEvents();

  EXPECT_EQ(open(*area, "Orders", "ANNA")->geometry(), QRect(60, 40, 600, 420));
  EXPECT_NE(open(*area, "Orders", "BEN")->geometry(), QRect(60, 40, 600, 420)) << "another user's place";
  EXPECT_NE(open(*area, "Customers", "ANNA")->geometry(), QRect(60, 40, 600, 420))
      << "another window's place";

  // A smaller main window keeps the remembered place inside it.
  area->closeAllSubWindows();
  main.resize(500, 400);
  QApplication::processEvents();
  QMdiSubWindow* again = open(*area, "Orders", "ANNA");
  EXPECT_TRUE(area->viewport()->rect().contains(again->geometry()));
}

TEST(WindowPlacesTest, TheMainWindowOpensWhereItWasLeft) {
  QWidget before;
  EXPECT_FALSE(restoreMainWindow(before)) << "nothing remembered yet";
  before.setGeometry(70, 80, 900, 600);
  before.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&before));
  saveMainWindow(before);
  QWidget after;
  ASSERT_TRUE(restoreMainWindow(after));
  EXPECT_EQ(after.size(), QSize(900, 600));
}

}  // namespace
}  // namespace vantrel::ui
