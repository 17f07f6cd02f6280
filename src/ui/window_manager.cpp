#include "ui/window_manager.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace vantrel::ui {
namespace {

// The frame of a child window. A window may close itself (a Cancel button
// calling close(), a dialog's reject()) without its frame hearing of it:
// the frame then finds its content hidden or gone and goes too, without
// asking the content to close a second time. Escape that no control took
// closes the window, as it cancels a dialog.
class ChildFrame : public QMdiSubWindow {
 public:
  explicit ChildFrame(QWidget* content) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(content);
    QObject::connect(content, &QObject::destroyed, this, [this] { goIfEmptyLater(); });
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == widget() && event->type() == QEvent::HideToParent) goIfEmptyLater();
    return QMdiSubWindow::eventFilter(object, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      close();
      return;
    }
    QMdiSubWindow::keyPressEvent(event);
  }

 private:
  // Looked at once the closing has run its course: a minimised frame hides
  // its content too, and that content is still there.
  void goIfEmptyLater() {
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) return;
      if (widget() && !widget()->isHidden()) return;
      hide();
      deleteLater();
    });
  }
};

}  // namespace

WindowManager::WindowManager(QMdiArea& area) : m_area(area) {}

QWidget& WindowManager::show(const QString& key, const std::function<QWidget*()>& create) {
  if (QWidget* open = find(key)) {
    QMdiSubWindow* frame = m_windows[key];
    if (frame->isMinimized()) frame->showNormal();
    m_area.setActiveSubWindow(frame);
    return *open;
  }
  std::unique_ptr<QWidget> window(create());
  auto* frame = new ChildFrame(window.get());
  QWidget& shown = *window.release();
  m_area.addSubWindow(frame);
  m_windows[key] = frame;
  frame->show();
  m_area.setActiveSubWindow(frame);
  return shown;
}

QWidget* WindowManager::find(const QString& key) const {
  auto it = m_windows.find(key);
  if (it == m_windows.end() || !it->second || it->second->isHidden()) return nullptr;
  // A minimised frame hides its content; content hidden otherwise has left.
  QWidget* content = it->second->widget();
  return content && (!content->isHidden() || it->second->isMinimized()) ? content : nullptr;
}

bool WindowManager::closeAll() {
  bool all = true;
  const QList<QMdiSubWindow*> windows = m_area.subWindowList(QMdiArea::CreationOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) all = (*it)->close() && all;
  return all;
}

void waitUntilClosed(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  QEventLoop loop;
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  loop.exec();
}

}  // namespace vantrel::ui
