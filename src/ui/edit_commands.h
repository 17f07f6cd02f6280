// Cut, Copy and Paste of the main window's toolbar: they act on the edit box
// that has the focus (a one-line box or a memo, bound to a field or not) and
// leave every other control alone. Paste with no text on the clipboard says
// so instead. A bound box takes the change as if the user had typed it.
#pragma once

class QWidget;

namespace vantrel::ui {

class Prompt;

enum class EditCommand { kCut, kCopy, kPaste };

inline constexpr const char* kNoClipboardText = "There is no text on the Clipboard";

// Runs `command` on `focused` (may be null). Returns whether an edit box took it.
bool runEditCommand(EditCommand command, QWidget* focused, Prompt& prompt);

}  // namespace vantrel::ui
