// Start-up of the main program, in order: the update flag, the data module,
// the company record with its repairs and settings, the structure check,
// then on the first show of the main window the index-file check, the
// standard tags, the web order check and the logon.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "documents/report_runner.h"
#include "documents/windows/desktop_report_viewer.h"
#include "ui/prompt.h"

namespace vantrel::app {

class MainWindow;

inline constexpr const char* kCompanyOpenFailedMessage =
    "Error Main:002. Could Not open COMPANY.DBF -  Please try again or contact Support.";

// Everything the run owns, created by start() and destroyed in reverse.
class Session {
 public:
  // Steps up to the settings. Returns nullptr when the program must end
  // (the message was shown).
  static std::unique_ptr<Session> start(const QString& dataFolder, ui::Prompt& prompt);
  ~Session();

  AppContext& context() { return *m_context; }
  // Whether the stored table version is older than the program's.
  bool needsStructureUpdate() const;
  // The first-show steps: missing index files rebuilt, standard tags set,
  // web orders checked. Returns false when the program must end (logon
  // cancelled). `logon` runs the logon dialog and returns whether it ended
  // with OK; it is only called when the login screen is on.
  bool firstShow(MainWindow& window, const std::function<bool()>& logon);

 private:
  Session() = default;
  std::unique_ptr<engine::Database> m_database;
  std::unique_ptr<db::DataModule> m_data;
  std::unique_ptr<AppContext> m_context;
  std::unique_ptr<documents::DesktopReportViewer> m_reportViewer;
  std::unique_ptr<documents::ReportRunner> m_reports;
};

}  // namespace vantrel::app
