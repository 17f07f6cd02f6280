/*
 * Turns expression text into an untyped syntax tree in two passes. A Lexer first splits the whole
 * text into tokens, always ending with one kEnd token. A Parser then reads that vector by
 * recursive descent, with the tightest binding last: OR, AND, NOT, one comparison or LIKE or IS
 * [NOT] NULL, additive, multiplicative, unary sign, and primary. The parser advances the caller's
 * own position variable, so a statement parser can read the same token stream before and after an
 * expression. Each node records its source span and subtree height, and both recursion depth and
 * tree height are capped at kMaxExpressionDepth.
 */
#include "engine/expression_syntax.h"

#include <algorithm>
#include <cctype>

#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::engine::syntax {
namespace {

// Casting to unsigned char keeps bytes above 0x7F, such as those of UTF-8 text, valid arguments to
// isalpha and isalnum.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The word of a dotted operator (".AND.") starting at text[i] == '.', or ""
// when the dot does not start one.
std::string_view dottedWord(std::string_view text, size_t i) {
  // Example: for ".AND." with i at the first dot, j stops on the second dot and "AND" is returned.
  // ".5" returns "" because no letter follows the dot. ".AND" at the end of the text also returns
  // "" because no closing dot follows.
  size_t j = i + 1;
  while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
  if (j == i + 1 || j >= text.size() || text[j] != '.') return {};
  return text.substr(i + 1, j - i - 1);
}

// Looks the word up with sameName, the same case-blind comparison that isWord uses, so ".t." and
// ".and." are accepted. On a miss, kind is left untouched and false is returned.
bool dottedKind(std::string_view word, TokenKind& kind) {
  static const std::pair<const char*, TokenKind> kWords[] = {
      {"AND", TokenKind::kAnd}, {"OR", TokenKind::kOr},   {"NOT", TokenKind::kNot}, {"T", TokenKind::kTrue},
      {"Y", TokenKind::kTrue},  {"F", TokenKind::kFalse}, {"N", TokenKind::kFalse}};
  for (const auto& [w, k] : kWords) {
    if (sameName(word, w)) {
      kind = k;
      return true;
    }
  }
  return false;
}

// Single left-to-right scan, with m_i as the cursor and m_params numbering the '?' markers in the
// order they appear.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  // The position is taken after skipping blanks, so every token and every error points at a
  // non-blank character. At the end, a kEnd token sits at the text length: "   " yields a single
  // kEnd at 3.
  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      skipBlanks();
      Token t;
      t.pos = m_i;
      if (m_i >= m_text.size()) {
        t.end = m_i;
        out.push_back(std::move(t));
        return out;
      }
      lexOne(t);
      t.end = m_i;
      out.push_back(std::move(t));
    }
  }

 private:
  // Only space, tab, CR and LF count as blanks; any other control byte reaches lexOperator and is
  // rejected.
  void skipBlanks() {
    while (m_i < m_text.size() &&
           (m_text[m_i] == ' ' || m_text[m_i] == '\t' || m_text[m_i] == '\r' || m_text[m_i] == '\n'))
      ++m_i;
  }

  // Returns '\0' past the end, so lookahead needs no bounds checks; '\0' matches no name, digit or
  // operator class.
  char at(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

  // The order of tests matters. A dot followed by a digit is tried as a number before dotted
  // words, so ".5" is a number, while ".T." goes to the dotted-word branch.
  void lexOne(Token& t) {
    char c = m_text[m_i];
    if (isNameStart(c)) return lexName(t);
    if (isDigit(c) || (c == '.' && isDigit(at(m_i + 1)))) return lexNumber(t);
    if (c == '\'' || c == '"') return lexString(t);
    if (c == '.') {
      std::string_view word = dottedWord(m_text, m_i);
      // "A .XOR. B" fails here at the dot, offset 2, because XOR is a dotted word but not a known
      // one.
      if (word.empty() || !dottedKind(word, t.kind)) throw SyntaxError("unexpected '.'", m_i);
      // Skips the word plus both of its dots.
      m_i += word.size() + 2;
      return;
    }
    if (c == '?') {
      t.kind = TokenKind::kParam;
      // Counts across the whole text, so in "A = ? OR B = ?" the markers get indexes 0 and 1.
      t.paramIndex = m_params++;
      ++m_i;
      return;
    }
    if (c == ':') {
      size_t j = m_i + 1;
      // A bare ':' such as "CUST_NUM = :" fails at the colon itself, offset 11.
      if (!isNameStart(at(j))) throw SyntaxError("parameter name expected after ':'", m_i);
      while (isNameChar(at(j))) ++j;
      t.kind = TokenKind::kNamedParam;
      t.text = std::string(m_text.substr(m_i + 1, j - m_i - 1));
      m_i = j;
      return;
    }
    lexOperator(t, c);
  }

  // Reads one identifier, then checks whether a dot continues it. "H.*" becomes qualifier H with
  // text "*". "H.ORDER_NUM" becomes qualifier H with text ORDER_NUM. "A.AND.B" keeps A alone and
  // leaves ".AND." for the next token, because the word after the dot is a known dotted operator.
  void lexName(Token& t) {
    size_t j = m_i;
    while (isNameChar(at(j))) ++j;
    t.kind = TokenKind::kName;
    t.text = std::string(m_text.substr(m_i, j - m_i));
    // "H.ORDER_NUM" is a qualified name, "A.AND.B" is A followed by .AND.
    if (at(j) == '.' && at(j + 1) == '*') {
      t.qualifier = std::move(t.text);
      t.text = "*";
      j += 2;
    } else if (at(j) == '.' && isNameStart(at(j + 1))) {
      // Only the yes/no answer of dottedKind matters here.
      TokenKind ignored;
      std::string_view word = dottedWord(m_text, j);
      if (word.empty() || !dottedKind(word, ignored)) {
        // Only one level of qualification is read; the name after the dot becomes text and the
        // first name becomes the qualifier.
        size_t k = j + 1;
        while (isNameChar(at(k))) ++k;
        t.qualifier = std::move(t.text);
        t.text = std::string(m_text.substr(j + 1, k - j - 1));
        j = k;
      }
    }
    m_i = j;
  }

  // Reads digits with an optional fraction. The text stays as written; its numeric value is not
  // computed here.
  void lexNumber(Token& t) {
    size_t j = m_i;
    while (isDigit(at(j))) ++j;
    if (at(j) == '.' && isDigit(at(j + 1))) {
      ++j;
      while (isDigit(at(j))) ++j;
    } else if (at(j) == '.' && dottedWord(m_text, j).empty()) {
      // The trailing dot is swallowed only when it does not begin a dotted word, so "12.AND."
      // still lexes as 12 followed by .AND.
      ++j;  // "12." is twelve
    }
    // A letter glued to a number, as in "1abc", is reported at the start of the number rather than
    // split into two tokens.
    if (isNameStart(at(j))) throw SyntaxError("invalid number", m_i);
    t.kind = TokenKind::kNumber;
    t.text = std::string(m_text.substr(m_i, j - m_i));
    m_i = j;
  }

  // Either quote character may open a string, and the other one is then plain content, as in
  // "it's". A doubled opening quote stands for one quote, so 'say ''hi''' yields say 'hi'.
  // Backslashes are kept as written, so LIKE escapes reach later stages intact.
  void lexString(Token& t) {
    char quote = m_text[m_i];
    size_t j = m_i + 1;
    std::string s;
    for (;;) {
      // Reports the opening quote's offset, not the end of the text: "CUST_NUM = 'ACME" fails at
      // 11.
      if (j >= m_text.size()) throw SyntaxError("unterminated text", m_i);
      if (m_text[j] == quote) {
        if (at(j + 1) == quote) {
          s += quote;
          j += 2;
          continue;
        }
        ++j;
        break;
      }
      s += m_text[j++];
    }
    t.kind = TokenKind::kString;
    t.text = std::move(s);
    m_i = j;
  }

  // n is the one-character lookahead that picks the two-character forms ==, !=, <=, <> and >=. '#'
  // alone means not-equal, and '!' without '=' means NOT.
  void lexOperator(Token& t, char c) {
    char n = at(m_i + 1);
    size_t len = 1;
    switch (c) {
      case '(':
        t.kind = TokenKind::kLParen;
        break;
      case ')':
        t.kind = TokenKind::kRParen;
        break;
      case ',':
        t.kind = TokenKind::kComma;
        break;
      case '+':
        t.kind = TokenKind::kPlus;
        break;
      case '-':
        t.kind = TokenKind::kMinus;
        break;
      case '*':
        t.kind = TokenKind::kStar;
        break;
      case '/':
        t.kind = TokenKind::kSlash;
        break;
      case '#':
        t.kind = TokenKind::kNe;
        break;
      case '=':
        t.kind = TokenKind::kEq;
        if (n == '=') len = 2;
        break;
      case '!':
        t.kind = n == '=' ? TokenKind::kNe : TokenKind::kNot;
        if (n == '=') len = 2;
        break;
      case '<':
        t.kind = n == '=' ? TokenKind::kLe : n == '>' ? TokenKind::kNe : TokenKind::kLt;
        if (n == '=' || n == '>') len = 2;
        break;
      case '>':
        t.kind = n == '=' ? TokenKind::kGe : TokenKind::kGt;
        if (n == '=') len = 2;
        break;
      default: {
        // Printable ASCII is quoted as itself, for example '@'. Any other byte is shown by its
        // decimal value, so an error message never carries a broken UTF-8 fragment.
        std::string shown = static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                                ? std::string(1, c)
                                : "byte " + std::to_string(static_cast<unsigned char>(c));
        throw SyntaxError("unexpected character '" + shown + "'", m_i);
      }
    }
    m_i += len;
  }

  // A view into the caller's text; token text fields are copied into std::string, so tokens stay
  // valid after the text is gone.
  std::string_view m_text;
  size_t m_i = 0;
  int m_params = 0;
};

