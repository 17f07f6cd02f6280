/*
 * Compiles expression text into a typed node tree bound to a record layout, then runs it on raw
 * record bytes. compile() parses the whole text, lets ExpressionCompiler resolve names and
 * parameters, and keeps the tree, the number of scratch slots its nodes need and the source text
 * for messages. evaluate() and matches() take that many slots for one call and dispatch on the
 * root's value type.
 */
#include "engine/expression.h"

#include "engine/codepage.h"
#include "engine/error.h"
#include "engine/expression_compiler.h"

namespace vantrel::engine {

Expression Expression::compile(std::string_view text, const RecordLayout& layout, const Params& params) {
  std::unique_ptr<syntax::SyntaxNode> tree = syntax::parseWholeExpression(text);
  ExpressionCompiler compiler(layout, params);
  Expression e;
  e.m_root = compiler.compile(*tree);
  e.m_slots = compiler.slots();
  e.m_text = std::string(text);
  return e;
}

Expression::ResultType Expression::resultType() const {
  switch (m_root->type) {
    case ValueType::kText:
      return ResultType::kText;
    case ValueType::kNumber:
      return ResultType::kNumber;
    case ValueType::kDate:
      return ResultType::kDate;
    case ValueType::kLogical:
      return ResultType::kLogical;
  }
  return ResultType::kLogical;
}

Value Expression::evaluate(const char* record) const {
  ScratchScope scope(m_slots);
  Scratch& s = scope.get();
  switch (m_root->type) {
    case ValueType::kText:
      // Text nodes work on the stored Windows-1252 bytes; only the final result is converted to
      // UTF-8.
      return Value(cp1252ToUtf8(static_cast<const TextNode&>(*m_root).eval(record, s)));
    case ValueType::kNumber:
      return Value(static_cast<const NumberNode&>(*m_root).eval(record, s));
    case ValueType::kDate: {
      int64_t jd = static_cast<const DateNode&>(*m_root).eval(record, s);
      // A Julian day of 0 is the empty date, so it becomes Date() rather than a day.
      return Value(jd ? Date::fromJulianDay(jd) : Date());
    }
    case ValueType::kLogical:
      return Value(static_cast<const LogicalNode&>(*m_root).eval(record, s));
  }
  return Value();
}

bool Expression::matches(const char* record) const {
  // Only a logical root can filter; any other type is refused, naming the source text.
  if (m_root->type != ValueType::kLogical)
    throw Error(ErrorCode::kTypeMismatch, "'" + m_text + "' is not a condition");
  ScratchScope scope(m_slots);
  return static_cast<const LogicalNode&>(*m_root).eval(record, scope.get());
}

const std::string& Expression::text() const { return m_text; }

std::string quoteLiteral(std::string_view utf8) {
  std::string out = "'";
  for (char c : utf8) {
    // Each single quote is written twice, so it's becomes 'it''s'; no other character is escaped.
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace vantrel::engine
