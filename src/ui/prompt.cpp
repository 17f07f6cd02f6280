/*
 * Provides the captions for buttons and the guard that turns exceptions thrown by window handlers
 * into error boxes.
 */
#include "ui/prompt.h"

#include <exception>

#include "engine/cursor.h"

namespace vantrel::ui {

const char* buttonText(Button button) {
  switch (button) {
    case Button::kOk:
      return "OK";
    case Button::kCancel:
      return "Cancel";
    case Button::kYes:
      return "Yes";
    case Button::kNo:
      return "No";
    case Button::kAbort:
      return "Abort";
    case Button::kRetry:
      return "Retry";
    case Button::kIgnore:
      return "Ignore";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

bool runGuarded(Prompt& prompt, const std::function<void()>& handler) {
  // The catch order matters: AbortOperation is caught first so it stays silent, std::exception
  // shows its own text, and the catch-all stops anything else, even a thrown int, from escaping.
  try {
    handler();
    return true;
  } catch (const engine::AbortOperation&) {
    // The rule that aborted has said what it had to say.
  } catch (const std::exception& e) {
    prompt.error(e.what());
  } catch (...) {
    prompt.error("An unexpected error occurred.");
  }
  return false;
}

}  // namespace vantrel::ui
