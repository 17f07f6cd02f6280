/*
 * Produces the joined, selected and ordered rows a report reads. The constructor opens each table
 * read-only, with one Database per folder, and links each later table to an earlier one. While
 * formulas compile, field() registers row slots; prepare() then sizes the row and fixes the order.
 * After that, nextRow() fills the current row and swapRows() keeps the previous one. Order comes
 * from an index tag on the first table when every key maps to it; otherwise a sort pass stores
 * encoded keys and record numbers, which nextRow replays by record number.
 */
#include "documents/report_row_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>

#include "engine/error.h"
#include "engine/expression.h"
#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::asciiUpper;
using engine::Database;
using engine::sameName;

FormulaType typeOf(engine::FieldType t) {
  switch (t) {
    case engine::FieldType::kNumeric:
      return FormulaType::kNumber;
    case engine::FieldType::kDate:
      return FormulaType::kDate;
    case engine::FieldType::kLogical:
      return FormulaType::kBoolean;
    case engine::FieldType::kCharacter:
      break;
  }
  return FormulaType::kText;
}

// Order-preserving byte encoding of sort keys, so the sort pass keeps one
// string per row instead of the row.
void encodeKey(const Value& v, FormulaType type, bool descending, std::string& out) {
  // Number bytes go high first. 1.0 (0x3FF0…) gains the sign bit to 0xBFF0…, while -1.0 (0xBFF0…)
  // is inverted to 0x400F…, so -1.0 sorts first. A value of another type encodes as 0, empty text
  // or false.
  size_t start = out.size();
  auto putNumber = [&](double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits = (bits & (uint64_t(1) << 63)) ? ~bits : bits | (uint64_t(1) << 63);
    for (int i = 7; i >= 0; --i) out += char((bits >> (i * 8)) & 0xFF);
  };
  switch (type) {
    case FormulaType::kText: {
      std::string t = v.type() == Value::Type::kText ? v.text() : std::string();
      while (!t.empty() && t.back() == ' ') t.pop_back();
      // Trailing spaces are dropped and NUL becomes 0x01. The '\0' terminator then sorts below
      // every character, so "AB" precedes "ABC".
      for (char c : t) out += c == '\0' ? '\x01' : c;
      out += '\0';
      break;
    }
    case FormulaType::kNumber:
      putNumber(v.type() == Value::Type::kNumber ? v.number() : 0.0);
      break;
    case FormulaType::kDate:
      putNumber(v.type() == Value::Type::kDate ? double(v.date().julianDay()) : 0.0);
      break;
    case FormulaType::kBoolean:
      out += v.type() == Value::Type::kLogical && v.logical() ? '\x01' : '\0';
      break;
  }
  // Only this key's bytes are inverted, terminator included, reversing its order alone: inverted
  // "AB" ends in 0xFF and follows inverted "ABC".
  if (descending)
    for (size_t i = start; i < out.size(); ++i) out[i] = char(~static_cast<unsigned char>(out[i]));
}

bool sameKey(const Value& a, const Value& b) { return a == b; }

}  // namespace

ReportRowSource::ReportRowSource(const ReportDefinition& definition, const RunOptions& options,
                                 FormulaContext& context)
    : m_fileName(definition.fileName), m_context(context) {
  openTables(definition, options);
}

ReportRowSource::~ReportRowSource() = default;

Database& ReportRowSource::databaseFor(const std::string& folder) {
  // Each Table keeps a raw pointer to the Database, valid because the map owns it and never erases
  // it.
  auto& slot = m_databases[folder];
  if (!slot) slot = std::make_unique<Database>(folder);
  return *slot;
}

