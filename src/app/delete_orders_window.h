// Delete Orders: every order older than a date goes, with its details, on
// a connection of its own to the data folder. Opened by the admin tool.
#pragma once

#include <QDialog>

#include "app/app_context.h"

class QDateEdit;

namespace vantrel::app {

class DeleteOrdersWindow : public QDialog {
  Q_OBJECT

 public:
  explicit DeleteOrdersWindow(AppContext& context, QWidget* parent = nullptr);
  void setDate(const QDate& date);
  // What OK does; returns whether the orders were deleted.
  bool run();

 private:
  AppContext& m_ctx;
  QDateEdit* m_date;
};

}  // namespace vantrel::app