bool isCompare(TokenKind k) {
  return k == TokenKind::kEq || k == TokenKind::kNe || k == TokenKind::kLt || k == TokenKind::kLe ||
         k == TokenKind::kGt || k == TokenKind::kGe;
}

using NodePtr = std::unique_ptr<SyntaxNode>;

// Holds references to the token vector, the caller's position and the options, so all three must
// outlive the parser. Every advance through take() is written straight into the caller's position.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, size_t& pos, const ParseOptions& options)
      : m_t(tokens), m_pos(pos), m_options(options) {}

  NodePtr parse() { return parseOr(); }

 private:
  // Bounds the parser's own recursion ("((((" and "- - -" recurse before any
  // node exists to carry a depth).
  struct Nest {
    // Guards the rules that call themselves before any node exists: parseOr for parentheses and
    // call arguments, NOT, unary signs and calls. The counter goes up on entry and the destructor
    // brings it down, so only the current chain of open constructs is counted.
    explicit Nest(Parser& p) : m_p(p) {
      if (++m_p.m_nesting > kMaxExpressionDepth)
        throw SyntaxError("expression nested too deeply", m_p.peek().pos);
    }
    ~Nest() { --m_p.m_nesting; }
    Parser& m_p;
  };

  // Clamps to the last token. This relies on the vector being non-empty and ending in kEnd, which
  // tokenize() guarantees, so any lookahead past the end sees kEnd.
  const Token& peek(size_t ahead = 0) const { return m_t[std::min(m_pos + ahead, m_t.size() - 1)]; }
  const Token& take() {
    const Token& t = peek();
    // Never moves past the final kEnd, so repeated take() at the end keeps returning it.
    if (m_pos < m_t.size() - 1) ++m_pos;
    // Records where the consumed text ends, for span() to use.
    m_lastEnd = t.end;
    return t;
  }

  static NodePtr make(NodeKind kind, size_t pos) {
    auto n = std::make_unique<SyntaxNode>();
    n->kind = kind;
    // pos and begin both start at the creating token. end stays 0 until span() stretches the node.
    n->pos = n->begin = pos;
    return n;
  }

  // Stretches a finished node over the text consumed since `start`.
  NodePtr span(NodePtr n, size_t start) {
    // For an operator node, begin moves back to the start of its left operand. Taking the end of
    // the last consumed token includes closing parentheses: "(1+2)" gives the '+' node begin 0 and
    // end 5, although its pos is 2.
    n->begin = std::min(n->begin, start);
    n->end = std::max(n->end, m_lastEnd);
    return n;
  }

  // depth is one more than the deepest child. This catches left-deep chains built by loops without
  // recursion: in "1+1+1..." the 200th '+' reaches depth 201 and is refused at that operator. An
  // n-ary list grows by only one level, however many children it has.
  void adopt(SyntaxNode& parent, NodePtr child, size_t pos) {
    parent.depth = std::max(parent.depth, child->depth + 1);
    if (parent.depth > kMaxExpressionDepth) throw SyntaxError("expression nested too deeply", pos);
    parent.args.push_back(std::move(child));
  }

  // Returns the single operand unwrapped when no operator follows. Otherwise it collects every
  // operand into one n-ary node whose pos is the first operator, so "a OR b OR c" is one kOr node
  // with three children.
  NodePtr parseList(NodeKind kind, bool (*isOp)(const Token&), NodePtr (Parser::*operand)()) {
    NodePtr first = (this->*operand)();
    if (!isOp(peek())) return first;
    NodePtr list = make(kind, peek().pos);
    adopt(*list, std::move(first), peek().pos);
    while (isOp(peek())) {
      size_t at = take().pos;
      adopt(*list, (this->*operand)(), at);
    }
    return list;
  }

  // Accepts both the dotted token and the bare word in any case, so "OR" and ".OR." parse the
  // same.
  static bool isOrOp(const Token& t) { return t.kind == TokenKind::kOr || t.isWord("OR"); }
  static bool isAndOp(const Token& t) { return t.kind == TokenKind::kAnd || t.isWord("AND"); }

  NodePtr parseOr() {
    // Entered again for every parenthesis and call argument, so this is where nesting through
    // "((((" is counted.
    Nest nest(*this);
    size_t start = peek().pos;
    return span(parseList(NodeKind::kOr, isOrOp, &Parser::parseAnd), start);
  }
  NodePtr parseAnd() {
    size_t start = peek().pos;
    return span(parseList(NodeKind::kAnd, isAndOp, &Parser::parseNot), start);
  }

  // NOT binds looser than comparisons: "NOT CUST_NUM = 'A'" negates the whole comparison. Stacked
  // NOTs recurse, so each one goes through Nest.
  NodePtr parseNot() {
    const Token& t = peek();
    if (t.kind == TokenKind::kNot || t.isWord("NOT")) {
      Nest nest(*this);
      size_t at = take().pos;
      NodePtr n = make(NodeKind::kNot, at);
      adopt(*n, parseNot(), at);
      return span(std::move(n), at);
    }
    size_t start = t.pos;
    return span(parseComparison(), start);
  }

  NodePtr parseComparison() {
    size_t start = peek().pos;
    return span(parseComparisonParts(), start);
  }

  // Reads at most one comparison and does not chain them. In "CUST_NUM = 'A' = 'B'" it stops
  // before the second '=', offset 15, and the caller reports the leftover token.
  NodePtr parseComparisonParts() {
    NodePtr left = parseAdditive();
    const Token& t = peek();
    if (isCompare(t.kind)) {
      NodePtr n = make(NodeKind::kCompare, t.pos);
      n->op = take().kind;
      adopt(*n, std::move(left), n->pos);
      adopt(*n, parseAdditive(), n->pos);
      return n;
    }
    bool negated = false;
    size_t at = t.pos;
    // Two tokens of lookahead let a NOT that is not followed by LIKE stay unconsumed, so it can
    // surface as an error at the caller.
    if (t.isWord("NOT") && peek(1).isWord("LIKE")) {
      negated = true;
      take();
    }
    if (peek().isWord("LIKE")) {
      take();
      // For "x NOT LIKE p" the node's pos is the NOT, and value carries the negation.
      NodePtr n = make(NodeKind::kLike, at);
      n->value = negated;
      adopt(*n, std::move(left), at);
      adopt(*n, parseAdditive(), at);
      return n;
    }
    if (peek().isWord("IS")) {
      take();
      NodePtr n = make(NodeKind::kIsNull, at);
      if (peek().isWord("NOT")) {
        take();
        n->value = true;
      }
      // "SIGN_DATE IS EMPTY" fails at EMPTY, offset 13.
      if (!peek().isWord("NULL")) throw SyntaxError("NULL expected after IS", peek().pos);
      take();
      adopt(*n, std::move(left), at);
      return n;
    }
    return left;
  }

  NodePtr parseAdditive() {
    size_t start = peek().pos;
    NodePtr left = parseMultiplicative();
    // The loop builds left-associative trees, so "10 - 4 - 3" is (10-4)-3, which is 3. span(start)
    // stretches each new node back to the first operand.
    while (peek().kind == TokenKind::kPlus || peek().kind == TokenKind::kMinus) {
      NodePtr n = make(NodeKind::kArithmetic, peek().pos);
      n->op = take().kind;
      adopt(*n, std::move(left), n->pos);
      adopt(*n, parseMultiplicative(), n->pos);
      left = span(std::move(n), start);
    }
    return left;
  }

  NodePtr parseMultiplicative() {
    size_t start = peek().pos;
    NodePtr left = parseUnary();
    // Sits below additive, which makes "2 + 3 * 4" equal 14.
    while (peek().kind == TokenKind::kStar || peek().kind == TokenKind::kSlash) {
      NodePtr n = make(NodeKind::kArithmetic, peek().pos);
      n->op = take().kind;
      adopt(*n, std::move(left), n->pos);
      adopt(*n, parseUnary(), n->pos);
      left = span(std::move(n), start);
    }
    return left;
  }

  // Signs bind tighter than * and /, so "-PIECES + 10" is (-PIECES)+10. A unary plus adds no node;
  // its operand is only stretched to cover the '+'.
  NodePtr parseUnary() {
    if (peek().kind == TokenKind::kMinus || peek().kind == TokenKind::kPlus) {
      Nest nest(*this);
      const Token& t = take();
      NodePtr operand = parseUnary();
      if (t.kind == TokenKind::kPlus) return span(std::move(operand), t.pos);
      NodePtr n = make(NodeKind::kNegate, t.pos);
      adopt(*n, std::move(operand), t.pos);
      return span(std::move(n), t.pos);
    }
    size_t start = peek().pos;
    return span(parsePrimary(), start);
  }

  NodePtr parsePrimary() {
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::kNumber: {
        NodePtr n = make(NodeKind::kNumber, t.pos);
        n->name = take().text;
        return n;
      }
      case TokenKind::kString: {
        NodePtr n = make(NodeKind::kText, t.pos);
        n->name = take().text;
        return n;
      }
      case TokenKind::kTrue:
      case TokenKind::kFalse: {
        NodePtr n = make(NodeKind::kLogical, t.pos);
        n->value = take().kind == TokenKind::kTrue;
        return n;
      }
      case TokenKind::kParam:
      case TokenKind::kNamedParam: {
        NodePtr n = make(NodeKind::kParam, t.pos);
        n->paramIndex = t.paramIndex;
        n->name = take().text;
        return n;
      }
      case TokenKind::kLParen: {
        Nest nest(*this);
        take();
        NodePtr inner = parseOr();
        // "(CUST_NUM = 'A'" fails here at the kEnd position, offset 15.
        expect(TokenKind::kRParen, "')' expected");
        return inner;
      }
      case TokenKind::kName:
        return parseName();
      default:
        // Running out of tokens reads better as "expression expected": "" fails at 0 and "CUST_NUM
        // = " at 11.
        if (t.kind == TokenKind::kEnd) throw SyntaxError("expression expected", t.pos);
        throw SyntaxError("unexpected " + describe(t), t.pos);
    }
  }

  // Only an unqualified name can be a literal, a keyword or a function, so a qualified name is
  // always a field. The words AND, OR, NOT, LIKE and IS cannot be used as field names.
  NodePtr parseName() {
    const Token& t = peek();
    if (t.qualifier.empty()) {
      if (t.isWord("TRUE") || t.isWord("FALSE")) {
        NodePtr n = make(NodeKind::kLogical, t.pos);
        n->value = take().isWord("TRUE");
        return n;
      }
      if (t.isWord("NULL")) return make(NodeKind::kNull, take().pos);
      static const char* const kReserved[] = {"AND", "OR", "NOT", "LIKE", "IS"};
      for (const char* w : kReserved)
        if (t.isWord(w)) throw SyntaxError("unexpected " + describe(t), t.pos);
      // A name is a call only when '(' directly follows it.
      if (peek(1).kind == TokenKind::kLParen) return parseCall();
    }
    NodePtr n = make(NodeKind::kField, t.pos);
    n->name = t.text;
    n->qualifier = take().qualifier;
    return n;
  }

  // The function name is upper-cased so later stages see one spelling. An empty argument list is
  // accepted here.
  NodePtr parseCall() {
    Nest nest(*this);
    NodePtr n = make(NodeKind::kCall, peek().pos);
    n->name = asciiUpper(take().text);
    take();  // '('
    if (peek().kind == TokenKind::kRParen) {
      take();
      return n;
    }
    for (;;) {
      // '*' is taken as an argument only when the options allow it and ')' follows directly. With
      // the default options, "COUNT(*)" fails at the '*', offset 6.
      if (m_options.allowStar && peek().kind == TokenKind::kStar && peek(1).kind == TokenKind::kRParen) {
        adopt(*n, make(NodeKind::kStar, take().pos), n->pos);
      } else {
        adopt(*n, parseOr(), n->pos);
      }
      if (peek().kind == TokenKind::kComma) {
        take();
        continue;
      }
      // "UPPER(NAME" fails at 10. For "UPPER(NAME,)", parseOr reports the ')' at 11 before this
      // line is reached.
      expect(TokenKind::kRParen, "',' or ')' expected");
      return n;
    }
  }

  void expect(TokenKind kind, const char* message) {
    if (peek().kind != kind) throw SyntaxError(message, peek().pos);
    take();
  }

  const std::vector<Token>& m_t;
  size_t& m_pos;
  const ParseOptions& m_options;
  int m_nesting = 0;
  // End offset of the most recently consumed token; stays 0 until the first take().
  size_t m_lastEnd = 0;
};

}  // namespace