void ReportRowSource::openTables(const ReportDefinition& definition, const RunOptions& options) {
  for (size_t i = 0; i < definition.tables.size(); ++i) {
    Table t;
    t.use = definition.tables[i];
    // A positional override replaces the layout's file, and an empty or absent entry keeps it. A
    // name with '/' supplies its own folder.
    std::string file =
        i < options.tableFiles.size() && !options.tableFiles[i].empty() ? options.tableFiles[i] : t.use.file;
    std::string folder = options.tablePath.empty() ? options.dataFolder : options.tablePath;
    if (file.find('/') != std::string::npos) {
      std::filesystem::path p(file);
      folder = p.parent_path().string();
      file = p.filename().string();
    }
    t.database = &databaseFor(folder);
    engine::OpenOptions open;
    open.readOnly = true;
    try {
      t.cursor = t.database->open(file, open);
    } catch (const engine::Error& e) {
      throw ReportError(m_fileName + ": table " + std::to_string(i + 1) + " (" + t.use.alias +
                        ") cannot be read from " + file + ": " + e.what());
    }
    // Linking runs before the append, so a link can only reach an earlier table.
    if (i > 0) linkTable(t, i);
    m_tables.push_back(std::move(t));
  }
}

void ReportRowSource::linkTable(Table& t, size_t index) {
  for (size_t m = 0; m < index; ++m)
    if (sameName(m_tables[m].use.alias, t.use.linkTable)) t.master = int(m);
  Table& master = m_tables[size_t(t.master)];
  t.masterField = master.cursor->fieldIndex(t.use.linkField);
  if (t.masterField < 0)
    throw ReportError(m_fileName + ": the link of " + t.use.alias + " reads " + t.use.linkTable + "." +
                      t.use.linkField + ", which that table does not have");
  t.detailField = t.cursor->fieldIndex(t.use.linkTo);
  if (t.detailField < 0)
    throw ReportError(m_fileName + ": the link of " + t.use.alias + " needs the field " + t.use.linkTo +
                      ", which that table does not have");
  t.detailName = t.cursor->field(t.detailField).name;
  // The link uses a tag only if it is plain and its expanded expression is exactly the detail
  // field; otherwise startLink filters by value.
  for (const auto& tag : t.cursor->definition().tags) {
    std::string parts = asciiUpper(engine::expandKeyList(tag.expression));
    if (tag.condition.empty() && !tag.unique && !tag.descending && !tag.caseInsensitive &&
        sameName(parts, t.detailName)) {
      t.cursor->setIndex(tag.name);
      t.byTag = true;
      break;
    }
  }
}

Value ReportRowSource::readField(const Slot& s) const {
  const Table& t = m_tables[size_t(s.table)];
  if (t.nullRow) return {};
  return t.cursor->value(s.field);
}

// orderOnly: just the fields the selection and the sort keys read (the
// sort pass); the other entries keep stale values nobody reads then.
void ReportRowSource::fillRow(bool orderOnly) {
  m_row.resize(m_fieldSlots.size());
  if (orderOnly && !m_orderNeedsAll) {
    for (int i : m_orderSlots) m_row[size_t(i)] = readField(m_fieldSlots[size_t(i)]);
    return;
  }
  for (size_t i = 0; i < m_fieldSlots.size(); ++i) m_row[i] = readField(m_fieldSlots[i]);
}

bool ReportRowSource::noMatch(Table& t) {
  // An inner join fails so the parent row is dropped. An outer join keeps the row, with this
  // table's fields reading null.
  if (t.use.innerJoin) return false;
  t.nullRow = true;
  return true;
}

// Positions a linked table on its first record for the current master row.
bool ReportRowSource::startLink(size_t level) {
  Table& t = m_tables[level];
  Table& m = m_tables[size_t(t.master)];
  t.nullRow = false;
  if (m.nullRow) return noMatch(t);
  t.key = m.cursor->value(t.masterField);
  if (t.key.isNull()) return noMatch(t);
  if (t.byTag) {
    // findKey may land on a near record, so the field is compared with the key afterwards.
    if (!t.cursor->findKey({t.key}) || !t.cursor->hasRecord() || t.cursor->eof()) return noMatch(t);
    if (!sameKey(t.cursor->value(t.detailField), t.key)) return noMatch(t);
    return true;
  }
  t.cursor->setFilter(t.detailName + " = ?", engine::Params{t.key});
  t.cursor->first();
  if (!t.cursor->hasRecord() || t.cursor->eof()) return noMatch(t);
  return true;
}

