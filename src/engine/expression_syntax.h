// Lexer and parser of the expression language: text in, an untyped syntax
// tree out (names not yet resolved, types not yet checked). The SQL parser
// reads its statements from the same token stream and calls
// parseExpression() wherever a value or condition may stand.
// Thread safety: pure functions over their arguments.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine::syntax {

enum class TokenKind {
  kEnd,
  kName,        // field, function or keyword; text = the name, qualifier = "H" in "H.ORDER_NUM"
                // ("H.*" is a kName with text "*")
  kNumber,      // text = the digits as written
  kString,      // text = the content with doubled quotes undone (UTF-8 as written)
  kParam,       // '?': paramIndex = 0-based ordinal among the '?' of the whole text
  kNamedParam,  // ':name': text = name
  kLParen,
  kRParen,
  kComma,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kEq,  // = ==
  kNe,  // <> != #
  kLt,
  kLe,
  kGt,
  kGe,
  kAnd,    // .AND.
  kOr,     // .OR.
  kNot,    // .NOT. !
  kTrue,   // .T. .Y.
  kFalse,  // .F. .N.
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t pos = 0;  // byte offset in the text
  size_t end = 0;  // offset just past the token
  std::string text;
  std::string qualifier;
  int paramIndex = -1;

  // A bare name equal to `word` without regard to case (keywords such as AND, FROM).
  bool isWord(std::string_view word) const;
};

// Splits the whole text; throws SyntaxError for an unterminated string or a
// character that starts no token. The last token is always kEnd.
std::vector<Token> tokenize(std::string_view text);

enum class NodeKind {
  kField,    // name (+ qualifier)
  kText,     // text literal
  kNumber,   // number literal
  kLogical,  // TRUE / FALSE
  kNull,
  kParam,   // '?' (paramIndex) or ':name' (name)
  kNegate,  // unary minus
  kNot,
  kAnd,         // n-ary
  kOr,          // n-ary
  kArithmetic,  // op = '+', '-', '*', '/'
  kCompare,     // op = one of the compare tokens
  kLike,        // args: value, pattern
  kIsNull,      // args: value; negated for IS NOT NULL
  kCall,        // name(args)
  kStar,        // '*' as the argument of COUNT(*)
};

struct SyntaxNode {
  NodeKind kind = NodeKind::kNull;
  size_t pos = 0;    // where errors about this node point (an operator's own position)
  size_t begin = 0;  // the node's text is [begin, end), parentheses around it included
  size_t end = 0;
  std::string name;  // field or function name, literal text, number as written, param name
  std::string qualifier;
  TokenKind op = TokenKind::kEnd;
  bool value = false;  // kLogical's value; kIsNull / kLike: negated
  int paramIndex = -1;
  int depth = 1;  // height of the subtree, bounded so evaluation cannot exhaust the stack
  std::vector<std::unique_ptr<SyntaxNode>> args;
};

// Nesting deeper than this is refused as a syntax error.
inline constexpr int kMaxExpressionDepth = 200;

struct ParseOptions {
  bool allowStar = false;  // COUNT(*) in SQL select lists
};

// Reads one expression starting at tokens[pos] and leaves pos on the first
// token that cannot continue it (the caller decides whether that is an
// error). Throws SyntaxError with the position of the offending token.
std::unique_ptr<SyntaxNode> parseExpression(const std::vector<Token>& tokens, size_t& pos,
                                            const ParseOptions& options = {});

// Parses a whole text as one expression; anything left over is an error.
std::unique_ptr<SyntaxNode> parseWholeExpression(std::string_view text);

// Spelling of a token for error messages ("'FROM'", "end of text").
std::string describe(const Token& token);

}  // namespace vantrel::engine::syntax
