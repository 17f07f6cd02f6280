// Runs planned SQL statements on a Database: tables are read through
// cursors (each with the conditions it can filter itself and the tag that
// narrows them), joins are hash joins on the ON equalities, and results
// are handed back as a read-only cursor on a table image in memory
// (sql_result.h).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/date.h"
#include "engine/dbf_file.h"
#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/field_codec.h"
#include "engine/journal.h"
#include "engine/sql.h"
#include "engine/sql_plan.h"
#include "engine/sql_result.h"
#include "engine/sql_table_file.h"

namespace vantrel::engine::sql {
namespace {

// The tables one statement uses, open for as long as it runs. A table
// written as a path in another folder is opened through a Database there.
class Tables {
 public:
  Tables(Database& db, bool readOnly) : m_db(db), m_readOnly(readOnly) {}

  TableInfo open(const TableRef& ref) {
    TableFile file = tableFileOf(m_db.path(), ref);
    Database& db = databaseIn(file.folder);
    OpenOptions options;
    options.readOnly = m_readOnly;
    m_cursors.push_back(db.open(file.table, options));
    Cursor& c = *m_cursors.back();
    return TableInfo{c.definition().fields, c.definition().tags, &c};
  }

  TableLookup lookup() {
    return [this](const TableRef& ref) { return open(ref); };
  }

  Database& databaseIn(const std::string& folder) {
    if (folder == m_db.path()) return m_db;
    m_others.push_back(std::make_unique<Database>(folder, m_db.fileSystem()));
    return *m_others.back();
  }

 private:
  Database& m_db;
  bool m_readOnly;
  std::vector<std::unique_ptr<Database>> m_others;
  std::vector<std::unique_ptr<Cursor>> m_cursors;
};

// Reads a table source's visible rows into its compact layout; `row`
// returns false to stop early. `anyOrder`: the rows may come in record
// order, read in blocks, rather than in the order of the source's tag.
template <class F>
void scanTable(const SourcePlan& src, bool anyOrder, F&& row) {
  Cursor& c = *src.table.cursor;
  c.setIndex(src.tag);
  std::string buf(src.layout.recordLength(), ' ');
  auto take = [&] {
    for (size_t i = 0; i < src.columns.size(); ++i)
      fieldcodec::encode(src.layout.field(static_cast<int>(i)), c.value(src.columns[i]),
                         buf.data() + src.layout.offset(static_cast<int>(i)));
    return row(buf.data());
  };
  if (anyOrder) {
    if (!src.filter.empty()) c.setFilter(src.filter, src.filterParams);
    c.scanInRecordOrder(take);
    return;
  }
  if (src.filter.empty())
    c.first();
  else
    c.setFilter(src.filter, src.filterParams);  // positions on the first accepted record
  for (; !c.eof(); c.next())
    if (!take()) return;
}

void writeValue(const ExpressionNode& node, const char* row, Scratch& s, const FieldDefinition& f,
                char* out) {
  switch (node.type) {
    case ValueType::kText: {
      std::string_view v = static_cast<const TextNode&>(node).eval(row, s);
      size_t n = std::min(v.size(), static_cast<size_t>(f.width));
      if (n) std::memcpy(out, v.data(), n);
      std::memset(out + n, ' ', f.width - n);
      return;
    }
    case ValueType::kNumber:
      return fieldcodec::encodeNumber(f, static_cast<const NumberNode&>(node).eval(row, s), out);
    case ValueType::kDate: {
      int64_t jd = static_cast<const DateNode&>(node).eval(row, s);
      return fieldcodec::encodeDate(f, jd ? Date::fromJulianDay(jd) : Date(), out);
    }
    case ValueType::kLogical:
      *out = static_cast<const LogicalNode&>(node).eval(row, s) ? 'T' : 'F';
      return;
  }
}

bool passes(const std::vector<std::shared_ptr<const LogicalNode>>& conditions, const char* row, Scratch& s) {
  for (const auto& c : conditions)
    if (!c->eval(row, s)) return false;
  return true;
}

// Result rows in chunks of whole records (so growing never copies what
// is there), written out as the table file in one pass. Sort keys (fixed
// width) sit in a second buffer, row by row.
class RowStore {
 public:
  RowStore(const RecordLayout& layout, size_t keyLength) : RowStore(layout.recordLength(), keyLength) {}

