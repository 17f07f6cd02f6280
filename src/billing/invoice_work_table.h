// The invoice work table HAWBTI: copies of the orders a multi or batch run
// invoices, flagged, numbered and read by the invoice layouts. A run opens
// it exclusively to empty it and then keeps it open for as long as it
// lives, until its report has read it: every run starts with an exclusive
// open, so while one desktop holds the table no other can prepare invoices,
// and the run's own grid and report can still read it.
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
  // lacks it), empties it and keeps it open. Throws WorkTableBusy while
  // another desktop has it open.
  explicit InvoiceWorkTable(engine::Database& database);
  ~InvoiceWorkTable();
  InvoiceWorkTable(const InvoiceWorkTable&) = delete;
  InvoiceWorkTable& operator=(const InvoiceWorkTable&) = delete;

  // The work rows, tag INV_NUMC (invoice number text, then customer).
  engine::Cursor& rows() { return *m_rows; }

  // Appends a copy of the order `order` stands on; the new row is current
  // and posted.
  void addCopyOf(const engine::Cursor& order);

  // The table file, for the report's table override.
  std::string path() const;

 private:
  engine::Database& m_database;
  std::unique_ptr<engine::Cursor> m_rows;
  std::optional<db::FieldMapping> m_mapping;
};

}  // namespace vantrel::billing
