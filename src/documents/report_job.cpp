#include "documents/report_job.h"

#include <zint.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/expression.h"
#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::asciiUpper;

using engine::Cursor;
using engine::Database;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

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

// Running value of a summary: sum, count, average, maximum or minimum.
struct Accumulator {
  double sum = 0;
  int64_t count = 0;
  Value low, high;

  void reset() { *this = Accumulator(); }
  void add(const Value& v, bool countIt) {
    if (!countIt) return;
    ++count;
    if (v.type() == Value::Type::kNumber) sum += v.number();
    if (v.isNull()) return;
    auto less = [](const Value& a, const Value& b) {
      if (a.type() != b.type()) return false;
      switch (a.type()) {
        case Value::Type::kNumber:
          return a.number() < b.number();
        case Value::Type::kText:
          return a.text() < b.text();
        case Value::Type::kDate:
          return a.date() < b.date();
        default:
          return false;
      }
    };
    if (low.isNull() || less(v, low)) low = v;
    if (high.isNull() || less(high, v)) high = v;
  }
  Value result(AggregateKind kind) const {
    switch (kind) {
      case AggregateKind::kSum:
        return Value(sum);
      case AggregateKind::kCount:
        return Value(double(count));
      case AggregateKind::kAverage:
        return Value(count ? sum / double(count) : 0.0);
      case AggregateKind::kMaximum:
        return high;
      case AggregateKind::kMinimum:
        return low;
    }
    return {};
  }
};

// Order-preserving byte encoding of sort keys, so the sort pass keeps one
// string per row instead of the row.
void encodeKey(const Value& v, FormulaType type, bool descending, std::string& out) {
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
  if (descending)
    for (size_t i = start; i < out.size(); ++i) out[i] = char(~static_cast<unsigned char>(out[i]));
}

struct Slot {
  int table = 0;
  int field = 0;
};

// One table of the report with its cursor and link to an earlier table.
struct Table {
  TableUse use;
  Database* database = nullptr;
  std::unique_ptr<Cursor> cursor;
  int master = -1;       // table index the link reads from
  int masterField = -1;  // field index in the master's cursor
  int detailField = -1;  // field index in this cursor
  std::string detailName;
  bool byTag = false;    // link through findKey on a tag that leads with detailField
  bool nullRow = false;  // outer join found nothing: every field reads empty
  bool started = false;
  Value key;
};

struct CompiledElement {
  const Element* element = nullptr;
  std::shared_ptr<const Formula> formula;
  QFont font;
  int flags = 0;
  int defaultDecimals = 2;
};

struct CompiledSection {
  Section* section = nullptr;
  std::shared_ptr<const Formula> suppress;
  std::vector<CompiledElement> elements;
  int level = 0;  // summaries without a group field read this level
};

enum class StepKind { kSection, kResetGroups, kAccumulate };

struct Step {
  StepKind kind = StepKind::kSection;
  int section = -1;
  int level = 0;
  bool previousRow = false;  // group footers print with the last row of their group
};

QFont makeFont(const FontSpec& font) {
  QFont f(QString::fromStdString(font.family));
  f.setPointSizeF(font.size);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  // No ligatures: "fl" stays two letters for anyone searching or copying
  // the PDF's text.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// Text measurement at a fixed high resolution, converted back to points.
constexpr double kMeasureDpi = 600.0;
const QImage& measureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    int dpm = int(std::lround(kMeasureDpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
  }();
  return device;
}

}  // namespace

struct ReportJob::Impl : FormulaScope, FormulaContext {
  ReportDefinition def;
  RunOptions options;

  std::map<std::string, std::unique_ptr<Database>> databases;
  std::vector<Table> tables;
  std::vector<Slot> fieldSlots;
  std::vector<Value> row, previousRow;
  bool usePrevious = false;

  // formulas
  std::vector<std::shared_ptr<const Formula>> formulas;  // by index of def.formulas; null until compiled
  std::vector<bool> compiling;
  struct RunningTotal {
    std::shared_ptr<const Formula> formula, condition;
    Accumulator acc;
  };
  std::vector<std::shared_ptr<RunningTotal>> running;  // by index of def.runningTotals
  std::vector<bool> runningCompiling;
  struct Aggregate {
    AggregateKind kind;
    std::shared_ptr<const Formula> argument;
    std::vector<Accumulator> levels;
  };
  std::vector<Aggregate> aggregates;
  bool aggregatesAllowed = false;
  std::vector<std::shared_ptr<const Formula>> groupFormulas, sortFormulas;
  bool trackingOrder = false;  // while compiling groups, sorts and the selection
  bool orderNeedsAll = false;  // they use a named formula: read every field
  std::vector<int> orderSlots;
  std::shared_ptr<const Formula> selection;
  std::vector<CompiledSection> sections;
  std::vector<int> reportHeaders, pageHeaders, details, pageFooters, reportFooters;
  std::vector<std::vector<int>> groupHeaders, groupFooters;  // by level - 1

