// Typed nodes of a compiled expression. Each node reads the raw record
// bytes (Windows-1252 text, ASCII numbers, yyyymmdd dates) directly; text
// results are views into the record, into a constant, or into a scratch
// buffer owned by the caller, so simple comparisons allocate nothing.
// Dates travel as Julian day numbers, 0 = the empty date.
// Thread safety: nodes are immutable after compilation; all per-evaluation
// state lives in the Scratch passed in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/expression_syntax.h"

namespace vantrel::engine {

enum class ValueType { kText, kNumber, kDate, kLogical };

// One buffer per node that builds text (UPPER, concatenation, STR, ...);
// each such node owns a slot number assigned at compile time.
using Scratch = std::vector<std::string>;

// Borrows this thread's scratch buffers for one evaluation (or makes its
// own when an evaluation is already running on the thread).
class ScratchScope {
 public:
  explicit ScratchScope(size_t slots);
  ~ScratchScope();
  ScratchScope(const ScratchScope&) = delete;
  ScratchScope& operator=(const ScratchScope&) = delete;
  Scratch& get() { return *m_scratch; }

 private:
  Scratch* m_scratch;
  Scratch m_own;
  bool m_borrowed = false;
};

enum class NodeKind {
  kField,
  kConstant,
  kCompare,
  kAnd,
  kOr,
  kLike,
  kUpper,  // UPPER(x): key parts built from it are already upper case
  kDtos,
  kConcat,
  kOther,
};

struct ExpressionNode {
  ExpressionNode(ValueType t, NodeKind k) : type(t), kind(k) {}
  virtual ~ExpressionNode() = default;

  // True when the node reads an empty field: blank text, empty date, blank
  // N or L field. NULL comparisons and IS NULL test this.
  virtual bool isNull(const char* record, Scratch& scratch) const = 0;
  // Operands, for the analysis of filters against index keys.
  virtual std::vector<const ExpressionNode*> children() const { return {}; }

  const ValueType type;
  const NodeKind kind;
  // Structural identity: two nodes with the same canon compute the same
  // value from the same record ("F3", "UPPER(F3)", "'ABC'").
  std::string canon;
  bool constant = false;  // reads no field
};

struct TextNode : ExpressionNode {
  explicit TextNode(NodeKind k = NodeKind::kOther) : ExpressionNode(ValueType::kText, k) {}
  // Raw Windows-1252 bytes; valid until the next evaluation with the same scratch.
  virtual std::string_view eval(const char* record, Scratch& scratch) const = 0;
  bool isNull(const char* record, Scratch& scratch) const override;
  size_t width = 0;  // longest possible result: the width of a key part built from it
};

struct NumberNode : ExpressionNode {
  explicit NumberNode(NodeKind k = NodeKind::kOther) : ExpressionNode(ValueType::kNumber, k) {}
  virtual double eval(const char* record, Scratch& scratch) const = 0;
  bool isNull(const char*, Scratch&) const override { return false; }
};

struct DateNode : ExpressionNode {
  explicit DateNode(NodeKind k = NodeKind::kOther) : ExpressionNode(ValueType::kDate, k) {}
  virtual int64_t eval(const char* record, Scratch& scratch) const = 0;
  bool isNull(const char* record, Scratch& scratch) const override { return eval(record, scratch) == 0; }
};

struct LogicalNode : ExpressionNode {
  explicit LogicalNode(NodeKind k = NodeKind::kOther) : ExpressionNode(ValueType::kLogical, k) {}
  virtual bool eval(const char* record, Scratch& scratch) const = 0;
  bool isNull(const char*, Scratch&) const override { return false; }
};

using NodePtr = std::shared_ptr<const ExpressionNode>;

enum class CompareOp { kEq, kNe, kLt, kLe, kGt, kGe };

// What rangeFor looks at: a comparison of two operands of one type.
struct CompareNode : LogicalNode {
  CompareNode(CompareOp o, NodePtr l, NodePtr r)
      : LogicalNode(NodeKind::kCompare), op(o), left(std::move(l)), right(std::move(r)) {}
  std::vector<const ExpressionNode*> children() const override { return {left.get(), right.get()}; }
  const CompareOp op;
  const NodePtr left;
  const NodePtr right;
};

// A LIKE pattern read once: each item is a byte to match, kLikeAny ('%',
// any run) or kLikeOne ('_', one byte). A backslash makes the character
// after it literal: '100\%' finds 100%, '\\' one backslash.
inline constexpr int kLikeAny = 256;
inline constexpr int kLikeOne = 257;
std::vector<int> compileLikePattern(std::string_view pattern);

struct LikeNode : LogicalNode {
  LikeNode() : LogicalNode(NodeKind::kLike) {}
  // The value whose bytes are matched, after `upper` maps them when the
  // value was written UPPER(x) (x is then the operand, so no copy is made).
  NodePtr operand;
  bool upper = false;
  bool negated = false;
  std::vector<int> pattern;  // a constant pattern, compiled; empty when patternNode computes it
  NodePtr patternNode;
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
};

// --- helpers shared by the evaluator, the key builder and the SQL layer ---

// Compares as if the shorter text were padded with blanks: trailing blanks
// never decide a character comparison. Returns <0, 0, >0.
int compareText(std::string_view a, std::string_view b);
std::string_view trimRight(std::string_view s);
// LIKE on Windows-1252 bytes with a compiled pattern. `map` (nullable)
// translates every text byte before comparing (upper case).
bool likeMatch(std::string_view text, const std::vector<int>& pattern, const unsigned char* map);
// The upper-case table of Windows-1252 bytes.
const unsigned char* upperTable();
// Number stored in an N field ("  12.50", blanks = 0).
double parseNumberField(std::string_view raw);
// Julian day of a D field (yyyymmdd); 0 for blanks or anything invalid.
int64_t parseDateField(std::string_view raw);
// The 8-byte key encoding of a number: memcmp order equals numeric order.
void encodeNumberKey(double v, char* out);

}  // namespace vantrel::engine
