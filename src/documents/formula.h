// The report formula language: named formulas, record selection, section
// suppression and field expressions of report layouts, and the formula
// values callers hand to the report runner. Text is parsed once into a typed
// tree bound to the report's tables; evaluation reads the current row
// through a FormulaContext. See docs/report_format.md for the grammar.
// Inside: formula_lexer, formula_parser, formula_nodes (the tree),
// formula_functions (the function library) and formula_formats.
// Thread safety: a compiled Formula is immutable; a context is per run.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/date.h"
#include "engine/value.h"

namespace vantrel::documents {

using engine::Date;
using engine::Value;

// A formula that does not parse or whose operands do not fit. position is
// a 0-based byte offset into the formula text.
class FormulaError : public std::runtime_error {
 public:
  FormulaError(const std::string& message, size_t position)
      : std::runtime_error(message), m_position(position) {}
  size_t position() const { return m_position; }

 private:
  size_t m_position;
};

enum class QuoteStyle { kDouble, kSingle };

// The one way to put a text into a formula: the text in the chosen quotes
// with that quote doubled, so a company name or a range value with a quote
// in it reads back as itself and never ends the literal early.
std::string formulaLiteral(std::string_view utf8, QuoteStyle quote = QuoteStyle::kDouble);
// A date as the language writes it: "Date (2026, 12, 13)".
std::string formulaDate(Date date);

enum class FormulaType { kText, kNumber, kDate, kBoolean };
const char* formulaTypeName(FormulaType type);

enum class SpecialField {
  kPageNumber,
  kTotalPageCount,
  kPrintDate,
  kPrintTime,
  kRecordNumber,
  kGroupNumber,
  kReportTitle
};

enum class AggregateKind { kSum, kCount, kAverage, kMaximum, kMinimum };

struct FormulaNode;
class Formula;

// What a formula may name, resolved while it compiles. Each method returns
// nullopt (or -1) for a name it does not know; the compiler turns that into
// a FormulaError at the name's position.
class FormulaScope {
 public:
  struct FieldRef {
    int slot = 0;
    FormulaType type = FormulaType::kText;
  };
  struct NamedRef {
    int index = 0;
    FormulaType type = FormulaType::kText;
  };

  virtual ~FormulaScope() = default;
  // {Table.FIELD}: table name and field name as written.
  virtual std::optional<FieldRef> field(std::string_view table, std::string_view name) = 0;
  // {@name}: may compile that formula on demand; throws FormulaError for a cycle.
  virtual std::optional<NamedRef> formula(std::string_view name) = 0;
  // {#name}: a running total.
  virtual std::optional<NamedRef> runningTotal(std::string_view name) = 0;
  // The group level (1 = outermost) whose group field is this field slot, or -1.
  virtual int groupLevel(int fieldSlot) = 0;
  // Registers Sum/Count/... over an argument; returns its index for the context.
  virtual int addAggregate(AggregateKind kind, std::shared_ptr<const Formula> argument) = 0;
};

// The current row and page, as a formula sees them while it runs.
class FormulaContext {
 public:
  virtual ~FormulaContext() = default;
  // Raw field value: null for an empty field.
  virtual Value field(int slot) = 0;
  virtual Value formula(int index) = 0;
  virtual Value runningTotal(int index) = 0;
  virtual Value special(SpecialField field) = 0;
  // level: -1 = the level of the section being printed; 0 = the whole report.
  virtual Value aggregate(int index, int level) = 0;
};

// A compiled formula. Values of fields that are empty read as the default
// of their type ("" / 0 / the empty date / False) except inside IsNull.
class Formula {
 public:
  static std::shared_ptr<const Formula> compile(std::string_view text, FormulaScope& scope);

  FormulaType type() const { return m_type; }
  const std::string& text() const { return m_text; }
  Value evaluate(FormulaContext& context) const;
  // Logical formulas only.
  bool test(FormulaContext& context) const;
  // The field slot when the whole formula is one field reference.
  std::optional<int> fieldSlot() const;
  // Whether any part reads this special field (TotalPageCount needs a first pass).
  bool uses(SpecialField field) const;

 private:
  friend struct FormulaBuilder;
  std::shared_ptr<const FormulaNode> m_root;
  FormulaType m_type = FormulaType::kText;
  std::string m_text;
};

// Text forms shared by ToText and the field elements of layouts.
// Number patterns: "#,##0.00", "0.0000", "$#,##0.00", "0%"; dates: yyyy yy
// MMMM MMM MM M dddd ddd dd d, other characters as written.
std::string formatNumber(double value, std::string_view pattern);
std::string formatNumber(double value, int decimals, bool thousands = true);
std::string formatDate(Date date, std::string_view pattern);
// Default text of a value: numbers with two decimals and thousands,
// dates mm/dd/yyyy, logicals True/False.
std::string valueText(const Value& value);

}  // namespace vantrel::documents
