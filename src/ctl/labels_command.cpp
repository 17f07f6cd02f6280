// vantrelctl labels: shipping labels are painted, so the whole command runs
// in the report renderer (labels_pdf.cpp).
#include "ctl/command.h"

namespace vantrel::ctl {

int runLabels(const Args& args, std::ostream& out, std::ostream& err) {
  Args handed{kLabelsMarker};
  handed.insert(handed.end(), args.begin(), args.end());
  return runReport(handed, out, err);
}

}  // namespace vantrel::ctl
