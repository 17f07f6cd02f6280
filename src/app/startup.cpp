/*
 * Builds and tears down the program's session. start() checks the update flag, then opens the data
 * folder's database, the data module, the company record with its repairs and settings, the shared
 * context, and the report runner and viewer; on any failure it shows a message and returns
 * nullptr. firstShow() runs once the main window exists. The destructor releases the context first
 * and the database last, so the data module, which was built on the database, still has it while
 * it closes.
 */
#include "app/startup.h"

#include "app/index_window.h"
#include "app/main_window.h"
#include "app/startup_checks.h"
#include "db/data_folder_database.h"
#include "db/program_files.h"
#include "db/structure_update.h"
#include "engine/error.h"
#include "engine/file_system.h"
#include "ui/cursor_lease.h"

namespace vantrel::app {

Session::~Session() {
  // The context holds references to the data module and the database, and the runner holds the
  // viewer, so each goes before what it points into.
  m_context.reset();
  m_reports.reset();
  m_data.reset();  // posts pending edits and closes every cursor
  m_database.reset();
}

std::unique_ptr<Session> Session::start(const QString& dataFolder, ui::Prompt& prompt) {
  std::string folder = dataFolder.toStdString();
  // Only a flag whose update still holds it refuses the start: the flag of
  // an update that was killed is stale, and the update resumes safely.
  if (db::updateIsRunning(engine::FileSystem::standard(), folder)) {
    prompt.warning(db::kUpdateRunningMessage);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Session> s(new Session);
  try {
    s->m_database = db::openDataFolder(folder);
    s->m_data = std::make_unique<db::DataModule>(*s->m_database, prompt);
    CompanySettings settings;
    {
      // The lease ends with this block, so the company cursor is released before the context is
      // built and is not held for the run.
      ui::CursorLease company(*s->m_data, "Company");
      repairCompanyRecord(company.cursor(), prompt);
      settings = readCompanySettings(company.cursor());
    }
    s->m_context.reset(new AppContext{dataFolder, *s->m_database, *s->m_data, prompt, settings});
    s->m_reports = std::make_unique<documents::ReportRunner>(
        documents::ReportFolders{folder, db::shippedReportsFolder()}, prompt);
    // The stored margin is divided by ten: a topMargin of 25 gives 2.5 waybill lines.
    s->m_reports->setWaybillLines(settings.topMargin / 10.0);
    s->m_reportViewer = std::make_unique<documents::DesktopReportViewer>(prompt);
    s->m_reports->setViewer(s->m_reportViewer.get());
    s->m_context->reports = s->m_reports.get();
    s->m_context->reportViewer = s->m_reportViewer.get();
  } catch (const engine::Error& e) {
    prompt.error(std::string(kCompanyOpenFailedMessage) + "\n\n" + e.what());
    return nullptr;
  }
  return s;
}

// This needs a session from a successful start(), because m_context is dereferenced.
bool Session::needsStructureUpdate() const { return tableVersionOlder(m_context->settings.tableVersion); }

bool Session::firstShow(MainWindow& window, const std::function<bool()>& logon) {
  // The reindex runs only when some table with tags lacks its .CDX file. setStandardIndexes comes
  // after any rebuild.
  if (!tablesMissingIndexFiles(*m_database).empty()) {
    IndexWindow index(*m_context, &window);
    index.runReindex();
  }
  m_data->setStandardIndexes();
  window.checkWebOrders();
  if (m_context->settings.options.yes(db::kOptLoginScreen)) {
    // A cancelled logon ends the program before the user is shown.
    if (!logon()) return false;
    window.showUser();
  }
  return true;
}

}  // namespace vantrel::app
