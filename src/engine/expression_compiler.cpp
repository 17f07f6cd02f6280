/*
 * Compiles a parsed syntax tree into a tree of typed nodes that evaluate against a fixed-width
 * record pointer and a vector of scratch strings, yielding text views, doubles, julian-day
 * integers or booleans. compileNode dispatches on the syntax kind. Each helper compiles the
 * children first, checks their value types, builds a canonical text (canon) for the subtree, and
 * passes the new node through fold, which evaluates a subtree that reads no field once and
 * replaces it by a constant node. Comparisons rewrite NULL operands and date-against-text
 * constants, and move constants to the right before a typed compare node is chosen. LIKE with a
 * constant pattern is classified into shapes that skip general matching, and each Concat gets its
 * own scratch slot from newSlot.
 */
#include "engine/expression_compiler.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/codepage.h"
#include "engine/date.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

using syntax::TokenKind;
using SyntaxKind = syntax::NodeKind;

// Builds the canon of a text constant by wrapping it in quotes and doubling each embedded quote,
// so it's becomes 'it''s' and no two different texts share a canon.
std::string quoteCanon(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Seventeen significant digits round-trip a double, so two number constants get one canon only
// when their values print identically; 0.1 becomes N0.10000000000000001.
std::string numberCanon(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "N%.17g", v);
  return buf;
}

// --- fields and constants ---

struct TextField : TextNode {
  // The width inherited from TextNode is set to the field width; eval returns a view straight into
  // the record, valid only as long as the record buffer is.
  TextField(uint32_t o, size_t w) : TextNode(NodeKind::kField), offset(o) { width = w; }
  std::string_view eval(const char* r, Scratch&) const override { return {r + offset, width}; }
  uint32_t offset;
};

struct NumberField : NumberNode {
  NumberField(uint32_t o, size_t w) : NumberNode(NodeKind::kField), offset(o), width(w) {}
  double eval(const char* r, Scratch&) const override { return parseNumberField({r + offset, width}); }
  // A field is null when every byte is a blank, so a field of width zero also counts as null.
  bool isNull(const char* r, Scratch&) const override {
    for (size_t i = 0; i < width; ++i)
      if (r[offset + i] != ' ') return false;
    return true;
  }
  uint32_t offset;
  size_t width;
};

struct DateField : DateNode {
  explicit DateField(uint32_t o) : DateNode(NodeKind::kField), offset(o) {}
  // A date field is always read as 8 bytes at its offset, whatever width the definition gives.
  int64_t eval(const char* r, Scratch&) const override { return parseDateField({r + offset, 8}); }
  uint32_t offset;
};