bool ReportRowSource::advance(size_t level) {
  Table& t = m_tables[level];
  if (level == 0) {
    if (!t.started) {
      t.cursor->first();
      t.started = true;
    } else {
      t.cursor->next();
    }
    return t.cursor->hasRecord() && !t.cursor->eof();
  }
  // An outer join's empty row is produced once; advancing it ends this level.
  if (t.nullRow) return false;
  t.cursor->next();
  if (!t.cursor->hasRecord() || t.cursor->eof()) return false;
  // A tag cursor runs past its matches, so the key comparison marks the group's end.
  return !t.byTag || sameKey(t.cursor->value(t.detailField), t.key);
}

// The next joined row of the tables in their own order (nested loops,
// the last table innermost).
bool ReportRowSource::nextJoinedRow() {
  // With tables A and B, where B is inner-joined, a failed startLink(1) sets level to 0 and A
  // advances, so that A record yields no row.
  int level = m_tables[0].started ? int(m_tables.size()) - 1 : 0;
  while (level >= 0) {
    if (!advance(size_t(level))) {
      --level;
      continue;
    }
    size_t l = size_t(level) + 1;
    for (; l < m_tables.size(); ++l)
      if (!startLink(l)) break;
    if (l == m_tables.size()) return true;
    level = int(l) - 1;
  }
  return false;
}

bool ReportRowSource::nextSelectedRow(bool orderOnly) {
  while (nextJoinedRow()) {
    fillRow(orderOnly);
    // fillRow runs first because the selection reads m_row through m_context.
    if (!m_selection || m_selection->test(m_context)) return true;
  }
  return false;
}

// Index tag parts ("CUST_NUM", "DTOS(ORDER_DATE)", "UPPER(NAME)") that
// give the order of each group and sort formula, or empty.
std::vector<std::string> ReportRowSource::wantedTagParts() {
  std::vector<std::string> parts;
  static const std::regex upperCall(R"(^\s*UpperCase\s*\(\s*\{\s*(\w+)\s*\.\s*(\w+)\s*\}\s*\)\s*$)",
                                    std::regex::icase);
  auto add = [&](const std::shared_ptr<const Formula>& f, bool descending) {
    // A descending key, a field outside the first table or a logical field empties the whole list,
    // so no tag is used.
    if (descending) return false;
    if (auto slot = f->fieldSlot()) {
      const Slot& s = m_fieldSlots[size_t(*slot)];
      if (s.table != 0) return false;
      const auto& field = m_tables[0].cursor->field(s.field);
      if (field.type == engine::FieldType::kLogical) return false;
      parts.push_back(field.type == engine::FieldType::kDate ? "DTOS(" + asciiUpper(field.name) + ")"
                                                             : asciiUpper(field.name));
      return true;
    }
    std::smatch m;
    const std::string& text = f->text();
    // Besides a bare field, only UpperCase({alias.FIELD}) on the first table is accepted, and it
    // is matched as UPPER(FIELD).
    if (std::regex_match(text, m, upperCall) && sameName(m[1].str(), m_tables[0].use.alias)) {
      int index = m_tables[0].cursor->fieldIndex(m[2].str());
      if (index < 0) return false;
      parts.push_back("UPPER(" + asciiUpper(m_tables[0].cursor->field(index).name) + ")");
      return true;
    }
    return false;
  };
  for (const OrderKey& k : m_keys)
    if (!add(k.formula, k.descending)) return {};
  return parts;
}

std::optional<std::string> ReportRowSource::tagForOrder() {
  std::vector<std::string> wanted = wantedTagParts();
  if (wanted.empty()) return std::nullopt;
  for (const auto& tag : m_tables[0].cursor->definition().tags) {
    if (!tag.condition.empty() || tag.unique || tag.descending) continue;
    std::string expr = asciiUpper(engine::expandKeyList(tag.expression));
    std::vector<std::string> parts;
    size_t start = 0;
    // The expression splits at '+', with spaces removed; case-insensitive tags wrap plain parts in
    // UPPER(). Wanted parts need only be a prefix: ["CUST_NUM"] matches "CUST_NUM +
    // DTOS(ORDER_DATE)".
    while (start <= expr.size()) {
      size_t plus = expr.find('+', start);
      std::string part = expr.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
      if (tag.caseInsensitive && part.rfind("DTOS(", 0) != 0 && part.rfind("UPPER(", 0) != 0)
        part = "UPPER(" + part + ")";
      parts.push_back(part);
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    if (parts.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), parts.begin()))
      return tag.name;
  }
  return std::nullopt;
}