  size_t size() const { return m_count; }
  const char* row(size_t i) const { return m_chunks[i / m_perChunk].data() + (i % m_perChunk) * m_length; }
  const char* key(size_t i) const { return m_keys.data() + i * m_keyLength; }
  std::string& keys() { return m_keys; }

  // A blank live record at the end; valid until the store changes.
  char* add() {
    if (m_count % m_perChunk == 0) {
      m_chunks.emplace_back();
      m_chunks.back().reserve(m_perChunk * m_length);
    }
    std::string& chunk = m_chunks.back();
    chunk.append(m_length, ' ');
    ++m_count;
    return chunk.data() + chunk.size() - m_length;
  }

  // Keeps the rows in `order` (indexes, each at most once).
  void keep(const std::vector<size_t>& order) {
    RowStore kept(m_length, 0);
    for (size_t i : order) std::memcpy(kept.add(), row(i), m_length);
    *this = std::move(kept);
  }

  // The rows as the image of a table with these fields.
  std::shared_ptr<const TableImage> image(const std::vector<FieldDefinition>& fields) && {
    auto image = std::make_shared<TableImage>();
    image->header = DbfFile::encodeHeader(fields, static_cast<uint32_t>(m_count), Date::today());
    image->chunks = std::move(m_chunks);
    return image;
  }

  // Writes the table file: these fields' header, the records, the end mark.
  void write(File& file, const std::vector<FieldDefinition>& fields) const {
    std::string header = DbfFile::encodeHeader(fields, static_cast<uint32_t>(m_count), Date::today());
    uint64_t end = header.size() + static_cast<uint64_t>(m_count) * m_length;
    // The last byte first: the file takes its full size once.
    const char eof = static_cast<char>(dbf::kEndOfFile);
    file.writeAt(end, &eof, 1);
    file.writeAt(0, header.data(), header.size());
    uint64_t at = header.size();
    for (const std::string& chunk : m_chunks) {
      file.writeAt(at, chunk.data(), chunk.size());
      at += chunk.size();
    }
  }

 private:
  static constexpr size_t kChunkBytes = 4 << 20;

  RowStore(size_t length, size_t keyLength)
      : m_length(length), m_perChunk(std::max<size_t>(1, kChunkBytes / length)), m_keyLength(keyLength) {}

  size_t m_length;
  size_t m_perChunk;
  size_t m_keyLength;
  std::vector<std::string> m_chunks;
  std::string m_keys;
  size_t m_count = 0;
};

size_t keyWidth(const ExpressionNode& n) {
  switch (n.type) {
    case ValueType::kText:
      return static_cast<const TextNode&>(n).width;
    case ValueType::kLogical:
      return 1;
    default:
      return 8;
  }
}

// One aggregate column of one group.
struct Accumulator {
  int64_t count = 0;
  double sum = 0;
  bool has = false;
  double number = 0;
  int64_t date = 0;
  std::string text;
  bool logical = false;

  void add(const OutputColumn& c, const char* row, Scratch& s) {
    if (c.aggregate == Aggregate::kCount && !c.value) {
      ++count;
      return;
    }
    if (c.value->isNull(row, s)) return;  // aggregates skip empty fields
    ++count;
    bool first = !has;
    has = true;
    switch (c.value->type) {
      case ValueType::kNumber: {
        double v = static_cast<const NumberNode&>(*c.value).eval(row, s);
        sum += v;
        if (first || (c.aggregate == Aggregate::kMin ? v < number : v > number)) number = v;
        return;
      }
      case ValueType::kText: {
        std::string_view v = static_cast<const TextNode&>(*c.value).eval(row, s);
        int cmp = first ? 0 : compareText(v, text);
        if (first || (c.aggregate == Aggregate::kMin ? cmp < 0 : cmp > 0)) text.assign(v);
        return;
      }
      case ValueType::kDate: {
        int64_t v = static_cast<const DateNode&>(*c.value).eval(row, s);
        if (first || (c.aggregate == Aggregate::kMin ? v < date : v > date)) date = v;
        return;
      }
      case ValueType::kLogical: {
        bool v = static_cast<const LogicalNode&>(*c.value).eval(row, s);
        if (first || (c.aggregate == Aggregate::kMin ? v < logical : v > logical)) logical = v;
        return;
      }
    }
  }

