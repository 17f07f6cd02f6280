/*
 * Splits formula text into tokens in one left-to-right pass and records each token's byte offset
 * for error messages. When it returns normally, the list ends with a kEnd token placed at the end
 * of the text. Whitespace and // comments are skipped between tokens. Strings, numbers, braced
 * references, names and operators of one or two characters each have their own branch.
 */
#include "documents/formula_lexer.h"

#include <cctype>
#include <cstdlib>

#include "documents/formula.h"
#include "engine/text.h"

namespace vantrel::documents::formula {

using engine::trimmed;

// An ASCII case-insensitive match for name tokens only: a name token "and" matches "AND", but a
// string token "AND" does not.
bool Token::is(std::string_view word) const {
  if (kind != Tok::kName || text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  size_t i = 0;
  auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (true) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The comment stops at the newline, which the next whitespace skip then eats. A single / falls
    // through to division.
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
    // Either quote opens a text, and only the same quote closes it; a doubled quote inside stands
    // for one. So 'it''s' yields it's, while "it's" needs no doubling.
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
      // The first } closes the reference, and the inner text is trimmed of spaces and tabs.
      size_t close = text.find('}', i);
      if (close == std::string_view::npos)
        throw FormulaError("the field name starting here has no closing }", i);
      std::string inner = trimmed(text.substr(i + 1, close - i - 1), " \t");
      // {@name} and {#name} keep only the trimmed name. Anything else needs text on both sides of
      // its first dot, so {Table.} fails.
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
      // i already points past c, so the two-character operators <>, <= and >= each step one
      // further.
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

}  // namespace vantrel::documents::formula
