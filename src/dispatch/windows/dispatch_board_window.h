// "Dispatch Tracking": the dispatcher's live list of the orders not yet
// delivered (no sign date), coloured by whether the delivery is still on
// time, on the data module's Hawb cursor. From it the dispatcher opens an
// order in the details window or the order form, refreshes the list every
// 10 seconds, and marks the orders shown delivered.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "engine/cursor.h"

class QCheckBox;
class QComboBox;
class QTimer;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::dispatch {

struct BoardSettings {
  bool shortDetails = false;  // option 29: "&Select" opens the details window
  char emailOption = ' ';     // option 12
  // Shows the order form of the configured kind on the current order.
  std::function<void()> openOrderForm;
};

class DispatchBoardWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 10000;

  DispatchBoardWindow(db::DataModule& data, BoardSettings settings, QWidget* parent = nullptr);
  ~DispatchBoardWindow() override;

  // "&Refresh": reads the orders again and refreshes every 10 seconds from
  // then on. The current order and the rows around it stay where they were.
  void startRefreshing();
  void refresh();
  void select();
  void deliverAll();
  void setSortOrder(int position);
  void setDriverAssignedOnly(bool only);
  void showColours();
  // The board's frame lost or regained the focus: it comes back to the
  // order it was on, when that is still on the board.
  void rememberPosition();
  void restorePosition();

  engine::Cursor& orders() const;
  ui::DataGrid* grid() const { return m_grid; }
  QTimer* timer() const { return m_timer; }
  QComboBox* sortBox() const { return m_sort; }
  QCheckBox* driverAssignedBox() const { return m_driverOnly; }

 private:
  // The tag and filter of the sort order and driver choice.
  void applyView(engine::Cursor& cursor) const;

  db::DataModule& m_data;
  BoardSettings m_settings;
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid = nullptr;
  QComboBox* m_sort = nullptr;
  QCheckBox* m_driverOnly = nullptr;
  QTimer* m_timer = nullptr;
  std::optional<engine::Bookmark> m_remembered;
  size_t m_sortPosition = 0;
};

}  // namespace vantrel::dispatch
