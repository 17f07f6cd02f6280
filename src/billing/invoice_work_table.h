// The invoice work table HAWBTI: copies of the orders a multi or batch run
// invoices, flagged, numbered and read by the invoice layouts. A run holds
// it exclusively while it fills and numbers it, so one desktop prepares
// invoices at a time, and keeps it open (shared) until its report has read
// it, so no other desktop can empty it under the report.
// Thread safety: one thread.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "db/record_copy.h"
#include "engine/cursor.h"
#include "engine/database.h"

namespace vantrel::billing {

// Another desktop holds the work table: it is preparing or printing invoices.
class WorkTableBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InvoiceWorkTable {
 public:
  static constexpr const char* kTable = "HAWBTI";

  // Opens the work table exclusively (creating it when an older folder
  // lacks it) and empties it. Throws WorkTableBusy while another desktop
  // has it open.
  explicit InvoiceWorkTable(engine::Database& database);
  ~InvoiceWorkTable();
  InvoiceWorkTable(const InvoiceWorkTable&) = delete;
  InvoiceWorkTable& operator=(const InvoiceWorkTable&) = delete;

  // The work rows, tag INV_NUMC (invoice number text, then customer).
  engine::Cursor& rows() { return *m_rows; }
  bool exclusive() const { return m_exclusive; }

  // Appends a copy of the order `order` stands on; the new row is current
  // and posted.
  void addCopyOf(const engine::Cursor& order);

  // Removes deleted rows (exclusive only).
  void pack();

  // Lets the run's report read the table: the exclusive hold becomes a
  // shared one at once. Throws WorkTableBusy when another desktop took
  // the table in between, which shows as a row count that changed.
  void shareForReport();

  // The table file, for the report's table override.
  std::string path() const;

 private:
  engine::Database& m_database;
  std::unique_ptr<engine::Cursor> m_rows;
  std::optional<db::FieldMapping> m_mapping;
  bool m_exclusive = true;
};

}  // namespace vantrel::billing
