/*
 * Supports evaluation of the formula tree. It has lenient accessors that read a Value as a given
 * type, the default each type shows for null, and type-aware comparison. It also holds the eval of
 * the leaf nodes that read the context, and factories for call and literal nodes. Each leaf
 * replaces a null from the context with its own type's default, so empty fields read as "" or 0.
 */
#include "documents/formula_nodes.h"

#include <algorithm>

#include "engine/text.h"

namespace vantrel::documents {

// True when this node, or any node reached through args, reads the field.
bool FormulaNode::uses(SpecialField field) const {
  if (special() == field) return true;
  return std::any_of(args.begin(), args.end(), [&](const auto& a) { return a->uses(field); });
}

std::shared_ptr<const Formula> FormulaBuilder::make(std::shared_ptr<const FormulaNode> root,
                                                    std::string text) {
  auto f = std::make_shared<Formula>();
  f->m_type = root->type;
  f->m_root = std::move(root);
  f->m_text = std::move(text);
  return f;
}

namespace formula {

// Each accessor returns its type's empty value when v holds another type, so a mismatch never
// throws. textOf returns a reference to a static empty string in that case.
const std::string& textOf(const Value& v) {
  static const std::string empty;
  return v.type() == Value::Type::kText ? v.text() : empty;
}
double numberOf(const Value& v) { return v.type() == Value::Type::kNumber ? v.number() : 0.0; }
Date dateOf(const Value& v) { return v.type() == Value::Type::kDate ? v.date() : Date(); }
bool boolOf(const Value& v) { return v.type() == Value::Type::kLogical && v.logical(); }

Value defaultOf(FormulaType type) {
  switch (type) {
    case FormulaType::kText:
      return Value(std::string());
    case FormulaType::kNumber:
      return Value(0.0);
    case FormulaType::kDate:
      return Value(Date());
    case FormulaType::kBoolean:
      return Value(false);
  }
  return {};
}

// Text compares after dropping trailing blanks, so "AB " equals "AB". Logicals order False before
// True.
int compareValues(const Value& a, const Value& b, FormulaType type) {
  switch (type) {
    case FormulaType::kText: {
      const std::string_view x = engine::withoutTrailingBlanks(textOf(a)),
                             y = engine::withoutTrailingBlanks(textOf(b));
      return x < y ? -1 : (x == y ? 0 : 1);
    }
    case FormulaType::kNumber: {
      double x = numberOf(a), y = numberOf(b);
      return x < y ? -1 : (x == y ? 0 : 1);
    }
    case FormulaType::kDate: {
      Date x = dateOf(a), y = dateOf(b);
      return x < y ? -1 : (x == y ? 0 : 1);
    }
    case FormulaType::kBoolean:
      return int(boolOf(a)) - int(boolOf(b));
  }
  return 0;
}

Value FieldNode::eval(FormulaContext& context) const {
  Value v = context.field(fieldSlot);
  return v.isNull() ? defaultOf(type) : v;
}

Value FormulaRefNode::eval(FormulaContext& context) const {
  Value v = context.formula(index);
  return v.isNull() ? defaultOf(type) : v;
}

Value RunningNode::eval(FormulaContext& context) const {
  Value v = context.runningTotal(index);
  return v.isNull() ? defaultOf(type) : v;
}

Value SpecialNode::eval(FormulaContext& context) const {
  Value v = context.special(field);
  return v.isNull() ? defaultOf(type) : v;
}

Value AggregateNode::eval(FormulaContext& context) const {
  Value v = context.aggregate(index, level);
  return v.isNull() ? defaultOf(type) : v;
}

NodePtr makeCall(FormulaType type, size_t pos, std::vector<NodePtr> args, CallBody body) {
  auto n = std::make_shared<CallNode>();
  n->type = type;
  n->pos = pos;
  n->args = std::move(args);
  n->body = std::move(body);
  return n;
}

NodePtr makeLiteral(Value value, FormulaType type, size_t pos) {
  auto n = std::make_shared<Literal>();
  n->value = std::move(value);
  n->type = type;
  n->pos = pos;
  return n;
}

// The compile-time type check, reported at the argument's position, for example "Left needs a
// number, not a text".
void need(const NodePtr& n, FormulaType type, const char* where) {
  if (n->type != type)
    throw FormulaError(
        std::string(where) + " needs a " + formulaTypeName(type) + ", not a " + formulaTypeName(n->type),
        n->pos);
}

}  // namespace formula
}  // namespace vantrel::documents
