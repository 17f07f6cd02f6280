/*
 * Runs a report definition over its rows and hands out the pages one at a time. Impl plays two
 * roles: it is the scope that formulas compile against (fields, named formulas, running totals,
 * group levels, summaries) and the context they evaluate in (field values, special fields,
 * summaries). The constructor compiles every formula and prepares the rows, ordered by the group
 * keys first and then the sort keys. nextPage drains a queue of steps that produce() fills one row
 * at a time: footers of the groups that ended, a group reset, the new group headers, an accumulate
 * step and the details. apply() carries out the reset and accumulate steps, and the page loop
 * places sections until a break or an overflow. When any formula reads the total page count,
 * ReportJob first runs a second job to the end to count the pages.
 */
#include "documents/report_job.h"

#include <QDateTime>
#include <algorithm>
#include <deque>

#include "documents/report_page_layout.h"
#include "documents/report_row_source.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::sameName;

// Running value of a summary: sum, count, average, maximum or minimum.
struct Accumulator {
  // sum grows only by number values; count grows by every value that add is told to count, nulls
  // included.
  double sum = 0;
  int64_t count = 0;
  // Both start null, and the first non-null value counted seeds both of them.
  Value low, high;

  void reset() { *this = Accumulator(); }
  // With countIt false nothing changes. A counted null raises count but never becomes low or high.
  // For example, adding 5, 3 and 9 gives count 3, sum 17, low 3 and high 9.
  void add(const Value& v, bool countIt) {
    if (!countIt) return;
    ++count;
    if (v.type() == Value::Type::kNumber) sum += v.number();
    if (v.isNull()) return;
    // Values of different types, and types other than number, text and date, never compare as
    // less, so a mixed column keeps the extremes of the type it saw first.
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
  // Maximum and minimum return the stored Value, which stays null when no non-null value was
  // counted.
  Value result(AggregateKind kind) const {
    switch (kind) {
      case AggregateKind::kSum:
        return Value(sum);
      case AggregateKind::kCount:
        return Value(double(count));
      case AggregateKind::kAverage:
        // An average over no rows gives 0 instead of dividing by zero.
        return Value(count ? sum / double(count) : 0.0);
      case AggregateKind::kMaximum:
        return high;
      case AggregateKind::kMinimum:
        return low;
    }
    return {};
  }
};

// kSection places one section; kResetGroups clears summaries from a group level down and counts a
// new group; kAccumulate feeds the current row into every summary and running total.
enum class StepKind { kSection, kResetGroups, kAccumulate };

struct Step {
  StepKind kind = StepKind::kSection;
  // Index into sections, or -1 for a step that places nothing.
  int section = -1;
  // Group level of the section; for a reset step, the outermost level whose key changed.
  int level = 0;
  bool previousRow = false;  // group footers print with the last row of their group
};

}  // namespace

// Formulas compiled here hold a reference to this object, so at evaluation they read its current
// row, page number and summaries directly.
struct ReportJob::Impl : FormulaScope, FormulaContext {
  ReportDefinition def;
  RunOptions options;

  ReportRowSource rows;
  SectionLayout layout;
  // When true, field(slot) reads the previous row. It is set from each step's previousRow, so
  // footers queued after the next row was fetched still see their own group's last row.
  bool usePrevious = false;

  // formulas
  std::vector<std::shared_ptr<const Formula>> formulas;  // by index of def.formulas; null until compiled
  // Marks named formulas that are in the middle of compiling, so that a formula reaching itself
  // again through formula() is reported instead of recursing without end.
  std::vector<bool> compiling;
  struct RunningTotal {
    std::shared_ptr<const Formula> formula, condition;
    Accumulator acc;
  };
  // Each entry stays null until compileRunning fills it; a set entry also means the total has
  // finished compiling.
  std::vector<std::shared_ptr<RunningTotal>> running;  // by index of def.runningTotals
  std::vector<bool> runningCompiling;
  struct Aggregate {
    AggregateKind kind;
    std::shared_ptr<const Formula> argument;
    // Holds def.groups.size() + 1 accumulators: index 0 covers the whole report, and index l
    // covers the rows since the group at level l last began.
    std::vector<Accumulator> levels;
  };
  std::vector<Aggregate> aggregates;
  // While false, addAggregate refuses summaries. compile() sets it for each formula: true for
  // named formulas, suppressions and element formulas, false for group, sort, selection and
  // running total formulas.
  bool aggregatesAllowed = false;
  std::vector<std::shared_ptr<const Formula>> groupFormulas, sortFormulas;
  std::shared_ptr<const Formula> selection;
  std::vector<CompiledSection> sections;
  std::vector<int> reportHeaders, pageHeaders, details, pageFooters, reportFooters;
  std::vector<std::vector<int>> groupHeaders, groupFooters;  // by level - 1

