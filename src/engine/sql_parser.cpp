/*
 * Turns SQL text into a Statement. `parse` tokenizes the text, and a Parser walks the token vector
 * with the cursor m_pos. It picks one of four statement parsers by the first word; these build
 * Select, Delete, Insert or Update values from shared helpers for names, aliases and table
 * references. Values and conditions go to the expression parser, which continues from m_pos.
 * `peek` clamps to the last token and `take` never moves past it, so reading beyond the end keeps
 * returning that last token. Reserved words mark where a column, table or alias stops.
 */
#include "engine/sql_parser.h"

#include <cctype>

#include "engine/error.h"

namespace vantrel::engine::sql {
namespace {

using syntax::Token;
using syntax::TokenKind;

// Words that end a column, table or alias: never taken as an alias.
const char* const kReserved[] = {
    "SELECT", "FROM",  "WHERE", "GROUP", "ORDER",  "BY",    "AS",     "ON",       "JOIN",   "LEFT",   "RIGHT",
    "INNER",  "OUTER", "FULL",  "INTO",  "VALUES", "SET",   "TOP",    "DISTINCT", "ASC",    "DESC",   "AND",
    "OR",     "NOT",   "LIKE",  "IS",    "NULL",   "UNION", "HAVING", "INSERT",   "UPDATE", "DELETE", "ALL"};

// Compares the token against each entry of kReserved in turn with isWord.
bool reserved(const Token& t) {
  for (const char* w : kReserved)
    if (t.isWord(w)) return true;
  return false;
}

// A bare name as a column name stands: in INSERT's column list, before
// '=' in SET, after AS. Any word is a name there.
bool bareName(const Token& t) { return t.kind == TokenKind::kName && t.qualifier.empty() && t.text != "*"; }

// Whether `next` may follow a column, so that the word before it reads as
// a column where one is expected ("ORDER BY DESC DESC", "WHERE DESC = ?").
// Before a plain name, a value or a parameter the word is a keyword in the
// wrong place ("SELECT FROM HAWB"), and reported as such.
bool followsColumn(const Token& next) {
  // Decides by the kind of the next token. "ORDER BY DESC DESC" has a reserved word next, so the
  // first DESC is a column. "SELECT FROM HAWB" has a plain name next, so FROM stays a misplaced
  // keyword. Operators, commas, ')' and the end of the text fall to the default and allow a
  // column.
  switch (next.kind) {
    case TokenKind::kName:
      return next.text != "*" && next.qualifier.empty() && reserved(next);
    case TokenKind::kNumber:
    case TokenKind::kString:
    case TokenKind::kParam:
    case TokenKind::kNamedParam:
    case TokenKind::kLParen:
    case TokenKind::kTrue:
    case TokenKind::kFalse:
      return false;
    default:
      return true;
  }
}

class Parser {
 public:
  // Only a reference to the tokens is kept, so the vector must outlive the parser; `parse` moves
  // it into the Statement only after parsing ends.
  explicit Parser(const std::vector<Token>& tokens) : m_t(tokens) {}

  // The whole text is stored with the statement so the planner can cut condition text out of it by
  // token positions.
  Statement parseStatement(std::string_view text) {
    Statement st;
    st.text = std::string(text);
    const Token& first = peek();
    if (first.isWord("SELECT")) {
      st.body = parseSelect();
    } else if (first.isWord("DELETE")) {
      st.body = parseDelete();
    } else if (first.isWord("INSERT")) {
      st.body = parseInsert();
    } else if (first.isWord("UPDATE")) {
      st.body = parseUpdate();
    } else {
      throw SyntaxError("SELECT, INSERT, UPDATE or DELETE expected", first.pos);
    }
    // Once the body is parsed, any token but the end is left over. In "SELECT * FROM T X Y", X is
    // taken as T's alias and Y is reported here.
    if (peek().kind != TokenKind::kEnd)
      throw SyntaxError("unexpected " + syntax::describe(peek()), peek().pos);
    return st;
  }

 private:
  // The index is clamped to the last token, so looking ahead past the end, as peek(1) does near
  // the end, yields that token and never reads out of range.
  const Token& peek(size_t ahead = 0) const { return m_t[std::min(m_pos + ahead, m_t.size() - 1)]; }
  const Token& take() {
    const Token& t = peek();
    // The cursor stops on the last token, so repeated take() at the end keeps returning it.
    if (m_pos < m_t.size() - 1) ++m_pos;
    return t;
  }
  bool takeWord(const char* word) {
    if (!peek().isWord(word)) return false;
    take();
    return true;
  }
  void expectWord(const char* word) {
    if (!takeWord(word)) throw SyntaxError(std::string(word) + " expected", peek().pos);
  }
  void expect(TokenKind kind, const char* what) {
    if (peek().kind != kind) throw SyntaxError(std::string(what) + " expected", peek().pos);
    take();
  }

