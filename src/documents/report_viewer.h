// How a report reaches the user of the desktop: a preview window or a
// printer. The windows layer supplies it (documents/windows/
// desktop_report_viewer.h); the runner prepares the job, decides which
// printer and raises the closing events, so none of that needs a widget.
#pragma once

#include <QString>
#include <functional>

#include "documents/report_output.h"

namespace vantrel::documents {

class ReportViewer {
 public:
  virtual ~ReportViewer() = default;

  // Opens a preview window of the report and makes its first page at
  // once. `closed` runs each time the window closes or printing from it ends.
  virtual void preview(const JobFactory& makeJob, const QString& title, int copies,
                       std::function<void()> closed) = 0;
  // The output to the system's printer number `printer` (-1, or a number
  // beyond the list: the default printer); empty when this computer has no
  // printer to print on.
  virtual ReportOutput printer(int printer) = 0;
};

}  // namespace vantrel::documents
