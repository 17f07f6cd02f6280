#include "ui/window_manager.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vantrel::ui {

WindowManager::WindowManager(QMdiArea& area) : m_area(area) {}

QWidget& WindowManager::show(const QString& key, const std::function<QWidget*()>& create) {
  if (QMdiSubWindow* open = m_windows[key]) {
    if (open->isMinimized()) open->showNormal();
    m_area.setActiveSubWindow(open);
    return *open->widget();
  }
  std::unique_ptr<QWidget> window(create());
  QMdiSubWindow* sub = m_area.addSubWindow(window.get());
  QWidget& shown = *window.release();
  sub->setAttribute(Qt::WA_DeleteOnClose);
  m_windows[key] = sub;
  sub->show();
  m_area.setActiveSubWindow(sub);
  return shown;
}

QWidget* WindowManager::find(const QString& key) const {
  auto it = m_windows.find(key);
  if (it == m_windows.end() || !it->second) return nullptr;
  return it->second->widget();
}

void waitUntilClosed(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  QEventLoop loop;
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  loop.exec();
}

}  // namespace vantrel::ui
