// The parser of the formula language: precedence from `or` down to a
// primary, types checked and names bound to the report while it parses,
// so a compiled formula never meets a type it does not expect. Operators
// are built here; functions come from the library table.
#include <cmath>
#include <string>
#include <vector>

#include "documents/formula.h"
#include "documents/formula_functions.h"
#include "documents/formula_lexer.h"
#include "documents/formula_nodes.h"
#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::trimmed;
using namespace formula;

// Turns the token list into a typed node tree by recursive descent. There is one method per
// precedence level, and each calls the next tighter one: or, and, not, one comparison, additive,
// multiplicative, unary, primary. Types are checked as each operator node is built, so every
// callback below may read its operands with the matching textOf, numberOf, dateOf or boolOf. Names
// are resolved through the scope during parsing, and summaries are registered with it, so
// compiling also changes the scope.
class Parser {
 public:
  // The whole text is tokenized up front. m_text is a view, so the text must outlive the parser,
  // which holds because compile keeps both inside one call.
  Parser(std::string_view text, FormulaScope& scope)
      : m_text(text), m_tokens(tokenize(text)), m_scope(scope) {}

  // Anything left after a complete expression is an error at that token. For "1 2" the expression
  // is 1, and the parse stops with "unexpected '2'" at position 2.
  NodePtr parseAll() {
    if (peek().kind == Tok::kEnd) throw FormulaError("the formula is empty", 0);
    NodePtr root = parseExpression();
    if (peek().kind != Tok::kEnd) throw FormulaError("unexpected '" + spelling(peek()) + "'", peek().pos);
    return root;
  }