  // rows
  bool firstRowFetched = false;
  // Group formula values of the last row fetched; produce() compares the next row's values against
  // them.
  std::vector<Value> groupKeys;

  // pages
  enum class Phase { kRows, kDone };
  Phase phase = Phase::kRows;
  std::deque<Step> steps;
  int pageNumber = 0;
  // Filled by ReportJob's counting pass; it stays 0 when no formula reads the total page count.
  int totalPages = 0;
  // Raised once per accumulate step, so it numbers rows across the whole report, not within a
  // group.
  int64_t recordNumber = 0;
  // Raised once per reset step, that is, once for each group that starts at any level.
  int64_t groupNumber = 0;
  // Level of the section being laid out; aggregate() reads it when a summary names no group.
  int sectionLevel = 0;
  // y is the next free position down the page, in points; bodyBottom is the lowest point body
  // sections may reach above the page footers.
  double y = 0, bodyBottom = 0;
  // A page break or an overflow ends the page only after some body section is on it, so a section
  // taller than the body still prints instead of moving from page to page without end.
  bool bodyPlaced = false;
  bool breakPending = false;
  // Set once the last page is handed out; nextPage returns false after that.
  bool finished = false;
  std::string printTime;

  // The tables open before anything compiles: formulas bind to their fields.
  Impl(ReportDefinition d, RunOptions o)
      : def(std::move(d)),
        options(std::move(o)),
        rows(def, options, *this),
        layout(*this, def.folder, options.dataFolder) {
    // The caller's top margin replaces the layout's before any page is started.
    if (options.topMargin) def.marginTop = *options.topMargin;
    // The time is formatted once, so every page of the run shows the same time.
    printTime = options.printTime.empty() ? QDateTime::currentDateTime().toString("hh:mm AP").toStdString()
                                          : options.printTime;
    compileAll();
    // Group keys go ahead of the sort keys, so the rows arrive grouped and are sorted only within
    // each group.
    std::vector<OrderKey> keys;
    for (size_t i = 0; i < groupFormulas.size(); ++i)
      keys.push_back({groupFormulas[i], def.groups[i].descending});
    for (size_t i = 0; i < sortFormulas.size(); ++i)
      keys.push_back({sortFormulas[i], def.sorts[i].descending});
    rows.prepare(std::move(keys), selection);
  }

  // Adds the report file and the formula's place to the message; never returns.
  [[noreturn]] void failFormula(const SourceSpot& spot, std::string_view text, const FormulaError& e) {
    throw ReportError(placeOfFormulaError(def.fileName, spot, text, e));
  }

  // Saves and restores aggregatesAllowed on both success and error, because compiling one formula
  // can compile a named formula it refers to, which nests calls with a different setting.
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

  // ------------------------------------------------------------ compile

  std::optional<FieldRef> field(std::string_view table, std::string_view name) override {
    return rows.field(table, name);
  }

  // Compiles the named formula on first reference, so a formula may refer to one defined further
  // down. The first name that matches by sameName wins; an unknown name returns nullopt.
  std::optional<NamedRef> formula(std::string_view name) override {
    rows.orderReadsNamed();
    for (size_t i = 0; i < def.formulas.size(); ++i) {
      if (!sameName(def.formulas[i].name, name)) continue;
      compileFormula(i);
      return NamedRef{int(i), formulas[i]->type()};
    }
    return std::nullopt;
  }

  void compileFormula(size_t i) {
    // Already compiled: there is nothing to check or redo.
    if (formulas[i]) return;
    const NamedFormula& f = def.formulas[i];
    if (compiling[i])
      throw ReportError(placeOfFormulaError(def.fileName, f.spot, f.text,
                                            FormulaError("the formula " + f.name + " refers to itself", 0)));
    compiling[i] = true;
    formulas[i] = compile(f.text, f.spot, true);
    compiling[i] = false;
  }

