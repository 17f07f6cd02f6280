/*
 * Builds a full customer window on one DataSource: a search box, a grid, a navigator and a form
 * with upper-case, lookup and memo fields. After moving the data source's cursor to the next
 * record, it renders the window to a PNG file. The test asserts nothing, so it passes whenever no
 * step throws.
 */
#include <gtest/gtest.h>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include "ui/bound_form.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"
#include "ui/bound_control.h"
#include "ui/test_tables.h"
namespace vantrel::ui {
TEST(Scratch, Render) {
  testing::CustomerFolder folder;
  auto cursor = folder.open();
  // The grid gets a second cursor on the same table for reading rows, apart from the one the
  // source moves.
  auto reader = folder.db.open("CUSTOMER");
  ScriptedPrompt prompt;
  DataSource source(*cursor, prompt);
  source.setMoneyFields({"BALANCE"});
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* search = new IncrementalSearchBox(source);
  layout->addWidget(search);
  layout->addWidget(new DataGrid(source, *reader, {{"CUST_NUM", "Customer #"}, {"NAME", "Customer Name"}, {"BALANCE", "Balance"}, {"SINCE"}, {"INACTIVE"}}));
  layout->addWidget(new RecordNavigator(source));
  auto* form = new BoundForm(source, {{"CUST_NUM", "Customer #", FieldKind::kUpperText}, {"NAME", "Name"}, {"BALANCE", "Balance"}, {"SINCE", "Since"}, {"INACTIVE", "Inactive"},
    {"STATUS", "Status", FieldKind::kLookup, LookupList({{"D", "Delivered"}, {"P", "Picked Up"}})}, {"NOTES", "Notes", FieldKind::kMemo}});
  layout->addWidget(form);
  form->setLocked(true, {"NOTES"});
  window.resize(640, 700);
  testing::showActive(window);
  // Moves from the first record before rendering, so the bound controls show the second record.
  cursor->next();
  renderToPng(window, "/tmp/uisnap/window.png");
}
}