  // An empty field when nothing was summed: callers read it as 0.
  void write(const OutputColumn& c, char* out) const {
    const FieldDefinition& f = c.field;
    if (c.aggregate == Aggregate::kCount) return fieldcodec::encodeNumber(f, static_cast<double>(count), out);
    if (!has) return fieldcodec::clear(f, out);
    switch (c.aggregate) {
      case Aggregate::kSum:
        return fieldcodec::encodeNumber(f, sum, out);
      case Aggregate::kAvg:
        return fieldcodec::encodeNumber(f, sum / static_cast<double>(count), out);
      default:
        break;
    }
    switch (c.value->type) {
      case ValueType::kNumber:
        return fieldcodec::encodeNumber(f, number, out);
      case ValueType::kText: {
        size_t n = std::min(text.size(), static_cast<size_t>(f.width));
        std::memcpy(out, text.data(), n);
        std::memset(out + n, ' ', f.width - n);
        return;
      }
      case ValueType::kDate:
        return fieldcodec::encodeDate(f, Date::fromJulianDay(date), out);
      case ValueType::kLogical:
        return fieldcodec::encodeBool(f, logical, out);
    }
  }
};

RowStore runSelect(SelectPlan& plan);

class SelectRun {
 public:
  explicit SelectRun(SelectPlan& plan)
      : m_plan(plan),
        m_scratch(plan.slots),
        m_joined(plan.joined.recordLength(), ' '),
        m_out(plan.output, keyLength(plan)) {}

  RowStore run() {
    size_t n = m_plan.sources.size();
    m_rows.resize(n);
    m_hash.resize(n);
    for (size_t k = 1; k < n; ++k) materialize(k);
    read(m_plan.sources[0], [&](const char* compact) {
      place(m_plan.sources[0], compact);
      joinFrom(1);
      return !m_stop;
    });
    if (m_plan.grouped) finishGroups();
    return finish();
  }

 private:
  // Calls `row` for every compact row of a source that passes its own conditions.
  template <class F>
  void read(const SourcePlan& src, F&& row) {
    auto checked = [&](const char* compact) {
      return !passes(src.rowFilters, compact, m_scratch) || row(compact);
    };
    if (src.subquery) {
      RowStore rows = runSelect(*src.subquery);
      for (size_t i = 0; i < rows.size(); ++i)
        if (!checked(rows.row(i))) return;
    } else {
      // A sum or count over one table shows nothing of the order rows come in.
      const bool anyOrder = m_plan.grouped && m_plan.groupKeys.empty() && m_plan.sources.size() == 1;
      scanTable(src, anyOrder, checked);
    }
  }

  void materialize(size_t k) {
    const SourcePlan& src = m_plan.sources[k];
    size_t length = src.layout.recordLength();
    read(src, [&](const char* compact) {
      if (!src.buildKeys.empty()) {
        std::string key;
        for (const NodePtr& b : src.buildKeys) appendJoinKey(*b, compact, m_scratch, key);
        m_hash[k][key].push_back(m_rows[k].size());
      }
      m_rows[k].emplace_back(compact, length);
      return true;
    });
  }

  void place(const SourcePlan& src, const char* compact) {
    std::memcpy(m_joined.data() + src.joinedOffset, compact + 1, src.layout.recordLength() - 1);
  }

  void joinFrom(size_t k) {
    if (k == m_plan.sources.size()) return emit();
    const SourcePlan& src = m_plan.sources[k];
    bool matched = false;
    auto attempt = [&](const std::string& row) {
      place(src, row.data());
      if (!passes(src.on, m_joined.data(), m_scratch)) return;
      matched = true;
      joinFrom(k + 1);
    };
    if (!src.buildKeys.empty()) {
      std::string key;
      for (const NodePtr& p : src.probeKeys) appendJoinKey(*p, m_joined.data(), m_scratch, key);
      auto it = m_hash[k].find(key);
      if (it != m_hash[k].end()) {
        for (size_t i : it->second) {
          attempt(m_rows[k][i]);
          if (m_stop) return;
        }
      }
    } else {
      for (const std::string& row : m_rows[k]) {
        attempt(row);
        if (m_stop) return;
      }
    }
    if (!matched && src.left) {
      // No partner: its fields stay empty, which reads as NULL.
      std::memset(m_joined.data() + src.joinedOffset, ' ', src.layout.recordLength() - 1);
      joinFrom(k + 1);
    }
  }

