// The tokens of the formula language: texts in either quote (the quote
// doubled inside), numbers, {Table.FIELD}, {@formula}, {#running total},
// names and operators; // starts a comment to the end of the line.
// Private to the formula language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::documents::formula {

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

  // A name spelt `word` in any case.
  bool is(std::string_view word) const;
};

// Throws FormulaError at a text without its closing quote, a field name
// without its }, a malformed number or a character with no meaning.
std::vector<Token> tokenize(std::string_view text);

}  // namespace vantrel::documents::formula