bool Token::isWord(std::string_view word) const {
  // A qualified name never counts as a keyword, so "H.AND" is a field.
  return kind == TokenKind::kName && qualifier.empty() && sameName(text, word);
}

// The whole text is lexed before parsing starts, so a lexical error such as the ';' in "CUST_NUM =
// 'A';" (offset 14) is raised even if a parse error occurs earlier in the text.
std::vector<Token> tokenize(std::string_view text) { return Lexer(text).run(); }

std::unique_ptr<SyntaxNode> parseExpression(const std::vector<Token>& tokens, size_t& pos,
                                            const ParseOptions& options) {
  // Each call builds a fresh Parser, so the nesting count starts at zero; only pos carries over
  // between calls.
  return Parser(tokens, pos, options).parse();
}

std::unique_ptr<SyntaxNode> parseWholeExpression(std::string_view text) {
  std::vector<Token> tokens = tokenize(text);
  size_t pos = 0;
  NodePtr root = parseExpression(tokens, pos);
  // pos is always a valid index because take() never moves past the final kEnd.
  if (tokens[pos].kind != TokenKind::kEnd) {
    const Token& t = tokens[pos];
    // "CUST_NUM = 'A')" gives this message at 14. Any other leftover token, such as the 'A' at 9
    // in "CUST_NUM 'A'", means two operands sit side by side.
    if (t.kind == TokenKind::kRParen) throw SyntaxError("')' without '('", t.pos);
    throw SyntaxError("operator expected before " + describe(t), t.pos);
  }
  return root;
}

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd:
      return "end of text";
    case TokenKind::kName:
      return "'" + (token.qualifier.empty() ? token.text : token.qualifier + "." + token.text) + "'";
    case TokenKind::kNumber:
      return "number " + token.text;
    case TokenKind::kString:
      return "text '" + token.text + "'";
    case TokenKind::kParam:
      return "'?'";
    case TokenKind::kNamedParam:
      return "':" + token.text + "'";
    case TokenKind::kLParen:
      return "'('";
    case TokenKind::kRParen:
      return "')'";
    case TokenKind::kComma:
      return "','";
    case TokenKind::kPlus:
      return "'+'";
    case TokenKind::kMinus:
      return "'-'";
    case TokenKind::kStar:
      return "'*'";
    case TokenKind::kSlash:
      return "'/'";
    case TokenKind::kEq:
      return "'='";
    case TokenKind::kNe:
      // All three spellings (<>, != and #) lex to kNe, so messages always show '<>'.
      return "'<>'";
    case TokenKind::kLt:
      return "'<'";
    case TokenKind::kLe:
      return "'<='";
    case TokenKind::kGt:
      return "'>'";
    case TokenKind::kGe:
      return "'>='";
    case TokenKind::kAnd:
      return "'.AND.'";
    case TokenKind::kOr:
      return "'.OR.'";
    case TokenKind::kNot:
      return "'.NOT.'";
    case TokenKind::kTrue:
      return "'.T.'";
    case TokenKind::kFalse:
      return "'.F.'";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "token";
}

}  // namespace vantrel::engine::syntax