struct LogicalField : LogicalNode {
  explicit LogicalField(uint32_t o) : LogicalNode(NodeKind::kField), offset(o) {}
  // Only T, t, Y and y read as true; a blank or '?' reads as false, and only isNull tells them
  // apart.
  bool eval(const char* r, Scratch&) const override {
    char c = r[offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
  }
  // '?' is how some writers mark an undecided logical.
  bool isNull(const char* r, Scratch&) const override { return r[offset] == ' ' || r[offset] == '?'; }
  uint32_t offset;
};

struct TextConstant : TextNode {
  // The width is the text length, and Concat adds it into its own width.
  explicit TextConstant(std::string v) : TextNode(NodeKind::kConstant), value(std::move(v)) {
    width = value.size();
  }
  std::string_view eval(const char*, Scratch&) const override { return value; }
  std::string value;
};

struct NumberConstant : NumberNode {
  explicit NumberConstant(double v) : NumberNode(NodeKind::kConstant), value(v) {}
  double eval(const char*, Scratch&) const override { return value; }
  double value;
};

struct DateConstant : DateNode {
  explicit DateConstant(int64_t v) : DateNode(NodeKind::kConstant), value(v) {}
  int64_t eval(const char*, Scratch&) const override { return value; }
  int64_t value;
};

struct LogicalConstant : LogicalNode {
  explicit LogicalConstant(bool v) : LogicalNode(NodeKind::kConstant), value(v) {}
  bool eval(const char*, Scratch&) const override { return value; }
  bool value;
};

// --- comparisons ---

bool applyOp(CompareOp op, int c) {
  // Maps a three-way result c (negative, zero or positive) onto the operator, so kLe with c = -1
  // is true.
  switch (op) {
    case CompareOp::kEq:
      return c == 0;
    case CompareOp::kNe:
      return c != 0;
    case CompareOp::kLt:
      return c < 0;
    case CompareOp::kLe:
      return c <= 0;
    case CompareOp::kGt:
      return c > 0;
    case CompareOp::kGe:
      return c >= 0;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

// Uses only operator<, so one template serves double, int64_t and bool; for bools false orders
// before true.
template <class T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

struct CompareTexts : CompareNode {
  using CompareNode::CompareNode;
  bool eval(const char* r, Scratch& s) const override {
    // The left view may point into a Concat scratch slot; it stays valid while the right side runs
    // because every Concat writes only its own slot.
    std::string_view a = as<TextNode>(left).eval(r, s);
    return applyOp(op, compareText(a, as<TextNode>(right).eval(r, s)));
  }
};

// A character field against a constant: the filter hot path, no virtual
// calls for the operands.
struct CompareTextFieldConstant : CompareNode {
  // Requires a TextField on the left and a TextConstant on the right; it caches the offset, the
  // width and the constant without its trailing blanks, so eval needs no virtual calls.
  CompareTextFieldConstant(CompareOp o, NodePtr l, NodePtr r) : CompareNode(o, std::move(l), std::move(r)) {
    const auto& field = as<TextField>(left);
    offset = field.offset;
    width = field.width;
    value = std::string(trimRight(as<TextConstant>(right).value));
  }
  bool eval(const char* r, Scratch&) const override {
    const char* f = r + offset;
    if (op == CompareOp::kEq || op == CompareOp::kNe) {
      // Equality ignores trailing blanks: field 'AB   ' (width 5) against 'AB ' trims the constant
      // to 'AB', the first two bytes match and bytes 2 to 4 are blanks, so kEq is true; a trimmed
      // constant longer than the field never matches.
      bool equal = value.size() <= width && std::memcmp(f, value.data(), value.size()) == 0;
      for (size_t i = value.size(); equal && i < width; ++i) equal = f[i] == ' ';
      return equal == (op == CompareOp::kEq);
    }
    // Ordering operators compare the whole field, blanks included, with the trimmed constant
    // through compareText.
    return applyOp(op, compareText({f, width}, value));
  }
  uint32_t offset;
  size_t width;
  std::string value;
};

struct CompareNumbers : CompareNode {
  using CompareNode::CompareNode;
  bool eval(const char* r, Scratch& s) const override {
    double a = as<NumberNode>(left).eval(r, s);
    return applyOp(op, threeWay(a, as<NumberNode>(right).eval(r, s)));
  }
};

struct CompareDates : CompareNode {
  using CompareNode::CompareNode;
  bool eval(const char* r, Scratch& s) const override {
    int64_t a = as<DateNode>(left).eval(r, s);
    return applyOp(op, threeWay(a, as<DateNode>(right).eval(r, s)));
  }
};

struct CompareLogicals : CompareNode {
  using CompareNode::CompareNode;
  bool eval(const char* r, Scratch& s) const override {
    bool a = as<LogicalNode>(left).eval(r, s);
    return applyOp(op, threeWay(a, as<LogicalNode>(right).eval(r, s)));
  }
};

// True when the operand is null, reversed for IS NOT NULL; negated flips the result with an
// inequality.
struct NullTest : LogicalNode {
  NullTest(NodePtr o, bool n) : operand(std::move(o)), negated(n) {}
  bool eval(const char* r, Scratch& s) const override { return operand->isNull(r, s) != negated; }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  bool negated;
};

// --- logic ---

struct AndNode : LogicalNode {
  // Holds the flattened terms; eval stops at the first false term, so later terms are not
  // evaluated, and an empty list is true.
  explicit AndNode(std::vector<NodePtr> c) : LogicalNode(NodeKind::kAnd), terms(std::move(c)) {}
  bool eval(const char* r, Scratch& s) const override {
    for (const auto& t : terms)
      if (!as<LogicalNode>(t).eval(r, s)) return false;
    return true;
  }
  std::vector<const ExpressionNode*> children() const override {
    std::vector<const ExpressionNode*> out;
    for (const auto& t : terms) out.push_back(t.get());
    return out;
  }
  std::vector<NodePtr> terms;
};

struct OrNode : LogicalNode {
  // Stops at the first true term; an empty list is false.
  explicit OrNode(std::vector<NodePtr> c) : LogicalNode(NodeKind::kOr), terms(std::move(c)) {}
  bool eval(const char* r, Scratch& s) const override {
    for (const auto& t : terms)
      if (as<LogicalNode>(t).eval(r, s)) return true;
    return false;
  }
  std::vector<const ExpressionNode*> children() const override {
    std::vector<const ExpressionNode*> out;
    for (const auto& t : terms) out.push_back(t.get());
    return out;
  }
  std::vector<NodePtr> terms;
};

struct NotNode : LogicalNode {
  explicit NotNode(NodePtr o) : operand(std::move(o)) {}
  bool eval(const char* r, Scratch& s) const override { return !as<LogicalNode>(operand).eval(r, s); }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
};

// --- LIKE ---

// A constant pattern is sorted once into the shapes that need no
// backtracking: 'abc', 'abc%', '%abc', '%abc%'.
enum class LikeShape { kExact, kPrefix, kSuffix, kContains, kGeneral };

// Matches a text operand against a LIKE pattern: with a non-constant pattern node the pattern is
// compiled again on every evaluation; otherwise the shape chosen by classify picks a direct byte
// comparison, and only kGeneral runs likeMatch.
struct LikeEval : LikeNode {
  bool eval(const char* r, Scratch& s) const override {
    std::string_view v = as<TextNode>(operand).eval(r, s);
    // Trailing blanks of the value are dropped unless classify showed that they cannot change the
    // result.
    if (trim) v = trimRight(v);
    bool m;
    if (patternNode) {
      m = likeMatch(v, compileLikePattern(as<TextNode>(patternNode).eval(r, s)), map);
    } else {
      switch (shape) {
        case LikeShape::kExact:
          // Exact: the lengths must be equal and every byte must match at offset 0.
          m = v.size() == literal.size() && equalAt(v, 0);
          break;
        case LikeShape::kPrefix:
          m = v.size() >= literal.size() && equalAt(v, 0);
          break;
        case LikeShape::kSuffix:
          // Suffix: the literal is compared against the last literal.size() bytes of the value.
          m = v.size() >= literal.size() && equalAt(v, v.size() - literal.size());
          break;
        case LikeShape::kContains:
          m = contains(v);
          break;
        default:
          m = likeMatch(v, pattern, map);
          break;
      }
    }
    return m != negated;
  }

  // Requires at + literal.size() <= v.size(), which every caller checks first. Under a map each
  // value byte is translated before comparing, while the literal bytes are compared as they stand.
  bool equalAt(std::string_view v, size_t at) const {
    if (literal.empty()) return true;
    if (!map) return std::memcmp(v.data() + at, literal.data(), literal.size()) == 0;
    for (size_t i = 0; i < literal.size(); ++i)
      if (map[static_cast<unsigned char>(v[at + i])] != static_cast<unsigned char>(literal[i])) return false;
    return true;
  }

  // memchr for each byte that can start a match ('q' and 'Q' under UPPER),
  // then a check of the rest: the text search runs this on every column.
  bool contains(std::string_view v) const {
    if (literal.empty()) return true;
    if (v.size() < literal.size()) return false;
    // The number of positions where the literal can begin: a value of 10 bytes and a literal of 3
    // give 8 starts, 0 to 7, and memchr searches only those.
    size_t starts = v.size() - literal.size() + 1;
    // One memchr pass for each candidate first byte; after a failed check the scan resumes one
    // byte further on.
    for (char first : firstBytes) {
      const char* p = v.data();
      const char* end = v.data() + starts;
      while (p < end) {
        p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p)));
        if (!p) break;
        if (equalAt(v, static_cast<size_t>(p - v.data()))) return true;
        ++p;
      }
    }
    return false;
  }

