// The Index window: rebuilds every index of the data module's tables
// after the lock check, with progress and the list of failures; Repair
// also mends damaged table headers (a count that hides records, a damaged
// field name) before it rebuilds.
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
  // Runs the repair as the Repair button does; returns whether it got past
  // the lock check. What it found and did is shown.
  bool runRepair();

 private:
  AppContext& m_ctx;
  QLabel* m_table;
  QProgressBar* m_progress;
  QPushButton* m_ok;
  QPushButton* m_repair;
  QPushButton* m_cancel;
};

}  // namespace vantrel::app
