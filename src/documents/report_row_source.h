// The rows of a report: its tables opened read-only and linked (nested
// loops, the last table innermost; outer joins give empty fields, inner
// joins drop the row), the field values formulas read, the record
// selection, and the order of groups and sorts. The order streams through
// an index tag when one gives it; otherwise a sort pass holds the sort keys
// and record numbers of the selected rows, never the rows themselves.
// Private to the report job.
// Thread safety: one thread at a time; the source owns its cursors.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/formula.h"
#include "documents/report_job.h"
#include "engine/cursor.h"
#include "engine/database.h"

namespace vantrel::documents {

// A formula that orders the rows (a group or a sort) and its direction.
struct OrderKey {
  std::shared_ptr<const Formula> formula;
  bool descending = false;
};

class ReportRowSource {
 public:
  // Opens and links the tables of `definition`; throws ReportError (with
  // the file) when a table cannot be read or a link does not fit.
  // `context` evaluates the selection and the order keys over the current row.
  ReportRowSource(const ReportDefinition& definition, const RunOptions& options, FormulaContext& context);
  ~ReportRowSource();
  ReportRowSource(const ReportRowSource&) = delete;
  ReportRowSource& operator=(const ReportRowSource&) = delete;

  // {Table.FIELD} as a slot of the row, added on first use; nullopt for a
  // table or field the report does not have.
  std::optional<FormulaScope::FieldRef> field(std::string_view table, std::string_view name);
  const engine::FieldDefinition& fieldDefinition(int slot) const;
  // While the order keys and the selection compile, the fields they read
  // are noted, so the sort pass reads only those; a named formula or a
  // running total among them (whose fields are not noted) makes it read all.
  void trackOrder(bool on) { m_trackingOrder = on; }
  void orderReadsNamed() {
    if (m_trackingOrder) m_orderNeedsAll = true;
  }

  // Once every formula has compiled: sizes the row and puts the rows in
  // order (groups first, then sorts), through an index tag or a sort pass.
  void prepare(std::vector<OrderKey> keys, std::shared_ptr<const Formula> selection);
  // Reads the next selected row, in order, as the current row; false after the last.
  bool nextRow();
  // A field of the current row, or of the row before it; null for an empty field.
  const Value& value(int slot, bool previous) const;
  // Keeps the current row as the previous one before the next is read;
  // called again when there was no next row, it puts it back.
  void swapRows() { std::swap(m_row, m_previousRow); }
  bool streamsInIndexOrder() const { return m_indexOrder; }

 private:
  struct Slot {
    int table = 0;
    int field = 0;
  };
  // One table of the report with its cursor and link to an earlier table.
  struct Table {
    TableUse use;
    engine::Database* database = nullptr;
    std::unique_ptr<engine::Cursor> cursor;
    int master = -1;       // table index the link reads from
    int masterField = -1;  // field index in the master's cursor
    int detailField = -1;  // field index in this cursor
    std::string detailName;
    bool byTag = false;    // link through findKey on a tag that leads with detailField
    bool nullRow = false;  // outer join found nothing: every field reads empty
    bool started = false;
    Value key;
  };

  engine::Database& databaseFor(const std::string& folder);
  void openTables(const ReportDefinition& definition, const RunOptions& options);
  void linkTable(Table& t, size_t index);
  Value readField(const Slot& s) const;
  void fillRow(bool orderOnly = false);
  bool noMatch(Table& t);
  bool startLink(size_t level);
  bool advance(size_t level);
  bool nextJoinedRow();
  bool nextSelectedRow(bool orderOnly = false);
  std::vector<std::string> wantedTagParts();
  std::optional<std::string> tagForOrder();
  void prepareRows();

  std::string m_fileName;
  FormulaContext& m_context;
  std::map<std::string, std::unique_ptr<engine::Database>> m_databases;
  std::vector<Table> m_tables;
  std::vector<Slot> m_fieldSlots;
  std::vector<Value> m_row, m_previousRow;
  bool m_trackingOrder = false;
  bool m_orderNeedsAll = false;
  std::vector<int> m_orderSlots;
  std::vector<OrderKey> m_keys;
  std::shared_ptr<const Formula> m_selection;

  bool m_sorted = false;      // rows come from the sort pass
  bool m_indexOrder = false;  // rows stream in index order
  std::string m_keyArena;
  std::vector<size_t> m_keyOffsets;
  std::vector<uint32_t> m_records;  // m_tables.size() per selected row
  std::vector<uint32_t> m_order;
  size_t m_sortedAt = 0;
};

}  // namespace vantrel::documents
