// "Chain of Custody Detail": the order's stamps, newest first, to read,
// correct and add to. Closing gives the order the status of its newest
// stamp that has one; without such a stamp the order keeps its status.
#pragma once

#include <QDialog>
#include <memory>

#include "dispatch/windows/notification_window.h"

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class DataGrid;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::dispatch {

class CustodyDetailWindow : public QDialog {
  Q_OBJECT

 public:
  // On the order in use.
  CustodyDetailWindow(db::DataModule& data, NotificationSettings notification, QWidget* parent = nullptr);
  ~CustodyDetailWindow() override;

  void email();        // "&Email" to the customer
  void closeDetail();  // "Close"

  engine::Cursor& stamps() const;
  ui::DataGrid* grid() const { return m_grid; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  db::DataModule& m_data;
  NotificationSettings m_notification;
  std::unique_ptr<ui::DataSource> m_stamps;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid = nullptr;
  bool m_closed = false;
};

}  // namespace vantrel::dispatch
