/*
 * Parses the text form of a table's fields, checks field lists, formats fields back to text, finds
 * fields by name and turns ';'-separated tag key lists into '+' concatenations.
 * parseFieldDefinitions checks only the syntax of each item, then hands the whole list to
 * validateFields, so names, duplicates, widths and decimals are judged in one place for parsed and
 * hand-built lists alike. Every complaint goes through bad(), which throws
 * Error(kInvalidDefinition) with the field name in front. Name comparisons go through asciiUpper,
 * so "Amount" and "AMOUNT" are the same field.
 */
#include "engine/table_definition.h"

#include <cctype>
#include <set>

#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

[[noreturn]] void bad(std::string_view field, const std::string& why) {
  throw Error(ErrorCode::kInvalidDefinition, "field " + std::string(field) + ": " + why);
}

int parseInt(std::string_view s, std::string_view field) {
  s = trim(s);
  // More than four characters is refused before the loop, so v is at most 9999 and cannot
  // overflow; the real ranges are left to validateFields.
  if (s.empty() || s.size() > 4) bad(field, "bad width or decimals");
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) bad(field, "bad width or decimals");
    // Plain decimal accumulation: "300" gives 3, then 30, then 300.
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// The wanted name is trimmed and upper-cased, and each stored name is upper-cased before
// comparing; the first match wins, and validateFields keeps names unique anyway.
int TableDefinition::fieldIndex(std::string_view fieldName) const {
  std::string wanted = asciiUpper(trim(fieldName));
  for (size_t i = 0; i < fields.size(); ++i)
    if (asciiUpper(fields[i].name) == wanted) return static_cast<int>(i);
  return -1;
}

std::vector<FieldDefinition> parseFieldDefinitions(std::string_view text) {
  std::vector<FieldDefinition> fields;
  size_t start = 0;
  // The test is <= so the item after the last ';' is still read; start then becomes size() + 1 to
  // end the loop. Empty items, as from a trailing ";" or ";;", are skipped.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    std::string_view item = trim(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (item.empty()) continue;
    size_t space = item.find_first_of(" \t");
    // An item such as "ORDER_NUM" with no type after the name is refused; because the item is
    // trimmed, a space found inside it always has a type letter after it.
    if (space == std::string_view::npos) bad(item, "type missing");
    FieldDefinition f;
    f.name = std::string(item.substr(0, space));
    // For "AMOUNT N10,2" this gives name "AMOUNT", type text "N10,2", letter 'N' and size text
    // "10,2"; the letter is taken in any case.
    std::string_view typeText = trim(item.substr(space));
    char t = static_cast<char>(std::toupper(static_cast<unsigned char>(typeText.front())));
    std::string_view size = trim(typeText.substr(1));
    switch (t) {
      case 'C':
        f.type = FieldType::kCharacter;
        f.width = parseInt(size, f.name);
        break;
      case 'N': {
        f.type = FieldType::kNumeric;
        size_t comma = size.find(',');
        f.width = parseInt(size.substr(0, comma), f.name);
        // Without a comma the decimals are 0; "N10,2" gives width 10 and 2 decimals, while "N10,"
        // fails because the empty text after the comma is refused.
        f.decimals = comma == std::string_view::npos ? 0 : parseInt(size.substr(comma + 1), f.name);
        break;
      }
      case 'D':
        f.type = FieldType::kDate;
        f.width = 8;
        if (!size.empty()) bad(f.name, "a date takes no width");
        break;
      case 'L':
        f.type = FieldType::kLogical;
        f.width = 1;
        if (!size.empty()) bad(f.name, "a logical takes no width");
        break;
      default:
        // bad never returns, so no unknown type reaches the push_back.
        bad(f.name, std::string("unknown type '") + typeText.front() + "'");
    }
    fields.push_back(f);
  }
  validateFields(fields);
  return fields;
}

// Writes the type letter from the enum's character value and a width only for C and N, e.g.
// "ORDER_NUM C10; AMOUNT N10,2; ORDER_DATE D", which parseFieldDefinitions reads back to the same
// fields.
std::string formatFieldDefinitions(const std::vector<FieldDefinition>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += "; ";
    out += f.name + " " + static_cast<char>(f.type);
    if (f.type == FieldType::kCharacter) out += std::to_string(f.width);
    if (f.type == FieldType::kNumeric) out += std::to_string(f.width) + "," + std::to_string(f.decimals);
  }
  return out;
}

void validateFields(const std::vector<FieldDefinition>& fields) {
  if (fields.empty()) throw Error(ErrorCode::kInvalidDefinition, "a table needs at least one field");
  std::set<std::string> seen;
  for (const auto& f : fields) {
    if (f.name.empty() || f.name.size() > 10) bad(f.name, "names have 1 to 10 characters");
    for (char c : f.name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') bad(f.name, "invalid character in name");
    // insert reports false when the upper-cased name is already in the set, so two fields
    // differing only in case are refused.
    if (!seen.insert(asciiUpper(f.name)).second) bad(f.name, "duplicate name");
    switch (f.type) {
      case FieldType::kCharacter:
        if (f.width < 1 || f.width > 750) bad(f.name, "character width must be 1 to 750");
        break;
      case FieldType::kNumeric:
        if (f.width < 1 || f.width > 20) bad(f.name, "numeric width must be 1 to 20");
        // Decimals must leave room for the sign and the point: N10,2 passes (2 <= 8) but N4,3
        // fails (3 > 2); 0 decimals are always allowed.
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2)) bad(f.name, "too many decimals");
        break;
      case FieldType::kDate:
        if (f.width != 8) bad(f.name, "date width must be 8");
        break;
      case FieldType::kLogical:
        if (f.width != 1) bad(f.name, "logical width must be 1");
        break;
    }
  }
}

// Splits only at ';' outside parentheses, so a ';' inside a function call stays part of its item;
// each item is trimmed and empty ones dropped. "CUST_NUM; DTOS(ORDER_DATE)" becomes
// "CUST_NUM+DTOS(ORDER_DATE)", and a key with no ';' comes back trimmed.
std::string expandKeyList(std::string_view expression) {
  std::string out;
  size_t start = 0;
  int depth = 0;
  std::string part;
  auto flush = [&] {
    std::string_view p = trim(part);
    if (!p.empty()) {
      if (!out.empty()) out += "+";
      out += p;
    }
    part.clear();
  };
  for (size_t i = start; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ';' && depth == 0) {
      flush();
      continue;
    }
    part += c;
  }
  flush();
  return out;
}

}  // namespace vantrel::engine
