// ScriptedPrompt: the Prompt of tests. Questions are answered from a queue
// that the test fills beforehand; every box, question and answer is
// recorded, so a test checks the exact texts a rule showed. A question
// the script did not foresee (queue empty, or an answer of the wrong kind or
// a button the question does not offer) is recorded as a fault and answered
// with the default button, or as cancelled for text questions; tests check
// faults() is empty. Confirmations (notify) are kept apart in notices(), as
// the desktop keeps them out of the message boxes.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/prompt.h"

namespace vantrel::ui {

class ScriptedPrompt : public Prompt {
 public:
  enum class Kind { kMessage, kQuestion, kTextQuestion };

  struct Record {
    Kind kind = Kind::kMessage;
    Icon icon = Icon::kNone;
    std::string text;
    std::string title;
    std::vector<Button> buttons;  // questions only
    Button defaultButton = Button::kOk;
    std::string initial;  // text questions: the preset text
  };

  // Queue answers, used in order.
  ScriptedPrompt& answer(Button button);
  ScriptedPrompt& answerText(std::string text);
  ScriptedPrompt& answerCancelled();  // the next text question is cancelled

  void message(Icon icon, std::string_view text, std::string_view title = {}) override;
  Button ask(const Question& question) override;
  std::optional<std::string> askText(std::string_view question, std::string_view initial = {},
                                     std::string_view title = {}) override;
  void notify(std::string_view text) override;

  const std::vector<Record>& records() const { return m_records; }
  std::vector<std::string> texts() const;  // the text of every record, in order
  const Record& last() const;              // throws std::logic_error when nothing was shown
  const std::vector<std::string>& faults() const { return m_faults; }
  const std::vector<std::string>& notices() const { return m_notices; }
  size_t answersLeft() const { return m_answers.size(); }
  void clear();  // records, notices and faults; queued answers stay

 private:
  using Answer = std::variant<Button, std::optional<std::string>>;
  std::deque<Answer> m_answers;
  std::vector<Record> m_records;
  std::vector<std::string> m_faults;
  std::vector<std::string> m_notices;
};

}  // namespace vantrel::ui