  void emit() {
    if (!passes(m_plan.where, m_joined.data(), m_scratch)) return;
    if (m_plan.grouped) return accumulate();
    char* rec = m_out.add();
    project(m_joined.data(), rec);
    sortKey(rec, m_joined.data());
    if (m_plan.top && !m_plan.distinct && m_plan.sortKeys.empty() && m_out.size() >= *m_plan.top)
      m_stop = true;
  }

  static size_t keyLength(const SelectPlan& plan) {
    size_t n = 0;
    for (const SortKey& k : plan.sortKeys) n += keyWidth(*k.node);
    return n;
  }

  void project(const char* joined, char* rec) {
    const RecordLayout& out = m_plan.output;
    for (size_t i = 0; i < m_plan.columns.size(); ++i) {
      const OutputColumn& c = m_plan.columns[i];
      char* dest = rec + out.offset(static_cast<int>(i));
      if (c.copyFrom >= 0)
        std::memcpy(dest, joined + m_plan.joined.offset(c.copyFrom), c.field.width);
      else if (c.aggregate == Aggregate::kNone)
        writeValue(*c.value, joined, m_scratch, c.field, dest);
    }
  }

  void sortKey(const char* rec, const char* joined) {
    std::string& keys = m_out.keys();
    for (const SortKey& k : m_plan.sortKeys) {
      size_t start = keys.size();
      appendKey(*k.node, k.onOutput ? rec : joined, m_scratch, keys);
      if (k.descending)
        for (size_t i = start; i < keys.size(); ++i) keys[i] = static_cast<char>(~keys[i]);
    }
  }

  struct Group {
    std::string first;  // the group's first joined row, for its plain columns
    std::vector<Accumulator> acc;
  };

  void accumulate() {
    std::string key;
    for (const NodePtr& g : m_plan.groupKeys) appendKey(*g, m_joined.data(), m_scratch, key);
    auto [it, added] = m_groupIndex.try_emplace(key, m_groups.size());
    if (added) m_groups.push_back(Group{m_joined, std::vector<Accumulator>(m_plan.columns.size())});
    Group& g = m_groups[it->second];
    for (size_t i = 0; i < m_plan.columns.size(); ++i)
      if (m_plan.columns[i].aggregate != Aggregate::kNone)
        g.acc[i].add(m_plan.columns[i], m_joined.data(), m_scratch);
  }

  void finishGroups() {
    // Aggregates without GROUP BY give one row even over no rows.
    if (m_groups.empty() && m_plan.groupKeys.empty())
      m_groups.push_back(
          Group{std::string(m_joined.size(), ' '), std::vector<Accumulator>(m_plan.columns.size())});
    for (Group& g : m_groups) {
      char* rec = m_out.add();
      project(g.first.data(), rec);
      for (size_t i = 0; i < m_plan.columns.size(); ++i)
        if (m_plan.columns[i].aggregate != Aggregate::kNone)
          g.acc[i].write(m_plan.columns[i], rec + m_plan.output.offset(static_cast<int>(i)));
      sortKey(rec, g.first.data());
    }
  }

  RowStore finish() {
    size_t n = m_out.size();
    std::vector<size_t> order;
    order.reserve(n);
    if (m_plan.distinct) {
      size_t length = m_plan.output.recordLength();
      std::unordered_set<std::string_view> seen;
      for (size_t i = 0; i < n; ++i)
        if (seen.insert(std::string_view(m_out.row(i), length)).second) order.push_back(i);
    } else {
      for (size_t i = 0; i < n; ++i) order.push_back(i);
    }
    size_t keyLength = SelectRun::keyLength(m_plan);
    if (keyLength)
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::memcmp(m_out.key(a), m_out.key(b), keyLength) < 0;
      });
    if (m_plan.top && order.size() > *m_plan.top) order.resize(*m_plan.top);
    if (order.size() != n || keyLength) m_out.keep(order);
    return std::move(m_out);
  }

  SelectPlan& m_plan;
  Scratch m_scratch;
  std::string m_joined;
  std::vector<std::vector<std::string>> m_rows;
  std::vector<std::unordered_map<std::string, std::vector<size_t>>> m_hash;
  RowStore m_out;
  std::unordered_map<std::string, size_t> m_groupIndex;
  std::vector<Group> m_groups;
  bool m_stop = false;
};

