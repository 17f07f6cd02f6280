// The typed tree a formula compiles to: literals, references to fields,
// formulas, running totals, special fields and summaries, and one call
// node for every operator and function. Empty fields read as the default
// of their type. Private to the formula language.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/formula.h"

namespace vantrel::documents {

struct FormulaNode {
  FormulaType type = FormulaType::kText;
  size_t pos = 0;
  std::vector<std::shared_ptr<const FormulaNode>> args;

  virtual ~FormulaNode() = default;
  virtual Value eval(FormulaContext& context) const = 0;
  virtual std::optional<SpecialField> special() const { return std::nullopt; }
  virtual std::optional<int> slot() const { return std::nullopt; }

  bool uses(SpecialField field) const;
  Value arg(size_t i, FormulaContext& context) const { return args[i]->eval(context); }
};

struct FormulaBuilder {
  static std::shared_ptr<const Formula> make(std::shared_ptr<const FormulaNode> root, std::string text);
};

namespace formula {

using NodePtr = std::shared_ptr<const FormulaNode>;

// A value as its type, or the type's default when it holds another.
const std::string& textOf(const Value& v);
double numberOf(const Value& v);
Date dateOf(const Value& v);
bool boolOf(const Value& v);
Value defaultOf(FormulaType type);
// -1, 0, 1. Text ignores trailing blanks, so a field read without its
// padding equals the same key written with it.
int compareValues(const Value& a, const Value& b, FormulaType type);

struct Literal : FormulaNode {
  Value value;
  Value eval(FormulaContext&) const override { return value; }
};

struct FieldNode : FormulaNode {
  int fieldSlot = 0;
  Value eval(FormulaContext& context) const override;
  std::optional<int> slot() const override { return fieldSlot; }
};

struct FormulaRefNode : FormulaNode {
  int index = 0;
  Value eval(FormulaContext& context) const override;
};

struct RunningNode : FormulaNode {
  int index = 0;
  Value eval(FormulaContext& context) const override;
};

struct SpecialNode : FormulaNode {
  SpecialField field = SpecialField::kPageNumber;
  Value eval(FormulaContext& context) const override;
  std::optional<SpecialField> special() const override { return field; }
};

struct AggregateNode : FormulaNode {
  int index = 0;
  int level = -1;
  Value eval(FormulaContext& context) const override;
};

// Operators and functions share one node with a callback, so adding a
// function is one table row.
struct CallNode : FormulaNode {
  std::function<Value(const CallNode&, FormulaContext&)> body;
  Value eval(FormulaContext& context) const override { return body(*this, context); }
};

using CallBody = std::function<Value(const CallNode&, FormulaContext&)>;

NodePtr makeCall(FormulaType type, size_t pos, std::vector<NodePtr> args, CallBody body);
NodePtr makeLiteral(Value value, FormulaType type, size_t pos);
// Throws a FormulaError at the operand when it is not of `type`.
void need(const NodePtr& n, FormulaType type, const char* where);

}  // namespace formula
}  // namespace vantrel::documents
