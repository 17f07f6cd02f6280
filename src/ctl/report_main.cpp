// vantrelctl-report: renders one report to PDF for vantrelctl report,
// which hands its arguments over unchanged.
#include <iostream>

#include "ctl/report_renderer.h"
#include "engine/error.h"

int main(int argc, char** argv) {
  using namespace vantrel::ctl;
  Args args(argv + 1, argv + argc);
  try {
    return renderReport(args, std::cout, std::cerr);
  } catch (const CommandError& e) {
    std::cerr << "vantrelctl report: " << e.what() << "\nusage: vantrelctl " << kReportUsage << "\n";
  } catch (const std::exception& e) {
    std::cerr << "vantrelctl report: " << e.what() << "\n";
  }
  return kExitError;
}
