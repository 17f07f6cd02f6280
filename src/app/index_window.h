// The Index window: rebuilds every index of the data module's tables
// after the lock check, with progress and the list of failures.
#pragma once

#include <QDialog>

#include "app/app_context.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel::app {

class IndexWindow : public QDialog {
  Q_OBJECT

 public:
  IndexWindow(AppContext& context, QWidget* parent = nullptr);
  // Runs the reindex as the OK button does; returns whether it got past the
  // lock check.
  bool runReindex();

 private:
  AppContext& m_ctx;
  QLabel* m_table;
  QProgressBar* m_progress;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};

}  // namespace vantrel::app
