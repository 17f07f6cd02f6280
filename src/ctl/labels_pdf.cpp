// vantrelctl labels DIR ORDER_NUM --type TYPE [--count K] --pdf OUT, run by
// the report renderer: the shipping labels of one order, as the Shipping
// Labels window prints them, written to a PDF file. TYPE is a label type
// of the window in any case; K is read as the window reads "# of Labels".
#include <QString>
#include <memory>
#include <ostream>

#include "ctl/report_renderer.h"
#include "db/program_files.h"
#include "documents/label_run.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "engine/database.h"

namespace vantrel::ctl {

int renderLabels(const Args& args, std::ostream& out, std::ostream& err) {
  const std::string folder = folderArgument(args, 0);
  if (args.size() < 2 || args[1].empty() || args[1].front() == '-')
    throw CommandError("ORDER_NUM is missing");
  documents::LabelJob job;
  job.orderNumber = args[1];
  std::string type, pdf;
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw CommandError(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--type") {
      type = value(i);
    } else if (args[i] == "--count") {
      job.count = documents::normaliseLabelCount(value(i));
    } else if (args[i] == "--pdf") {
      pdf = value(i);
    } else {
      throw CommandError("unknown option " + args[i]);
    }
  }
  if (type.empty()) throw CommandError("--type TYPE is missing");
  std::optional<documents::LabelType> chosen = documents::labelTypeNamed(type);
  if (!chosen) {
    std::string names;
    for (const auto& info : documents::labelTypes())
      names += std::string(names.empty() ? "" : ", ") + info.name;
    throw CommandError("unknown label type '" + type + "' (one of " + names + ")");
  }
  job.type = *chosen;
  if (pdf.empty()) throw CommandError("--pdf OUT is missing");

  ensureGuiApplication();
  const documents::ReportFolders folders{folder, db::shippedReportsFolder()};
  engine::Database database(folder);
  documents::LabelRun run;
  try {
    run = documents::prepareLabelRun(database, folders, job);
  } catch (const documents::LabelError& e) {
    err << "vantrelctl labels: " << e.what() << "\n";
    return kExitError;
  }
  std::vector<std::unique_ptr<documents::ReportJob>> jobs;
  std::vector<documents::ReportJob*> pages;
  for (int copy = 0; copy < run.runs; ++copy) {
    documents::PreparedReport prepared = documents::prepareReport(run.request, folders);
    for (const std::string& notice : prepared.notices) err << notice << "\n";
    jobs.push_back(std::make_unique<documents::ReportJob>(prepared.definition, prepared.options));
    pages.push_back(jobs.back().get());
  }
  const int written = documents::writePdf(pages, QString::fromStdString(pdf),
                                          QString::fromStdString(run.request.windowTitle));
  out << "wrote " << written << " page" << (written == 1 ? "" : "s") << " of " << run.request.reportFile
      << " to " << pdf << "\n";
  return kExitDone;
}

}  // namespace vantrel::ctl