  // Must run after upper, pattern and patternNode are set. The map is set even for a pattern node,
  // because likeMatch needs it at evaluation time.
  void classify() {
    map = upper ? upperTable() : nullptr;
    if (patternNode) return;
    size_t any = 0;
    for (int item : pattern) {
      // Any single-character wildcard leaves the shape kGeneral.
      if (item == kLikeOne) return;
      any += item == kLikeAny;
    }
    bool lead = !pattern.empty() && pattern.front() == kLikeAny;
    // trail needs at least two items, so a lone '%' counts only as leading: the shape becomes
    // kSuffix with an empty literal, and that matches every value.
    bool trail = pattern.size() > 1 && pattern.back() == kLikeAny;
    // A '%' anywhere but the two ends keeps kGeneral: 'a%b' has one kLikeAny but neither lead nor
    // trail, so 1 != 0; '%%' gives kContains with an empty literal.
    if (any != static_cast<size_t>(lead) + trail) return;
    // The items between the wildcards are byte values, copied into the literal as characters.
    for (size_t i = lead; i < pattern.size() - trail; ++i) literal += static_cast<char>(pattern[i]);
    shape = lead && trail ? LikeShape::kContains
            : lead        ? LikeShape::kSuffix
            : trail       ? LikeShape::kPrefix
                          : LikeShape::kExact;
    if (!literal.empty()) {
      // Collects every byte that the map (or no map) turns into the first literal byte; these
      // bytes are what contains scans for.
      for (int b = 0; b < 256; ++b)
        if ((map ? map[b] : b) == static_cast<unsigned char>(literal[0]))
          firstBytes.push_back(static_cast<char>(b));
    }
    // A match that ends on a non-blank lies inside the text without its
    // trailing blanks: no need to find where they start.
    trim = !((shape == LikeShape::kContains || shape == LikeShape::kPrefix) && !literal.empty() &&
             literal.back() != ' ');
  }

  // The upper-case table when upper is set, otherwise null for a plain byte comparison.
  const unsigned char* map = nullptr;
  LikeShape shape = LikeShape::kGeneral;
  // Meaningful only when the shape is not kGeneral.
  std::string literal;
  std::string firstBytes;
  bool trim = true;
};

// --- arithmetic ---

