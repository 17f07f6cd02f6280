/*
 * Deletes orders with their detail rows and orphaned master waybills in two phases.
 * OrderRemoval::prepare collects the record numbers of the HAWB rows, the detail rows carrying
 * their numbers and the masters left without lines, and locks them. run then deletes them inside
 * one journal: details first, then masters, then orders. deleteOrder and deleteOrdersBefore pick
 * the HAWB records, show a warning when prepare fails and show the completion message when run
 * finishes.
 */
#include "db/order_deletion.h"

#include <memory>
#include <set>
#include <vector>

#include "db/order_renumbering.h"
#include "db/row_locks.h"
#include "db/typed_key.h"

namespace vantrel::db {
namespace {

using engine::Cursor;
using engine::Value;

// The tables that hold rows of an order, by its number.
constexpr const char* kDetailTables[] = {"INTERNAT", "NOTES", "RMA", "DIMS", "PO_DTL", "COC", "MSTDTLWB"};

// Rows to lock and later delete: the cursor owns the open table, and records lists the record
// numbers chosen in it.
struct Rows {
  std::unique_ptr<Cursor> cursor;
  std::vector<uint32_t> records;
};

// Rows whose `field` holds one of the values, through the tag of that name
// when the table has it, else by reading the table once.
std::vector<uint32_t> rowsWithValues(Cursor& cursor, const char* field, const std::set<std::string>& values) {
  std::vector<uint32_t> records;
  // With no values there are no rows, and the table is not read.
  if (values.empty()) return records;
  if (useTagIfPresent(cursor, field)) {
    for (const std::string& v : values) {
      // Keys that are not present are skipped. After a hit, the loop walks forward while the field
      // still equals the key, relying on the tag's ordering to keep equal keys together.
      if (!cursor.findKey({Value(v)})) continue;
      for (; !cursor.eof() && cursor.asString(field) == v; cursor.next())
        records.push_back(cursor.recordNumber());
    }
  } else {
    // Without the tag, every row is tested against the set in one full pass, however many values
    // there are.
    for (cursor.first(); !cursor.eof(); cursor.next())
      if (values.count(cursor.asString(field))) records.push_back(cursor.recordNumber());
  }
  return records;
}

// The rows of a set of orders, found and locked before anything is deleted.
class OrderRemoval {
 public:
  explicit OrderRemoval(engine::Database& db) : m_db(db) {}

  // `orders` are records of the HAWB cursor given. Returns false, with
  // nothing locked, when another user holds one of the rows.
  bool prepare(std::unique_ptr<Cursor> orders, std::vector<uint32_t> records) {
    // going marks the records being removed, so remaining rows that share a number can be told
    // apart from them.
    std::set<uint32_t> going(records.begin(), records.end());
    std::set<std::string> numbers;
    for (uint32_t n : records) {
      orders->gotoRecord(n);
      std::string number = orders->asString("ORDER_NUM");
      // Orders with an empty number own no details, so they add nothing to the set.
      if (!number.empty()) numbers.insert(number);
    }
    // A number another order keeps still owns its details.
    for (uint32_t n : rowsWithValues(*orders, "ORDER_NUM", numbers)) {
      // For example, deleting record 7 (number 100) while record 12 also holds 100 drops 100 from
      // the set, so the notes and other details of 100 stay.
      if (going.count(n)) continue;
      orders->gotoRecord(n);
      numbers.erase(orders->asString("ORDER_NUM"));
    }
    m_orders = {std::move(orders), std::move(records)};
    // The orders are locked before any detail table is opened; a refusal here returns before the
    // detail scans.
    if (!m_locks.lock(*m_orders.cursor, m_orders.records)) return false;

    std::set<std::string> masterNumbers;
    std::set<uint32_t> goingLines;
    for (const char* table : kDetailTables) {
      // A detail table missing from the database is skipped.
      if (!m_db.tableExists(table)) continue;
      Rows rows{m_db.open(table), {}};
      rows.records = rowsWithValues(*rows.cursor, "ORDER_NUM", numbers);
      // Only master-waybill lines name a master. Their record numbers and master numbers feed the
      // orphan check below.
      if (std::string(table) == "MSTDTLWB") {
        for (uint32_t n : rows.records) {
          rows.cursor->gotoRecord(n);
          goingLines.insert(n);
          std::string master = rows.cursor->asString("AIR_AWBNUM");
          if (!master.empty()) masterNumbers.insert(master);
        }
      }
      m_details.push_back(std::move(rows));
    }
    if (!masterNumbers.empty() && m_db.tableExists("MASTERWB") && m_db.tableExists("MSTDTLWB")) {
      // A master goes only when every line it had belonged to these orders.
      auto lines = m_db.open("MSTDTLWB");
      // Any line of a candidate master that is not being deleted keeps that master.
      for (uint32_t n : rowsWithValues(*lines, "AIR_AWBNUM", masterNumbers)) {
        if (goingLines.count(n)) continue;
        lines->gotoRecord(n);
        masterNumbers.erase(lines->asString("AIR_AWBNUM"));
      }
      m_masters.cursor = m_db.open("MASTERWB");
      m_masters.records = rowsWithValues(*m_masters.cursor, "AIR_AWBNUM", masterNumbers);
    }
    // The first refused lock ends prepare with false; refused() then names that row.
    for (Rows& rows : m_details)
      if (!m_locks.lock(*rows.cursor, rows.records)) return false;
    if (m_masters.cursor && !m_locks.lock(*m_masters.cursor, m_masters.records)) return false;
    return true;
  }

