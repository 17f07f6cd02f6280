/*
 * Turns values into formula source text and hands a compiled Formula's queries to its root node.
 * evaluate, test, fieldSlot and uses all delegate to m_root, so a Formula needs its root set
 * before any of them is called.
 */
#include "documents/formula.h"

#include <string>

#include "documents/formula_nodes.h"

namespace vantrel::documents {

const char* formulaTypeName(FormulaType type) {
  switch (type) {
    case FormulaType::kText:
      return "text";
    case FormulaType::kNumber:
      return "number";
    case FormulaType::kDate:
      return "date";
    case FormulaType::kBoolean:
      return "boolean";
  }
  return "?";
}

std::string formulaLiteral(std::string_view utf8, QuoteStyle quote) {
  const char mark = quote == QuoteStyle::kDouble ? '"' : '\'';
  std::string out(1, mark);
  for (char c : utf8) {
    out += c;
    // Doubling the closing quote lets the lexer read it back as one: with single quotes, it's
    // becomes 'it''s'.
    if (c == mark) out += mark;
  }
  out += mark;
  return out;
}

std::string formulaDate(Date date) {
  if (date.isEmpty()) return "Date (0, 0, 0)";
  return "Date (" + std::to_string(date.year()) + ", " + std::to_string(date.month()) + ", " +
         std::to_string(date.day()) + ")";
}

Value Formula::evaluate(FormulaContext& context) const { return m_root->eval(context); }

// Any result that is not a logical True tests false, including a result of another type.
bool Formula::test(FormulaContext& context) const { return formula::boolOf(m_root->eval(context)); }

std::optional<int> Formula::fieldSlot() const { return m_root->slot(); }

bool Formula::uses(SpecialField field) const { return m_root->uses(field); }

}  // namespace vantrel::documents