struct Arithmetic : NumberNode {
  // op is a token kind; every kind other than plus, minus and star is evaluated as division.
  Arithmetic(TokenKind o, NodePtr a, NodePtr b) : op(o), left(std::move(a)), right(std::move(b)) {}
  double eval(const char* r, Scratch& s) const override {
    double a = as<NumberNode>(left).eval(r, s);
    double b = as<NumberNode>(right).eval(r, s);
    switch (op) {
      case TokenKind::kPlus:
        return a + b;
      case TokenKind::kMinus:
        return a - b;
      case TokenKind::kStar:
        return a * b;
      default:
        return b == 0 ? 0 : a / b;  // like an empty numeric field, never infinity
    }
  }
  std::vector<const ExpressionNode*> children() const override { return {left.get(), right.get()}; }
  TokenKind op;
  NodePtr left, right;
};

struct Negate : NumberNode {
  explicit Negate(NodePtr o) : operand(std::move(o)) {}
  double eval(const char* r, Scratch& s) const override { return -as<NumberNode>(operand).eval(r, s); }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
};

struct DateAdd : DateNode {
  // sign is +1 or -1, applied to the day count so that date - n and date + n share one node.
  DateAdd(NodePtr d, NodePtr n, int s) : date(std::move(d)), days(std::move(n)), sign(s) {}
  int64_t eval(const char* r, Scratch& s) const override {
    int64_t d = as<DateNode>(date).eval(r, s);
    if (d == 0) return 0;  // the empty date stays empty
    // The range test runs on the double before converting, so the int64_t cast cannot overflow;
    // NaN fails it and gives the empty date. The cast truncates toward zero: -1.5 days moves the
    // date back one day.
    double n = sign * as<NumberNode>(days).eval(r, s);
    if (!(n > -1e7 && n < 1e7)) return 0;  // beyond any calendar date
    int64_t result = d + static_cast<int64_t>(n);
    // Outside the calendar (before year 1, after 9999) there is no date.
    return result < 1721426 || result > 5373484 ? 0 : result;
  }
  std::vector<const ExpressionNode*> children() const override { return {date.get(), days.get()}; }
  NodePtr date, days;
  int sign;
};

struct DateDifference : NumberNode {
  DateDifference(NodePtr a, NodePtr b) : left(std::move(a)), right(std::move(b)) {}
  double eval(const char* r, Scratch& s) const override {
    int64_t a = as<DateNode>(left).eval(r, s);
    int64_t b = as<DateNode>(right).eval(r, s);
    // A difference with an empty date (0) on either side is 0, not an error.
    return a == 0 || b == 0 ? 0 : static_cast<double>(a - b);
  }
  std::vector<const ExpressionNode*> children() const override { return {left.get(), right.get()}; }
  NodePtr left, right;
};

struct Concat : TextNode {
  // The width is the sum of the part widths, e.g. fields of 10 and 5 give 15.
  Concat(std::vector<NodePtr> p, size_t s) : TextNode(NodeKind::kConcat), parts(std::move(p)), slot(s) {
    for (const auto& n : parts) width += as<TextNode>(n).width;
  }
  std::string_view eval(const char* r, Scratch& s) const override {
    // The result lives in this node's own scratch slot, so the scratch vector must have more than
    // slot entries, and the returned view stays valid only until this node is evaluated again.
    std::string& out = s[slot];
    out.clear();
    for (const auto& n : parts) out += as<TextNode>(n).eval(r, s);
    return out;
  }
  std::vector<const ExpressionNode*> children() const override {
    std::vector<const ExpressionNode*> out;
    for (const auto& n : parts) out.push_back(n.get());
    return out;
  }
  std::vector<NodePtr> parts;
  size_t slot;
};

// Any token other than the five listed maps to kGe.
CompareOp compareOp(TokenKind k) {
  switch (k) {
    case TokenKind::kEq:
      return CompareOp::kEq;
    case TokenKind::kNe:
      return CompareOp::kNe;
    case TokenKind::kLt:
      return CompareOp::kLt;
    case TokenKind::kLe:
      return CompareOp::kLe;
    case TokenKind::kGt:
      return CompareOp::kGt;
    default:
      return CompareOp::kGe;
  }
}

// Gives the operator to use when the operands trade places: a < b is b > a. = and <> are
// unchanged.
CompareOp mirrored(CompareOp op) {
  switch (op) {
    case CompareOp::kLt:
      return CompareOp::kGt;
    case CompareOp::kLe:
      return CompareOp::kGe;
    case CompareOp::kGt:
      return CompareOp::kLt;
    case CompareOp::kGe:
      return CompareOp::kLe;
    default:
      return op;
  }
}

const char* opCanon(CompareOp op) {
  // Indexed by the enumerator's integer value, so this order must follow the order of CompareOp.
  static const char* const kNames[] = {"=", "<>", "<", "<=", ">", ">="};
  return kNames[static_cast<int>(op)];
}

// Creates a node and sets the fields every node carries: canon, and constant, meaning the subtree
// reads no field and can be folded.
template <class T, class... A>
std::shared_ptr<T> node(std::string canon, bool constant, A&&... args) {
  auto n = std::make_shared<T>(std::forward<A>(args)...);
  n->canon = std::move(canon);
  n->constant = constant;
  return n;
}

}  // namespace

