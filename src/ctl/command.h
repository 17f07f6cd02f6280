// vantrelctl commands. Each command gets its arguments after the command
// name and returns the exit code: 0 done, 1 check failed, 2 error (message
// on stderr). Usage errors and engine errors are thrown as CommandError or
// engine::Error and turned into exit code 2 by main.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::ctl {

inline constexpr int kExitDone = 0;
inline constexpr int kExitCheckFailed = 1;
inline constexpr int kExitError = 2;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

inline constexpr const char* kReportUsage =
    "report DIR STEM --pdf OUT [--formula NAME=VALUE ...] [--selection TEXT] [--title TEXT]";

inline constexpr const char* kLabelsUsage = "labels DIR ORDER_NUM --type TYPE [--count K] --pdf OUT";

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};

const std::vector<Command>& commands();

int runInit(const Args& args, std::ostream& out, std::ostream& err);
int runVerify(const Args& args, std::ostream& out, std::ostream& err);
int runReindex(const Args& args, std::ostream& out, std::ostream& err);
int runRepair(const Args& args, std::ostream& out, std::ostream& err);
int runNextOrderNumber(const Args& args, std::ostream& out, std::ostream& err);
int runReport(const Args& args, std::ostream& out, std::ostream& err);
int runSql(const Args& args, std::ostream& out, std::ostream& err);
int runRecalc(const Args& args, std::ostream& out, std::ostream& err);
int runBackup(const Args& args, std::ostream& out, std::ostream& err);
int runRestore(const Args& args, std::ostream& out, std::ostream& err);
int runUpdate(const Args& args, std::ostream& out, std::ostream& err);
int runInvoice(const Args& args, std::ostream& out, std::ostream& err);
int runExportAccounting(const Args& args, std::ostream& out, std::ostream& err);
int runLabels(const Args& args, std::ostream& out, std::ostream& err);

// The first argument that tells the report renderer to run vantrelctl
// invoice with --pdf rather than a report.
inline constexpr const char* kInvoicePdfMarker = "--invoice-pdf";
// The first argument that tells it to run vantrelctl labels.
inline constexpr const char* kLabelsMarker = "--labels";

// A message of the program's own for a terminal: its "\r" line breaks
// (written for message boxes) become newlines.
std::string terminalText(std::string text);

// The data folder argument of a command: must exist unless allowMissing.
std::string folderArgument(const Args& args, size_t index, bool allowMissing = false);

}  // namespace vantrel::ctl