 private:
  const Token& peek() const { return m_tokens[m_at]; }
  // Never moves past the last token, so taking at the end returns that token again and peek stays
  // in range. This needs tokenize to yield at least one token.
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
    // The token's index comes from its address, so t must be an element of m_tokens. Its text runs
    // to the start of the next token and then loses blanks and tabs. For "{Customer.NAME} = 1",
    // the '=' at 16 and the 1 at 18 give "= ", trimmed to "=".
    size_t index = size_t(&t - m_tokens.data());
    size_t end = index + 1 < m_tokens.size() ? m_tokens[index + 1].pos : m_text.size();
    return trimmed(m_text.substr(t.pos, end - t.pos), " \t");
  }
  // Consumes the expected token or reports, at its position, what stood there instead. "(1 + 2"
  // fails here at 6 with "expected )".
  void expect(Tok kind, const char* what) {
    if (!takeIf(kind))
      throw FormulaError(std::string("expected ") + what + " but found '" + spelling(peek()) + "'",
                         peek().pos);
  }

  NodePtr parseExpression() { return parseOr(); }

  // Each pass folds into left, so "a or b or c" becomes (a or b) or c. Both operands are checked
  // only after the right one is parsed, and a mistyped operand is reported at its own position.
  NodePtr parseOr() {
    NodePtr left = parseAnd();
    while (peek().is("or")) {
      size_t pos = take().pos;
      NodePtr right = parseAnd();
      need(left, FormulaType::kBoolean, "or");
      need(right, FormulaType::kBoolean, "or");
      left = makeCall(FormulaType::kBoolean, pos, {left, right}, [](const CallNode& n, FormulaContext& c) {
        return Value(boolOf(n.arg(0, c)) || boolOf(n.arg(1, c)));
      });
    }
    return left;
  }

  // Same shape as parseOr one level tighter, so "x or y and z" groups as x or (y and z).
  // Evaluation uses C++ && and ||, so the right operand is not evaluated when the left one
  // decides.
  NodePtr parseAnd() {
    NodePtr left = parseNot();
    while (peek().is("and")) {
      size_t pos = take().pos;
      NodePtr right = parseNot();
      need(left, FormulaType::kBoolean, "and");
      need(right, FormulaType::kBoolean, "and");
      left = makeCall(FormulaType::kBoolean, pos, {left, right}, [](const CallNode& n, FormulaContext& c) {
        return Value(boolOf(n.arg(0, c)) && boolOf(n.arg(1, c)));
      });
    }
    return left;
  }

  // not recurses into itself, so "not not x" works. It sits above comparisons, so "not 2 <= 1"
  // parses like "not (2 <= 1)".
  NodePtr parseNot() {
    if (peek().is("not")) {
      size_t pos = take().pos;
      NodePtr operand = parseNot();
      need(operand, FormulaType::kBoolean, "not");
      return makeCall(FormulaType::kBoolean, pos, {operand},
                      [](const CallNode& n, FormulaContext& c) { return Value(!boolOf(n.arg(0, c))); });
    }
    return parseComparison();
  }

  // Types must match exactly, so a number never compares with a date or a text. The error is
  // placed at the operator, not at the operand.
  void sameType(const NodePtr& a, const NodePtr& b, size_t pos, const std::string& op) {
    if (a->type != b->type)
      throw FormulaError(
          "'" + op + "' cannot compare a " + formulaTypeName(a->type) + " with a " + formulaTypeName(b->type),
          pos);
  }

  // Takes at most one comparison, in or startswith per level. After "1 < 2", a second '<' is left
  // over, and with nothing to consume it, parseAll reports it as unexpected.
  NodePtr parseComparison() {
    NodePtr left = parseAdditive();
    const Token& t = peek();
    Tok k = t.kind;
    if (k == Tok::kEq || k == Tok::kNe || k == Tok::kLt || k == Tok::kLe || k == Tok::kGt || k == Tok::kGe) {
      size_t pos = t.pos;
      // The operator's spelling is kept for the error message before the token is consumed.
      std::string op = spelling(t);
      take();
      NodePtr right = parseAdditive();
      sameType(left, right, pos, op);
      // The left type is fixed at compile time and captured with the operator kind. The callback
      // therefore compares by that type's rules, including the text rule that ignores trailing
      // blanks.
      FormulaType type = left->type;
      return makeCall(FormulaType::kBoolean, pos, {left, right},
                      [k, type](const CallNode& n, FormulaContext& c) {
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
    // After 'in', three forms are told apart by what follows. '[' starts a list, an operand
    // followed by 'to' is an inclusive range, and a lone operand is a text to search in.
    if (t.is("in")) {
      size_t pos = take().pos;
      if (takeIf(Tok::kLBracket)) return parseInList(left, pos);
      NodePtr low = parseAdditive();
      if (takeWord("to")) {
        NodePtr high = parseAdditive();
        sameType(left, low, pos, "in");
        sameType(left, high, pos, "in ... to");
        FormulaType type = left->type;
        // Both bounds are inclusive and compared with compareValues. Because padding is ignored,
        // "C0015" lies in the range "C0015    " to "C0015".
        return makeCall(FormulaType::kBoolean, pos, {left, low, high},
                        [type](const CallNode& n, FormulaContext& c) {
                          Value v = n.arg(0, c);
                          return Value(compareValues(v, n.arg(1, c), type) >= 0 &&
                                       compareValues(v, n.arg(2, c), type) <= 0);
                        });
      }
      // The substring form takes only texts. The left side is the part looked for and the right
      // side is the text searched. std::string::find makes the match case-sensitive, so "brien" is
      // not found in "O'BRIEN CATERING SUPPLY".
      need(left, FormulaType::kText, "'in' a text");
      need(low, FormulaType::kText, "'in' a text");
      return makeCall(FormulaType::kBoolean, pos, {left, low}, [](const CallNode& n, FormulaContext& c) {
        // Only the part looked for loses its trailing blanks. An empty or all-blank part becomes
        // empty, and find of an empty string returns 0, so it is found in any text.
        std::string part(engine::withoutTrailingBlanks(textOf(n.arg(0, c))));
        return Value(textOf(n.arg(1, c)).find(part) != std::string::npos);
      });
    }
    if (t.is("startswith")) {
      size_t pos = take().pos;
      NodePtr prefix = parseAdditive();
      need(left, FormulaType::kText, "startswith");
      need(prefix, FormulaType::kText, "startswith");
      // rfind with a start of 0 can only match at the beginning, so it tests for a prefix. The
      // prefix loses trailing blanks first, and an empty prefix matches any text.
      return makeCall(FormulaType::kBoolean, pos, {left, prefix}, [](const CallNode& n, FormulaContext& c) {
        std::string p(engine::withoutTrailingBlanks(textOf(n.arg(1, c))));
        return Value(textOf(n.arg(0, c)).rfind(p, 0) == 0);
      });
    }
    return left;
  }

  // The list may be empty, in which case the result is always false. Every item must have the left
  // side's type, and a mismatch is reported at that item.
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
    return makeCall(FormulaType::kBoolean, pos, std::move(args),
                    [type](const CallNode& n, FormulaContext& c) {
                      Value v = n.arg(0, c);
                      // Items are evaluated one by one, and the loop stops at the first equal
                      // item, so later items are never evaluated.
                      for (size_t i = 1; i < n.args.size(); ++i)
                        if (compareValues(v, n.arg(i, c), type) == 0) return Value(true);
                      return Value(false);
                    });
  }

  // Loops left to right, so "1 - 2 - 3" is (1 - 2) - 3. +, - and & share one precedence, which is
  // why "\"a\" + \"b\" & 1" joins "ab" before the number is appended.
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

  // Picks the operation from the operator and both operand types at compile time. Any pair that
  // matches no branch falls through to the error at the end, for example a number minus a date or
  // a text times a number.
  NodePtr binaryArithmetic(Tok k, NodePtr a, NodePtr b, size_t pos) {
    using T = FormulaType;
    // & accepts any two types and joins their valueText forms, so a number appears in its default
    // text form. The tests expect 1 to appear as "1.00".
    if (k == Tok::kAmp) {
      return makeCall(T::kText, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
        return Value(valueText(n.arg(0, c)) + valueText(n.arg(1, c)));
      });
    }
    if (k == Tok::kPlus) {
      if (a->type == T::kText && b->type == T::kText)
        return makeCall(T::kText, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(textOf(n.arg(0, c)) + textOf(n.arg(1, c)));
        });
      if (a->type == T::kNumber && b->type == T::kNumber)
        return makeCall(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(numberOf(n.arg(0, c)) + numberOf(n.arg(1, c)));
        });
      // A date plus a number works in either order, and the flag records which argument is the
      // date. Days are rounded with llround, halves away from zero. An empty date stays empty, so
      // a missing date plus 17 is still missing.
      if ((a->type == T::kDate && b->type == T::kNumber) || (a->type == T::kNumber && b->type == T::kDate)) {
        bool dateFirst = a->type == T::kDate;
        return makeCall(T::kDate, pos, {a, b}, [dateFirst](const CallNode& n, FormulaContext& c) {
          Date d = dateOf(n.arg(dateFirst ? 0 : 1, c));
          double days = numberOf(n.arg(dateFirst ? 1 : 0, c));
          return Value(d.isEmpty() ? d : d.addDays(int64_t(std::llround(days))));
        });
      }
    } else if (k == Tok::kMinus) {
      if (a->type == T::kNumber && b->type == T::kNumber)
        return makeCall(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          return Value(numberOf(n.arg(0, c)) - numberOf(n.arg(1, c)));
        });
      // The difference of two dates is a count of days taken from their Julian day numbers. If
      // either date is empty, the result is 0.
      if (a->type == T::kDate && b->type == T::kDate)
        return makeCall(T::kNumber, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          Date x = dateOf(n.arg(0, c)), y = dateOf(n.arg(1, c));
          if (x.isEmpty() || y.isEmpty()) return Value(0.0);
          return Value(double(x.julianDay() - y.julianDay()));
        });
      if (a->type == T::kDate && b->type == T::kNumber)
        return makeCall(T::kDate, pos, {a, b}, [](const CallNode& n, FormulaContext& c) {
          Date d = dateOf(n.arg(0, c));
          return Value(d.isEmpty() ? d : d.addDays(-int64_t(std::llround(numberOf(n.arg(1, c))))));
        });
    } else if (a->type == T::kNumber && b->type == T::kNumber) {
      bool multiply = k == Tok::kStar;
      return makeCall(T::kNumber, pos, {a, b}, [multiply](const CallNode& n, FormulaContext& c) {
        double x = numberOf(n.arg(0, c)), y = numberOf(n.arg(1, c));
        if (multiply) return Value(x * y);
        return Value(y == 0 ? 0.0 : x / y);  // a zero divisor gives 0 rather than stopping the report
      });
    }
    // Reached only on a type mismatch. Since & always returned above, anything that is not +, - or
    // * is spelled "/". "1 + \"a\"" is reported at 2, the position of '+'.
    const char* op = k == Tok::kPlus ? "+" : k == Tok::kMinus ? "-" : k == Tok::kStar ? "*" : "/";
    throw FormulaError(std::string("'") + op + "' does not work on a " + formulaTypeName(a->type) +
                           " and a " + formulaTypeName(b->type),
                       pos);
  }

  // Binds tighter than + and -, so "1 + 2 * 3" evaluates to 7.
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

  // Unary signs bind tighter than * and / and may repeat, as in "--2". A unary plus only checks
  // that its operand is a number and then returns that operand unchanged.
  NodePtr parseUnary() {
    if (peek().kind == Tok::kMinus || peek().kind == Tok::kPlus) {
      bool minus = peek().kind == Tok::kMinus;
      size_t pos = take().pos;
      NodePtr operand = parseUnary();
      need(operand, FormulaType::kNumber, minus ? "'-'" : "'+'");
      if (!minus) return operand;
      return makeCall(FormulaType::kNumber, pos, {operand},
                      [](const CallNode& n, FormulaContext& c) { return Value(-numberOf(n.arg(0, c))); });
    }
    return parsePrimary();
  }
  // Field, formula and running-total references are resolved through the scope here. The scope
  // supplies the slot or index and the node's type, and an unknown name fails at the reference's
  // position.
  NodePtr parsePrimary() {
    const Token& t = peek();
    size_t pos = t.pos;
    switch (t.kind) {
      case Tok::kString: {
        std::string s = t.text;
        take();
        return makeLiteral(Value(std::move(s)), FormulaType::kText, pos);
      }
      case Tok::kNumber: {
        double d = t.number;
        take();
        return makeLiteral(Value(d), FormulaType::kNumber, pos);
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
    // Reached only for names. true and false are matched with Token::is, which the tests show
    // ignores case, so "True" also works.
    if (t.is("true") || t.is("false")) {
      bool v = t.is("true");
      take();
      return makeLiteral(Value(v), FormulaType::kBoolean, pos);
    }
    // if is parsed as a primary, so it can stand anywhere an operand can.
    if (t.is("if")) return parseIf();
    std::string name = take().text;
    // A name followed by '(' is a call, and a name alone must be a special field. The tests show
    // that a blank between the name and '(' still makes a call, as in "Chr (66)".
    if (peek().kind == Tok::kLParen) {
      take();
      return parseCall(name, pos);
    }
    return parseSpecial(name, pos);
  }

  // Both branches are parsed with parseExpression, so an else branch can itself be an if, giving
  // else-if chains. Each branch also extends as far right as the expression goes.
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
      // The two branch types must match, and the error is placed at the else branch.
      if (no->type != yes->type)
        throw FormulaError(std::string("'then' gives a ") + formulaTypeName(yes->type) + " but 'else' a " +
                               formulaTypeName(no->type),
                           no->pos);
    } else {
      // Without else, the missing branch is a literal holding the default of the then type. "if
      // {Hawb.INV_AMT} > 5000 then \"big\"" therefore gives "" when the condition is false.
      no = makeLiteral(defaultOf(yes->type), yes->type, pos);
    }
    return makeCall(yes->type, pos, {condition, yes, no}, [](const CallNode& n, FormulaContext& c) {
      // Only the chosen branch is evaluated.
      return boolOf(n.arg(0, c)) ? n.arg(1, c) : n.arg(2, c);
    });
  }

  // Maps bare names to special fields, and aliases are allowed: CurrentDate and PrintDate give the
  // same field. A probe token is built so names are matched by the same Token::is rule as
  // keywords.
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
        {"ReportTitle", SpecialField::kReportTitle, FormulaType::kText},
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

  // Arguments are full expressions separated by commas, and "()" gives an empty list. Anything
  // else after an argument fails with "expected ',' or ')'".
  std::vector<NodePtr> parseArguments() {
    std::vector<NodePtr> args;
    if (takeIf(Tok::kRParen)) return args;
    do {
      args.push_back(parseExpression());
    } while (takeIf(Tok::kComma));
    expect(Tok::kRParen, "',' or ')'");
    return args;
  }

  // Summaries are split off before their arguments are parsed, because parseAggregate must set its
  // nesting flag while they are parsed. Other functions have their arguments parsed first and are
  // then looked up in the library table by callFunction.
  NodePtr parseCall(const std::string& written, size_t pos) {
    Token probe;
    probe.kind = Tok::kName;
    probe.text = written;
    if (probe.is("Sum") || probe.is("Count") || probe.is("Average") || probe.is("Maximum") ||
        probe.is("Minimum"))
      return parseAggregate(probe, pos);
    return callFunction(written, parseArguments(), pos);
  }

  NodePtr parseAggregate(const Token& name, size_t pos) {
    using T = FormulaType;
    AggregateKind kind = name.is("Sum")       ? AggregateKind::kSum
                         : name.is("Count")   ? AggregateKind::kCount
                         : name.is("Average") ? AggregateKind::kAverage
                         : name.is("Maximum") ? AggregateKind::kMaximum
                                              : AggregateKind::kMinimum;
    // A second summary met while the flag is set fails at its own name, so "Sum(Sum(1))" reports
    // position 4.
    if (m_inAggregate) throw FormulaError(name.text + " cannot stand inside another summary", pos);
    m_inAggregate = true;
    size_t argStart = peek().pos;
    std::vector<NodePtr> a = parseArguments();
    m_inAggregate = false;
    // Allows one or two arguments: the value to summarize and an optional group field.
    checkArity(name.text, a.size(), 1, 2, pos);
    // Sum and Average need a number, and only Count accepts a boolean. Maximum and Minimum take a
    // text, a number or a date.
    if ((kind == AggregateKind::kSum || kind == AggregateKind::kAverage) && a[0]->type != T::kNumber)
      need(a[0], T::kNumber, name.text.c_str());
    if (a[0]->type == T::kBoolean && kind != AggregateKind::kCount)
      throw FormulaError(name.text + " does not work on a boolean", a[0]->pos);
    int level = -1;
    // The optional second argument must be a plain field, the only node kind with a slot. The
    // scope must place a group on it at level 1 or deeper. level stays -1 when no group is named.
    if (a.size() == 2) {
      auto slot = a[1]->slot();
      if (!slot) throw FormulaError("the second argument of " + name.text + " is a group field", a[1]->pos);
      level = m_scope.groupLevel(*slot);
      if (level < 1) throw FormulaError("the report has no group on that field", a[1]->pos);
    }
    auto argument = FormulaBuilder::make(a[0], std::string(m_text.substr(argStart, peek().pos - argStart)));
    // The argument is wrapped in its own formula and registered with the scope. The scope returns
    // its index, or a negative number to refuse it in this formula.
    int index = m_scope.addAggregate(kind, argument);
    if (index < 0) throw FormulaError(name.text + " cannot be used in this formula", pos);
    auto n = std::make_shared<AggregateNode>();
    n->index = index;
    n->level = level;
    // Count, Sum and Average give numbers whatever their argument. Maximum and Minimum give the
    // argument's own type.
    n->type = kind == AggregateKind::kCount || kind == AggregateKind::kAverage || kind == AggregateKind::kSum
                  ? T::kNumber
                  : a[0]->type;
    n->pos = pos;
    n->args = {a[0]};
    return n;
  }

  std::string_view m_text;
  std::vector<Token> m_tokens;
  // Index into m_tokens of the next token. Only take moves it.
  size_t m_at = 0;
  FormulaScope& m_scope;
  // True only while a summary's arguments are being parsed.
  bool m_inAggregate = false;
};

}  // namespace

// Every compile builds a new parser, so the token position and the nesting flag start fresh. The
// finished tree and the full source text are wrapped together by FormulaBuilder::make.
std::shared_ptr<const Formula> Formula::compile(std::string_view text, FormulaScope& scope) {
  Parser parser(text, scope);
  return FormulaBuilder::make(parser.parseAll(), std::string(text));
}

}  // namespace vantrel::documents
