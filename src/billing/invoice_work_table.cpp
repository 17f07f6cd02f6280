/*
 * Wraps the HAWBTI work table. The constructor takes it exclusively and empties it, addCopyOf
 * appends order copies, and shareForReport swaps the exclusive cursor for a shared one. An open
 * that fails because the table is in use becomes WorkTableBusy; any other error is rethrown
 * unchanged.
 */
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
  m_rows = openWorkTable(database, true);
  m_rows->zap();
}

InvoiceWorkTable::~InvoiceWorkTable() = default;

void InvoiceWorkTable::addCopyOf(const engine::Cursor& order) {
  // The field mapping is built from the first order copied and is reused for every later copy.
  if (!m_mapping) m_mapping.emplace(order, *m_rows);
  db::copyRecordByName(order, *m_rows, *m_mapping);
}

void InvoiceWorkTable::pack() { m_rows->pack(); }

void InvoiceWorkTable::shareForReport() {
  if (!m_exclusive) return;
  const uint64_t count = m_rows->physicalRecordCount();
  // The exclusive cursor closes before the shared one opens. The row count taken just before lets
  // the code notice another desktop emptying the table in that gap. A second call returns at once.
  m_rows.reset();
  m_rows = openWorkTable(m_database, false);
  m_exclusive = false;
  if (m_rows->physicalRecordCount() != count)
    throw WorkTableBusy("another desktop emptied the invoice work table before its invoices were printed");
}

std::string InvoiceWorkTable::path() const { return m_database.tablePath(kTable); }

}  // namespace vantrel::billing