const char* typeName(ValueType type) {
  switch (type) {
    case ValueType::kText:
      return "text";
    case ValueType::kNumber:
      return "number";
    case ValueType::kDate:
      return "date";
    case ValueType::kLogical:
      return "logical";
  }
  return "value";
}

void throwTypeMismatch(const std::string& what, size_t pos) {
  // Positions are kept 0-based and shown 1-based.
  throw Error(ErrorCode::kTypeMismatch, what + " at position " + std::to_string(pos + 1));
}

// The text is expected already in cp1252 bytes; the canon is built from those bytes.
NodePtr makeTextConstant(std::string cp1252) {
  std::string canon = quoteCanon(cp1252);
  return node<TextConstant>(std::move(canon), true, std::move(cp1252));
}

NodePtr makeNumberConstant(double v) { return node<NumberConstant>(numberCanon(v), true, v); }

NodePtr makeDateConstant(int64_t julianDay) {
  // Canon D plus the julian day; 0 is the empty date elsewhere in this file.
  return node<DateConstant>(std::string("D") + std::to_string(julianDay), true, julianDay);
}

NodePtr makeLogicalConstant(bool v) { return node<LogicalConstant>(v ? "L1" : "L0", true, v); }

// The canon uses the field index, so a field named with or without a qualifier gives the same
// canon. Field types not listed give nullptr.
NodePtr makeField(const FieldDefinition& field, uint32_t offset, int index) {
  std::string canon = std::string("F") + std::to_string(index);
  switch (field.type) {
    case FieldType::kCharacter:
      return node<TextField>(std::move(canon), false, offset, static_cast<size_t>(field.width));
    case FieldType::kNumeric:
      return node<NumberField>(std::move(canon), false, offset, static_cast<size_t>(field.width));
    case FieldType::kDate:
      return node<DateField>(std::move(canon), false, offset);
    case FieldType::kLogical:
      return node<LogicalField>(std::move(canon), false, offset);
  }
  return nullptr;
}

// Slot numbering starts at firstSlot.
ExpressionCompiler::ExpressionCompiler(const RecordLayout& layout, const Params& params,
                                       FieldResolver resolver, size_t firstSlot)
    : m_layout(layout), m_params(params), m_resolver(std::move(resolver)), m_slots(firstSlot) {}

NodePtr ExpressionCompiler::compile(const syntax::SyntaxNode& node) { return compileNode(node); }

// The cast is checked by the type test: only a node of logical type is returned.
std::shared_ptr<const LogicalNode> ExpressionCompiler::compileCondition(const syntax::SyntaxNode& node) {
  NodePtr n = compileNode(node);
  if (n->type != ValueType::kLogical)
    throwTypeMismatch(std::string("a condition is needed, not a ") + typeName(n->type), node.pos);
  return std::static_pointer_cast<const LogicalNode>(n);
}

// Nodes that read fields or are already constants are returned as they stand. The rest are
// evaluated with a null record, which is valid because a constant subtree reads no field; a
// Scratch of m_slots entries covers every slot handed out so far. Compiling 1+2 thus yields a
// NumberConstant with canon N3.
NodePtr ExpressionCompiler::fold(NodePtr n) {
  if (!n->constant || n->kind == NodeKind::kConstant) return n;
  Scratch scratch(m_slots);
  switch (n->type) {
    case ValueType::kText:
      return makeTextConstant(std::string(as<TextNode>(n).eval(nullptr, scratch)));
    case ValueType::kNumber:
      return makeNumberConstant(as<NumberNode>(n).eval(nullptr, scratch));
    case ValueType::kDate:
      return makeDateConstant(as<DateNode>(n).eval(nullptr, scratch));
    case ValueType::kLogical:
      return makeLogicalConstant(as<LogicalNode>(n).eval(nullptr, scratch));
  }
  return n;
}