RowStore runSelect(SelectPlan& plan) { return SelectRun(plan).run(); }

// Writes result rows as a new table `name` in db: created empty through
// the Database (its checks, no stale index), then filled in one pass.
void writeTable(Database& db, const std::string& name, const std::vector<FieldDefinition>& fields,
                const RowStore& rows) {
  TableDefinition def;
  def.name = name;
  def.fields = fields;
  db.createTable(name, def);
  std::unique_ptr<File> out = db.fileSystem().open(db.tablePath(name), OpenMode::kReadWrite);
  rows.write(*out, fields);
  out->sync();
}

// SELECT ... INTO: a dBASE III table, whose character fields hold at most 254.
void writeInto(Database& db, const TableFile& file, const SelectPlan& plan, const RowStore& rows) {
  std::vector<FieldDefinition> fields = plan.output.fields();
  for (FieldDefinition& f : fields)
    f.width = f.type == FieldType::kCharacter ? std::min(f.width, 254) : f.width;
  RecordLayout layout(fields);
  RowStore cut(layout, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    char* rec = cut.add();
    for (int i = 0; i < layout.fieldCount(); ++i)
      std::memcpy(rec + layout.offset(i), rows.row(r) + plan.output.offset(i), layout.field(i).width);
  }
  std::unique_ptr<Database> other;
  if (file.folder != db.path()) other = std::make_unique<Database>(file.folder, db.fileSystem());
  writeTable(other ? *other : db, file.table, fields, cut);
}

std::vector<std::unique_ptr<Cursor>> resultCursors(const SelectPlan& plan, RowStore rows, size_t count) {
  static std::atomic<uint64_t> counter{0};
  ResultFileSystem& fs = ResultFileSystem::instance();
  std::string name = "R" + std::to_string(++counter);
  fs.publish(name, std::move(rows).image(plan.output.fields()));
  Database results(ResultFileSystem::kFolder, fs);
  OpenOptions readOnly;
  readOnly.readOnly = true;
  std::vector<std::unique_ptr<Cursor>> cursors;
  try {
    for (size_t i = 0; i < count; ++i) cursors.push_back(results.open(name, readOnly));
  } catch (...) {
    fs.remove(results.tablePath(name));
    throw;
  }
  fs.remove(results.tablePath(name));
  return cursors;
}

RowStore select(Database& db, const Statement& st, const Select& s, const Params& params, SelectPlan& plan) {
  // A name INTO cannot take is refused before any table is read.
  std::optional<TableFile> into;
  if (s.into) into = tableFileOf(db.path(), *s.into);
  Tables tables(db, true);
  plan = planSelect(st, s, params, tables.lookup());
  RowStore rows = runSelect(plan);
  if (into) writeInto(db, *into, plan, rows);
  return rows;
}

// The row a lock refusal names: record number and first field.
std::string describeRow(Cursor& c, uint32_t n) {
  std::string text = "record " + std::to_string(n) + " of " + c.tableName();
  if (c.gotoRecord(n) && c.fieldCount() > 0)
    text += " (" + c.field(0).name + " " + c.asString(c.field(0).name) + ")";
  return text;
}

// Record locks of one write statement: all taken before anything is
// written, all released when the statement ends however it ends.
class RowLocks {
 public:
  explicit RowLocks(Cursor& c) : m_cursor(c) {}
  ~RowLocks() {
    for (uint32_t n : m_held) m_cursor.unlockRecord(n);
  }
  void lockAll(const std::vector<uint32_t>& rows) {
    for (uint32_t n : rows) {
      if (!m_cursor.lockRecord(n))
        throw Error(ErrorCode::kRecordLocked,
                    describeRow(m_cursor, n) + " is locked by another user; nothing was changed");
      m_held.push_back(n);
    }
  }

 private:
  Cursor& m_cursor;
  std::vector<uint32_t> m_held;
};

