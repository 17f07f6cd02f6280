// The layout check and the box widths it relies on, on small windows built
// for the purpose: each kind of fault must be found, and a sound form,
// maximised or not, must give none.
#include "ui/layout_check.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "testing/widget_fixture.h"
#include "ui/bound_choices.h"
#include "ui/bound_edits.h"
#include "ui/bound_form.h"
#include "ui/data_source.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

// Gives each test a scripted prompt and a data source built on a cursor opened from a customer
// folder. The source is built only after folder.open() has supplied the cursor.
class LayoutCheckTest : public ::testing::Test {
 public:
  void SetUp() override {
    cursor = folder.open();
    source = std::make_unique<DataSource>(*cursor, prompt);
  }

  // Names the box after its field, so fault lines read e.g. "NAME lies outside ...". The given
  // parent owns the new widget.
  BoundLineEdit* box(const char* field, QWidget* parent) {
    auto* edit = new BoundLineEdit(*source, field, parent);
    edit->setObjectName(field);
    return edit;
  }

  // Members are destroyed in reverse order, so the source goes before the cursor it was built on,
  // and the cursor before its folder.
  testing::CustomerFolder folder;
  std::unique_ptr<engine::Cursor> cursor;
  ScriptedPrompt prompt;
  std::unique_ptr<DataSource> source;
};

TEST_F(LayoutCheckTest, FindsControlsOutsideCutOffOrOverlapping) {
  struct Case {
    const char* what;
    std::function<void(LayoutCheckTest&, QWidget&)> build;
    std::vector<std::string> faults;
  };
  // Each case builds into a fresh 300x200 window. The expected lines must match exactly, in the
  // sorted order layoutFaults returns.
  const Case cases[] = {
      {"a sound form",
       [](LayoutCheckTest& t, QWidget& w) {
         new QVBoxLayout(&w);
         // A form placed by a layout is the baseline and must give no fault.
         w.layout()->addWidget(new BoundForm(*t.source, {{"CUST_NUM", "Number"}, {"NAME", "Name"}}, &w));
       },
       {}},
      {"a box beyond the window's right edge",
       [](LayoutCheckTest& t, QWidget& w) { t.box("NAME", &w)->setGeometry(350, 10, 100, 20); },
       {"NAME lies outside the window at 350,10 100x20"}},
      {"a box cut off by the panel holding it",
       [](LayoutCheckTest& t, QWidget& w) {
         auto* panel = new QWidget(&w);
         panel->setObjectName("pnlSmall");
         panel->setGeometry(0, 0, 60, 40);
         // The box reaches x 110 while the panel ends at 60, so it is cut off. It still lies
         // inside the 300x200 window, so no "outside" line appears.
         t.box("NAME", panel)->setGeometry(10, 10, 100, 20);
       },
       {"NAME is cut off by pnlSmall at 10,10 100x20"}},
      {"two boxes over each other",
       [](LayoutCheckTest& t, QWidget& w) {
         t.box("CUST_NUM", &w)->setGeometry(10, 10, 100, 20);
         // The rectangles 10..110 x 10..30 and 50..150 x 20..40 share 50..110 x 20..30, so exactly
         // one overlap line is expected.
         t.box("NAME", &w)->setGeometry(50, 20, 100, 20);
       },
       {"CUST_NUM overlaps NAME"}},
      {"a hidden box is no fault",
       [](LayoutCheckTest& t, QWidget& w) { t.box("NAME", &w)->setGeometry(350, 10, 100, 20); },
       {}},
      {"a fault on a tab page not shown",
       [](LayoutCheckTest& t, QWidget& w) {
         auto* tabs = new QTabWidget(&w);
         tabs->setGeometry(0, 0, 300, 200);
         tabs->addTab(new QWidget, "First");
         auto* second = new QWidget;
         tabs->addTab(second, "Second");
         t.box("CUST_NUM", second)->setGeometry(10, 10, 100, 20);
         // Both boxes sit on the second page, which starts hidden, so the overlap shows up only
         // because layoutFaults switches to that tab.
         t.box("NAME", second)->setGeometry(20, 15, 100, 20);
       },
       {"CUST_NUM overlaps NAME"}},
      {"a scrolling page may be taller than the window",
       [](LayoutCheckTest& t, QWidget& w) {
         auto* scroll = new QScrollArea(&w);
         scroll->setGeometry(0, 0, 300, 200);
         auto* page = new QWidget;
         page->resize(260, 900);
         // The box bottom at 820 is far below the 200-high window but inside the 900-high page,
         // which counts as reachable.
         t.box("NAME", page)->setGeometry(10, 800, 100, 20);
         scroll->setWidget(page);
       },
       {}},
      {"but not wider than the window shows it",
       [](LayoutCheckTest& t, QWidget& w) {
         auto* scroll = new QScrollArea(&w);
         scroll->setGeometry(0, 0, 300, 200);
         auto* page = new QWidget;
         page->resize(900, 200);
         // The box spans x 700..800, past the viewport's width, and is reported at its page
         // coordinates.
         t.box("NAME", page)->setGeometry(700, 10, 100, 20);
         scroll->setWidget(page);
       },
       {"NAME lies outside the window at 700,10 100x20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.resize(300, 200);
    c.build(*this, window);
    // This case repeats the build of the outside-the-edge case but hides the box before showing,
    // so an empty result proves hidden controls are skipped.
    if (std::string(c.what) == "a hidden box is no fault") window.findChild<QWidget*>("NAME")->hide();
    window.show();
    // Events are processed so layouts and geometries settle before the check.
    QApplication::processEvents();
    EXPECT_EQ(layoutFaults(window), c.faults);
  }
}

// Boxes as wide as what their field holds, whatever the window's width.
TEST_F(LayoutCheckTest, BoxesAreAsWideAsTheirFieldAndAreNotStretched) {
  BoundForm form(*source, {{"CUST_NUM", "Number"},
                           {"NAME", "Name"},
                           {"STATUS", "Status"},
                           {"BALANCE", "Balance"},
                           {"SINCE", "Since"},
                           {"NOTES", "Notes"}});
  // A narrow and a wide window, so the boxes must neither shrink nor stretch with the window's
  // width.
  for (int width : {400, 1280}) {
    SCOPED_TRACE(width);
    form.resize(width, 300);
    form.show();
    QApplication::processEvents();
    auto w = [&](const char* field) { return form.widget(field)->width(); };
    EXPECT_LT(w("CUST_NUM"), w("NAME"));  // C8 against C30
    EXPECT_LT(w("STATUS"), w("NAME"));    // C10
    EXPECT_LE(w("NAME"), w("NOTES"));     // C30 against C40
    EXPECT_LT(w("SINCE"), w("NAME"));     // mm/dd/yyyy
    // The box equals its own size hint, which shows the layout did not stretch it.
    EXPECT_EQ(w("NAME"), form.widget("NAME")->sizeHint().width());
    // The name shows 30 capitals whole.
    auto* name = static_cast<QLineEdit*>(form.widget("NAME"));
    // Thirty capital Ns serve as a wide-letter measure of a full 30-character name.
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(QString(30, 'N')));
    // The form must also pass the layout check at both widths.
    EXPECT_TRUE(layoutFaults(form).empty());
  }
}

}  // namespace
}  // namespace vantrel::ui
