// Prompt: the one way the program talks to the user: message boxes with
// notices, warnings, errors, questions with a chosen default button and
// questions that take a line of text, and confirmations of what just
// happened that need no answer. Windows and rules receive a Prompt
// and never open a message box themselves, so every rule runs in a test
// against ScriptedPrompt. Plain C++: rules that use it need no Qt.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel::ui {

enum class Button { kOk, kCancel, kYes, kNo, kAbort, kRetry, kIgnore };

enum class Icon { kNone, kInformation, kWarning, kError, kQuestion };

// What a question offers: buttons in the order shown, the one preselected
// (Enter presses it), the icon and an optional title (empty: the program's name).
struct Question {
  std::string text;
  std::vector<Button> buttons{Button::kOk, Button::kCancel};
  Button defaultButton = Button::kOk;
  Icon icon = Icon::kQuestion;
  std::string title;
};

class Prompt {
 public:
  virtual ~Prompt() = default;

  // A notice with an OK button.
  virtual void message(Icon icon, std::string_view text, std::string_view title = {}) = 0;
  // Returns the button pressed; closing the box counts as the Cancel or
  // No button when offered, else as the default button.
  virtual Button ask(const Question& question) = 0;
  // A line of text; nullopt when the user cancelled.
  virtual std::optional<std::string> askText(std::string_view question, std::string_view initial = {},
                                             std::string_view title = {}) = 0;
  // Says what just happened ("Order 100301 saved", "PDF written to ...")
  // without stopping the user: the desktop shows it in the status bar.
  virtual void notify(std::string_view text) = 0;

  void info(std::string_view text, std::string_view title = {}) { message(Icon::kInformation, text, title); }
  void warning(std::string_view text, std::string_view title = {}) { message(Icon::kWarning, text, title); }
  void error(std::string_view text, std::string_view title = {}) { message(Icon::kError, text, title); }
  // The confirmation box with a chosen preselected button.
  Button confirm(std::string_view text, std::vector<Button> buttons, Button defaultButton,
                 Icon icon = Icon::kQuestion) {
    return ask(Question{std::string(text), std::move(buttons), defaultButton, icon, {}});
  }
};

// Text of a button as the boxes show it ("OK", "Cancel", "Yes", ...).
const char* buttonText(Button button);

// Runs an event handler of a window. An exception it throws is shown
// through the prompt (engine errors with their own text) and goes no
// further, so the program keeps running; a rule that aborted on purpose
// (engine::AbortOperation) is not shown. Returns false when the handler failed.
bool runGuarded(Prompt& prompt, const std::function<void()>& handler);

// Wraps a handler for a signal connection: Qt does not catch exceptions
// thrown from slots, so every slot of a window goes through this.
//   connect(btnOk, &QPushButton::clicked, this, guarded(prompt, [this] { okClicked(); }));
template <class Handler>
auto guarded(Prompt& prompt, Handler handler) {
  return [&prompt, handler = std::move(handler)](auto&&... args) mutable {
    runGuarded(prompt, [&] {
      if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    });
  };
}

}  // namespace vantrel::ui
