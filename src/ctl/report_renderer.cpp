// The renderer behind vantrelctl report DIR STEM --pdf OUT [--formula
// NAME=VALUE ...] [--selection TEXT] [--title TEXT]: runs a report of the
// data folder DIR to a PDF file, the way the program runs it: the site's
// C_STEM.rpt over the shipped B_STEM.rpt, and the formulas TitleCompany
// and CO_NAME filled with the company name unless given. VALUE and TEXT
// are formula-language text: '"ACME"', 'Date (2026, 1, 31)'. It is a
// program of its own (vantrelctl-report) so that vantrelctl itself never
// loads Qt's painting libraries.
#include "ctl/report_renderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "db/program_files.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "documents/report_request.h"
#include "documents/standard_reports.h"
#include "engine/database.h"

namespace vantrel::ctl {

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    QString runtime = QDir::tempPath() + "/vantrel-runtime-" + QString::number(::getuid());
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
  }
  static int argc = 1;
  static char name[] = "vantrelctl";
  static char* argv[] = {name, nullptr};
  static auto* app = new QGuiApplication(argc, argv);
  (void)app;
}

int renderReport(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  if (args.size() < 2 || args[1].empty() || args[1].front() == '-')
    throw CommandError("the report stem is missing");
  std::string stem = args[1];
  std::string pdf;
  documents::ReportRequest request;
  std::vector<std::pair<std::string, std::string>> formulas;
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw CommandError(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--pdf") {
      pdf = value(i);
    } else if (args[i] == "--formula") {
      const std::string& pair = value(i);
      size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) throw CommandError("--formula takes NAME=VALUE, not " + pair);
      formulas.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    } else if (args[i] == "--selection") {
      request.selection = value(i);
    } else if (args[i] == "--title") {
      request.reportTitle = value(i);
    } else {
      throw CommandError("unknown option " + args[i]);
    }
  }
  if (pdf.empty()) throw CommandError("--pdf OUT is missing");

  ensureGuiApplication();
  documents::ReportFolders folders{folder, db::shippedReportsFolder()};
  bool isFile = stem.size() > 4 && QString::fromStdString(stem).endsWith(".rpt", Qt::CaseInsensitive);
  request.reportFile = isFile ? stem : documents::chooseReportFile(folders, stem);
  request.windowTitle = stem + " - " + request.reportFile;

  std::string company;
  {
    engine::Database database(folder);
    if (database.tableExists("COMPANY")) company = documents::companyName(database);
  }
  for (const char* name : {"TitleCompany", "CO_NAME"}) {
    request.formulaNames.push_back(name);
    request.formulaValues.push_back(documents::formulaLiteral(company));
  }
  for (auto& [name, text] : formulas) {
    request.formulaNames.push_back(name);
    request.formulaValues.push_back(text);
  }

  documents::PreparedReport prepared = documents::prepareReport(request, folders);
  for (const std::string& notice : prepared.notices) err << notice << "\n";
  documents::ReportJob job(prepared.definition, prepared.options);
  int pages =
      documents::writePdf(job, QString::fromStdString(pdf), QString::fromStdString(request.windowTitle));
  out << "wrote " << pages << " page" << (pages == 1 ? "" : "s") << " of " << request.reportFile << " to "
      << pdf << "\n";
  return kExitDone;
}

}  // namespace vantrel::ctl
