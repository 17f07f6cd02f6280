/*
 * Sends the toolbar's Cut, Copy and Paste to the focused widget when it is a one-line box, a plain
 * memo or a rich memo, using each class's own methods. A paste with an empty clipboard is reported
 * through the prompt before any widget is checked.
 */
#include "ui/edit_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/prompt.h"

namespace vantrel::ui {
namespace {

template <class Box>
void run(EditCommand command, Box* box) {
  switch (command) {
    case EditCommand::kCut:
      box->cut();
      return;
    case EditCommand::kCopy:
      box->copy();
      return;
    case EditCommand::kPaste:
      box->paste();
      return;
  }
}

}  // namespace

bool runEditCommand(EditCommand command, QWidget* focused, Prompt& prompt) {
  if (command == EditCommand::kPaste && QGuiApplication::clipboard()->text().isEmpty()) {
    prompt.info(kNoClipboardText);
    return false;
  }
  // qobject_cast gives null for a null widget, so a null focus falls through every check and
  // returns false.
  if (auto* line = qobject_cast<QLineEdit*>(focused)) {
    run(command, line);
    return true;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
    run(command, memo);
    return true;
  }
  if (auto* text = qobject_cast<QTextEdit*>(focused)) {
    run(command, text);
    return true;
  }
  return false;
}

}  // namespace vantrel::ui
