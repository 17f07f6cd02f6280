// Cut, Copy and Paste of the toolbar on each kind of box, bound or not,
// and on controls they leave alone.
#include "ui/edit_commands.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <type_traits>

#include "testing/widget_fixture.h"
#include "ui/bound_edits.h"
#include "ui/data_source.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

// Each test opens the customer folder's cursor with an auto-edit source over it and starts with an
// empty clipboard; teardown checks that the scripted prompt recorded no faults.
class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cursor = folder.open();
    source = std::make_unique<DataSource>(*cursor, prompt);
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override { EXPECT_TRUE(prompt.faults().empty()); }

  testing::CustomerFolder folder;
  std::unique_ptr<engine::Cursor> cursor;
  ScriptedPrompt prompt;
  std::unique_ptr<DataSource> source;
};

// A box of one kind holding "ABC DEF" with "ABC" selected, and its text.
struct Box {
  const char* kind;
  // Builds the box under the given parent, so it is destroyed with the test's window.
  std::function<QWidget*(DataSource&, QWidget*)> make;
  std::function<QString(QWidget*)> text;
};

QString lineText(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }
QString plainText(QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }

// Line edits select with setSelection; both memo kinds take the QTextCursor path, anchoring at 0
// and keeping the anchor while moving to 3.
template <class Box>
QWidget* selectFirstWord(Box* box) {
  if constexpr (std::is_base_of_v<QLineEdit, Box>) {
    box->setText("ABC DEF");
    box->setSelection(0, 3);
  } else {
    box->setPlainText("ABC DEF");
    QTextCursor c = box->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
  }
  return box;
}

// Built once, on the first call; the bound boxes use the NAME and NOTES fields of the source's
// record.
const std::vector<Box>& boxes() {
  static const std::vector<Box> all = {
      {"line edit", [](DataSource&, QWidget* p) { return selectFirstWord(new QLineEdit(p)); }, lineText},
      {"memo", [](DataSource&, QWidget* p) { return selectFirstWord(new QPlainTextEdit(p)); }, plainText},
      {"rich text memo", [](DataSource&, QWidget* p) { return selectFirstWord(new QTextEdit(p)); },
       [](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText(); }},
      {"bound line edit",
       [](DataSource& s, QWidget* p) { return selectFirstWord(new BoundLineEdit(s, "NAME", p)); }, lineText},
      {"bound memo", [](DataSource& s, QWidget* p) { return selectFirstWord(new BoundMemo(s, "NOTES", p)); },
       plainText},
  };
  return all;
}

TEST_F(EditCommandsTest, EachEditBoxCutsCopiesAndPastesItsSelection) {
  const struct {
    EditCommand command;
    const char* clipboardBefore;
    const char* textAfter;
    const char* clipboardAfter;
  } cases[] = {
      {EditCommand::kCut, "", " DEF", "ABC"},
      {EditCommand::kCopy, "", "ABC DEF", "ABC"},
      {EditCommand::kPaste, "XYZ", "XYZ DEF", "XYZ"},
  };
  // Each kind runs each command on a fresh window and box. For example, Cut leaves " DEF" with
  // "ABC" on the clipboard, and Paste with "XYZ" replaces "ABC", leaving the clipboard unchanged.
  for (const Box& kind : boxes()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.kind) + " / command " + std::to_string(int(c.command)));
      QWidget window;
      QWidget* box = kind.make(*source, &window);
      QGuiApplication::clipboard()->setText(c.clipboardBefore);
      EXPECT_TRUE(runEditCommand(c.command, box, prompt));
      EXPECT_EQ(kind.text(box), c.textAfter);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardAfter);
      // Cancelling drops a bound box's change, so the next case starts from the stored record in
      // browse.
      source->cancel();
    }
  }
  // None of the cases, pastes included, shows a message.
  EXPECT_TRUE(prompt.records().empty());
}

// Pasting over the whole name puts the record into edit just as typing would, and posting stores
// the pasted text for record 1001.
TEST_F(EditCommandsTest, APasteIntoABoundBoxReachesTheRecordAsTypedTextWould) {
  QWidget window;
  auto* name = new BoundLineEdit(*source, "NAME", &window);
  name->selectAll();
  QGuiApplication::clipboard()->setText("PASTED CO");
  ASSERT_TRUE(runEditCommand(EditCommand::kPaste, name, prompt));
  EXPECT_EQ(cursor->state(), engine::CursorState::kEdit);
  source->post();
  EXPECT_EQ(folder.stored("1001", "NAME"), "PASTED CO");
}

TEST_F(EditCommandsTest, OtherControlsAreLeftAloneAndAnEmptyClipboardIsReported) {
  QWidget window;
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  combo->setEditText("ABC");
  combo->lineEdit()->selectAll();
  // An editable combo box, a push button and null are not edit boxes: each command returns false,
  // and the clipboard and the combo's text stay as they were.
  QWidget* others[] = {combo, new QPushButton("ABC", &window), nullptr};
  for (QWidget* other : others) {
    for (EditCommand command : {EditCommand::kCut, EditCommand::kCopy, EditCommand::kPaste}) {
      QGuiApplication::clipboard()->setText("XYZ");
      EXPECT_FALSE(runEditCommand(command, other, prompt));
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "XYZ");
    }
  }
  EXPECT_EQ(combo->currentText(), "ABC");

  // With an empty clipboard the paste is refused before the box is touched, and the prompt shows
  // exactly one message.
  QWidget* box = selectFirstWord(new QLineEdit(&window));
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(runEditCommand(EditCommand::kPaste, box, prompt));
  EXPECT_EQ(lineText(box), "ABC DEF");
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{kNoClipboardText});
}

}  // namespace
}  // namespace vantrel::ui
