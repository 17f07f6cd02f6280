// The main window: an MDI window with the whole menu and toolbar, each
// entry behind its gate (user level, company password, option string).
// Entries whose windows are not built yet are shown disabled. Child
// windows exist once: choosing their entry again brings the open one
// forward.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "app/app_context.h"
#include "app/menu_gate.h"
#include "app/order_number_windows.h"
#include "ui/window_manager.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QTimer;
class QToolBar;

namespace vantrel::app {

class CoverMdiArea;
class OrderDesk;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The action of a menu entry by its object name ("Setup1"), for tests.
  QAction* entry(const QString& objectName) const;
  // Shows the user in the status bar after the logon, and greys the
  // entries that would do nothing at the user's level.
  void showUser();
  // A confirmation of what just happened, kept in the status bar until the
  // next one; the hint of the control under the mouse shows over it.
  void showNotice(const QString& text);
  // Paints the company name of the settings on the background and the title.
  void showCompanyName();
  // Opens `widget` as a child window named `name`, or brings the open one
  // forward (the factory is then not called).
  QMdiSubWindow* showSingle(const QString& name, const std::function<QWidget*()>& factory);
  // Checks the web order table (every minute and once at the first show).
  void checkWebOrders();
  // The order form, the order search and their shared state.
  OrderDesk& orders() { return *m_orders; }

 private:
  struct Entry {
    const char* menu;
    const char* text;
    const char* name;
    MenuGate gate;
    std::function<void()> open;  // empty: window not built yet, entry disabled
  };

  void buildMenus();
  void buildToolBar();
  QAction* addEntry(QMenu* menu, const Entry& e);
  bool passGate(const MenuGate& gate);
  bool companyPasswordAllows();
  void openInvoices();
  void openAdminTools();
  void openIndexWindow();
  void openAbout();
  void openUserManual();
  void startCalculator();
  OrderPicker orderPicker();

  AppContext& m_ctx;
  CoverMdiArea* m_mdi = nullptr;
  QToolBar* m_toolBar = nullptr;
  QLabel* m_hintPanel = nullptr;
  QLabel* m_userPanel = nullptr;
  QLabel* m_folderPanel = nullptr;
  QString m_lastNotice;
  QTimer* m_webOrderTimer = nullptr;
  std::map<QString, QAction*> m_entries;
  std::vector<std::pair<QAction*, MenuGate>> m_silentGates;  // greyed below their level
  std::unique_ptr<ui::WindowManager> m_windows;
  std::unique_ptr<OrderDesk> m_orders;
};

}  // namespace vantrel::app
