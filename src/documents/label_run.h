// One run of shipping labels for one order: checks the bar code text, then
// builds the report request of the chosen type. The six fixed layouts
// (B_LBLGEN.rpt and the like) read a private work table LABELS holding one
// row per label (per sheet row for "Laser") that points at the order: SEQ
// numbered from 1, the label's BARCODE text, and for "Laser" SHOW_LEFT and
// SHOW_RIGHT, the sheet positions that print on that row, and SHEET_END on
// the third row of each sheet; "Custom" runs
// C_ShpLbl.rpt / B_ShpLbl.rpt on the order itself. The work table lives in
// a folder of its own made for the run and removed with it, so two desktops
// printing labels at once never share it.
// Thread safety: one thread.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "documents/report_request.h"
#include "documents/shipping_labels.h"

namespace vantrel::engine {
class Database;
}

namespace vantrel::documents {

struct LabelJob {
  LabelType type = kDefaultLabelType;
  std::string orderNumber;
  int count = 1;                     // already normalised
  bool suppressOrderNumber = false;  // generic label only
  LaserPositions laser = kDefaultLaserPositions;
};

// A message for the user: the order is missing, or its bar code text holds
// a character Code 39 cannot carry.
class LabelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run's own folder with the work table; removed when the last holder
// lets go (after the preview or the PDF has read every page).
class LabelWorkFolder {
 public:
  LabelWorkFolder();
  ~LabelWorkFolder();
  LabelWorkFolder(const LabelWorkFolder&) = delete;
  LabelWorkFolder& operator=(const LabelWorkFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

struct LabelRun {
  ReportRequest request;
  int runs = 1;  // how many times the request runs: "Custom" prints one copy per label
  std::shared_ptr<LabelWorkFolder> work;  // none for "Custom"
};

// The work table's file name in the run's folder.
inline constexpr const char* kLabelWorkTable = "LABELS";

// Throws LabelError when the order is not in HAWB or its bar code text
// cannot be printed; engine::Error when a table cannot be read.
LabelRun prepareLabelRun(engine::Database& database, const ReportFolders& folders, const LabelJob& job);

}  // namespace vantrel::documents
