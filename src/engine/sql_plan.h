// Planning of SQL statements: names resolved against the tables, values
// and conditions compiled to expression nodes over row layouts, and the
// WHERE split into what each table's cursor can filter itself (on the
// raw records, seeking through a tag when KeyExpression::rangeFor allows)
// and what must be checked on the joined row.
//
// Rows: every source gives rows of its "compact" layout (only the fields
// the statement uses); a joined row is the sources' compact fields side
// by side in one record layout; result rows have the output layout, which
// becomes the result table's definition.
// Thread safety: plans are built and run by one thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/expression_nodes.h"
#include "engine/params.h"
#include "engine/record_layout.h"
#include "engine/sql_parser.h"
#include "engine/table_definition.h"

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::engine::sql {

// What the planner needs of a table: its fields and tags (and, when the
// statement runs, the cursor the table is read through).
struct TableInfo {
  std::vector<FieldDefinition> fields;
  std::vector<TagDefinition> tags;
  Cursor* cursor = nullptr;
};
using TableLookup = std::function<TableInfo(const TableRef& table)>;

struct SelectPlan;

struct SourcePlan {
  std::string qualifier;  // the alias, else the table name (upper case)
  TableInfo table;
  std::shared_ptr<SelectPlan> subquery;  // set for (SELECT ...) sources instead of a table
  std::vector<int> columns;              // fields of table.fields (or of the subquery's result) read
  RecordLayout layout;                   // the compact row
  uint32_t joinedOffset = 0;             // where its fields start in the joined row

  // Conditions only on this source, checked as its rows are read. For a
  // table, text of the expression language over the table's own fields,
  // for its cursor, and the tag to scan; for a subquery, a node over the
  // compact row.
  std::string filter;
  Params filterParams;
  std::string tag;
  std::vector<std::shared_ptr<const LogicalNode>> rowFilters;

  // Joins (every source after the first).
  bool left = false;
  std::vector<NodePtr> probeKeys;  // over the joined row: the earlier sources' side of ON a = b
  std::vector<NodePtr> buildKeys;  // over the compact row: this source's side
  std::vector<std::shared_ptr<const LogicalNode>> on;  // the rest of ON, over the joined row
};

enum class Aggregate { kNone, kSum, kCount, kMin, kMax, kAvg };

struct OutputColumn {
  FieldDefinition field;
  Aggregate aggregate = Aggregate::kNone;
  NodePtr value;      // over the joined row; null for COUNT(*) and for copied fields
  int copyFrom = -1;  // a plain field: its index in the joined layout
};

struct SortKey {
  NodePtr node;
  bool onOutput = false;  // over the result row, else over the joined row
  bool descending = false;
};

struct SelectPlan {
  std::vector<SourcePlan> sources;
  RecordLayout joined;
  std::vector<std::shared_ptr<const LogicalNode>> where;  // what the sources could not filter themselves
  std::vector<OutputColumn> columns;
  RecordLayout output;
  bool grouped = false;  // GROUP BY or an aggregate column
  std::vector<NodePtr> groupKeys;
  std::vector<SortKey> sortKeys;
  bool distinct = false;
  std::optional<uint64_t> top;
  size_t slots = 0;  // scratch buffers for every node of this plan (subqueries have their own)
};

SelectPlan planSelect(const Statement& statement, const Select& select, const Params& params,
                      const TableLookup& lookup);

// DELETE and UPDATE read one table through one source; UPDATE's values are
// nodes over that source's compact row.
struct WritePlan {
  SourcePlan source;
  std::vector<std::pair<int, NodePtr>> assignments;  // field of the table, new value
  size_t slots = 0;
};

WritePlan planDelete(const Statement& statement, const Delete& del, const Params& params,
                     const TableLookup& lookup);
WritePlan planUpdate(const Statement& statement, const Update& update, const Params& params,
                     const TableLookup& lookup);

// INSERT: the field of each value and the values themselves, which may not
// read any field.
std::vector<std::pair<int, Value>> planInsert(const Insert& insert, const Params& params,
                                              const TableInfo& table);

// --- helpers the executor shares ---

// The value of a node on a row, text as UTF-8.
Value valueOf(const ExpressionNode& node, const char* row, Scratch& scratch);
// The value converted for a field of a table: a date field takes a text
// 'm/d/yyyy' ('' = empty); other mismatches are kTypeMismatch naming the field.
Value valueForField(const FieldDefinition& field, const Value& value);
// Fixed-width bytes of a node's value whose memcmp order is the value order
// (text blank-padded to the node's width): sort and group keys.
void appendKey(const ExpressionNode& node, const char* row, Scratch& scratch, std::string& out);
// Bytes equal exactly when the values compare equal (text without its
// trailing blanks, so fields of different widths meet): join keys.
void appendJoinKey(const ExpressionNode& node, const char* row, Scratch& scratch, std::string& out);

}  // namespace vantrel::engine::sql