  // rows
  bool sorted = false;      // rows come from the sort pass
  bool indexOrder = false;  // rows stream in index order
  std::string keyArena;
  std::vector<size_t> keyOffsets;
  std::vector<uint32_t> records;  // tables.size() per selected row
  std::vector<uint32_t> order;
  size_t sortedAt = 0;
  bool firstRowFetched = false;
  std::vector<Value> groupKeys;

  // pages
  enum class Phase { kRows, kDone };
  Phase phase = Phase::kRows;
  std::deque<Step> steps;
  int pageNumber = 0;
  int totalPages = 0;
  int64_t recordNumber = 0;
  int64_t groupNumber = 0;
  int sectionLevel = 0;
  double y = 0, bodyBottom = 0;
  bool bodyPlaced = false;
  bool breakPending = false;
  bool finished = false;
  std::string printTime;
  std::map<std::string, QImage> pictures;

  Impl(ReportDefinition d, RunOptions o) : def(std::move(d)), options(std::move(o)) {
    if (options.topMargin) def.marginTop = *options.topMargin;
    printTime = options.printTime.empty() ? QDateTime::currentDateTime().toString("hh:mm AP").toStdString()
                                          : options.printTime;
    openTables();
    compileAll();
    row.assign(fieldSlots.size(), Value());
    previousRow = row;
    prepareRows();
  }

  [[noreturn]] void failFormula(const SourceSpot& spot, std::string_view text, const FormulaError& e) {
    throw ReportError(placeOfFormulaError(def.fileName, spot, text, e));
  }

  std::shared_ptr<const Formula> compile(const std::string& text, const SourceSpot& spot,
                                         bool allowSummaries) {
    bool saved = aggregatesAllowed;
    aggregatesAllowed = allowSummaries;
    try {
      auto f = Formula::compile(text, *this);
      aggregatesAllowed = saved;
      return f;
    } catch (const FormulaError& e) {
      aggregatesAllowed = saved;
      failFormula(spot, text, e);
    }
  }

  // ------------------------------------------------------------ tables

  Database& databaseFor(const std::string& folder) {
    auto& slot = databases[folder];
    if (!slot) slot = std::make_unique<Database>(folder);
    return *slot;
  }

