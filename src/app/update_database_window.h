// Update Database: the window of the structure update ("Vantrel Structure
// Updates"). Continue closes every cursor of the data module, runs the
// automatic backup when its box is ticked (through a Backup window) and
// the update, and shows what went wrong; the window ends with OK only when
// the update completed. runUpdateDatabase is how the menu and start-up run
// it: the window, then after OK the full reindex and a warning beep.
#pragma once

#include <QDialog>

#include "app/app_context.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel::app {

class UpdateDatabaseWindow : public QDialog {
  Q_OBJECT

 public:
  explicit UpdateDatabaseWindow(AppContext& context, QWidget* parent = nullptr);

  // What Continue does; returns whether the update completed (the window
  // then closes with OK).
  bool runUpdate();

 private:
  AppContext& m_ctx;
  QCheckBox* m_backup;
  QLabel* m_table;
  QProgressBar* m_tables;
  QProgressBar* m_records;
  QPushButton* m_continue;
  QPushButton* m_cancel;
};

// Returns whether the update completed.
bool runUpdateDatabase(AppContext& context, QWidget* parent);

}  // namespace vantrel::app