  // A reserved word may still begin an expression when '(' follows (a function such as LEFT) or
  // when followsColumn lets it read as a column. NOT and NULL always may.
  Expr expression(bool allowStar = false) {
    // LEFT(...) is a function; NOT and NULL begin expressions; any other
    // word here is a column when what follows allows it.
    if (reserved(peek()) && !peek().isWord("NOT") && !peek().isWord("NULL") &&
        peek(1).kind != TokenKind::kLParen && !followsColumn(peek(1)))
      throw SyntaxError("expression expected before " + syntax::describe(peek()), peek().pos);
    // parseExpression takes m_pos and parsing resumes wherever it leaves the cursor.
    syntax::ParseOptions options;
    options.allowStar = allowStar;
    return syntax::parseExpression(m_t, m_pos, options);
  }

  // Accepts only an unqualified, unreserved name. "H.X" and "WHERE" are both rejected with "<what>
  // expected".
  std::string name(const char* what) {
    const Token& t = peek();
    if (t.kind != TokenKind::kName || !t.qualifier.empty() || reserved(t))
      throw SyntaxError(std::string(what) + " expected", t.pos);
    return take().text;
  }

  // Unlike name(), any bare word is accepted, so "INSERT INTO T (DESC) VALUES (1)" names a column
  // DESC; qualified names and '*' are refused.
  std::string columnName() {
    if (!bareName(peek())) throw SyntaxError("column name expected", peek().pos);
    return take().text;
  }

  // [AS] alias of a result column; after AS any word is the name.
  std::string columnAlias() {
    // After AS, a quoted text or any bare word, reserved or not, is the alias.
    if (takeWord("AS")) {
      if (peek().kind == TokenKind::kString) return take().text;
      if (!bareName(peek())) throw SyntaxError("alias expected", peek().pos);
      return take().text;
    }
    // Without AS, only an unreserved bare word is an alias, so "SELECT A FROM T" does not take
    // FROM as A's alias. An empty result means no alias.
    const Token& t = peek();
    if (t.kind == TokenKind::kName && t.qualifier.empty() && !reserved(t)) return take().text;
    return {};
  }

  // [AS] alias of a table. A statement that writes takes one only after AS:
  // there a word cut short ("DELETE FROM NOTES WHER") must not read as an
  // alias and leave the statement without its condition.
  std::string tableAlias(bool bare) {
    // After AS, a quoted text or an unreserved name; unlike column aliases, a reserved word is
    // refused here.
    if (takeWord("AS")) {
      if (peek().kind == TokenKind::kString) return take().text;
      return name("alias");
    }
    const Token& t = peek();
    if (bare && t.kind == TokenKind::kName && t.qualifier.empty() && !reserved(t)) return take().text;
    return {};
  }

  // A table reference is one of three forms: '(' SELECT for a subquery, a quoted text for a file,
  // or a name. Each may be followed by an alias.
  TableRef tableRef(bool bareAlias = true) {
    TableRef ref;
    ref.pos = peek().pos;
    if (peek().kind == TokenKind::kLParen && peek(1).isWord("SELECT")) {
      take();
      // Counts the open nested subqueries, so a text nesting more than kMaxSubqueryDepth of them
      // fails before the recursion runs deep.
      if (++m_subqueries > kMaxSubqueryDepth) throw SyntaxError("subqueries nested too deeply", ref.pos);
      ref.subquery = std::make_shared<const Select>(parseSelect());
      // Reached only when the subquery parsed; a SyntaxError ends the whole parse, so the count
      // need not be restored then.
      --m_subqueries;
      expect(TokenKind::kRParen, "')'");
    } else if (peek().kind == TokenKind::kString) {
      ref.name = take().text;
      ref.quoted = true;
    } else {
      ref.name = name("table name");
    }
    ref.alias = tableAlias(bareAlias);
    return ref;
  }

