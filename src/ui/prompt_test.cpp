/*
 * Tests the scripted prompt's answer queue and records, runGuarded and guarded against each kind
 * of exception, and GuiPrompt with real Qt boxes. The GUI tests queue a zero-delay timer before
 * opening a box. The box's exec starts a nested event loop, the timer fires inside it and presses
 * a key in the active modal widget, and that closes the box so the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "engine/cursor.h"
#include "engine/error.h"
#include "ui/gui_prompt.h"
#include "ui/scripted_prompt.h"

namespace vantrel::ui {
namespace {

using Kind = ScriptedPrompt::Kind;

TEST(ScriptedPromptTest, AnswersFromTheScriptAndRecordsEveryBox) {
  ScriptedPrompt prompt;
  // Answers are used in order: No goes to the confirm, "1005" to the first askText, and the
  // cancellation to the second. The warning uses none.
  prompt.answer(Button::kNo).answerText("1005").answerCancelled();

  prompt.warning("Customer Already Exists! - Select a New Number");
  EXPECT_EQ(prompt.confirm("Change Customer?", {Button::kYes, Button::kNo}, Button::kYes), Button::kNo);
  EXPECT_EQ(prompt.askText("Order #", "10"), std::optional<std::string>("1005"));
  EXPECT_EQ(prompt.askText("Order #"), std::nullopt);

  // There are four records, because the warning is recorded even though it took no answer.
  ASSERT_EQ(prompt.records().size(), 4u);
  EXPECT_EQ(prompt.texts(), (std::vector<std::string>{"Customer Already Exists! - Select a New Number",
                                                      "Change Customer?", "Order #", "Order #"}));
  EXPECT_EQ(prompt.records()[0].kind, Kind::kMessage);
  EXPECT_EQ(prompt.records()[0].icon, Icon::kWarning);
  const auto& question = prompt.records()[1];
  EXPECT_EQ(question.kind, Kind::kQuestion);
  EXPECT_EQ(question.buttons, (std::vector<Button>{Button::kYes, Button::kNo}));
  EXPECT_EQ(question.defaultButton, Button::kYes);
  EXPECT_EQ(prompt.records()[2].kind, Kind::kTextQuestion);
  EXPECT_EQ(prompt.records()[2].initial, "10");
  EXPECT_TRUE(prompt.faults().empty());
  // Zero left shows that every scripted answer was used.
  EXPECT_EQ(prompt.answersLeft(), 0u);
}

TEST(ScriptedPromptTest, AnUnforeseenQuestionIsAFaultAnsweredWithTheDefault) {
  struct Case {
    const char* name;
    std::function<void(ScriptedPrompt&)> script;
  };
  // No script offers a fitting answer for the confirm, so each must return the default Cancel and
  // log one fault that names the question.
  const Case cases[] = {
      {"nothing scripted", [](ScriptedPrompt&) {}},
      {"text where a button is due", [](ScriptedPrompt& p) { p.answerText("x"); }},
      {"a button the box does not offer", [](ScriptedPrompt& p) { p.answer(Button::kRetry); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompt prompt;
    c.script(prompt);
    EXPECT_EQ(prompt.confirm("Delete record?", {Button::kOk, Button::kCancel}, Button::kCancel),
              Button::kCancel);
    ASSERT_EQ(prompt.faults().size(), 1u);
    EXPECT_NE(prompt.faults()[0].find("Delete record?"), std::string::npos);
  }
  ScriptedPrompt prompt;
  // A button answer where text is due is a fault, and the text question returns nullopt.
  prompt.answer(Button::kOk);
  EXPECT_EQ(prompt.askText("Invoice #"), std::nullopt);
  EXPECT_EQ(prompt.faults().size(), 1u);
  // Calling last with no records throws logic_error.
  EXPECT_THROW(ScriptedPrompt().last(), std::logic_error);
}

TEST(RunGuardedTest, ShowsWhatAHandlerThrowsAndCarriesOn) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    std::vector<std::string> shown;
    bool succeeds;
  };
  // The cases cover every catch clause of runGuarded: an engine error and another standard
  // exception show their text, the aborting rule stays silent, and a thrown int reaches the
  // catch-all.
  const Case cases[] = {
      {"no error", [] {}, {}, true},
      {"engine error",
       [] { throw engine::Error(engine::ErrorCode::kRecordLocked, "Record is locked"); },
       {"Record is locked"},
       false},
      {"other exception", [] { throw std::runtime_error("Disk gone"); }, {"Disk gone"}, false},
      {"rule that aborted", [] { throw engine::AbortOperation{}; }, {}, false},
      {"not an exception class", [] { throw 42; }, {"An unexpected error occurred."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompt prompt;
    EXPECT_EQ(runGuarded(prompt, c.handler), c.succeeds);
    EXPECT_EQ(prompt.texts(), c.shown);
    if (!c.shown.empty()) {
      // Every text shown by the guard comes in an error box.
      EXPECT_EQ(prompt.last().icon, Icon::kError);
    }
  }
}

TEST(RunGuardedTest, AGuardedSlotShowsItsErrorAndTheButtonStaysUsable) {
  ScriptedPrompt prompt;
  QPushButton button;
  int clicks = 0;
  // The first click throws. The guard shows the error and returns normally, so the second click
  // still reaches the handler.
  QObject::connect(&button, &QPushButton::clicked, &button, guarded(prompt, [&] {
    if (++clicks == 1) throw engine::Error(engine::ErrorCode::kNotFound, "No such order");
  }));
  bool checkedSeen = false;
  button.setCheckable(true);
  QObject::connect(&button, &QPushButton::toggled, &button,
                   guarded(prompt, [&](bool checked) { checkedSeen = checked; }));
  button.click();
  button.click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{"No such order"});
  EXPECT_FALSE(checkedSeen);  // second click unchecked it again
}

// Presses a key in the modal box that is about to open.
void pressInNextModal(Qt::Key key, const QString& typed = {}) {
  // With zero delay, the timer fires inside the event loop the box's exec starts, once the box is
  // the active modal widget.
  QTimer::singleShot(0, [key, typed] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    // The text is typed into the focused widget, the dialog's line edit.
    if (!typed.isEmpty()) QTest::keyClicks(box->focusWidget(), typed);
    QTest::keyClick(box, key);
  });
}

TEST(GuiPromptTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  GuiPrompt prompt;
  struct Case {
    std::vector<Button> buttons;
    Button defaultButton;
    Qt::Key key;
    Button expected;
  };
  // The two Escape rows show the order: Cancel when it is offered, otherwise No, even when Yes is
  // the default.
  const Case cases[] = {
      {{Button::kOk, Button::kCancel}, Button::kOk, Qt::Key_Return, Button::kOk},
      {{Button::kOk, Button::kCancel}, Button::kCancel, Qt::Key_Return, Button::kCancel},
      {{Button::kYes, Button::kNo}, Button::kNo, Qt::Key_Enter, Button::kNo},
      {{Button::kOk, Button::kCancel}, Button::kOk, Qt::Key_Escape, Button::kCancel},
      {{Button::kYes, Button::kNo}, Button::kYes, Qt::Key_Escape, Button::kNo},
      {{Button::kAbort, Button::kRetry}, Button::kRetry, Qt::Key_Return, Button::kRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    // The key press is queued before the call, because confirm blocks until the box closes.
    pressInNextModal(c.key);
    EXPECT_EQ(prompt.confirm("Continue?", c.buttons, c.defaultButton), c.expected);
  }
}

TEST(GuiPromptTest, TextQuestionReturnsTheTypedTextOrNothingOnEscape) {
  GuiPrompt prompt;
  pressInNextModal(Qt::Key_Return, "1005");
  EXPECT_EQ(prompt.askText("Order #"), std::optional<std::string>("1005"));
  pressInNextModal(Qt::Key_Escape, "1005");
  EXPECT_EQ(prompt.askText("Order #"), std::nullopt);
  pressInNextModal(Qt::Key_Return);
  prompt.info("Done");  // returns once OK is pressed
}

// Confirmations stop nobody: the desktop's handler gets them on one line,
// no box opens, and before a handler is installed they go nowhere.
TEST(GuiPromptTest, ConfirmationsGoToTheHandlerWithoutABox) {
  GuiPrompt prompt;
  prompt.notify("Order 100301 saved");  // no handler yet: nothing happens, nothing waits
  std::vector<QString> shown;
  prompt.setNoticeHandler([&](const QString& text) { shown.push_back(text); });
  prompt.notify("PDF written to /tmp/a.pdf");
  // toQString turns the CR into a newline, and notify then turns that into a space, giving one
  // line.
  prompt.notify("Settings saved\rfor every desktop");
  EXPECT_EQ(shown, (std::vector<QString>{"PDF written to /tmp/a.pdf", "Settings saved for every desktop"}));
  // No notify call left a modal box open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  ScriptedPrompt scripted;
  scripted.notify("Order 100301 saved");
  EXPECT_TRUE(scripted.records().empty());  // kept apart from the boxes
  EXPECT_EQ(scripted.notices(), std::vector<std::string>{"Order 100301 saved"});
  // clear empties the notices as well as the records.
  scripted.clear();
  EXPECT_TRUE(scripted.notices().empty());
}

}  // namespace
}  // namespace vantrel::ui
