// What every window of the main program shares for the run: the data
// folder and its database, the data module, the prompt, the company
// settings in memory.
#pragma once

#include <QString>

#include "app/company_settings.h"
#include "db/data_module.h"
#include "engine/database.h"
#include "ui/prompt.h"

namespace vantrel::documents {
class DesktopReportViewer;
class ReportRunner;
}  // namespace vantrel::documents

namespace vantrel::app {

struct AppContext {
  QString dataFolder;
  engine::Database& database;
  db::DataModule& data;
  ui::Prompt& prompt;
  CompanySettings settings;
  documents::ReportRunner* reports = nullptr;              // every report and form runs through it
  documents::DesktopReportViewer* reportViewer = nullptr;  // its preview windows and printers
};

}  // namespace vantrel::app