NodePtr ExpressionCompiler::compileNode(const syntax::SyntaxNode& n) {
  switch (n.kind) {
    case SyntaxKind::kField:
      return compileField(n);
    case SyntaxKind::kText:
      // Text literals arrive in UTF-8 and are stored in cp1252, as the record text is compared.
      return makeTextConstant(utf8ToCp1252(n.name));
    case SyntaxKind::kNumber:
      return makeNumberConstant(std::strtod(n.name.c_str(), nullptr));
    case SyntaxKind::kLogical:
      return makeLogicalConstant(n.value);
    case SyntaxKind::kNull:
      // throwTypeMismatch does not return, so no case falls through.
      throwTypeMismatch("NULL can only be compared", n.pos);
    case SyntaxKind::kParam:
      return compileParam(n);
    case SyntaxKind::kNegate: {
      NodePtr o = compileNode(*n.args[0]);
      if (o->type != ValueType::kNumber)
        throwTypeMismatch(std::string("'-' needs a number, not a ") + typeName(o->type), n.pos);
      // The flag is read before o is moved into the node.
      bool c = o->constant;
      return fold(node<Negate>("-" + o->canon, c, std::move(o)));
    }
    case SyntaxKind::kNot: {
      NodePtr o = compileNode(*n.args[0]);
      if (o->type != ValueType::kLogical)
        throwTypeMismatch(std::string("NOT needs a condition, not a ") + typeName(o->type), n.pos);
      bool c = o->constant;
      return fold(node<NotNode>("NOT(" + o->canon + ")", c, std::move(o)));
    }
    case SyntaxKind::kAnd:
    case SyntaxKind::kOr:
      return compileLogicalList(n);
    case SyntaxKind::kArithmetic:
      return compileArithmetic(n);
    case SyntaxKind::kCompare:
      return compileCompare(n);
    case SyntaxKind::kLike:
      return compileLike(n);
    case SyntaxKind::kIsNull:
      return compileNullTest(*n.args[0], n.value);
    case SyntaxKind::kCall: {
      std::vector<NodePtr> args;
      for (const auto& a : n.args) {
        // A '*' is refused as a function argument.
        if (a->kind == SyntaxKind::kStar) throw SyntaxError("'*' stands only in COUNT(*)", a->pos);
        args.push_back(compileNode(*a));
      }
      // Folding after buildFunction makes a call on constants a constant, like any other node.
      return fold(buildFunction(*this, n, std::move(args)));
    }
    case SyntaxKind::kStar:
      throw SyntaxError("'*' stands only in COUNT(*)", n.pos);
  }
  throw SyntaxError("unexpected expression", n.pos);
}

NodePtr ExpressionCompiler::compileField(const syntax::SyntaxNode& n) {
  int index;
  // With a resolver the resolver alone decides; without one a qualified name gets -1 and is
  // reported as unknown.
  if (m_resolver) {
    index = m_resolver(n.qualifier, n.name);
  } else {
    index = n.qualifier.empty() ? m_layout.fieldIndex(n.name) : -1;
  }
  std::string shown = n.qualifier.empty() ? n.name : n.qualifier + "." + n.name;
  // The ambiguity check must come before the general negative test, because kAmbiguousField is
  // also negative.
  if (index == kAmbiguousField)
    throw SyntaxError("field " + shown + " is in more than one table: name the table", n.pos);
  if (index < 0) {
    throw Error(ErrorCode::kFieldNotFound,
                "unknown field " + shown + " at position " + std::to_string(n.pos + 1));
  }
  // The resolved index is used in m_layout, so a resolver must return indices into this same
  // layout.
  return makeField(m_layout.field(index), m_layout.offset(index), index);
}

const Value& ExpressionCompiler::paramValue(const syntax::SyntaxNode& n) const {
  // Positional indices are 0-based; the message shows them 1-based.
  if (n.paramIndex >= 0) {
    if (static_cast<size_t>(n.paramIndex) >= m_params.positional.size())
      throw SyntaxError("no value for parameter " + std::to_string(n.paramIndex + 1), n.pos);
    return m_params.positional[n.paramIndex];
  }
  // Named parameters are searched in order with sameName, and the first match wins.
  for (const auto& [name, value] : m_params.named)
    if (sameName(name, n.name)) return value;
  throw SyntaxError("no value for parameter :" + n.name, n.pos);
}

// Checked on the syntax, before compiling, so literal NULL and NULL-bound parameters never reach
// compileNode from comparisons or null tests.
bool ExpressionCompiler::isNullOperand(const syntax::SyntaxNode& n) const {
  return n.kind == SyntaxKind::kNull || (n.kind == SyntaxKind::kParam && paramValue(n).isNull());
}

// Parameters are bound at compile time as constants, so fold treats them like literals.
NodePtr ExpressionCompiler::compileParam(const syntax::SyntaxNode& n) {
  const Value& v = paramValue(n);
  switch (v.type()) {
    case Value::Type::kNull:
      throwTypeMismatch("a NULL parameter can only be compared", n.pos);
    case Value::Type::kText:
      return makeTextConstant(utf8ToCp1252(v.text()));
    case Value::Type::kNumber:
      return makeNumberConstant(v.number());
    case Value::Type::kDate:
      return makeDateConstant(v.date().julianDay());
    case Value::Type::kLogical:
      return makeLogicalConstant(v.logical());
  }
  return nullptr;
}

// Compiles AND or OR into one flat list: nested lists of the same kind are merged, and the canon
// lists every term followed by a comma, e.g. AND(x,y,z,).
NodePtr ExpressionCompiler::compileLogicalList(const syntax::SyntaxNode& n) {
  std::vector<NodePtr> terms;
  bool constant = true;
  std::string canon = n.kind == SyntaxKind::kAnd ? "AND(" : "OR(";
  NodeKind flat = n.kind == SyntaxKind::kAnd ? NodeKind::kAnd : NodeKind::kOr;
  for (const auto& a : n.args) {
    NodePtr t = compileNode(*a);
    if (t->type != ValueType::kLogical)
      throwTypeMismatch(std::string(n.kind == SyntaxKind::kAnd ? "AND" : "OR") + " needs conditions, not a " +
                            typeName(t->type),
                        a->pos);
    // The list is constant only if every term is.
    constant = constant && t->constant;
    // "(A AND B) AND C" is one list, so key ranges see every term.
    std::vector<NodePtr> inner;
    // Only a term of the same kind is merged; an OR inside an AND stays one term. The terms are
    // copied as shared pointers, so the merged nodes share them with the inner node.
    if (t->kind == flat && flat == NodeKind::kAnd) inner = as<AndNode>(t).terms;
    if (t->kind == flat && flat == NodeKind::kOr) inner = as<OrNode>(t).terms;
    if (inner.empty()) inner.push_back(std::move(t));
    for (NodePtr& term : inner) {
      canon += term->canon + ",";
      terms.push_back(std::move(term));
    }
  }
  canon += ")";
  if (n.kind == SyntaxKind::kAnd) return fold(node<AndNode>(std::move(canon), constant, std::move(terms)));
  return fold(node<OrNode>(std::move(canon), constant, std::move(terms)));
}

