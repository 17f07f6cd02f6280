/*
 * A Prompt for tests that answers from a queue of scripted answers and records every message and
 * question it is shown. Each answer is either a button or an optional text, and ask and askText
 * take the front of the queue only when it is of their kind. Otherwise they log a fault and return
 * the question's default button or no text. Notices from notify are kept in their own list.
 */
#include "ui/scripted_prompt.h"

#include <algorithm>
#include <stdexcept>

namespace vantrel::ui {

ScriptedPrompt& ScriptedPrompt::answer(Button button) {
  m_answers.emplace_back(button);
  return *this;
}

ScriptedPrompt& ScriptedPrompt::answerText(std::string text) {
  m_answers.emplace_back(std::optional<std::string>(std::move(text)));
  return *this;
}

ScriptedPrompt& ScriptedPrompt::answerCancelled() {
  // An empty optional is a text answer too: askText takes it and returns no text, as for a
  // cancelled box.
  m_answers.emplace_back(std::optional<std::string>());
  return *this;
}

void ScriptedPrompt::message(Icon icon, std::string_view text, std::string_view title) {
  m_records.push_back(
      Record{Kind::kMessage, icon, std::string(text), std::string(title), {}, Button::kOk, {}});
}

Button ScriptedPrompt::ask(const Question& question) {
  m_records.push_back(Record{Kind::kQuestion,
                             question.icon,
                             question.text,
                             question.title,
                             question.buttons,
                             question.defaultButton,
                             {}});
  // A text answer at the front is not consumed here; it stays for the next askText.
  if (m_answers.empty() || !std::holds_alternative<Button>(m_answers.front())) {
    m_faults.push_back("no button scripted for \"" + question.text + "\"");
    return question.defaultButton;
  }
  Button button = std::get<Button>(m_answers.front());
  // A button the question does not offer is consumed before the fault is logged, so it is not
  // tried again.
  m_answers.pop_front();
  if (std::find(question.buttons.begin(), question.buttons.end(), button) == question.buttons.end()) {
    m_faults.push_back(std::string("scripted ") + buttonText(button) + " is not offered by \"" +
                       question.text + "\"");
    return question.defaultButton;
  }
  return button;
}

std::optional<std::string> ScriptedPrompt::askText(std::string_view question, std::string_view initial,
                                                   std::string_view title) {
  // A text question is recorded with OK and Cancel, OK as the default, and the preset text in
  // initial.
  m_records.push_back(Record{Kind::kTextQuestion,
                             Icon::kQuestion,
                             std::string(question),
                             std::string(title),
                             {Button::kOk, Button::kCancel},
                             Button::kOk,
                             std::string(initial)});
  if (m_answers.empty() || !std::holds_alternative<std::optional<std::string>>(m_answers.front())) {
    m_faults.push_back("no text scripted for \"" + std::string(question) + "\"");
    return std::nullopt;
  }
  std::optional<std::string> text = std::get<std::optional<std::string>>(m_answers.front());
  m_answers.pop_front();
  return text;
}

void ScriptedPrompt::notify(std::string_view text) { m_notices.emplace_back(text); }

std::vector<std::string> ScriptedPrompt::texts() const {
  std::vector<std::string> out;
  out.reserve(m_records.size());
  for (const Record& r : m_records) out.push_back(r.text);
  return out;
}

const ScriptedPrompt::Record& ScriptedPrompt::last() const {
  if (m_records.empty()) throw std::logic_error("the prompt showed nothing");
  return m_records.back();
}

// Queued answers survive, so one script can span several clear calls.
void ScriptedPrompt::clear() {
  m_records.clear();
  m_faults.clear();
  m_notices.clear();
}

}  // namespace vantrel::ui
