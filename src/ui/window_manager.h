// Child windows of the main window's MDI area that exist once: asking for
// a window that is open brings it forward (back to normal size when it was
// minimised) instead of creating a second one; closing it frees it, and
// the next request creates it afresh. However a child window closes (its
// own Close or Cancel, Escape, the frame's close box, Close All), its frame
// goes with it: a window never leaves an empty frame behind. Modal dialogs
// are created on the heap, run, and freed when they close (execModal); a
// window that must be finished before its caller goes on is waited for
// (waitUntilClosed).
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace vantrel::ui {

class WindowManager {
 public:
  explicit WindowManager(QMdiArea& area);

  // The child known as `key`: the open one brought forward, or a new one
  // from `create` (called only when none is open), shown in the area.
  // `create` may throw (a table that does not open): nothing is shown then.
  QWidget& show(const QString& key, const std::function<QWidget*()>& create);
  template <class Window, class Create>
  Window& showWindow(const QString& key, Create create) {
    return static_cast<Window&>(show(key, [&]() -> QWidget* { return create(); }));
  }

  // The open child known as `key`, or nullptr.
  QWidget* find(const QString& key) const;
  bool isOpen(const QString& key) const { return find(key) != nullptr; }

  // Asks every child window of the area to close, the last one opened
  // first. A window that refuses (the user kept its changes to put right)
  // stays open; returns false then.
  bool closeAll();

 private:
  QMdiArea& m_area;
  std::map<QString, QPointer<QMdiSubWindow>> m_windows;
};

// Shows `window` (freed when it closes) and returns once the user has closed
// it. Other windows stay usable unless the caller made it modal.
void waitUntilClosed(QWidget* window);

// Runs a modal dialog and frees it when it closes. `read` (optional) runs
// before the dialog goes, with the result of exec(), so the caller can take
// the values it needs. Returns the result of exec().
template <class Dialog, class Read>
int execModal(std::unique_ptr<Dialog> dialog, Read read) {
  const int result = dialog->exec();
  read(*dialog, result);
  return result;
}

}  // namespace vantrel::ui
