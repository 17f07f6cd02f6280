// Turns a syntax tree into typed nodes bound to a record layout: resolves
// field names, binds parameters, checks operand types, applies the
// comparison rules (see docs/expressions.md) and folds constant parts.
// Used by Expression, KeyExpression and the SQL layer, which resolves
// qualified names ("H.ORDER_NUM") over the rows of a join.
// Thread safety: one compiler per compilation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/expression_nodes.h"
#include "engine/expression_syntax.h"
#include "engine/params.h"
#include "engine/record_layout.h"

namespace vantrel::engine {

// Field index of a name as written (qualifier empty when there is none);
// kNoSuchField or kAmbiguousField when there is no single such field.
using FieldResolver = std::function<int(const std::string& qualifier, const std::string& name)>;
inline constexpr int kNoSuchField = -1;
inline constexpr int kAmbiguousField = -2;

class ExpressionCompiler {
 public:
  // Without a resolver, names are looked up in the layout and qualified
  // names are refused. Scratch slots are numbered from firstSlot, so that
  // several compilers can fill one scratch vector.
  ExpressionCompiler(const RecordLayout& layout, const Params& params, FieldResolver resolver = {},
                     size_t firstSlot = 0);

  NodePtr compile(const syntax::SyntaxNode& node);
  // A condition: the result must be logical (kTypeMismatch otherwise).
  std::shared_ptr<const LogicalNode> compileCondition(const syntax::SyntaxNode& node);
  // Scratch buffers the nodes compiled so far need (see ScratchScope):
  // one past the highest slot handed out.
  size_t slots() const { return m_slots; }

  // --- for the function table ---
  size_t newSlot() { return m_slots++; }
  // Replaces a node that reads no field by a constant holding its value.
  NodePtr fold(NodePtr node);

 private:
  NodePtr compileNode(const syntax::SyntaxNode& node);
  NodePtr compileField(const syntax::SyntaxNode& node);
  NodePtr compileParam(const syntax::SyntaxNode& node);
  NodePtr compileArithmetic(const syntax::SyntaxNode& node);
  NodePtr compileCompare(const syntax::SyntaxNode& node);
  NodePtr compileNullTest(const syntax::SyntaxNode& operand, bool negated);
  NodePtr compileLike(const syntax::SyntaxNode& node);
  NodePtr compileLogicalList(const syntax::SyntaxNode& node);
  // The parameter value a kParam node stands for.
  const Value& paramValue(const syntax::SyntaxNode& node) const;
  bool isNullOperand(const syntax::SyntaxNode& node) const;

  const RecordLayout& m_layout;
  const Params m_params;
  FieldResolver m_resolver;
  size_t m_slots = 0;
};

// Function calls (UPPER, SUBSTR, ...): checks the arguments and builds the node.
NodePtr buildFunction(ExpressionCompiler& compiler, const syntax::SyntaxNode& call,
                      std::vector<NodePtr> args);

// Nodes the compiler and the function table both create.
NodePtr makeTextConstant(std::string cp1252);
NodePtr makeNumberConstant(double v);
NodePtr makeDateConstant(int64_t julianDay);
NodePtr makeLogicalConstant(bool v);
NodePtr makeField(const FieldDefinition& field, uint32_t offset, int index);

// Error helpers: every compile error names the position (1-based) in the text.
[[noreturn]] void throwTypeMismatch(const std::string& what, size_t pos);
const char* typeName(ValueType type);

template <class T>
const T& as(const NodePtr& node) {
  return static_cast<const T&>(*node);
}

}  // namespace vantrel::engine