  Select parseSelect() {
    expectWord("SELECT");
    Select s;
    // TOP takes exactly one number or parameter token and builds its node by hand instead of
    // parsing an expression.
    if (takeWord("TOP")) {
      // One token: "TOP 2 *" is two rows of every column, not 2 times something.
      const Token& t = peek();
      auto n = std::make_shared<syntax::SyntaxNode>();
      n->pos = n->begin = t.pos;
      n->end = t.end;
      if (t.kind == TokenKind::kNumber) {
        n->kind = syntax::NodeKind::kNumber;
      } else if (t.kind == TokenKind::kParam || t.kind == TokenKind::kNamedParam) {
        n->kind = syntax::NodeKind::kParam;
        n->paramIndex = t.paramIndex;
      } else {
        throw SyntaxError("number expected after TOP", t.pos);
      }
      // The node keeps the token's text, so a number is later read from this name.
      n->name = take().text;
      s.top = std::move(n);
    }
    if (takeWord("DISTINCT"))
      s.distinct = true;
    else
      takeWord("ALL");
    // The take() in the loop condition consumes the comma and always compares true, so the loop
    // continues after each comma.
    do {
      s.items.push_back(selectItem());
    } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
    // INTO comes between the result columns and FROM and names a table or a quoted file; it takes
    // no alias.
    if (takeWord("INTO")) {
      s.into = TableRef{};
      s.into->pos = peek().pos;
      if (peek().kind == TokenKind::kString) {
        s.into->name = take().text;
        s.into->quoted = true;
      } else {
        s.into->name = name("table or file name");
      }
    }
    expectWord("FROM");
    s.from = tableRef();
    for (;;) {
      Join j;
      // Recorded before any word is taken, so the RIGHT/FULL error points at the join keyword.
      size_t at = peek().pos;
      if (takeWord("LEFT")) {
        j.left = true;
        takeWord("OUTER");
        expectWord("JOIN");
      } else if (takeWord("INNER")) {
        expectWord("JOIN");
      } else if (!takeWord("JOIN")) {
        if (peek().isWord("RIGHT") || peek().isWord("FULL"))
          throw SyntaxError("only LEFT and inner joins are supported", at);
        break;
      }
      j.table = tableRef();
      expectWord("ON");
      j.on = expression();
      s.joins.push_back(std::move(j));
    }
    if (takeWord("WHERE")) s.where = expression();
    if (takeWord("GROUP")) {
      expectWord("BY");
      do {
        s.groupBy.push_back(expression());
      } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
    }
    // Checked after GROUP BY, where these words would otherwise be reported as unexpected text.
    if (peek().isWord("HAVING") || peek().isWord("UNION"))
      throw SyntaxError(peek().text + " is not supported", peek().pos);
    if (takeWord("ORDER")) {
      expectWord("BY");
      do {
        OrderItem o;
        o.expr = expression();
        // ASC is optional and only skipped; descending stays false.
        if (takeWord("DESC"))
          o.descending = true;
        else
          takeWord("ASC");
        s.orderBy.push_back(std::move(o));
      } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
    }
    return s;
  }

  SelectItem selectItem() {
    SelectItem item;
    item.pos = peek().pos;
    const Token& t = peek();
    // A bare '*' is its own token kind, while "T1.*" arrives as a name token with text "*" and a
    // qualifier.
    if (t.kind == TokenKind::kStar) {
      take();
      item.allColumns = true;
      return item;
    }
    if (t.kind == TokenKind::kName && t.text == "*") {
      item.allColumns = true;
      item.qualifier = take().qualifier;
      return item;
    }
    item.expr = expression(true);
    item.alias = columnAlias();
    return item;
  }

  Delete parseDelete() {
    expectWord("DELETE");
    expectWord("FROM");
    Delete d;
    // Writing statements take a table alias only after AS (see tableAlias).
    d.table = tableRef(false);
    if (takeWord("WHERE")) d.where = expression();
    return d;
  }

  Insert parseInsert() {
    expectWord("INSERT");
    expectWord("INTO");
    Insert ins;
    ins.table = tableRef(false);
    // Without a column list, values fill the table's fields in order.
    if (peek().kind == TokenKind::kLParen) {
      take();
      do {
        size_t at = peek().pos;
        ins.columns.emplace_back(columnName(), at);
      } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
      expect(TokenKind::kRParen, "')'");
    }
    expectWord("VALUES");
    expect(TokenKind::kLParen, "'('");
    do {
      ins.values.push_back(expression());
    } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
    expect(TokenKind::kRParen, "')'");
    return ins;
  }

  Update parseUpdate() {
    expectWord("UPDATE");
    Update u;
    u.table = tableRef(false);
    expectWord("SET");
    do {
      Update::Assignment a;
      a.pos = peek().pos;
      // "SET H.STATUS = ..." names the updated table's column.
      const Token& t = peek();
      // "SET H.STATUS = 1" keeps only STATUS; the qualifier is not checked against the table or
      // its alias.
      if (t.kind == TokenKind::kName && !t.qualifier.empty() && t.text != "*") {
        a.column = take().text;
      } else {
        a.column = columnName();
      }
      expect(TokenKind::kEq, "'='");
      a.value = expression();
      u.assignments.push_back(std::move(a));
    } while (peek().kind == TokenKind::kComma && take().kind == TokenKind::kComma);
    if (takeWord("WHERE")) u.where = expression();
    return u;
  }

  // The subquery nesting limit checked in tableRef.
  static constexpr int kMaxSubqueryDepth = 8;
  const std::vector<Token>& m_t;
  size_t m_pos = 0;
  // The number of subqueries currently being parsed.
  int m_subqueries = 0;
};

}  // namespace

// The tokens are moved into the Statement only after parsing, since the Parser holds a reference
// to them; the planner's rewrite reads them again.
Statement parse(std::string_view sql) {
  std::vector<Token> tokens = syntax::tokenize(sql);
  Parser parser(tokens);
  Statement st = parser.parseStatement(sql);
  st.tokens = std::move(tokens);
  return st;
}

}  // namespace vantrel::engine::sql