std::vector<uint32_t> matchingRows(const SourcePlan& src) {
  std::vector<uint32_t> rows;
  Cursor& c = *src.table.cursor;
  c.setIndex(src.tag);
  if (src.filter.empty())
    c.first();
  else
    c.setFilter(src.filter, src.filterParams);
  for (; !c.eof(); c.next()) rows.push_back(c.recordNumber());
  // In file order: neighbouring record locks merge into one range, and
  // the writes go through the file front to back.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int64_t runDelete(Database& db, const Statement& st, const Delete& del, const Params& params) {
  Tables tables(db, false);
  WritePlan plan = planDelete(st, del, params, tables.lookup());
  Cursor& c = *plan.source.table.cursor;
  std::vector<uint32_t> rows = matchingRows(plan.source);
  RowLocks locks(c);
  locks.lockAll(rows);
  Journal journal(db);
  journal.protect(c, rows);
  journal.begin();
  int64_t count = 0;
  for (uint32_t n : rows) {
    // Locked now: a record another user changed meanwhile is checked again.
    if (!c.gotoRecord(n)) continue;
    c.deleteRecord();
    ++count;
  }
  journal.commit();
  return count;
}

int64_t runUpdate(Database& db, const Statement& st, const Update& update, const Params& params) {
  Tables tables(db, false);
  WritePlan plan = planUpdate(st, update, params, tables.lookup());
  const SourcePlan& src = plan.source;
  Cursor& c = *src.table.cursor;
  std::vector<uint32_t> rows = matchingRows(src);
  RowLocks locks(c);
  locks.lockAll(rows);

  // Every new value is computed and checked against its field before the
  // first record is written.
  Scratch scratch(plan.slots);
  std::string compact(src.layout.recordLength(), ' ');
  std::vector<std::pair<uint32_t, std::vector<Value>>> changes;
  for (uint32_t n : rows) {
    if (!c.gotoRecord(n)) continue;
    for (size_t i = 0; i < src.columns.size(); ++i)
      fieldcodec::encode(src.layout.field(static_cast<int>(i)), c.value(src.columns[i]),
                         compact.data() + src.layout.offset(static_cast<int>(i)));
    std::vector<Value> values;
    for (const auto& [field, node] : plan.assignments) {
      const FieldDefinition& f = src.table.fields[field];
      Value v = valueForField(f, valueOf(*node, compact.data(), scratch));
      std::string check(f.width, ' ');
      fieldcodec::encode(f, v, check.data());
      values.push_back(std::move(v));
    }
    changes.emplace_back(n, std::move(values));
  }

  c.clearFilter();
  c.setIndex("");
  // A statement over many rows is one job: all of them or none, even when
  // the process dies half way.
  Journal journal(db);
  journal.protect(c, rows);
  journal.begin();
  for (const auto& [n, values] : changes) {
    if (!c.gotoRecord(n)) continue;
    c.edit();
    for (size_t i = 0; i < values.size(); ++i) c.setValue(plan.assignments[i].first, values[i]);
    c.post();
  }
  journal.commit();
  return static_cast<int64_t>(changes.size());
}

int64_t runInsert(Database& db, const Insert& insert, const Params& params) {
  Tables tables(db, false);
  TableInfo table = tables.open(insert.table);
  std::vector<std::pair<int, Value>> values = planInsert(insert, params, table);
  Cursor& c = *table.cursor;
  c.append();
  for (const auto& [field, value] : values) c.setValue(field, value);
  c.post();
  return 1;
}

}  // namespace

std::vector<std::unique_ptr<Cursor>> runQuery(Database& db, std::string_view statement, const Params& params,
                                              size_t cursors) {
  Statement st = parse(statement);
  const Select* s = std::get_if<Select>(&st.body);
  if (!s)
    throw Error(ErrorCode::kInvalidState, "a query must be a SELECT; run other statements with execute");
  SelectPlan plan;
  RowStore rows = select(db, st, *s, params, plan);
  return resultCursors(plan, std::move(rows), cursors);
}

int64_t runExecute(Database& db, std::string_view statement, const Params& params) {
  Statement st = parse(statement);
  if (const auto* s = std::get_if<Select>(&st.body)) {
    SelectPlan plan;
    return static_cast<int64_t>(select(db, st, *s, params, plan).size());
  }
  if (const auto* d = std::get_if<Delete>(&st.body)) return runDelete(db, st, *d, params);
  if (const auto* u = std::get_if<Update>(&st.body)) return runUpdate(db, st, *u, params);
  return runInsert(db, std::get<Insert>(st.body), params);
}

}  // namespace vantrel::engine::sql