  void openTables() {
    for (size_t i = 0; i < def.tables.size(); ++i) {
      Table t;
      t.use = def.tables[i];
      std::string file = i < options.tableFiles.size() && !options.tableFiles[i].empty()
                             ? options.tableFiles[i]
                             : t.use.file;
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
        throw ReportError(def.fileName + ": table " + std::to_string(i + 1) + " (" + t.use.alias +
                          ") cannot be read from " + file + ": " + e.what());
      }
      if (i > 0) linkTable(t, i);
      tables.push_back(std::move(t));
    }
  }

  void linkTable(Table& t, size_t index) {
    for (size_t m = 0; m < index; ++m)
      if (sameName(tables[m].use.alias, t.use.linkTable)) t.master = int(m);
    Table& master = tables[size_t(t.master)];
    t.masterField = master.cursor->fieldIndex(t.use.linkField);
    if (t.masterField < 0)
      throw ReportError(def.fileName + ": the link of " + t.use.alias + " reads " + t.use.linkTable + "." +
                        t.use.linkField + ", which that table does not have");
    t.detailField = t.cursor->fieldIndex(t.use.linkTo);
    if (t.detailField < 0)
      throw ReportError(def.fileName + ": the link of " + t.use.alias + " needs the field " + t.use.linkTo +
                        ", which that table does not have");
    t.detailName = t.cursor->field(t.detailField).name;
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

  Value readField(const Slot& s) const {
    const Table& t = tables[size_t(s.table)];
    if (t.nullRow) return {};
    return t.cursor->value(s.field);
  }

  // orderOnly: just the fields the selection and the sort keys read (the
  // sort pass); the other entries keep stale values nobody reads then.
  void fillRow(bool orderOnly = false) {
    row.resize(fieldSlots.size());
    if (orderOnly && !orderNeedsAll) {
      for (int i : orderSlots) row[size_t(i)] = readField(fieldSlots[size_t(i)]);
      return;
    }
    for (size_t i = 0; i < fieldSlots.size(); ++i) row[i] = readField(fieldSlots[i]);
  }

  static bool sameKey(const Value& a, const Value& b) { return a == b; }

  bool noMatch(Table& t) {
    if (t.use.innerJoin) return false;
    t.nullRow = true;
    return true;
  }

  // Positions a linked table on its first record for the current master row.
  bool startLink(size_t level) {
    Table& t = tables[level];
    Table& m = tables[size_t(t.master)];
    t.nullRow = false;
    if (m.nullRow) return noMatch(t);
    t.key = m.cursor->value(t.masterField);
    if (t.key.isNull()) return noMatch(t);
    if (t.byTag) {
      if (!t.cursor->findKey({t.key}) || !t.cursor->hasRecord() || t.cursor->eof()) return noMatch(t);
      if (!sameKey(t.cursor->value(t.detailField), t.key)) return noMatch(t);
      return true;
    }
    t.cursor->setFilter(t.detailName + " = ?", engine::Params{t.key});
    t.cursor->first();
    if (!t.cursor->hasRecord() || t.cursor->eof()) return noMatch(t);
    return true;
  }

  bool advance(size_t level) {
    Table& t = tables[level];
    if (level == 0) {
      if (!t.started) {
        t.cursor->first();
        t.started = true;
      } else {
        t.cursor->next();
      }
      return t.cursor->hasRecord() && !t.cursor->eof();
    }
    if (t.nullRow) return false;
    t.cursor->next();
    if (!t.cursor->hasRecord() || t.cursor->eof()) return false;
    return !t.byTag || sameKey(t.cursor->value(t.detailField), t.key);
  }

  // The next joined row of the tables in their own order (nested loops,
  // the last table innermost).
  bool nextJoinedRow() {
    int level = tables[0].started ? int(tables.size()) - 1 : 0;
    while (level >= 0) {
      if (!advance(size_t(level))) {
        --level;
        continue;
      }
      size_t l = size_t(level) + 1;
      for (; l < tables.size(); ++l)
        if (!startLink(l)) break;
      if (l == tables.size()) return true;
      level = int(l) - 1;
    }
    return false;
  }

  bool nextSelectedRow(bool orderOnly = false) {
    while (nextJoinedRow()) {
      fillRow(orderOnly);
      if (!selection || selection->test(*this)) return true;
    }
    return false;
  }

  // ------------------------------------------------------------ order

  // Index tag parts ("CUST_NUM", "DTOS(ORDER_DATE)", "UPPER(NAME)") that
  // give the order of each group and sort formula, or empty.
  std::vector<std::string> wantedTagParts() {
    std::vector<std::string> parts;
    static const std::regex upperCall(R"(^\s*UpperCase\s*\(\s*\{\s*(\w+)\s*\.\s*(\w+)\s*\}\s*\)\s*$)",
                                      std::regex::icase);
    auto add = [&](const std::shared_ptr<const Formula>& f, const SortSpec& sortKey) {
      if (sortKey.descending) return false;
      if (auto slot = f->fieldSlot()) {
        const Slot& s = fieldSlots[size_t(*slot)];
        if (s.table != 0) return false;
        const auto& field = tables[0].cursor->field(s.field);
        if (field.type == engine::FieldType::kLogical) return false;
        parts.push_back(field.type == engine::FieldType::kDate ? "DTOS(" + asciiUpper(field.name) + ")"
                                                               : asciiUpper(field.name));
        return true;
      }
      std::smatch m;
      const std::string& text = f->text();
      if (std::regex_match(text, m, upperCall) && sameName(m[1].str(), tables[0].use.alias)) {
        int index = tables[0].cursor->fieldIndex(m[2].str());
        if (index < 0) return false;
        parts.push_back("UPPER(" + asciiUpper(tables[0].cursor->field(index).name) + ")");
        return true;
      }
      return false;
    };
    for (size_t i = 0; i < groupFormulas.size(); ++i)
      if (!add(groupFormulas[i], def.groups[i])) return {};
    for (size_t i = 0; i < sortFormulas.size(); ++i)
      if (!add(sortFormulas[i], def.sorts[i])) return {};
    return parts;
  }

  std::optional<std::string> tagForOrder() {
    std::vector<std::string> wanted = wantedTagParts();
    if (wanted.empty()) return std::nullopt;
    for (const auto& tag : tables[0].cursor->definition().tags) {
      if (!tag.condition.empty() || tag.unique || tag.descending) continue;
      std::string expr = asciiUpper(engine::expandKeyList(tag.expression));
      std::vector<std::string> parts;
      size_t start = 0;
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

  void prepareRows() {
    if (groupFormulas.empty() && sortFormulas.empty()) return;
    if (auto tag = tagForOrder()) {
      tables[0].cursor->setIndex(*tag);
      indexOrder = true;
      return;
    }
    // Sort pass: keys and record numbers of the selected rows.
    sorted = true;
    std::string key;
    while (nextSelectedRow(true)) {
      key.clear();
      for (size_t i = 0; i < groupFormulas.size(); ++i)
        encodeKey(groupFormulas[i]->evaluate(*this), groupFormulas[i]->type(), def.groups[i].descending, key);
      for (size_t i = 0; i < sortFormulas.size(); ++i)
        encodeKey(sortFormulas[i]->evaluate(*this), sortFormulas[i]->type(), def.sorts[i].descending, key);
      keyOffsets.push_back(keyArena.size());
      keyArena += key;
      for (const Table& t : tables) records.push_back(t.nullRow ? 0 : t.cursor->recordNumber());
    }
    keyOffsets.push_back(keyArena.size());
    order.resize(keyOffsets.size() - 1);
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::string_view arena(keyArena);
    auto keyOf = [&](uint32_t i) { return arena.substr(keyOffsets[i], keyOffsets[i + 1] - keyOffsets[i]); };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); });
    for (Table& t : tables)
      if (!t.byTag && t.master >= 0) t.cursor->clearFilter();
  }

  bool nextRow() {
    if (!sorted) return nextSelectedRow();
    while (sortedAt < order.size()) {
      const uint32_t* recs = &records[size_t(order[sortedAt++]) * tables.size()];
      bool ok = true;
      for (size_t i = 0; i < tables.size(); ++i) {
        tables[i].nullRow = recs[i] == 0 || !tables[i].cursor->gotoRecord(recs[i]);
        if (i == 0 && tables[i].nullRow) ok = false;
      }
      if (!ok) continue;  // removed since the sort pass
      fillRow();
      return true;
    }
    return false;
  }

  // ------------------------------------------------------------ compile

  std::optional<FieldRef> field(std::string_view table, std::string_view name) override {
    for (size_t t = 0; t < tables.size(); ++t) {
      if (!sameName(tables[t].use.alias, table)) continue;
      int f = tables[t].cursor->fieldIndex(name);
      if (f < 0) return std::nullopt;
      FormulaType type = typeOf(tables[t].cursor->field(f).type);
      int slot = -1;
      for (size_t s = 0; s < fieldSlots.size(); ++s)
        if (fieldSlots[s].table == int(t) && fieldSlots[s].field == f) slot = int(s);
      if (slot < 0) {
        fieldSlots.push_back({int(t), f});
        slot = int(fieldSlots.size() - 1);
      }
      if (trackingOrder && std::find(orderSlots.begin(), orderSlots.end(), slot) == orderSlots.end())
        orderSlots.push_back(slot);
      return FieldRef{slot, type};
    }
    return std::nullopt;
  }

  std::optional<NamedRef> formula(std::string_view name) override {
    if (trackingOrder) orderNeedsAll = true;  // its fields are not tracked
    for (size_t i = 0; i < def.formulas.size(); ++i) {
      if (!sameName(def.formulas[i].name, name)) continue;
      compileFormula(i);
      return NamedRef{int(i), formulas[i]->type()};
    }
    return std::nullopt;
  }

  void compileFormula(size_t i) {
    if (formulas[i]) return;
    const NamedFormula& f = def.formulas[i];
    if (compiling[i])
      throw ReportError(placeOfFormulaError(def.fileName, f.spot, f.text,
                                            FormulaError("the formula " + f.name + " refers to itself", 0)));
    compiling[i] = true;
    formulas[i] = compile(f.text, f.spot, true);
    compiling[i] = false;
  }

  std::optional<NamedRef> runningTotal(std::string_view name) override {
    if (trackingOrder) orderNeedsAll = true;
    for (size_t i = 0; i < def.runningTotals.size(); ++i) {
      if (!sameName(def.runningTotals[i].name, name)) continue;
      compileRunning(i);
      const auto& rt = *running[i];
      FormulaType type = def.runningTotals[i].kind == AggregateKind::kMaximum ||
                                 def.runningTotals[i].kind == AggregateKind::kMinimum
                             ? rt.formula->type()
                             : FormulaType::kNumber;
      return NamedRef{int(i), type};
    }
    return std::nullopt;
  }

  void compileRunning(size_t i) {
    if (running[i]) return;
    const RunningTotalSpec& total = def.runningTotals[i];
    if (runningCompiling[i])
      throw ReportError(
          placeOfFormulaError(def.fileName, total.spot, total.expression,
                              FormulaError("the running total " + total.name + " refers to itself", 0)));
    runningCompiling[i] = true;
    auto rt = std::make_shared<RunningTotal>();
    rt->formula = compile(total.expression, total.spot, false);
    if ((total.kind == AggregateKind::kSum || total.kind == AggregateKind::kAverage) &&
        rt->formula->type() != FormulaType::kNumber)
      failFormula(total.spot, total.expression, FormulaError("a running sum or average needs a number", 0));
    if (!total.condition.empty()) {
      rt->condition = compile(total.condition, total.conditionSpot, false);
      if (rt->condition->type() != FormulaType::kBoolean)
        failFormula(total.conditionSpot, total.condition,
                    FormulaError("the condition after 'when' must be true or false", 0));
    }
    running[i] = rt;
    runningCompiling[i] = false;
  }

  int groupLevel(int fieldSlot) override {
    for (size_t i = 0; i < groupFormulas.size(); ++i)
      if (groupFormulas[i]->fieldSlot() == fieldSlot) return int(i) + 1;
    return -1;
  }

  int addAggregate(AggregateKind kind, std::shared_ptr<const Formula> argument) override {
    if (!aggregatesAllowed) return -1;
    aggregates.push_back({kind, std::move(argument), std::vector<Accumulator>(def.groups.size() + 1)});
    return int(aggregates.size() - 1);
  }

  void compileAll() {
    formulas.assign(def.formulas.size(), nullptr);
    compiling.assign(def.formulas.size(), false);
    running.assign(def.runningTotals.size(), nullptr);
    runningCompiling.assign(def.runningTotals.size(), false);
    trackingOrder = true;
    for (const SortSpec& g : def.groups) groupFormulas.push_back(compile(g.expression, g.spot, false));
    for (const SortSpec& s : def.sorts) sortFormulas.push_back(compile(s.expression, s.spot, false));
    if (!def.selection.empty()) {
      selection = compile(def.selection, def.selectionSpot, false);
      if (selection->type() != FormulaType::kBoolean)
        failFormula(def.selectionSpot, def.selection,
                    FormulaError("the selection must be true or false, not a " +
                                     std::string(formulaTypeName(selection->type())),
                                 0));
    }
    trackingOrder = false;
    for (size_t i = 0; i < def.formulas.size(); ++i) compileFormula(i);
    for (size_t i = 0; i < def.runningTotals.size(); ++i) compileRunning(i);
    groupHeaders.resize(def.groups.size());
    groupFooters.resize(def.groups.size());
    for (Section& s : def.sections) compileSection(s);
  }

  void compileSection(Section& s) {
    CompiledSection cs;
    cs.section = &s;
    switch (s.kind) {
      case SectionKind::kGroupHeader:
      case SectionKind::kGroupFooter:
        cs.level = s.groupLevel;
        break;
      case SectionKind::kDetails:
        cs.level = int(def.groups.size());
        break;
      default:
        cs.level = 0;
    }
    if (!s.suppressFormula.empty()) {
      cs.suppress = compile(s.suppressFormula, s.suppressSpot, true);
      if (cs.suppress->type() != FormulaType::kBoolean)
        failFormula(s.suppressSpot, s.suppressFormula,
                    FormulaError("a suppression formula must be true or false", 0));
    }
    for (const Element& e : s.elements) {
      CompiledElement ce;
      ce.element = &e;
      if (!e.expression.empty()) ce.formula = compile(e.expression, e.spot, true);
      if (e.kind == ElementKind::kPicture && ce.formula->type() != FormulaType::kText)
        failFormula(e.spot, e.expression, FormulaError("a picture takes a file name", 0));
      ce.font = makeFont(e.font);
      int align = e.align == Align::kLeft     ? Qt::AlignLeft
                  : e.align == Align::kCenter ? Qt::AlignHCenter
                                              : Qt::AlignRight;
      ce.flags = align | (e.grow ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter);
      if (ce.formula) {
        if (auto slot = ce.formula->fieldSlot()) {
          const Slot& sl = fieldSlots[size_t(*slot)];
          const auto& fd = tables[size_t(sl.table)].cursor->field(sl.field);
          if (fd.type == engine::FieldType::kNumeric) ce.defaultDecimals = fd.decimals;
        }
      }
      cs.elements.push_back(std::move(ce));
    }
    int index = int(sections.size());
    sections.push_back(std::move(cs));
    switch (s.kind) {
      case SectionKind::kReportHeader:
        reportHeaders.push_back(index);
        break;
      case SectionKind::kPageHeader:
        pageHeaders.push_back(index);
        break;
      case SectionKind::kGroupHeader:
        groupHeaders[size_t(s.groupLevel - 1)].push_back(index);
        break;
      case SectionKind::kDetails:
        details.push_back(index);
        break;
      case SectionKind::kGroupFooter:
        groupFooters[size_t(s.groupLevel - 1)].push_back(index);
        break;
      case SectionKind::kPageFooter:
        pageFooters.push_back(index);
        break;
      case SectionKind::kReportFooter:
        reportFooters.push_back(index);
        break;
    }
  }

  bool usesTotalPageCount() const {
    auto uses = [](const std::shared_ptr<const Formula>& f) {
      return f && f->uses(SpecialField::kTotalPageCount);
    };
    for (const auto& f : formulas)
      if (uses(f)) return true;
    for (const CompiledSection& s : sections) {
      if (uses(s.suppress)) return true;
      for (const CompiledElement& e : s.elements)
        if (uses(e.formula)) return true;
    }
    return false;
  }

  // ------------------------------------------------------------ context

  Value field(int slot) override { return (usePrevious ? previousRow : row)[size_t(slot)]; }
  Value formula(int index) override { return formulas[size_t(index)]->evaluate(*this); }
  Value runningTotal(int index) override {
    return running[size_t(index)]->acc.result(def.runningTotals[size_t(index)].kind);
  }
  Value special(SpecialField f) override {
    switch (f) {
      case SpecialField::kPageNumber:
        return Value(double(pageNumber));
      case SpecialField::kTotalPageCount:
        return Value(double(totalPages));
      case SpecialField::kPrintDate:
        return Value(options.printDate);
      case SpecialField::kPrintTime:
        return Value(printTime);
      case SpecialField::kRecordNumber:
        return Value(double(recordNumber));
      case SpecialField::kGroupNumber:
        return Value(double(groupNumber));
    }
    return {};
  }
  Value aggregate(int index, int level) override {
    const Aggregate& a = aggregates[size_t(index)];
    int l = level < 0 ? sectionLevel : level;
    l = std::clamp(l, 0, int(a.levels.size()) - 1);
    return a.levels[size_t(l)].result(a.kind);
  }

  // ------------------------------------------------------------ steps

  // Queues the steps of the next row, or of the end of the report.
  bool produce() {
    if (phase == Phase::kDone) return false;
    usePrevious = false;
    std::swap(row, previousRow);
    if (!nextRow()) {
      std::swap(row, previousRow);
      phase = Phase::kDone;
      if (firstRowFetched)
        for (int level = int(def.groups.size()); level >= 1; --level)
          for (int s : groupFooters[size_t(level - 1)])
            steps.push_back({StepKind::kSection, s, level, false});
      for (int s : reportFooters) steps.push_back({StepKind::kSection, s, 0, false});
      return !steps.empty();
    }
    int groups = int(def.groups.size());
    std::vector<Value> keys;
    for (auto& g : groupFormulas) keys.push_back(g->evaluate(*this));
    int changed = groups + 1;
    if (!firstRowFetched) {
      changed = 1;
    } else {
      for (int i = 0; i < groups; ++i)
        if (!(keys[size_t(i)] == groupKeys[size_t(i)])) {
          changed = i + 1;
          break;
        }
    }
    if (firstRowFetched)
      for (int level = groups; level >= changed; --level)
        for (int s : groupFooters[size_t(level - 1)]) steps.push_back({StepKind::kSection, s, level, true});
    firstRowFetched = true;
    groupKeys = std::move(keys);
    if (changed <= groups) {
      steps.push_back({StepKind::kResetGroups, -1, changed, false});
      for (int level = changed; level <= groups; ++level)
        for (int s : groupHeaders[size_t(level - 1)]) steps.push_back({StepKind::kSection, s, level, false});
    }
    steps.push_back({StepKind::kAccumulate, -1, 0, false});
    for (int s : details) steps.push_back({StepKind::kSection, s, groups, false});
    return true;
  }

  void apply(const Step& step) {
    if (step.kind == StepKind::kResetGroups) {
      for (Aggregate& a : aggregates)
        for (size_t l = size_t(step.level); l < a.levels.size(); ++l) a.levels[l].reset();
      for (size_t i = 0; i < running.size(); ++i) {
        int reset = def.runningTotals[i].resetLevel;
        if (reset > 0 && reset >= step.level) running[i]->acc.reset();
      }
      ++groupNumber;
      return;
    }
    ++recordNumber;
    usePrevious = false;
    for (Aggregate& a : aggregates) {
      Value v = a.argument->evaluate(*this);
      bool countIt = true;
      if (auto slot = a.argument->fieldSlot()) countIt = !row[size_t(*slot)].isNull();
      for (Accumulator& acc : a.levels) acc.add(v, countIt);
    }
    for (auto& rt : running) {
      if (rt->condition && !rt->condition->test(*this)) continue;
      Value v = rt->formula->evaluate(*this);
      bool countIt = true;
      if (auto slot = rt->formula->fieldSlot()) countIt = !row[size_t(*slot)].isNull();
      rt->acc.add(v, countIt);
    }
  }

  // ------------------------------------------------------------ layout

  std::string elementText(const CompiledElement& ce) {
    Value v = ce.formula->evaluate(*this);
    const std::string& format = ce.element->format;
    if (v.type() == Value::Type::kNumber)
      return format.empty() ? formatNumber(v.number(), ce.defaultDecimals) : formatNumber(v.number(), format);
    if (v.type() == Value::Type::kDate)
      return format.empty() ? v.date().toMdy() : formatDate(v.date(), format);
    return valueText(v);
  }

  const QImage& picture(const std::string& name) {
    auto it = pictures.find(name);
    if (it != pictures.end()) return it->second;
    QImage image;
    for (const std::string& folder : {def.folder, options.dataFolder}) {
      std::filesystem::path p = std::filesystem::path(name).is_absolute()
                                    ? std::filesystem::path(name)
                                    : std::filesystem::path(folder) / name;
      if (image.load(QString::fromStdString(p.string()))) break;
    }
    return pictures.emplace(name, image).first->second;
  }

  void barcode(const Element& e, const std::string& data, double x0, double y0, std::vector<PageItem>& out) {
    if (data.empty()) return;
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE39;
    symbol->show_hrt = e.showText ? 1 : 0;
    int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                               int(data.size()), 0);
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
      double sx = e.width / symbol->vector->width, sy = e.height / symbol->vector->height;
      for (auto* r = symbol->vector->rectangles; r; r = r->next) {
        PageItem item;
        item.kind = PageItem::Kind::kRect;
        item.rect = QRectF(x0 + e.x + r->x * sx, y0 + e.y + r->y * sy, r->width * sx, r->height * sy);
        item.fill = QColor(QRgb(e.color));
        out.push_back(std::move(item));
      }
      for (auto* s = symbol->vector->strings; s; s = s->next) {
        PageItem item;
        item.kind = PageItem::Kind::kText;
        double h = s->fsize * sy * 1.3;
        item.rect = QRectF(x0 + e.x, y0 + e.y + s->y * sy - h, e.width, h);
        item.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
        item.font = makeFont(e.font);
        item.font.setPointSizeF(std::max(4.0, s->fsize * sy));
        item.flags = Qt::AlignHCenter | Qt::AlignBottom;
        item.color = QColor(QRgb(e.color));
        out.push_back(std::move(item));
      }
    } else {
      // Data Code 39 cannot carry: show it as text so the fault is visible.
      PageItem item;
      item.kind = PageItem::Kind::kText;
      item.rect = QRectF(x0 + e.x, y0 + e.y, e.width, e.height);
      item.text = QString::fromStdString("[" + data + "]");
      item.font = makeFont(e.font);
      item.flags = Qt::AlignCenter;
      item.color = Qt::red;
      out.push_back(std::move(item));
    }
    ZBarcode_Delete(symbol);
  }

  bool isSuppressed(const CompiledSection& cs) {
    if (cs.section->suppressed) return true;
    return cs.suppress && cs.suppress->test(*this);
  }

  // Lays a section out at (x0, y0); returns its height (grown to fit).
  double layoutSection(const CompiledSection& cs, double x0, double y0, std::vector<PageItem>& out) {
    sectionLevel = cs.level;
    double height = cs.section->height;
    for (const CompiledElement& ce : cs.elements) {
      const Element& e = *ce.element;
      QColor color{QRgb(e.color)};
      switch (e.kind) {
        case ElementKind::kText:
        case ElementKind::kField: {
          std::string text = elementText(ce);
          if (text.empty()) break;
          PageItem item;
          item.kind = PageItem::Kind::kText;
          item.text = QString::fromStdString(text);
          item.font = ce.font;
          item.flags = ce.flags;
          item.color = color;
          double h = e.height, top = e.y;
          if (e.grow) {
            // The first line sits where a one-line field of the same box would.
            QFontMetricsF fm(ce.font, &measureDevice());
            double scale = kMeasureDpi / 72.0;
            top += std::max(0.0, (e.height - fm.height() / scale) / 2);
            QRectF bound = fm.boundingRect(QRectF(0, 0, e.width * scale, 1e7), ce.flags, item.text);
            h = bound.height() / scale + 1.0;
            height = std::max(height, top + h);
          }
          item.rect = QRectF(x0 + e.x, y0 + top, e.width, h);
          out.push_back(std::move(item));
          break;
        }
        case ElementKind::kLine: {
          PageItem item;
          item.kind = PageItem::Kind::kLine;
          item.rect = QRectF(QPointF(x0 + e.x, y0 + e.y), QPointF(x0 + e.x + e.width, y0 + e.y + e.height));
          item.penWidth = e.penWidth;
          item.color = color;
          out.push_back(std::move(item));
          break;
        }
        case ElementKind::kBox: {
          PageItem item;
          item.kind = PageItem::Kind::kRect;
          item.rect = QRectF(x0 + e.x, y0 + e.y, e.width, e.height);
          item.penWidth = e.penWidth;
          item.color = color;
          if (e.fill) item.fill = QColor(QRgb(*e.fill));
          out.push_back(std::move(item));
          break;
        }
        case ElementKind::kPicture: {
          const QImage& image = picture(valueText(ce.formula->evaluate(*this)));
          if (image.isNull()) break;
          QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(e.width, e.height), Qt::KeepAspectRatio);
          PageItem item;
          item.kind = PageItem::Kind::kImage;
          item.rect = QRectF(x0 + e.x, y0 + e.y, fitted.width(), fitted.height());
          item.image = image;
          out.push_back(std::move(item));
          break;
        }
        case ElementKind::kBarcode:
          barcode(e, elementText(ce), x0, y0, out);
          break;
      }
    }
    return height;
  }

  double contentLeft() const { return def.marginLeft; }

  void placeFixed(const std::vector<int>& list, Page& page) {
    for (int s : list) {
      const CompiledSection& cs = sections[size_t(s)];
      if (isSuppressed(cs)) continue;
      y += layoutSection(cs, contentLeft(), y, page.items);
    }
  }

  void startPage(Page& page) {
    page = Page();
    page.number = ++pageNumber;
    page.width = def.paperWidth();
    page.height = def.paperHeight();
    y = def.marginTop;
    bodyPlaced = false;
    breakPending = false;
    bool frontIsPrevious = !steps.empty() && steps.front().previousRow;
    usePrevious = frontIsPrevious;
    if (pageNumber == 1) {
      for (int s : reportHeaders) {
        const CompiledSection& cs = sections[size_t(s)];
        if (isSuppressed(cs)) continue;
        y += layoutSection(cs, contentLeft(), y, page.items);
        if (cs.section->newPageAfter) breakPending = true;
      }
    }
    placeFixed(pageHeaders, page);
    double footer = 0;
    for (int s : pageFooters)
      if (!sections[size_t(s)].section->suppressed) footer += sections[size_t(s)].section->height;
    bodyBottom = def.paperHeight() - def.marginBottom - footer;
    if (pageNumber > 1 && firstRowFetched) repeatGroupHeaders(page);
    usePrevious = false;
  }

  // Headers marked repeat print again on a page that continues their group.
  void repeatGroupHeaders(Page& page) {
    int upTo = int(def.groups.size());
    if (!steps.empty()) {
      const Step& front = steps.front();
      if (front.kind == StepKind::kResetGroups) upTo = front.level - 1;
      const CompiledSection* cs =
          front.kind == StepKind::kSection ? &sections[size_t(front.section)] : nullptr;
      if (cs && cs->section->kind == SectionKind::kGroupHeader) upTo = cs->section->groupLevel - 1;
    }
    for (int level = 1; level <= upTo; ++level) {
      for (int s : groupHeaders[size_t(level - 1)]) {
        const CompiledSection& cs = sections[size_t(s)];
        if (!cs.section->repeatOnNewPage || isSuppressed(cs)) continue;
        y += layoutSection(cs, contentLeft(), y, page.items);
      }
    }
  }

  void finishPage(Page& page) {
    std::vector<PageItem> items;
    double height = 0;
    std::vector<std::pair<int, double>> placed;
    for (int s : pageFooters) {
      const CompiledSection& cs = sections[size_t(s)];
      if (isSuppressed(cs)) continue;
      std::vector<PageItem> probe;
      double h = layoutSection(cs, 0, 0, probe);
      placed.push_back({s, h});
      height += h;
    }
    double top = def.paperHeight() - def.marginBottom - height;
    for (auto [s, h] : placed) {
      layoutSection(sections[size_t(s)], contentLeft(), top, page.items);
      top += h;
    }
  }

  // A group header needs room for the first details section after it.
  double keepWithNext(const CompiledSection& cs) const {
    if (cs.section->kind != SectionKind::kGroupHeader) return 0;
    for (int d : details)
      if (!sections[size_t(d)].section->suppressed) return sections[size_t(d)].section->height;
    return 0;
  }

  bool nextPage(Page& page) {
    if (finished) return false;
    if (pageNumber == 0 && steps.empty()) produce();
    startPage(page);
    while (true) {
      if (steps.empty() && !produce()) break;
      if (steps.empty()) break;
      Step step = steps.front();
      if (step.kind != StepKind::kSection) {
        apply(step);
        steps.pop_front();
        continue;
      }
      const CompiledSection& cs = sections[size_t(step.section)];
      usePrevious = step.previousRow;
      if (isSuppressed(cs)) {
        steps.pop_front();
        continue;
      }
      if (bodyPlaced && (breakPending || cs.section->newPageBefore)) {
        finishPage(page);
        return true;
      }
      std::vector<PageItem> items;
      double h = layoutSection(cs, contentLeft(), y, items);
      if (bodyPlaced && y + h + keepWithNext(cs) > bodyBottom + 0.01) {
        finishPage(page);
        return true;
      }
      std::move(items.begin(), items.end(), std::back_inserter(page.items));
      y += h;
      bodyPlaced = true;
      if (cs.section->newPageAfter) breakPending = true;
      steps.pop_front();
    }
    usePrevious = false;
    finishPage(page);
    finished = true;
    return true;
  }
};

ReportJob::ReportJob(ReportDefinition definition, RunOptions options) {
  m_impl = std::make_unique<Impl>(definition, options);
  if (m_impl->usesTotalPageCount()) {
    // A first pass counts the pages; the second one prints "Page 1 of N".
    Impl counting(definition, options);
    Page page;
    while (counting.nextPage(page)) {
    }
    m_impl->totalPages = counting.pageNumber;
  }
}

ReportJob::~ReportJob() = default;

const ReportDefinition& ReportJob::definition() const { return m_impl->def; }

bool ReportJob::nextPage(Page& page) { return m_impl->nextPage(page); }

int ReportJob::pagesDone() const { return m_impl->pageNumber; }

bool ReportJob::streamsInIndexOrder() const { return m_impl->indexOrder; }

}  // namespace vantrel::documents
