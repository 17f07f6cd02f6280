// The boxes where users type keys (order, customer and agent numbers):
// plain line edits whose letters become upper case as they are typed or
// pasted, at most `maxLength` characters. And the hourglass of a job that
// keeps the window busy.
#pragma once

#include <QLineEdit>

namespace vantrel::app {

QLineEdit* newKeyLineEdit(const char* objectName, int maxLength, QWidget* parent);

// Shows the wait cursor for its lifetime.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace vantrel::app
