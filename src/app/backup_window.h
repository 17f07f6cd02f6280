// The Backup Dialog and, in restore mode, the Restore Dialog: the table
// files copied to a backup folder, or back from one followed by a full
// reindex. The folder is compared with the data folder by canonical path,
// both when it is chosen and when Continue runs. On success the window
// closes; on failure it says so and stays open. The structure update runs
// a backup window's Continue at once as its automatic backup.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/app_context.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantrel::app {

class BackupWindow : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { kBackup, kRestore };
  // The folder chooser: a folder, or nullopt when the user cancelled.
  using FolderChooser = std::function<std::optional<QString>(const QString& start)>;

  BackupWindow(AppContext& context, Mode mode, QWidget* parent = nullptr);

  bool isRestore() const { return m_mode == Mode::kRestore; }
  QString folder() const;
  void setFolder(const QString& folder);
  // Change Directory Location: asks the chooser (by default the system's
  // folder dialog) and takes its answer unless it is the data folder.
  void changeDirectory();
  void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
  // What Continue does. Returns whether the backup or restore completed.
  bool runContinue();

 signals:
  void completed();

 private:
  bool backup(const std::string& folder);
  bool restore(const std::string& folder);
  void step(const char* verb, int i, const std::string& table);
  void showLastBackup();

  AppContext& m_ctx;
  Mode m_mode;
  FolderChooser m_chooser;
  QLineEdit* m_folder;
  QLabel* m_lastBackup;
  QLabel* m_table;
  QProgressBar* m_progress;
  QPushButton* m_continue;
  QPushButton* m_cancel;
};

}  // namespace vantrel::app