void ReportRowSource::prepareRows() {
  if (m_keys.empty()) return;
  if (auto tag = tagForOrder()) {
    m_tables[0].cursor->setIndex(*tag);
    m_indexOrder = true;
    return;
  }
  // Sort pass: keys and record numbers of the selected rows.
  m_sorted = true;
  std::string key;
  while (nextSelectedRow(true)) {
    key.clear();
    for (const OrderKey& k : m_keys)
      encodeKey(k.formula->evaluate(m_context), k.formula->type(), k.descending, key);
    m_keyOffsets.push_back(m_keyArena.size());
    m_keyArena += key;
    // One record number per table is stored for each row, with 0 meaning an outer join's empty
    // row.
    for (const Table& t : m_tables) m_records.push_back(t.nullRow ? 0 : t.cursor->recordNumber());
  }
  // The closing offset makes key i span m_keyOffsets[i] to m_keyOffsets[i + 1].
  m_keyOffsets.push_back(m_keyArena.size());
  m_order.resize(m_keyOffsets.size() - 1);
  for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = uint32_t(i);
  std::string_view arena(m_keyArena);
  auto keyOf = [&](uint32_t i) {
    return arena.substr(m_keyOffsets[i], m_keyOffsets[i + 1] - m_keyOffsets[i]);
  };
  // Equal keys keep join order, and string_view compares bytewise, matching encodeKey.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); });
  // The filters left by startLink are dropped before nextRow positions tables by record number.
  for (Table& t : m_tables)
    if (!t.byTag && t.master >= 0) t.cursor->clearFilter();
}

bool ReportRowSource::nextRow() {
  if (!m_sorted) return nextSelectedRow();
  while (m_sortedAt < m_order.size()) {
    const uint32_t* recs = &m_records[size_t(m_order[m_sortedAt++]) * m_tables.size()];
    bool ok = true;
    for (size_t i = 0; i < m_tables.size(); ++i) {
      // An unreachable linked record reads empty; only the first table's record skips the row.
      m_tables[i].nullRow = recs[i] == 0 || !m_tables[i].cursor->gotoRecord(recs[i]);
      if (i == 0 && m_tables[i].nullRow) ok = false;
    }
    if (!ok) continue;  // removed since the sort pass
    fillRow();
    return true;
  }
  return false;
}

std::optional<FormulaScope::FieldRef> ReportRowSource::field(std::string_view table, std::string_view name) {
  for (size_t t = 0; t < m_tables.size(); ++t) {
    if (!sameName(m_tables[t].use.alias, table)) continue;
    int f = m_tables[t].cursor->fieldIndex(name);
    // The first table with the alias decides; later tables are not tried.
    if (f < 0) return std::nullopt;
    FormulaType type = typeOf(m_tables[t].cursor->field(f).type);
    int slot = -1;
    for (size_t s = 0; s < m_fieldSlots.size(); ++s)
      if (m_fieldSlots[s].table == int(t) && m_fieldSlots[s].field == f) slot = int(s);
    if (slot < 0) {
      m_fieldSlots.push_back({int(t), f});
      slot = int(m_fieldSlots.size() - 1);
    }
    if (m_trackingOrder && std::find(m_orderSlots.begin(), m_orderSlots.end(), slot) == m_orderSlots.end())
      m_orderSlots.push_back(slot);
    return FormulaScope::FieldRef{slot, type};
  }
  return std::nullopt;
}

const engine::FieldDefinition& ReportRowSource::fieldDefinition(int slot) const {
  const Slot& s = m_fieldSlots[size_t(slot)];
  return m_tables[size_t(s.table)].cursor->field(s.field);
}

void ReportRowSource::prepare(std::vector<OrderKey> keys, std::shared_ptr<const Formula> selection) {
  m_keys = std::move(keys);
  m_selection = std::move(selection);
  // The row is sized after every formula has registered its slots. The previous row starts as
  // nulls, so reading it before the first swap is valid.
  m_row.assign(m_fieldSlots.size(), Value());
  m_previousRow = m_row;
  prepareRows();
}

const Value& ReportRowSource::value(int slot, bool previous) const {
  return (previous ? m_previousRow : m_row)[size_t(slot)];
}

}  // namespace vantrel::documents