// Chooses the node from the operand types: text + text is concatenation, number op number is
// arithmetic, date ± number and number + date move a date, and date - date gives a number of days.
NodePtr ExpressionCompiler::compileArithmetic(const syntax::SyntaxNode& n) {
  NodePtr a = compileNode(*n.args[0]);
  NodePtr b = compileNode(*n.args[1]);
  bool constant = a->constant && b->constant;
  ValueType ta = a->type, tb = b->type;
  if (n.op == TokenKind::kPlus && ta == ValueType::kText && tb == ValueType::kText) {
    // One flat list of parts, so "A+B+C" keys have three parts.
    std::vector<NodePtr> parts;
    // An operand that is already a Concat gives up its parts, so A+B+C becomes one Concat with
    // three parts that share the inner nodes.
    for (NodePtr* side : {&a, &b}) {
      if ((*side)->kind == NodeKind::kConcat) {
        for (const auto& p : as<Concat>(*side).parts) parts.push_back(p);
      } else {
        parts.push_back(*side);
      }
    }
    std::string canon = "(";
    for (const auto& p : parts) canon += p->canon + "+";
    // The last '+' becomes the closing bracket; there are always at least two parts, e.g.
    // (F0+F1+'x').
    canon.back() = ')';
    // Each Concat gets a new scratch slot so that its buffer does not overlap any other.
    return fold(node<Concat>(std::move(canon), constant, std::move(parts), newSlot()));
  }
  std::string canon = "(" + a->canon + syntax::describe(syntax::Token{n.op}) + b->canon + ")";
  if (ta == ValueType::kNumber && tb == ValueType::kNumber)
    return fold(node<Arithmetic>(std::move(canon), constant, n.op, std::move(a), std::move(b)));
  if (ta == ValueType::kDate && tb == ValueType::kNumber &&
      (n.op == TokenKind::kPlus || n.op == TokenKind::kMinus))
    return fold(node<DateAdd>(std::move(canon), constant, std::move(a), std::move(b),
                              n.op == TokenKind::kPlus ? 1 : -1));
  // The operands are swapped so that DateAdd always holds the date first; number - date has no
  // case and is refused below.
  if (ta == ValueType::kNumber && tb == ValueType::kDate && n.op == TokenKind::kPlus)
    return fold(node<DateAdd>(std::move(canon), constant, std::move(b), std::move(a), 1));
  if (ta == ValueType::kDate && tb == ValueType::kDate && n.op == TokenKind::kMinus)
    return fold(node<DateDifference>(std::move(canon), constant, std::move(a), std::move(b)));
  throwTypeMismatch(std::string("cannot apply ") + syntax::describe(syntax::Token{n.op}) + " to " +
                        typeName(ta) + " and " + typeName(tb),
                    n.pos);
}

NodePtr ExpressionCompiler::compileNullTest(const syntax::SyntaxNode& operand, bool negated) {
  // NULL IS NULL folds straight to true and NULL IS NOT NULL to false.
  if (isNullOperand(operand)) return makeLogicalConstant(!negated);
  NodePtr o = compileNode(operand);
  bool constant = o->constant;
  std::string canon = (negated ? "NOTNULL(" : "NULL(") + o->canon + ")";
  return fold(node<NullTest>(std::move(canon), constant, std::move(o), negated));
}

