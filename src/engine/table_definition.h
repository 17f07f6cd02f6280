// TableDefinition: the fields of a table in physical order and its index
// tags in creation order. This is what create table, reindex and the
// structure update build from. Thread safety: plain value types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {

enum class FieldType : char {
  kCharacter = 'C',
  kNumeric = 'N',
  kDate = 'D',
  kLogical = 'L',
};

struct FieldDefinition {
  std::string name;  // at most 10 characters, compared without regard to case
  FieldType type = FieldType::kCharacter;
  int width = 1;     // C: 1..750; N: 1..20 (sign and point included); D: 8; L: 1
  int decimals = 0;  // N only
};

struct TagDefinition {
  std::string name;              // at most 10 characters
  std::string expression;        // key: fields, +, UPPER(), DTOS(), or a list "A;B;C"
  bool caseInsensitive = false;  // every character part of the key in upper case
  bool descending = false;
  bool unique = false;
  std::string condition;  // optional filter: only records where it is true are indexed
};

struct TableDefinition {
  std::string name;  // table name without extension, e.g. "HAWB"
  std::vector<FieldDefinition> fields;
  std::vector<TagDefinition> tags;

  // Index of the field with this name (any case), or -1.
  int fieldIndex(std::string_view fieldName) const;
};

// Parses a field-definition text: fields separated by ';', each written as
// "Name Cw", "Name Nw,d", "Name D" or "Name L", e.g.
// "Order_Num C10; Air_Tax N4,2; Order_Date D; Exported L".
// Throws Error(kInvalidDefinition) naming the field and the problem.
std::vector<FieldDefinition> parseFieldDefinitions(std::string_view text);
std::string formatFieldDefinitions(const std::vector<FieldDefinition>& fields);

// Checks widths, decimals, names (unique, 1..10 characters of letters,
// digits and '_') and throws Error(kInvalidDefinition) on the first fault.
void validateFields(const std::vector<FieldDefinition>& fields);

// Rewrites a tag key written as a list ("CUST_NUM;DTOS(ORDER_DATE)") into
// the concatenation it stands for ("CUST_NUM+DTOS(ORDER_DATE)").
std::string expandKeyList(std::string_view expression);

}  // namespace vantrel::engine
