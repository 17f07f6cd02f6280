#include "documents/formula.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/codepage.h"
#include "engine/money.h"
#include "engine/text.h"

namespace vantrel::documents {

using engine::Value;

// ---------------------------------------------------------------- values

namespace {

using engine::trimmed;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

const std::string& textOf(const Value& v) { return v.type() == Value::Type::kText ? v.text() : emptyText(); }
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

// -1, 0, 1. Text ignores trailing blanks, so a field read without its
// padding equals the same key written with it.
int compareValues(const Value& a, const Value& b, FormulaType type) {
  switch (type) {
    case FormulaType::kText: {
      std::string x = rtrim(textOf(a)), y = rtrim(textOf(b));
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

QString q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string u(const QString& s) { return s.toStdString(); }

}  // namespace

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

// ---------------------------------------------------------------- formats

std::string formatNumber(double value, int decimals, bool thousands) {
  std::string digits = engine::moneyText(value, std::clamp(decimals, 0, 10));
  bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point);
  if (thousands) {
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(size_t(i), ",");
  }
  return (negative ? "-" : "") + whole + fraction;
}

std::string formatNumber(double value, std::string_view pattern) {
  size_t start = pattern.find_first_of("#0");
  if (start == std::string_view::npos) return std::string(pattern);
  size_t end = pattern.find_first_not_of("#0,.", start);
  if (end == std::string_view::npos) end = pattern.size();
  std::string_view prefix = pattern.substr(0, start);
  std::string_view number = pattern.substr(start, end - start);
  std::string_view suffix = pattern.substr(end);
  if (suffix.find('%') != std::string_view::npos) value *= 100;
  size_t point = number.find('.');
  std::string_view whole = number.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  int fixed = int(std::count(fraction.begin(), fraction.end(), '0'));
  int optional = int(std::count(fraction.begin(), fraction.end(), '#'));
  bool thousands = whole.find(',') != std::string_view::npos;
  int minWhole = int(std::count(whole.begin(), whole.end(), '0'));
  std::string text = formatNumber(value, fixed + optional, thousands);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  if (optional > 0) {
    size_t dot = text.find('.');
    size_t keep = dot + 1 + size_t(fixed);
    while (text.size() > keep && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  size_t wholeDigits =
      std::count_if(text.begin(), std::find(text.begin(), text.end(), '.'), [](char c) { return c != ','; });
  if (minWhole == 0 && text.rfind("0", 0) == 0 && wholeDigits == 1 && text.size() > 1) {
    text.erase(0, 1);  // "#.00" shows .50
  }
  for (size_t n = wholeDigits; n < size_t(minWhole); ++n) text.insert(0, "0");
  return (negative ? "-" : "") + std::string(prefix) + text + std::string(suffix);
}

std::string formatDate(Date date, std::string_view pattern) {
  if (date.isEmpty()) return "";
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == 'y') {
      out += run >= 3 ? std::to_string(date.year()) : two(date.year() % 100);
    } else if (c == 'M') {
      if (run >= 4)
        out += kMonths[date.month() - 1];
      else if (run == 3)
        out += std::string(kMonths[date.month() - 1]).substr(0, 3);
      else if (run == 2)
        out += two(date.month());
      else
        out += std::to_string(date.month());
    } else if (c == 'd') {
      if (run >= 4)
        out += kDays[date.dayOfWeek()];
      else if (run == 3)
        out += std::string(kDays[date.dayOfWeek()]).substr(0, 3);
      else if (run == 2)
        out += two(date.day());
      else
        out += std::to_string(date.day());
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

std::string valueText(const Value& value) {
  switch (value.type()) {
    case Value::Type::kNull:
      return "";
    case Value::Type::kText:
      return value.text();
    case Value::Type::kNumber:
      return formatNumber(value.number(), 2);
    case Value::Type::kDate:
      return value.date().toMdy();
    case Value::Type::kLogical:
      return value.logical() ? "True" : "False";
  }
  return "";
}

// ---------------------------------------------------------------- tree

struct FormulaNode {
  FormulaType type = FormulaType::kText;
  size_t pos = 0;
  std::vector<std::shared_ptr<const FormulaNode>> args;

  virtual ~FormulaNode() = default;
  virtual Value eval(FormulaContext& context) const = 0;
  virtual std::optional<SpecialField> special() const { return std::nullopt; }
  virtual std::optional<int> slot() const { return std::nullopt; }

  bool uses(SpecialField field) const {
    if (special() == field) return true;
    return std::any_of(args.begin(), args.end(), [&](const auto& a) { return a->uses(field); });
  }
  Value arg(size_t i, FormulaContext& context) const { return args[i]->eval(context); }
};

using NodePtr = std::shared_ptr<const FormulaNode>;

namespace {

struct Literal : FormulaNode {
  Value value;
  Value eval(FormulaContext&) const override { return value; }
};

struct FieldNode : FormulaNode {
  int fieldSlot = 0;
  Value eval(FormulaContext& context) const override {
    Value v = context.field(fieldSlot);
    return v.isNull() ? defaultOf(type) : v;
  }
  std::optional<int> slot() const override { return fieldSlot; }
};

struct FormulaRefNode : FormulaNode {
  int index = 0;
  Value eval(FormulaContext& context) const override {
    Value v = context.formula(index);
    return v.isNull() ? defaultOf(type) : v;
  }
};

struct RunningNode : FormulaNode {
  int index = 0;
  Value eval(FormulaContext& context) const override {
    Value v = context.runningTotal(index);
    return v.isNull() ? defaultOf(type) : v;
  }
};

struct SpecialNode : FormulaNode {
  SpecialField field = SpecialField::kPageNumber;
  Value eval(FormulaContext& context) const override {
    Value v = context.special(field);
    return v.isNull() ? defaultOf(type) : v;
  }
  std::optional<SpecialField> special() const override { return field; }
};

struct AggregateNode : FormulaNode {
  int index = 0;
  int level = -1;
  Value eval(FormulaContext& context) const override {
    Value v = context.aggregate(index, level);
    return v.isNull() ? defaultOf(type) : v;
  }
};

// Operators and functions share one node with a callback, so adding a
// function is one table row.
struct CallNode : FormulaNode {
  std::function<Value(const CallNode&, FormulaContext&)> body;
  Value eval(FormulaContext& context) const override { return body(*this, context); }
};

}  // namespace

struct FormulaBuilder {
  static std::shared_ptr<const Formula> make(NodePtr root, std::string text) {
    auto f = std::make_shared<Formula>();
    f->m_type = root->type;
    f->m_root = std::move(root);
    f->m_text = std::move(text);
    return f;
  }
};

// ---------------------------------------------------------------- lexer

namespace {

enum class Tok {
  kEnd,
  kString,
  kNumber,
  kField,
  kFormulaRef,
  kRunningRef,
  kName,
  kLParen,
  kRParen,
  kLBracket,
  kRBracket,
  kComma,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kAmp,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
};

struct Token {
  Tok kind = Tok::kEnd;
  size_t pos = 0;
  std::string text;   // string content, number text, name, or field name
  std::string table;  // {Table.FIELD}
  double number = 0;

  bool is(std::string_view word) const {
    if (kind != Tok::kName || text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) !=
          std::tolower(static_cast<unsigned char>(word[i])))
        return false;
    return true;
  }
};

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  size_t i = 0;
  auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (true) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    Token t;
    t.pos = i;
    if (i >= text.size()) {
      out.push_back(t);
      return out;
    }
    char c = text[i];
    if (c == '"' || c == '\'') {
      ++i;
      while (true) {
        if (i >= text.size()) throw FormulaError("the text starting here has no closing quote", t.pos);
        if (text[i] == c) {
          if (i + 1 < text.size() && text[i + 1] == c) {
            t.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += text[i++];
      }
      t.kind = Tok::kString;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      size_t start = i;
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
      t.text = std::string(text.substr(start, i - start));
      char* end = nullptr;
      t.number = std::strtod(t.text.c_str(), &end);
      if (end != t.text.c_str() + t.text.size())
        throw FormulaError("'" + t.text + "' is not a number", start);
      t.kind = Tok::kNumber;
    } else if (c == '{') {
      size_t close = text.find('}', i);
      if (close == std::string_view::npos)
        throw FormulaError("the field name starting here has no closing }", i);
      std::string inner = trimmed(text.substr(i + 1, close - i - 1), " \t");
      if (!inner.empty() && (inner[0] == '@' || inner[0] == '#')) {
        t.kind = inner[0] == '@' ? Tok::kFormulaRef : Tok::kRunningRef;
        t.text = trimmed(std::string_view(inner).substr(1), " \t");
        if (t.text.empty()) throw FormulaError("a formula name is missing inside {}", i);
      } else {
        size_t dot = inner.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == inner.size())
          throw FormulaError("a field is written {Table.FIELD}, not {" + inner + "}", i);
        t.kind = Tok::kField;
        t.table = trimmed(std::string_view(inner).substr(0, dot), " \t");
        t.text = trimmed(std::string_view(inner).substr(dot + 1), " \t");
      }
      i = close + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i;
      while (i < text.size() && isNameChar(text[i])) ++i;
      t.kind = Tok::kName;
      t.text = std::string(text.substr(start, i - start));
    } else {
      ++i;
      char next = i < text.size() ? text[i] : '\0';
      switch (c) {
        case '(':
          t.kind = Tok::kLParen;
          break;
        case ')':
          t.kind = Tok::kRParen;
          break;
        case '[':
          t.kind = Tok::kLBracket;
          break;
        case ']':
          t.kind = Tok::kRBracket;
          break;
        case ',':
          t.kind = Tok::kComma;
          break;
        case '+':
          t.kind = Tok::kPlus;
          break;
        case '-':
          t.kind = Tok::kMinus;
          break;
        case '*':
          t.kind = Tok::kStar;
          break;
        case '/':
          t.kind = Tok::kSlash;
          break;
        case '&':
          t.kind = Tok::kAmp;
          break;
        case '=':
          t.kind = Tok::kEq;
          break;
        case '<':
          if (next == '>')
            t.kind = Tok::kNe, ++i;
          else if (next == '=')
            t.kind = Tok::kLe, ++i;
          else
            t.kind = Tok::kLt;
          break;
        case '>':
          if (next == '=')
            t.kind = Tok::kGe, ++i;
          else
            t.kind = Tok::kGt;
          break;
        default:
          throw FormulaError(std::string("the character '") + c + "' has no meaning here", t.pos);
      }
    }
    out.push_back(std::move(t));
  }
}

// ---------------------------------------------------------------- parser

class Parser {
 public:
  Parser(std::string_view text, FormulaScope& scope)
      : m_text(text), m_tokens(tokenize(text)), m_scope(scope) {}

  NodePtr parseAll() {
    if (peek().kind == Tok::kEnd) throw FormulaError("the formula is empty", 0);
    NodePtr root = parseExpression();
    if (peek().kind != Tok::kEnd) throw FormulaError("unexpected '" + spelling(peek()) + "'", peek().pos);
    return root;
  }

 private:
  const Token& peek() const { return m_tokens[m_at]; }
  const Token& take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
  bool takeIf(Tok kind) {
    if (peek().kind != kind) return false;
    take();
    return true;
  }
  bool takeWord(std::string_view word) {
    if (!peek().is(word)) return false;
    take();
    return true;
  }
  // The token as written, for messages.
  std::string spelling(const Token& t) const {
    if (t.kind == Tok::kEnd) return "end of formula";
    size_t index = size_t(&t - m_tokens.data());
    size_t end = index + 1 < m_tokens.size() ? m_tokens[index + 1].pos : m_text.size();
    return trimmed(m_text.substr(t.pos, end - t.pos), " \t");
  }
  void expect(Tok kind, const char* what) {
    if (!takeIf(kind))
      throw FormulaError(std::string("expected ") + what + " but found '" + spelling(peek()) + "'",
                         peek().pos);
  }

  static void need(const NodePtr& n, FormulaType type, const char* where) {
    if (n->type != type)
      throw FormulaError(
          std::string(where) + " needs a " + formulaTypeName(type) + ", not a " + formulaTypeName(n->type),
          n->pos);
  }

  template <class Body>
  static NodePtr call(FormulaType type, size_t pos, std::vector<NodePtr> args, Body body) {
    auto n = std::make_shared<CallNode>();
    n->type = type;
    n->pos = pos;
    n->args = std::move(args);
    n->body = body;
    return n;
  }

  NodePtr parseExpression() { return parseOr(); }

  NodePtr parseOr() {
    NodePtr left = parseAnd();
    while (peek().is("or")) {
      size_t pos = take().pos;
      NodePtr right = parseAnd();
      need(left, FormulaType::kBoolean, "or");
      need(right, FormulaType::kBoolean, "or");
      left = call(FormulaType::kBoolean, pos, {left, right}, [](const CallNode& n, FormulaContext& c) {
        return Value(boolOf(n.arg(0, c)) || boolOf(n.arg(1, c)));
      });
    }
    return left;
  }

  NodePtr parseAnd() {
    NodePtr left = parseNot();
    while (peek().is("and")) {
      size_t pos = take().pos;
      NodePtr right = parseNot();
      need(left, FormulaType::kBoolean, "and");
      need(right, FormulaType::kBoolean, "and");
      left = call(FormulaType::kBoolean, pos, {left, right}, [](const CallNode& n, FormulaContext& c) {
        return Value(boolOf(n.arg(0, c)) && boolOf(n.arg(1, c)));
      });
    }
    return left;
  }

  NodePtr parseNot() {
    if (peek().is("not")) {
      size_t pos = take().pos;
      NodePtr operand = parseNot();
      need(operand, FormulaType::kBoolean, "not");
      return call(FormulaType::kBoolean, pos, {operand},
                  [](const CallNode& n, FormulaContext& c) { return Value(!boolOf(n.arg(0, c))); });
    }
    return parseComparison();
  }

  void sameType(const NodePtr& a, const NodePtr& b, size_t pos, const std::string& op) {
    if (a->type != b->type)
      throw FormulaError(
          "'" + op + "' cannot compare a " + formulaTypeName(a->type) + " with a " + formulaTypeName(b->type),
          pos);
  }

  NodePtr parseComparison() {
    NodePtr left = parseAdditive();
    const Token& t = peek();
    Tok k = t.kind;
    if (k == Tok::kEq || k == Tok::kNe || k == Tok::kLt || k == Tok::kLe || k == Tok::kGt || k == Tok::kGe) {
      size_t pos = t.pos;
      std::string op = spelling(t);
      take();
      NodePtr right = parseAdditive();
      sameType(left, right, pos, op);
      FormulaType type = left->type;
      return call(FormulaType::kBoolean, pos, {left, right}, [k, type](const CallNode& n, FormulaContext& c) {
        int r = compareValues(n.arg(0, c), n.arg(1, c), type);
        switch (k) {
          case Tok::kEq:
            return Value(r == 0);
          case Tok::kNe:
            return Value(r != 0);
          case Tok::kLt:
            return Value(r < 0);
          case Tok::kLe:
            return Value(r <= 0);
          case Tok::kGt:
            return Value(r > 0);
          default:
            return Value(r >= 0);
        }
      });
    }
    if (t.is("in")) {
      size_t pos = take().pos;
      if (takeIf(Tok::kLBracket)) return parseInList(left, pos);
      NodePtr low = parseAdditive();
      if (takeWord("to")) {
        NodePtr high = parseAdditive();
        sameType(left, low, pos, "in");
        sameType(left, high, pos, "in ... to");
        FormulaType type = left->type;
        return call(FormulaType::kBoolean, pos, {left, low, high},
                    [type](const CallNode& n, FormulaContext& c) {
                      Value v = n.arg(0, c);
                      return Value(compareValues(v, n.arg(1, c), type) >= 0 &&
                                   compareValues(v, n.arg(2, c), type) <= 0);
                    });
      }
      need(left, FormulaType::kText, "'in' a text");
      need(low, FormulaType::kText, "'in' a text");
      return call(FormulaType::kBoolean, pos, {left, low}, [](const CallNode& n, FormulaContext& c) {
        std::string part = rtrim(textOf(n.arg(0, c)));
        return Value(textOf(n.arg(1, c)).find(part) != std::string::npos);
      });
    }
    if (t.is("startswith")) {
      size_t pos = take().pos;
      NodePtr prefix = parseAdditive();
      need(left, FormulaType::kText, "startswith");
      need(prefix, FormulaType::kText, "startswith");
      return call(FormulaType::kBoolean, pos, {left, prefix}, [](const CallNode& n, FormulaContext& c) {
        std::string p = rtrim(textOf(n.arg(1, c)));
        return Value(textOf(n.arg(0, c)).rfind(p, 0) == 0);
      });
    }
    return left;
  }

  NodePtr parseInList(NodePtr left, size_t pos) {
    std::vector<NodePtr> args{left};
    if (peek().kind != Tok::kRBracket) {
      do {
        NodePtr item = parseAdditive();
        sameType(left, item, item->pos, "in [...]");
        args.push_back(item);
      } while (takeIf(Tok::kComma));
    }
    expect(Tok::kRBracket, "]");
    FormulaType type = left->type;
    return call(FormulaType::kBoolean, pos, std::move(args), [type](const CallNode& n, FormulaContext& c) {
      Value v = n.arg(0, c);
      for (size_t i = 1; i < n.args.size(); ++i)
        if (compareValues(v, n.arg(i, c), type) == 0) return Value(true);
      return Value(false);
    });
  }

  NodePtr parseAdditive() {
    NodePtr left = parseMultiplicative();
    while (true) {
      Tok k = peek().kind;
      if (k != Tok::kPlus && k != Tok::kMinus && k != Tok::kAmp) return left;
      size_t pos = take().pos;
      NodePtr right = parseMultiplicative();
      left = binaryArithmetic(k, left, right, pos);
    }
  }

  NodePtr binaryArithmetic(Tok k, NodePtr a, NodePtr b, size_t pos) {
    using T = FormulaType;
    if (k == Tok::kAmp) {
      return call(T::kText, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
        return Value(valueText(n.arg(0, c)) + valueText(n.arg(1, c)));
      });
    }
    if (k == Tok::kPlus) {
      if (a->type == T::kText && b->type == T::kText)
        return call(T::kText, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(textOf(n.arg(0, c)) + textOf(n.arg(1, c)));
        });
      if (a->type == T::kNumber && b->type == T::kNumber)
        return call(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(numberOf(n.arg(0, c)) + numberOf(n.arg(1, c)));
        });
      if ((a->type == T::kDate && b->type == T::kNumber) || (a->type == T::kNumber && b->type == T::kDate)) {
        bool dateFirst = a->type == T::kDate;
        return call(T::kDate, pos, {a, b}, [dateFirst](const CallNode& n, FormulaContext& c) {
          Date d = dateOf(n.arg(dateFirst ? 0 : 1, c));
          double days = numberOf(n.arg(dateFirst ? 1 : 0, c));
          return Value(d.isEmpty() ? d : d.addDays(int64_t(std::llround(days))));
        });
      }
    } else if (k == Tok::kMinus) {
      if (a->type == T::kNumber && b->type == T::kNumber)
        return call(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(numberOf(n.arg(0, c)) - numberOf(n.arg(1, c)));
        });
      if (a->type == T::kDate && b->type == T::kDate)
        return call(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          Date x = dateOf(n.arg(0, c)), y = dateOf(n.arg(1, c));
          if (x.isEmpty() || y.isEmpty()) return Value(0.0);
          return Value(double(x.julianDay() - y.julianDay()));
        });
      if (a->type == T::kDate && b->type == T::kNumber)
        return call(T::kDate, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          Date d = dateOf(n.arg(0, c));
          return Value(d.isEmpty() ? d : d.addDays(-int64_t(std::llround(numberOf(n.arg(1, c))))));
        });
    } else if (a->type == T::kNumber && b->type == T::kNumber) {
      bool multiply = k == Tok::kStar;
      return call(T::kNumber, pos, {a, b}, [multiply](const CallNode& n, FormulaContext& c) {
        double x = numberOf(n.arg(0, c)), y = numberOf(n.arg(1, c));
        if (multiply) return Value(x * y);
        return Value(y == 0 ? 0.0 : x / y);  // a zero divisor gives 0 rather than stopping the report
      });
    }
    const char* op = k == Tok::kPlus ? "+" : k == Tok::kMinus ? "-" : k == Tok::kStar ? "*" : "/";
    throw FormulaError(std::string("'") + op + "' does not work on a " + formulaTypeName(a->type) +
                           " and a " + formulaTypeName(b->type),
                       pos);
  }

  NodePtr parseMultiplicative() {
    NodePtr left = parseUnary();
    while (peek().kind == Tok::kStar || peek().kind == Tok::kSlash) {
      Tok k = peek().kind;
      size_t pos = take().pos;
      NodePtr right = parseUnary();
      left = binaryArithmetic(k, left, right, pos);
    }
    return left;
  }

  NodePtr parseUnary() {
    if (peek().kind == Tok::kMinus || peek().kind == Tok::kPlus) {
      bool minus = peek().kind == Tok::kMinus;
      size_t pos = take().pos;
      NodePtr operand = parseUnary();
      need(operand, FormulaType::kNumber, minus ? "'-'" : "'+'");
      if (!minus) return operand;
      return call(FormulaType::kNumber, pos, {operand},
                  [](const CallNode& n, FormulaContext& c) { return Value(-numberOf(n.arg(0, c))); });
    }
    return parsePrimary();
  }

  NodePtr literal(Value v, FormulaType type, size_t pos) {
    auto n = std::make_shared<Literal>();
    n->value = std::move(v);
    n->type = type;
    n->pos = pos;
    return n;
  }

  NodePtr parsePrimary() {
    const Token& t = peek();
    size_t pos = t.pos;
    switch (t.kind) {
      case Tok::kString: {
        std::string s = t.text;
        take();
        return literal(Value(std::move(s)), FormulaType::kText, pos);
      }
      case Tok::kNumber: {
        double d = t.number;
        take();
        return literal(Value(d), FormulaType::kNumber, pos);
      }
      case Tok::kField: {
        Token f = take();
        auto ref = m_scope.field(f.table, f.text);
        if (!ref) throw FormulaError("the report has no field {" + f.table + "." + f.text + "}", pos);
        auto n = std::make_shared<FieldNode>();
        n->fieldSlot = ref->slot;
        n->type = ref->type;
        n->pos = pos;
        return n;
      }
      case Tok::kFormulaRef: {
        Token f = take();
        auto ref = m_scope.formula(f.text);
        if (!ref) throw FormulaError("the report has no formula {@" + f.text + "}", pos);
        auto n = std::make_shared<FormulaRefNode>();
        n->index = ref->index;
        n->type = ref->type;
        n->pos = pos;
        return n;
      }
      case Tok::kRunningRef: {
        Token f = take();
        auto ref = m_scope.runningTotal(f.text);
        if (!ref) throw FormulaError("the report has no running total {#" + f.text + "}", pos);
        auto n = std::make_shared<RunningNode>();
        n->index = ref->index;
        n->type = ref->type;
        n->pos = pos;
        return n;
      }
      case Tok::kLParen: {
        take();
        NodePtr inner = parseExpression();
        expect(Tok::kRParen, ")");
        return inner;
      }
      case Tok::kName:
        break;
      default:
        throw FormulaError("unexpected '" + spelling(t) + "'", pos);
    }
    if (t.is("true") || t.is("false")) {
      bool v = t.is("true");
      take();
      return literal(Value(v), FormulaType::kBoolean, pos);
    }
    if (t.is("if")) return parseIf();
    std::string name = take().text;
    if (peek().kind == Tok::kLParen) {
      take();
      return parseCall(name, pos);
    }
    return parseSpecial(name, pos);
  }

  NodePtr parseIf() {
    size_t pos = take().pos;
    NodePtr condition = parseExpression();
    need(condition, FormulaType::kBoolean, "if");
    if (!takeWord("then"))
      throw FormulaError("expected 'then' but found '" + spelling(peek()) + "'", peek().pos);
    NodePtr yes = parseExpression();
    NodePtr no;
    if (takeWord("else")) {
      no = parseExpression();
      if (no->type != yes->type)
        throw FormulaError(std::string("'then' gives a ") + formulaTypeName(yes->type) + " but 'else' a " +
                               formulaTypeName(no->type),
                           no->pos);
    } else {
      no = literal(defaultOf(yes->type), yes->type, pos);
    }
    return call(yes->type, pos, {condition, yes, no}, [](const CallNode& n, FormulaContext& c) {
      return boolOf(n.arg(0, c)) ? n.arg(1, c) : n.arg(2, c);
    });
  }

  NodePtr parseSpecial(const std::string& name, size_t pos) {
    struct Row {
      const char* name;
      SpecialField field;
      FormulaType type;
    };
    static const Row kRows[] = {
        {"PageNumber", SpecialField::kPageNumber, FormulaType::kNumber},
        {"TotalPageCount", SpecialField::kTotalPageCount, FormulaType::kNumber},
        {"PrintDate", SpecialField::kPrintDate, FormulaType::kDate},
        {"CurrentDate", SpecialField::kPrintDate, FormulaType::kDate},
        {"PrintTime", SpecialField::kPrintTime, FormulaType::kText},
        {"RecordNumber", SpecialField::kRecordNumber, FormulaType::kNumber},
        {"GroupNumber", SpecialField::kGroupNumber, FormulaType::kNumber},
    };
    Token probe;
    probe.kind = Tok::kName;
    probe.text = name;
    for (const Row& r : kRows) {
      if (!probe.is(r.name)) continue;
      auto n = std::make_shared<SpecialNode>();
      n->field = r.field;
      n->type = r.type;
      n->pos = pos;
      return n;
    }
    throw FormulaError("unknown name '" + name + "'", pos);
  }

  std::vector<NodePtr> parseArguments() {
    std::vector<NodePtr> args;
    if (takeIf(Tok::kRParen)) return args;
    do {
      args.push_back(parseExpression());
    } while (takeIf(Tok::kComma));
    expect(Tok::kRParen, "',' or ')'");
    return args;
  }

  static void arity(const std::string& name, const std::vector<NodePtr>& args, size_t low, size_t high,
                    size_t pos) {
    if (args.size() < low || args.size() > high) {
      std::string count =
          low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high);
      throw FormulaError(name + " takes " + count + " argument" + (high == 1 ? "" : "s") + ", not " +
                             std::to_string(args.size()),
                         pos);
    }
  }

  NodePtr parseCall(const std::string& written, size_t pos) {
    Token probe;
    probe.kind = Tok::kName;
    probe.text = written;
    auto is = [&](const char* n) { return probe.is(n); };
    using T = FormulaType;
    if (is("Sum") || is("Count") || is("Average") || is("Maximum") || is("Minimum"))
      return parseAggregate(probe, pos);
    std::vector<NodePtr> a = parseArguments();
    if (is("Date")) {
      arity("Date", a, 3, 3, pos);
      for (auto& x : a) need(x, T::kNumber, "Date");
      return call(T::kDate, pos, a, [](const CallNode& n, FormulaContext& c) {
        auto d = Date::tryFromYmd(int(numberOf(n.arg(0, c))), int(numberOf(n.arg(1, c))),
                                  int(numberOf(n.arg(2, c))));
        return Value(d.value_or(Date()));
      });
    }
    if (is("Chr")) {
      arity("Chr", a, 1, 1, pos);
      need(a[0], T::kNumber, "Chr");
      return call(T::kText, pos, a, [](const CallNode& n, FormulaContext& c) {
        int code = int(numberOf(n.arg(0, c)));
        if (code <= 0 || code > 255) return Value(std::string());
        return Value(engine::cp1252ToUtf8(std::string(1, char(code))));
      });
    }
    if (is("IsNull")) {
      arity("IsNull", a, 1, 1, pos);
      auto slot = a[0]->slot();
      if (!slot) throw FormulaError("IsNull takes a field such as {Table.FIELD}", a[0]->pos);
      int s = *slot;
      return call(T::kBoolean, pos, a,
                  [s](const CallNode&, FormulaContext& c) { return Value(c.field(s).isNull()); });
    }
    if (is("Left") || is("Right")) {
      bool left = is("Left");
      arity(written, a, 2, 2, pos);
      need(a[0], T::kText, left ? "Left" : "Right");
      need(a[1], T::kNumber, left ? "Left" : "Right");
      return call(T::kText, pos, a, [left](const CallNode& n, FormulaContext& c) {
        QString s = q(textOf(n.arg(0, c)));
        qsizetype count = std::max<qsizetype>(0, qsizetype(numberOf(n.arg(1, c))));
        return Value(u(left ? s.left(count) : s.right(count)));
      });
    }
    if (is("Mid")) {
      arity("Mid", a, 2, 3, pos);
      need(a[0], T::kText, "Mid");
      need(a[1], T::kNumber, "Mid");
      if (a.size() == 3) need(a[2], T::kNumber, "Mid");
      return call(T::kText, pos, a, [](const CallNode& n, FormulaContext& c) {
        QString s = q(textOf(n.arg(0, c)));
        qsizetype start = std::max<qsizetype>(1, qsizetype(numberOf(n.arg(1, c)))) - 1;
        qsizetype count = n.args.size() == 3 ? std::max<qsizetype>(0, qsizetype(numberOf(n.arg(2, c)))) : -1;
        return Value(u(s.mid(start, count)));
      });
    }
    if (is("Trim") || is("UpperCase") || is("LowerCase")) {
      arity(written, a, 1, 1, pos);
      need(a[0], T::kText, written.c_str());
      int which = is("Trim") ? 0 : is("UpperCase") ? 1 : 2;
      return call(T::kText, pos, a, [which](const CallNode& n, FormulaContext& c) {
        QString s = q(textOf(n.arg(0, c)));
        return Value(u(which == 0 ? s.trimmed() : which == 1 ? s.toUpper() : s.toLower()));
      });
    }
    if (is("Length")) {
      arity("Length", a, 1, 1, pos);
      need(a[0], T::kText, "Length");
      return call(T::kNumber, pos, a, [](const CallNode& n, FormulaContext& c) {
        return Value(double(q(textOf(n.arg(0, c))).size()));
      });
    }
    if (is("ToText")) return makeToText(a, pos);
    if (is("ToNumber")) {
      arity("ToNumber", a, 1, 1, pos);
      need(a[0], T::kText, "ToNumber");
      return call(T::kNumber, pos, a, [](const CallNode& n, FormulaContext& c) {
        std::string s = textOf(n.arg(0, c));
        s.erase(std::remove(s.begin(), s.end(), ','), s.end());
        return Value(std::strtod(s.c_str(), nullptr));
      });
    }
    if (is("Round")) {
      arity("Round", a, 1, 2, pos);
      for (auto& x : a) need(x, T::kNumber, "Round");
      return call(T::kNumber, pos, a, [](const CallNode& n, FormulaContext& c) {
        double places = n.args.size() == 2 ? numberOf(n.arg(1, c)) : 0;
        int decimals = std::isnan(places) ? 0 : int(std::clamp(places, -400.0, 400.0));
        return Value(engine::roundMoney(numberOf(n.arg(0, c)), decimals));
      });
    }
    if (is("Year") || is("Month") || is("Day")) {
      arity(written, a, 1, 1, pos);
      need(a[0], T::kDate, written.c_str());
      int which = is("Year") ? 0 : is("Month") ? 1 : 2;
      return call(T::kNumber, pos, a, [which](const CallNode& n, FormulaContext& c) {
        Date d = dateOf(n.arg(0, c));
        if (d.isEmpty()) return Value(0.0);
        return Value(double(which == 0 ? d.year() : which == 1 ? d.month() : d.day()));
      });
    }
    throw FormulaError("unknown function '" + written + "'", pos);
  }

  NodePtr makeToText(const std::vector<NodePtr>& a, size_t pos) {
    using T = FormulaType;
    arity("ToText", a, 1, 3, pos);
    T source = a[0]->type;
    if (a.size() >= 2 && a[1]->type != T::kNumber && a[1]->type != T::kText)
      throw FormulaError("the second argument of ToText is a number of decimals or a format text", a[1]->pos);
    if (a.size() >= 2 && a[1]->type == T::kNumber && source != T::kNumber)
      throw FormulaError("a number of decimals only fits ToText of a number", a[1]->pos);
    if (a.size() == 3) need(a[2], T::kText, "the thousands separator of ToText");
    return call(T::kText, pos, a, [source](const CallNode& n, FormulaContext& c) {
      Value v = n.arg(0, c);
      if (n.args.size() == 1) return Value(valueText(v));
      Value how = n.arg(1, c);
      if (source == T::kNumber) {
        if (how.type() == Value::Type::kNumber) {
          std::string sep = n.args.size() == 3 ? textOf(n.arg(2, c)) : ",";
          std::string s = formatNumber(numberOf(v), int(how.number()), true);
          if (sep != ",") {
            std::string out;
            for (char ch : s) ch == ',' ? out += sep : out += ch;
            s = out;
          }
          return Value(s);
        }
        return Value(formatNumber(numberOf(v), textOf(how)));
      }
      if (source == T::kDate) return Value(formatDate(dateOf(v), textOf(how)));
      if (source == T::kBoolean) return Value(valueText(v));
      return Value(textOf(v));
    });
  }

  NodePtr parseAggregate(const Token& name, size_t pos) {
    using T = FormulaType;
    AggregateKind kind = name.is("Sum")       ? AggregateKind::kSum
                         : name.is("Count")   ? AggregateKind::kCount
                         : name.is("Average") ? AggregateKind::kAverage
                         : name.is("Maximum") ? AggregateKind::kMaximum
                                              : AggregateKind::kMinimum;
    if (m_inAggregate) throw FormulaError(name.text + " cannot stand inside another summary", pos);
    m_inAggregate = true;
    size_t argStart = peek().pos;
    std::vector<NodePtr> a = parseArguments();
    m_inAggregate = false;
    arity(name.text, a, 1, 2, pos);
    if ((kind == AggregateKind::kSum || kind == AggregateKind::kAverage) && a[0]->type != T::kNumber)
      need(a[0], T::kNumber, name.text.c_str());
    if (a[0]->type == T::kBoolean && kind != AggregateKind::kCount)
      throw FormulaError(name.text + " does not work on a boolean", a[0]->pos);
    int level = -1;
    if (a.size() == 2) {
      auto slot = a[1]->slot();
      if (!slot) throw FormulaError("the second argument of " + name.text + " is a group field", a[1]->pos);
      level = m_scope.groupLevel(*slot);
      if (level < 1) throw FormulaError("the report has no group on that field", a[1]->pos);
    }
    auto argument = FormulaBuilder::make(a[0], std::string(m_text.substr(argStart, peek().pos - argStart)));
    int index = m_scope.addAggregate(kind, argument);
    if (index < 0) throw FormulaError(name.text + " cannot be used in this formula", pos);
    auto n = std::make_shared<AggregateNode>();
    n->index = index;
    n->level = level;
    n->type = kind == AggregateKind::kCount || kind == AggregateKind::kAverage || kind == AggregateKind::kSum
                  ? T::kNumber
                  : a[0]->type;
    n->pos = pos;
    n->args = {a[0]};
    return n;
  }

  std::string_view m_text;
  std::vector<Token> m_tokens;
  size_t m_at = 0;
  FormulaScope& m_scope;
  bool m_inAggregate = false;
};

}  // namespace

// ---------------------------------------------------------------- Formula

std::shared_ptr<const Formula> Formula::compile(std::string_view text, FormulaScope& scope) {
  Parser parser(text, scope);
  return FormulaBuilder::make(parser.parseAll(), std::string(text));
}

Value Formula::evaluate(FormulaContext& context) const { return m_root->eval(context); }

bool Formula::test(FormulaContext& context) const { return boolOf(m_root->eval(context)); }

std::optional<int> Formula::fieldSlot() const { return m_root->slot(); }

bool Formula::uses(SpecialField field) const { return m_root->uses(field); }

}  // namespace vantrel::documents
