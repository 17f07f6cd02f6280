/*
 * Widget tests for the bound forms: BoundForm built from a FormField list, RecordDialog's Enter
 * and Escape keys, and RecordNavigator's moves, edits, inserts, deletes and error messages. Each
 * test uses the fixture's cursor over the customer folder and a DataSource joining that cursor to
 * a ScriptedPrompt, whose queued answers stand in for message boxes. Keys and clicks are sent with
 * QTest to shown, active widgets.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "engine/error.h"
#include "testing/widget_fixture.h"
#include "ui/bound_choices.h"
#include "ui/bound_edits.h"
#include "ui/bound_form.h"
#include "ui/data_source.h"
#include "ui/record_dialog.h"
#include "ui/record_navigator.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

using engine::CursorState;

// Members are destroyed in reverse order, so source goes before the prompt and cursor it was
// given, and the cursor goes before the folder it was opened from.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // source is built after cursor because DataSource takes the open cursor.
    cursor = folder.open();
    source = std::make_unique<DataSource>(*cursor, prompt);
  }
  // Any fault the prompt recorded during a test fails that test here.
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  testing::CustomerFolder folder;
  std::unique_ptr<engine::Cursor> cursor;
  ScriptedPrompt prompt;
  std::unique_ptr<DataSource> source;
};

// Entries without a kind get their control from the field's type, as the first test checks: a
// number edit for BALANCE, a date edit for SINCE and a check box for INACTIVE.
const std::vector<FormField> kCustomerForm = {
    {"CUST_NUM", "Customer #", FieldKind::kUpperText},
    {"NAME", "Name"},
    {"BALANCE", "Balance"},
    {"SINCE", "Since"},
    {"INACTIVE", "Inactive"},
    {"STATUS", "Status", FieldKind::kLookup, LookupList({{"D", "Delivered"}, {"P", "Picked Up"}})},
    {"NOTES", "Notes", FieldKind::kMemo},
};

TEST_F(FormsTest, ADeclaredFormBuildsLabelledControlsInTabOrder) {
  BoundForm form(*source, kCustomerForm);
  ASSERT_TRUE(testing::showActive(form));
  ASSERT_EQ(form.controls().size(), kCustomerForm.size());
  // Controls are found by field name regardless of case.
  EXPECT_NE(dynamic_cast<BoundLineEdit*>(form.control("cust_num")), nullptr);
  EXPECT_TRUE(static_cast<BoundLineEdit*>(form.widget("CUST_NUM"))->isUpperCase());
  EXPECT_NE(dynamic_cast<BoundNumberEdit*>(form.control("BALANCE")), nullptr);
  EXPECT_NE(dynamic_cast<BoundDateEdit*>(form.control("SINCE")), nullptr);
  EXPECT_NE(dynamic_cast<BoundCheckBox*>(form.control("INACTIVE")), nullptr);
  // The lookup combo shows the list's text for the stored code, not the code itself.
  EXPECT_EQ(static_cast<BoundLookupCombo*>(form.widget("STATUS"))->currentText(), "Delivered");
  EXPECT_NE(dynamic_cast<BoundMemo*>(form.control("NOTES")), nullptr);
  EXPECT_EQ(form.control("NO_SUCH"), nullptr);
  auto* layout = static_cast<QFormLayout*>(form.layout());
  EXPECT_EQ(static_cast<QLabel*>(layout->labelForField(form.widget("NAME")))->text(), "Name");
  // A check box carries its caption as its own text rather than in a form label.
  EXPECT_EQ(static_cast<QCheckBox*>(form.widget("INACTIVE"))->text(), "Inactive");

  // Tab walks the controls in the order they were declared.
  form.widget("CUST_NUM")->setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited;
  for (size_t i = 0; i < kCustomerForm.size(); ++i) {
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  std::vector<std::string> declared;
  for (const FormField& f : kCustomerForm) declared.push_back(f.field);
  EXPECT_EQ(visited, declared);

  // The second argument lists exceptions: every control except NOTES is locked.
  form.setLocked(true, {"NOTES"});
  EXPECT_TRUE(form.control("NAME")->isLocked());
  EXPECT_FALSE(form.control("NOTES")->isLocked());
  // A field that is not in the table makes the form constructor throw.
  EXPECT_THROW(BoundForm(*source, {{"NOPE", "Nope"}}), engine::Error);
}

TEST_F(FormsTest, EnterInARecordDialogPostsAndEscapeCancels) {
  RecordDialog dialog(*source, {{"NAME", "Name"}, {"BALANCE", "Balance"}}, "Customer");
  ASSERT_TRUE(testing::showActive(dialog));
  QWidget* name = dialog.form().widget("NAME");
  name->setFocus(Qt::TabFocusReason);
  // Ctrl+A selects the box's text, so the typing replaces it.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name, "Acme Air");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  // Enter posted the edit: record 1001 holds the new name and the cursor is back in browse.
  EXPECT_EQ(folder.stored("1001", "NAME"), "Acme Air");

  ASSERT_TRUE(testing::showActive(dialog));
  name->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(name, "Gone");
  QTest::keyClick(name, Qt::Key_Escape);  // drops the box's change
  QTest::keyClick(name, Qt::Key_Escape);  // the dialog's Cancel
  // After Cancel, the stored name is still the one posted before.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  EXPECT_EQ(folder.stored("1001", "NAME"), "Acme Air");

  // A value that cannot be stored keeps the dialog open with the input.
  ASSERT_TRUE(testing::showActive(dialog));
  QWidget* balance = dialog.form().widget("BALANCE");
  balance->setFocus(Qt::TabFocusReason);
  // "12x" cannot be stored; Enter shows the message worded with the caption and leaves the dialog
  // open.
  QTest::keyClicks(balance, "12x");
  QTest::keyClick(balance, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"'12x' is not a valid number for Balance."});
  // Rejecting the dialog drops the pending edit and returns the cursor to browse.
  dialog.reject();
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
}

TEST_F(FormsTest, TheNavigatorMovesChangesAndAsksBeforeDeleting) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* nav = new RecordNavigator(*source, RecordNavigator::allButtons(), &window);
  auto* name = new BoundLineEdit(*source, "NAME", &window);
  layout->addWidget(nav);
  layout->addWidget(name);
  ASSERT_TRUE(testing::showActive(window));
  auto click = [&](NavigatorButton b) { QTest::mouseClick(nav->button(b), Qt::LeftButton); };
  auto enabled = [&](NavigatorButton b) { return nav->button(b)->isEnabled(); };
  std::vector<NavigatorButton> pressed;
  QObject::connect(nav, &RecordNavigator::pressed, [&](NavigatorButton b) { pressed.push_back(b); });

  // In browse with nothing typed, Edit is available and Post is not.
  EXPECT_FALSE(enabled(NavigatorButton::kPost));
  EXPECT_TRUE(enabled(NavigatorButton::kEdit));
  click(NavigatorButton::kLast);
  EXPECT_EQ(name->text(), "ZETA");
  // Next on the last record and Prior on the first leave the record where it is.
  click(NavigatorButton::kNext);  // stays on the last
  EXPECT_EQ(name->text(), "ZETA");
  click(NavigatorButton::kPrior);
  EXPECT_EQ(name->text(), "BETA");
  click(NavigatorButton::kFirst);
  click(NavigatorButton::kPrior);  // stays on the first
  EXPECT_EQ(name->text(), "ACME");

  // Typed into and moved on: the move posts the change.
  name->setFocus(Qt::TabFocusReason);
  // Typing starts an edit, which turns Post on and Edit off.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name, "ACME AIR");
  EXPECT_TRUE(enabled(NavigatorButton::kPost));
  EXPECT_FALSE(enabled(NavigatorButton::kEdit));
  // Moving to another record posts the typed name first.
  click(NavigatorButton::kNext);
  EXPECT_EQ(folder.stored("1001", "NAME"), "ACME AIR");

  click(NavigatorButton::kInsert);
  EXPECT_EQ(cursor->state(), CursorState::kInsert);
  EXPECT_EQ(name->text(), "");
  name->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(name, "NEW ONE");
  click(NavigatorButton::kPost);
  EXPECT_EQ(cursor->asString("NAME"), "NEW ONE");

  // Delete while inserting drops the new record and nothing else.
  click(NavigatorButton::kInsert);
  prompt.answer(Button::kOk);
  click(NavigatorButton::kDelete);
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  EXPECT_EQ(cursor->recordCount(), 4u);
  EXPECT_EQ(cursor->asString("NAME"), "NEW ONE");

  // Two answers are queued: Cancel refuses the first Delete and OK accepts the second.
  prompt.answer(Button::kCancel).answer(Button::kOk);
  click(NavigatorButton::kDelete);
  EXPECT_EQ(prompt.last().text, RecordNavigator::kDeleteQuestion);
  EXPECT_EQ(prompt.last().defaultButton, Button::kOk);
  EXPECT_EQ(cursor->asString("NAME"), "NEW ONE");
  click(NavigatorButton::kDelete);
  EXPECT_NE(cursor->asString("NAME"), "NEW ONE");
  EXPECT_EQ(cursor->recordCount(), 3u);

  // A window takes over a button: the customer window's Post runs its save step.
  int saves = 0;
  // setAction replaces what the button does, while the pressed signal still reports the button.
  nav->setAction(NavigatorButton::kPost, [&] {
    ++saves;
    source->post();
  });
  click(NavigatorButton::kEdit);
  EXPECT_EQ(cursor->state(), CursorState::kEdit);
  click(NavigatorButton::kPost);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  EXPECT_EQ(pressed.back(), NavigatorButton::kPost);

  // A navigator built with only some buttons returns nullptr for the others.
  RecordNavigator few(*source, {NavigatorButton::kFirst, NavigatorButton::kNext});
  EXPECT_EQ(few.button(NavigatorButton::kDelete), nullptr);
  EXPECT_NE(few.button(NavigatorButton::kNext), nullptr);
}

TEST_F(FormsTest, TheNavigatorShowsARefusedEditAndEngineErrors) {
  // A second cursor holds the record in edit, so this cursor's Edit and Delete are refused.
  std::unique_ptr<engine::Cursor> other = folder.open();
  ASSERT_TRUE(other->tryEdit());
  RecordNavigator nav(*source);
  nav.press(NavigatorButton::kEdit);
  EXPECT_EQ(cursor->state(), CursorState::kBrowse);
  prompt.answer(Button::kOk);
  nav.press(NavigatorButton::kDelete);
  // Three prompts in order: the lock notice from Edit, the delete question, and the engine's error
  // after OK.
  ASSERT_EQ(prompt.records().size(), 3u);
  EXPECT_EQ(prompt.records()[0].text, DataSource::kRecordLockedText);
  EXPECT_EQ(prompt.records()[1].text, RecordNavigator::kDeleteQuestion);
  EXPECT_EQ(prompt.records()[2].icon, Icon::kError);  // the engine's "locked by another user"
  EXPECT_EQ(cursor->recordCount(), 3u);
}

}  // namespace
}  // namespace vantrel::ui