  // Maximum and minimum take the type of their expression; every other kind yields a number.
  std::optional<NamedRef> runningTotal(std::string_view name) override {
    rows.orderReadsNamed();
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

  // The expression and the condition compile with summaries refused. A sum or an average needs a
  // number expression, and a condition must be true or false; either failure throws ReportError
  // naming the place.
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

  // Returns the 1-based level of the first group whose formula reads exactly that field slot, or
  // -1 when no group formula does.
  int groupLevel(int fieldSlot) override {
    for (size_t i = 0; i < groupFormulas.size(); ++i)
      if (groupFormulas[i]->fieldSlot() == fieldSlot) return int(i) + 1;
    return -1;
  }

  // Each call registers a new summary with one accumulator per level and returns its index. The
  // result is -1 where summaries are refused.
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
    // Group, sort and selection formulas compile between trackOrder(true) and trackOrder(false);
    // any named formula they reach compiles inside that window too.
    rows.trackOrder(true);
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
    rows.trackOrder(false);
    // Every named formula and running total compiles, used or not, so errors surface in the
    // constructor. Those already compiled through a reference are skipped.
    for (size_t i = 0; i < def.formulas.size(); ++i) compileFormula(i);
    for (size_t i = 0; i < def.runningTotals.size(); ++i) compileRunning(i);
    // Sized before compileSection indexes them by groupLevel - 1.
    groupHeaders.resize(def.groups.size());
    groupFooters.resize(def.groups.size());
    for (Section& s : def.sections) compileSection(s);
  }

  void compileSection(Section& s) {
    CompiledSection cs;
    cs.section = &s;
    // Sets the level whose summaries an unqualified summary reads: a group section reads its own
    // group, details read the deepest group, and every other section reads level 0, the whole
    // report. With two groups, details read level 2.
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
      // Growing elements sit at the top and wrap; all others are centred vertically.
      ce.flags = align | (e.grow ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter);
      if (ce.formula) {
        // An element that is exactly a numeric field takes that field's decimals as its default.
        if (auto slot = ce.formula->fieldSlot()) {
          const auto& fd = rows.fieldDefinition(*slot);
          if (fd.type == engine::FieldType::kNumeric) ce.defaultDecimals = fd.decimals;
        }
      }
      cs.elements.push_back(std::move(ce));
    }
    // Sections keep the order of the definition, and the kind lists below hold indexes into them.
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

  // Looks at named formulas, section suppressions and element formulas; the result decides whether
  // ReportJob runs the counting pass.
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