NodePtr ExpressionCompiler::compileCompare(const syntax::SyntaxNode& n) {
  CompareOp op = compareOp(n.op);
  const syntax::SyntaxNode& ls = *n.args[0];
  const syntax::SyntaxNode& rs = *n.args[1];
  bool nullLeft = isNullOperand(ls), nullRight = isNullOperand(rs);
  // Two NULLs count as equal, so =, <= and >= are true and <>, < and > are false.
  if (nullLeft && nullRight)
    return makeLogicalConstant(op == CompareOp::kEq || op == CompareOp::kLe || op == CompareOp::kGe);

  NodePtr a, b;
  if (nullLeft || nullRight) {
    // NULL means the empty value of the other side: '' for text, the empty
    // date for dates; numbers and logicals can only be tested for it.
    const syntax::SyntaxNode& other = nullLeft ? rs : ls;
    NodePtr o = compileNode(other);
    if (o->type == ValueType::kText) {
      a = o;
      b = makeTextConstant("");
    } else if (o->type == ValueType::kDate) {
      a = o;
      b = makeDateConstant(0);
    } else if (op == CompareOp::kEq || op == CompareOp::kNe) {
      // For numbers and logicals, = NULL becomes IS NULL and <> NULL becomes IS NOT NULL; other
      // operators are refused.
      return compileNullTest(other, op == CompareOp::kNe);
    } else {
      throwTypeMismatch(std::string("a ") + typeName(o->type) + " can only be tested = or <> NULL", n.pos);
    }
    // The compiled side was put in a, so a NULL on the left needs the mirrored operator: NULL < F0
    // becomes F0 > ''.
    if (nullLeft) op = mirrored(op);
  } else {
    a = compileNode(ls);
    b = compileNode(rs);
  }

  // A date against a text constant: the text is a date written m/d/yyyy
  // ('' = the empty date), whatever the locale.
  for (int side = 0; side < 2; ++side) {
    NodePtr& d = side ? b : a;
    NodePtr& t = side ? a : b;
    if (d->type == ValueType::kDate && t->type == ValueType::kText) {
      // Only a constant text can be turned into a date at compile time.
      if (!t->constant)
        throwTypeMismatch("a date can only be compared with a date or a date written 'm/d/yyyy'", n.pos);
      // The text is evaluated with a null record, which is valid because it is constant, then
      // converted back to UTF-8 for parsing and for the message.
      Scratch scratch(m_slots);
      std::string text = cp1252ToUtf8(as<TextNode>(t).eval(nullptr, scratch));
      std::optional<Date> date = Date::fromMdy(text);
      if (!date) throwTypeMismatch("'" + text + "' is not a date (m/d/yyyy)", n.pos);
      t = makeDateConstant(date->julianDay());
    }
  }
  // After the NULL and date rewrites both sides must have one type.
  if (a->type != b->type)
    throwTypeMismatch(std::string("cannot compare ") + typeName(a->type) + " with " + typeName(b->type),
                      n.pos);

  // Keep a constant on the right, so the fast paths and the index analysis
  // see one shape.
  if (a->constant && !b->constant) {
    // For example 5 < F1 becomes F1 > 5.
    std::swap(a, b);
    op = mirrored(op);
  }
  bool constant = a->constant && b->constant;
  std::string canon = "(" + a->canon + opCanon(op) + b->canon + ")";
  switch (a->type) {
    case ValueType::kText:
      // A text field against a text constant takes the fast node; it is not folded, since a field
      // is never constant.
      if (a->kind == NodeKind::kField && b->kind == NodeKind::kConstant)
        return node<CompareTextFieldConstant>(std::move(canon), false, op, std::move(a), std::move(b));
      return fold(node<CompareTexts>(std::move(canon), constant, op, std::move(a), std::move(b)));
    case ValueType::kNumber:
      return fold(node<CompareNumbers>(std::move(canon), constant, op, std::move(a), std::move(b)));
    case ValueType::kDate:
      return fold(node<CompareDates>(std::move(canon), constant, op, std::move(a), std::move(b)));
    case ValueType::kLogical:
      return fold(node<CompareLogicals>(std::move(canon), constant, op, std::move(a), std::move(b)));
  }
  // Reached only for a type outside the enumerators.
  return nullptr;
}

NodePtr ExpressionCompiler::compileLike(const syntax::SyntaxNode& n) {
  NodePtr value = compileNode(*n.args[0]);
  NodePtr pattern = compileNode(*n.args[1]);
  if (value->type != ValueType::kText || pattern->type != ValueType::kText)
    throwTypeMismatch("LIKE needs text on both sides", n.pos);
  auto like = std::make_shared<LikeEval>();
  // n.value carries the NOT of NOT LIKE.
  like->negated = n.value;
  like->constant = value->constant && pattern->constant;
  like->canon = "LIKE(" + value->canon + "," + pattern->canon + (n.value ? ",NOT)" : ")");
  // UPPER(x) LIKE p matches x's own bytes through the upper-case table.
  if (value->kind == NodeKind::kUpper) {
    like->upper = true;
    // Shares ownership of the UPPER node while pointing at its first child, so the child stays
    // alive; an UPPER node with no children is kept as the operand.
    like->operand = value->children().empty() ? value : NodePtr(value, value->children()[0]);
  } else {
    like->operand = value;
  }
  // A constant pattern is compiled once here; any other pattern is kept as a node and compiled on
  // each evaluation.
  if (pattern->constant) {
    Scratch scratch(m_slots);
    like->pattern = compileLikePattern(as<TextNode>(pattern).eval(nullptr, scratch));
  } else {
    like->patternNode = pattern;
  }
  // classify must come after upper, pattern and patternNode are set; fold then turns an
  // all-constant LIKE into a logical constant.
  like->classify();
  return fold(like);
}

}  // namespace vantrel::engine