  const std::string& refused() const { return m_locks.refused(); }

  OrderDeletionCounts run() {
    OrderDeletionCounts counts;
    // The filter is cleared so gotoRecord can reach each collected record. A record that cannot be
    // reached is skipped but still counted, because the count is the size of the list.
    auto remove = [](Rows& rows) {
      rows.cursor->clearFilter();
      for (uint32_t n : rows.records) {
        if (!rows.cursor->gotoRecord(n)) continue;
        rows.cursor->deleteRecord();
      }
      return static_cast<uint64_t>(rows.records.size());
    };
    engine::Journal journal(m_db);
    m_locks.protect(journal);
    journal.begin();
    // Details, then masters, then the orders are deleted, all between begin and commit.
    for (Rows& rows : m_details) counts.details += remove(rows);
    if (m_masters.cursor) counts.masters = remove(m_masters);
    counts.orders = remove(m_orders);
    journal.commit();
    return counts;
  }

 private:
  engine::Database& m_db;
  std::vector<Rows> m_details;
  Rows m_masters;
  Rows m_orders;
  RowLocks m_locks;  // after the cursors: lets go before they close
};

}  // namespace

bool deleteOrder(engine::Database& db, ui::Prompt& prompt, std::string_view numberText,
                 bool builtInReceivables) {
  // The number is trimmed and checked against the HAWB field width, so a number that is too long
  // is refused rather than matched against a cut-off key.
  const std::string number = trimmedKey(numberText);
  const int width = definedFieldWidth("HAWB", "ORDER_NUM");
  if (!keyFits(number, width)) {
    prompt.warning("House Bill # " + number + " is longer than " + std::to_string(width) + " characters");
    return false;
  }
  auto orders = db.open("HAWB");
  useTagIfPresent(*orders, "ORDER_NUM");
  std::vector<uint32_t> records;
  // An empty number finds nothing and falls into the does-not-exist warning.
  if (!number.empty()) records = recordsWhere(*orders, "ORDER_NUM = ?", {Value(number)});
  if (records.empty()) {
    prompt.warning("House Bill # " + number + " does not exist");
    return false;
  }
  // Only the first HAWB row with this number is checked for an invoice and deleted, even when more
  // rows share the number.
  orders->gotoRecord(records.front());
  // With built-in receivables, any non-empty INV_NUMC stops the deletion.
  if (builtInReceivables && !orders->isEmpty("INV_NUMC")) {
    prompt.warning(
        "Waybill # " + number +
        " has been invoiced.  Invoice has to be deleted first by using Delete Invoice in Accounting Menu.");
    return false;
  }
  OrderRemoval removal(db);
  if (!removal.prepare(std::move(orders), {records.front()})) {
    prompt.warning(orderInUseMessage(number, removal.refused()));
    return false;
  }
  removal.run();
  prompt.info(kOrderDeletedMessage);
  return true;
}

bool deleteOrdersBefore(engine::Database& db, ui::Prompt& prompt, engine::Date date,
                        OrderDeletionCounts* counts) {
  auto orders = db.open("HAWB");
  useTagIfPresent(*orders, "ORDER_DATE");
  std::vector<uint32_t> records =
      recordsWhere(*orders, "ORDER_DATE < ? AND ORDER_DATE <> NULL", {Value(date)});
  OrderRemoval removal(db);
  // An empty record list also reaches prepare; nothing exits early for it.
  if (!removal.prepare(std::move(orders), std::move(records))) {
    prompt.warning("Orders older than " + date.toMdy() + " were not deleted: " + removal.refused() +
                   " is in use by another user. Nothing was changed!");
    return false;
  }
  OrderDeletionCounts done = removal.run();
  // counts is optional; a null pointer means the caller wants only the message.
  if (counts) *counts = done;
  prompt.info(kOldOrdersDeletedMessage);
  return true;
}

}  // namespace vantrel::db
