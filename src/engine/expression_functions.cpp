// The functions of the expression language. Text functions that only cut
// (TRIM, SUBSTR, LEFT, RIGHT) return views of their argument; the others
// write into their scratch slot.
#include <algorithm>
#include <string>

#include "engine/codepage.h"
#include "engine/date.h"
#include "engine/error.h"
#include "engine/expression_compiler.h"
#include "engine/money.h"

namespace vantrel::engine {
namespace {

using SyntaxNode = syntax::SyntaxNode;

// UPPER and LOWER map each byte of the operand through a Windows-1252 case mapping into this
// node's own scratch slot. The output is exactly as long as the input, so the width carries over
// unchanged. Only the upper form gets NodeKind::kUpper, which is how key matching recognises an
// UPPER(x) part.
struct CaseMap : TextNode {
  CaseMap(NodePtr a, bool up, size_t s)
      : TextNode(up ? NodeKind::kUpper : NodeKind::kOther), operand(std::move(a)), upper(up), slot(s) {
    width = as<TextNode>(operand).width;
  }
  std::string_view eval(const char* r, Scratch& s) const override {
    std::string_view in = as<TextNode>(operand).eval(r, s);
    std::string& out = s[slot];
    out.resize(in.size());
    // A null map selects the per-byte cp1252Lower function; upper case reads the shared 256-entry
    // table instead.
    const unsigned char* map = upper ? upperTable() : nullptr;
    for (size_t i = 0; i < in.size(); ++i) {
      auto c = static_cast<unsigned char>(in[i]);
      out[i] = static_cast<char>(map ? map[c] : cp1252Lower(c));
    }
    return out;
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  bool upper;
  size_t slot;
};

struct Dtos : TextNode {
  Dtos(NodePtr a, size_t s) : TextNode(NodeKind::kDtos), operand(std::move(a)), slot(s) { width = 8; }
  std::string_view eval(const char* r, Scratch& s) const override {
    int64_t jd = as<DateNode>(operand).eval(r, s);
    // The empty date, Julian day 0, becomes eight blanks instead of being converted. This matches
    // the width of 8 set in the constructor.
    s[slot] = jd ? Date::fromJulianDay(jd).toDtos() : std::string(8, ' ');
    return s[slot];
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  size_t slot;
};

enum class TrimSide { kLeft, kRight, kBoth };

// Returns a view into the operand's bytes with blanks cut, so it needs no scratch slot. The width
// stays the operand's, as an upper bound.
struct Trim : TextNode {
  Trim(NodePtr a, TrimSide t) : operand(std::move(a)), side(t) { width = as<TextNode>(operand).width; }
  std::string_view eval(const char* r, Scratch& s) const override {
    std::string_view v = as<TextNode>(operand).eval(r, s);
    // TRIM and RTRIM both arrive here as kRight; only LTRIM skips this step.
    if (side != TrimSide::kLeft) v = trimRight(v);
    if (side != TrimSide::kRight) {
      size_t i = 0;
      while (i < v.size() && v[i] == ' ') ++i;
      v.remove_prefix(i);
    }
    return v;
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  TrimSide side;
};

// A length or position argument as a count; out-of-range values clamp.
size_t count(double v) {
  // !(v > 0) is also true for NaN, so NaN, zero and negatives all count 0. The fraction is
  // dropped: 3.7 gives 3. Values from 1e15 up clamp to 2^50, which keeps the cast to size_t in
  // range.
  if (!(v > 0)) return 0;
  return v < 1e15 ? static_cast<size_t>(v) : size_t{1} << 50;
}

// SUBSTR(s, start[, length]) with start 1-based; LEFT and RIGHT are the
// same cut from either end.
struct Cut : TextNode {
  enum class From { kStart, kLeft, kRight };
  Cut(From f, NodePtr s, NodePtr a, NodePtr b)
      : from(f), operand(std::move(s)), first(std::move(a)), second(std::move(b)) {}
  std::string_view eval(const char* r, Scratch& s) const override {
    std::string_view v = as<TextNode>(operand).eval(r, s);
    size_t n = count(as<NumberNode>(first).eval(r, s));
    switch (from) {
      case From::kLeft:
        // substr clamps n to the length, so LEFT with an n past the end returns the whole text.
        return v.substr(0, n);
      case From::kRight:
        // RIGHT with n = 3 on "ABCDE" gives "CDE". An n at or past the length gives all of it.
        return n >= v.size() ? v : v.substr(v.size() - n);
      case From::kStart: {
        // Starts 0 and 1 both mean the first byte. SUBSTR("ABCDE", 2, 3) gives start 1 and "BCD".
        // A start past the end gives an empty view.
        size_t start = n ? n - 1 : 0;
        if (start >= v.size()) return {};
        // Without a length, the cut runs to the end of the text.
        return second ? v.substr(start, count(as<NumberNode>(second).eval(r, s))) : v.substr(start);
      }
    }
    return v;
  }
  std::vector<const ExpressionNode*> children() const override {
    std::vector<const ExpressionNode*> out{operand.get(), first.get()};
    if (second) out.push_back(second.get());
    return out;
  }
  From from;
  NodePtr operand, first, second;
};

struct Str : TextNode {
  Str(NodePtr a, int len, int dec, size_t s) : operand(std::move(a)), decimals(dec), slot(s) { width = len; }
  // The number is formatted with `decimals` places and right-aligned in exactly width bytes.
  std::string_view eval(const char* r, Scratch& s) const override {
    const std::string text = moneyText(as<NumberNode>(operand).eval(r, s), decimals);
    std::string& out = s[slot];
    // With width 5, "12.50" fills it exactly, while "123.50" becomes "*****".
    if (text.size() > width)
      out.assign(width, '*');  // does not fit: stars, never a cut number
    else
      out.assign(width - text.size(), ' ').append(text);
    return out;
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  int decimals;
  size_t slot;
};

struct Val : NumberNode {
  explicit Val(NodePtr a) : operand(std::move(a)) {}
  double eval(const char* r, Scratch& s) const override {
    // parseNumberField skips leading blanks and stops at the first byte that is not a digit or the
    // first dot. All-blank text therefore reads as 0.
    return parseNumberField(as<TextNode>(operand).eval(r, s));
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
};

struct Ctod : DateNode {
  explicit Ctod(NodePtr a) : operand(std::move(a)) {}
  int64_t eval(const char* r, Scratch& s) const override {
    std::optional<Date> d = Date::fromMdy(as<TextNode>(operand).eval(r, s));
    // Text that fromMdy does not accept gives 0, the empty date, rather than an error.
    return d ? d->julianDay() : 0;
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
};

struct DatePart : NumberNode {
  enum class Part { kYear, kMonth, kDay };
  DatePart(NodePtr a, Part p) : operand(std::move(a)), part(p) {}
  double eval(const char* r, Scratch& s) const override {
    int64_t jd = as<DateNode>(operand).eval(r, s);
    // The empty date gives 0 for year, month and day, instead of converting Julian day 0.
    if (!jd) return 0;
    Date d = Date::fromJulianDay(jd);
    return part == Part::kYear ? d.year() : part == Part::kMonth ? d.month() : d.day();
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
  Part part;
};

struct Empty : LogicalNode {
  explicit Empty(NodePtr a) : operand(std::move(a)) {}
  // isNull already covers blank text and the empty date. After it, numbers count as empty when
  // zero and logicals when false. Any other type that gets past isNull is not empty.
  bool eval(const char* r, Scratch& s) const override {
    if (operand->isNull(r, s)) return true;
    switch (operand->type) {
      case ValueType::kNumber:
        return as<NumberNode>(operand).eval(r, s) == 0;
      case ValueType::kLogical:
        return !as<LogicalNode>(operand).eval(r, s);
      default:
        return false;
    }
  }
  std::vector<const ExpressionNode*> children() const override { return {operand.get()}; }
  NodePtr operand;
};

// Builds messages such as "SUBSTR takes 2 to 3 arguments" or "UPPER takes 1 argument"; the
// singular is used only when max is 1.
void expectArgs(const SyntaxNode& call, const std::vector<NodePtr>& args, size_t min, size_t max) {
  if (args.size() >= min && args.size() <= max) return;
  std::string wanted = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  throw SyntaxError(call.name + " takes " + wanted + (max == 1 ? " argument" : " arguments"), call.pos);
}

// i is 0-based but is printed 1-based. The error points at call.args[i], so args must line up with
// the call's own argument list.
void expectType(const SyntaxNode& call, const NodePtr& arg, size_t i, ValueType type) {
  if (arg->type != type)
    throwTypeMismatch(call.name + " argument " + std::to_string(i + 1) + " must be a " + typeName(type) +
                          ", not a " + typeName(arg->type),
                      call.args[i]->pos);
}

// The value of a constant number argument, or -1 when it is computed per
// record (or absent).
double constantNumber(const NodePtr& n) {
  // Callers test the result for >= 0, so a negative constant is handled as if it were computed per
  // record.
  if (!n || n->kind != NodeKind::kConstant) return -1;
  // A constant reads no field, so it is evaluated once here, with no record and an empty scratch.
  Scratch none;
  return as<NumberNode>(n).eval(nullptr, none);
}

template <class T, class... A>
std::shared_ptr<T> make(const SyntaxNode& call, const std::vector<NodePtr>& args, A&&... a) {
  // The canon becomes "NAME(arg1,arg2)", with SUBSTRING spelled SUBSTR, so both spellings share
  // one canon and can match the same key part. The node counts as constant only when every
  // argument is constant.
  auto n = std::make_shared<T>(std::forward<A>(a)...);
  n->canon = call.name == "SUBSTRING" ? "SUBSTR(" : call.name + "(";
  n->constant = true;
  for (const auto& arg : args) {
    n->canon += arg->canon + ",";
    n->constant = n->constant && arg->constant;
  }
  // Every branch of buildFunction requires at least one argument before calling make, so the last
  // character here is a comma to replace.
  n->canon.back() = ')';
  return n;
}

}  // namespace

// Dispatches on the function name. Each branch checks the argument count and types before building
// the node. An unknown name throws a SyntaxError at the call's position.
NodePtr buildFunction(ExpressionCompiler& compiler, const SyntaxNode& call, std::vector<NodePtr> args) {
  const std::string& f = call.name;
  auto text = [&](size_t i) { expectType(call, args[i], i, ValueType::kText); };
  auto number = [&](size_t i) { expectType(call, args[i], i, ValueType::kNumber); };
  auto date = [&](size_t i) { expectType(call, args[i], i, ValueType::kDate); };

  if (f == "UPPER" || f == "LOWER") {
    // UPPER or LOWER takes exactly one text argument. The node gets a fresh scratch slot from the
    // compiler, because it writes new bytes rather than returning a view.
    expectArgs(call, args, 1, 1);
    text(0);
    return make<CaseMap>(call, args, args[0], f == "UPPER", compiler.newSlot());
  }
  if (f == "DTOS") {
    expectArgs(call, args, 1, 1);
    date(0);
    return make<Dtos>(call, args, args[0], compiler.newSlot());
  }
  if (f == "TRIM" || f == "RTRIM" || f == "LTRIM" || f == "ALLTRIM") {
    expectArgs(call, args, 1, 1);
    text(0);
    // Plain TRIM means the same as RTRIM here.
    TrimSide side = f == "LTRIM" ? TrimSide::kLeft : f == "ALLTRIM" ? TrimSide::kBoth : TrimSide::kRight;
    return make<Trim>(call, args, args[0], side);
  }
  if (f == "SUBSTR" || f == "SUBSTRING" || f == "LEFT" || f == "RIGHT") {
    bool substr = f == "SUBSTR" || f == "SUBSTRING";
    expectArgs(call, args, 2, substr ? 3 : 2);
    text(0);
    // Every argument after the text must be a number: the start, or the length for LEFT and RIGHT.
    for (size_t i = 1; i < args.size(); ++i) number(i);
    Cut::From from = substr ? Cut::From::kStart : f == "LEFT" ? Cut::From::kLeft : Cut::From::kRight;
    NodePtr third = args.size() > 2 ? args[2] : nullptr;
    auto n = make<Cut>(call, args, from, args[0], args[1], third);
    // The widest result, which sizes a key part built from it.
    n->width = as<TextNode>(args[0]).width;
    // The result length is SUBSTR's third argument, or the second argument of LEFT and RIGHT. It
    // reads as -1 when it is computed per record or absent.
    double length = constantNumber(substr ? third : args[1]);
    if (length >= 0) {
      // LEFT(F, 4) on a 10-byte F gives width 4. A constant length past 10 leaves the width at 10.
      n->width = std::min(n->width, count(length));
    } else if (substr && !third) {
      // SUBSTR(F, 3) without a length skips 2 bytes, so width 10 becomes 8. A computed start gives
      // count(-2) = 0 and leaves the width at 10.
      size_t skipped = count(constantNumber(args[1]) - 1);
      n->width = skipped < n->width ? n->width - skipped : 0;
    }
    return n;
  }
  if (f == "STR") {
    expectArgs(call, args, 1, 3);
    number(0);
    // The defaults are length 10 and decimals 0. The loop overwrites them in argument order.
    int values[2] = {10, 0};
    for (size_t i = 1; i < args.size(); ++i) {
      number(i);
      if (!args[i]->constant)
        throwTypeMismatch("STR length and decimals must be constants", call.args[i]->pos);
      double v = constantNumber(args[i]);
      // Both must be constants from 0 to 250, because the width is fixed at compile time.
      if (v < 0 || v > 250) throwTypeMismatch("STR length and decimals must be 0 to 250", call.args[i]->pos);
      values[i - 1] = static_cast<int>(v);
    }
    // STR(x, 5, 8) keeps 5 decimals: decimals are capped at the length.
    if (values[1] > values[0]) values[1] = values[0];
    return make<Str>(call, args, args[0], values[0], values[1], compiler.newSlot());
  }
  if (f == "VAL") {
    expectArgs(call, args, 1, 1);
    text(0);
    return make<Val>(call, args, args[0]);
  }
  if (f == "CTOD") {
    expectArgs(call, args, 1, 1);
    text(0);
    return make<Ctod>(call, args, args[0]);
  }
  if (f == "YEAR" || f == "MONTH" || f == "DAY") {
    expectArgs(call, args, 1, 1);
    date(0);
    auto part = f == "YEAR"    ? DatePart::Part::kYear
                : f == "MONTH" ? DatePart::Part::kMonth
                               : DatePart::Part::kDay;
    return make<DatePart>(call, args, args[0], part);
  }
  if (f == "EMPTY") {
    expectArgs(call, args, 1, 1);
    // EMPTY accepts an argument of any type, so there is no type check.
    return make<Empty>(call, args, args[0]);
  }
  throw SyntaxError("unknown function " + f, call.pos);
}

}  // namespace vantrel::engine
