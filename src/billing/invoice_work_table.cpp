#include "billing/invoice_work_table.h"

#include "db/table_definitions.h"
#include "engine/error.h"

namespace vantrel::billing {
namespace {

std::unique_ptr<engine::Cursor> openWorkTable(engine::Database& database, bool exclusive) {
  try {
    auto rows = database.open(InvoiceWorkTable::kTable, {exclusive, false});
    rows->setIndex("INV_NUMC");
    return rows;
  } catch (const engine::Error& e) {
    if (e.code() == engine::ErrorCode::kTableInUse) throw WorkTableBusy(e.what());
    throw;
  }
}

}  // namespace

InvoiceWorkTable::InvoiceWorkTable(engine::Database& database) : m_database(database) {
  if (!database.tableExists(kTable)) database.createTable(kTable, *db::findTableDefinition(kTable));
  openWorkTable(database, true)->zap();
  // The exclusive open becomes a shared one at once, so the run's grid and
  // report can read the table; another desktop that took it in between
  // holds it now, and this run stops.
  m_rows = openWorkTable(database, false);
  if (m_rows->physicalRecordCount() != 0)
    throw WorkTableBusy("another desktop started preparing invoices at the same moment");
}

InvoiceWorkTable::~InvoiceWorkTable() = default;

void InvoiceWorkTable::addCopyOf(const engine::Cursor& order) {
  if (!m_mapping) m_mapping.emplace(order, *m_rows);
  db::copyRecordByName(order, *m_rows, *m_mapping);
}

std::string InvoiceWorkTable::path() const { return m_database.tablePath(kTable); }

}  // namespace vantrel::billing