  Value field(int slot) override { return rows.value(slot, usePrevious); }
  // Evaluates the formula again on every read, against the current row and state.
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
      case SpecialField::kReportTitle:
        return Value(def.title);
    }
    return {};
  }
  // A negative level means the level of the section being laid out. The clamp maps levels past the
  // deepest group to the deepest, and negatives to 0; with one group, level 3 reads index 1.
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
    // Swapping before fetching keeps the row just printed reachable as the previous row. When no
    // row follows, the second swap brings it back, so the final footers, queued with previousRow
    // false, read the last row.
    rows.swapRows();
    if (!rows.nextRow()) {
      rows.swapRows();
      phase = Phase::kDone;
      // With no row at all, no group footers print; only the report footers are queued.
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
    // changed becomes the outermost level whose key differs, or groups + 1 when none does; the
    // first row counts as a change at level 1. With two groups, keys (A, X) followed by (A, Y)
    // give changed = 2: the level-2 footer, a reset and the level-2 header.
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
    // Footers go deepest first and read the previous row, because the new row is already current.
    if (firstRowFetched)
      for (int level = groups; level >= changed; --level)
        for (int s : groupFooters[size_t(level - 1)]) steps.push_back({StepKind::kSection, s, level, true});
    firstRowFetched = true;
    groupKeys = std::move(keys);
    if (changed <= groups) {
      // The reset runs before the headers, so the new group's headers see the raised group number
      // and empty summaries.
      steps.push_back({StepKind::kResetGroups, -1, changed, false});
      for (int level = changed; level <= groups; ++level)
        for (int s : groupHeaders[size_t(level - 1)]) steps.push_back({StepKind::kSection, s, level, false});
    }
    // Accumulating before the details makes each details section include its own row in running
    // totals and record numbers.
    steps.push_back({StepKind::kAccumulate, -1, 0, false});
    for (int s : details) steps.push_back({StepKind::kSection, s, groups, false});
    return true;
  }

  void apply(const Step& step) {
    // Clears the summary levels from the changed group down to the deepest. A running total is
    // cleared when its reset level is at or below the change: reset 2 clears on a change at level
    // 1 or 2. Reset 0 never clears.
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
    // Every level's accumulator takes each row, because a row belongs to the report and to every
    // group that contains it.
    for (Aggregate& a : aggregates) {
      Value v = a.argument->evaluate(*this);
      bool countIt = true;
      // When the summary's argument is a plain field, a null value in the current row is not
      // counted; a computed value is always counted.
      if (auto slot = a.argument->fieldSlot()) countIt = !rows.value(*slot, false).isNull();
      for (Accumulator& acc : a.levels) acc.add(v, countIt);
    }
    for (auto& rt : running) {
      // A running total whose condition is false skips the row entirely.
      if (rt->condition && !rt->condition->test(*this)) continue;
      Value v = rt->formula->evaluate(*this);
      bool countIt = true;
      if (auto slot = rt->formula->fieldSlot()) countIt = !rows.value(*slot, false).isNull();
      rt->acc.add(v, countIt);
    }
  }

  // ------------------------------------------------------------ pages

  bool isSuppressed(const CompiledSection& cs) {
    // The fixed suppressed flag wins; otherwise the suppression formula decides, evaluated against
    // the current state.
    if (cs.section->suppressed) return true;
    return cs.suppress && cs.suppress->test(*this);
  }

  // Lays a section out at (x0, y0); returns its height (grown to fit).
  // Summaries without a group field read the level of the section.
  double layoutSection(const CompiledSection& cs, double x0, double y0, std::vector<PageItem>& out) {
    // Set before placing, because element formulas evaluate during place and their summaries read
    // it.
    sectionLevel = cs.level;
    return layout.place(cs, x0, y0, out);
  }

  double contentLeft() const { return def.marginLeft; }

  void placeFixed(const std::vector<int>& list, Page& page) {
    for (int s : list) {
      const CompiledSection& cs = sections[size_t(s)];
      if (isSuppressed(cs)) continue;
      y += layoutSection(cs, contentLeft(), y, page.items);
    }
  }

  // Starts a page with report headers (page 1 only), page headers and repeated group headers, and
  // reserves room for the page footers.
  void startPage(Page& page) {
    page = Page();
    page.number = ++pageNumber;
    page.width = def.paperWidth();
    page.height = def.paperHeight();
    y = def.marginTop;
    bodyPlaced = false;
    breakPending = false;
    // When the next queued step is a footer of the group that just ended, the headers of the new
    // page read that group's last row too.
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
    // The room reserved uses the declared heights of footers not flagged as suppressed; finishPage
    // places them at the heights they actually lay out to.
    double footer = 0;
    for (int s : pageFooters)
      if (!sections[size_t(s)].section->suppressed) footer += sections[size_t(s)].section->height;
    bodyBottom = def.paperHeight() - def.marginBottom - footer;
    // Headers repeat only after the first row is fetched, and never on page 1.
    if (pageNumber > 1 && firstRowFetched) repeatGroupHeaders(page);
    usePrevious = false;
  }

  // Headers marked repeat print again on a page that continues their group.
  void repeatGroupHeaders(Page& page) {
    // When the next step starts a group, either with a reset or with its header at level L, only
    // the levels above L repeat, because that group's own header is about to print. For example, a
    // reset at level 2 next repeats only level 1.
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

  // Lays each visible footer out once at (0, 0) just to measure it, then stacks them upward from
  // the bottom margin so the last one ends at it.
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
    // The first call fetches the first row before the page starts, so page 1's headers can read
    // it.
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
      // Suppression formulas and layout both read the row that the step belongs to.
      usePrevious = step.previousRow;
      if (isSuppressed(cs)) {
        steps.pop_front();
        continue;
      }
      // The step stays queued, so the next page starts with this section.
      if (bodyPlaced && (breakPending || cs.section->newPageBefore)) {
        finishPage(page);
        return true;
      }
      std::vector<PageItem> items;
      // The section is laid out into a scratch list, so one that overflows is dropped whole and
      // laid out again on the next page.
      double h = layoutSection(cs, contentLeft(), y, items);
      // The 0.01 allows for rounding in the heights; the first body section of a page is placed
      // even when it does not fit.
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
    // The rows and steps have run out: the footers close the last page and the job is finished.
    usePrevious = false;
    finishPage(page);
    finished = true;
    return true;
  }
};

ReportJob::ReportJob(ReportDefinition definition, RunOptions options) {
  // Compiling here throws out of the constructor, so a broken formula stops the job before any
  // page.
  m_impl = std::make_unique<Impl>(definition, options);
  if (m_impl->usesTotalPageCount()) {
    // A first pass counts the pages; the second one prints "Page 1 of N".
    Impl counting(definition, options);
    Page page;
    while (counting.nextPage(page)) {
    }
    // Every page of the real run now reads this count from TotalPageCount.
    m_impl->totalPages = counting.pageNumber;
  }
}

ReportJob::~ReportJob() = default;

const ReportDefinition& ReportJob::definition() const { return m_impl->def; }

bool ReportJob::nextPage(Page& page) { return m_impl->nextPage(page); }

// Number of the last page handed out, or 0 before the first one.
int ReportJob::pagesDone() const { return m_impl->pageNumber; }

bool ReportJob::streamsInIndexOrder() const { return m_impl->rows.streamsInIndexOrder(); }

}  // namespace vantrel::documents
