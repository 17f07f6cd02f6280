// The expression language of filters, index keys, locate and SQL WHERE:
// parsed once into a tree bound to a record layout, then evaluated on raw
// records without re-parsing. See docs/expressions.md for the grammar and
// the comparison rules (trailing blanks, empty dates, m/d/yyyy literals).
// Thread safety: a compiled Expression is immutable; evaluate() may be
// called from several threads at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/params.h"
#include "engine/record_layout.h"
#include "engine/table_definition.h"
#include "engine/value.h"

namespace vantrel::engine {

struct ExpressionNode;

class Expression {
 public:
  enum class ResultType { kText, kNumber, kDate, kLogical };

  // Throws SyntaxError (with the position) for malformed text and
  // Error(kFieldNotFound) / Error(kTypeMismatch) for names and operand types.
  static Expression compile(std::string_view text, const RecordLayout& layout, const Params& params = {});

  ResultType resultType() const;
  // Value of the expression on a raw record (text comes back as UTF-8).
  Value evaluate(const char* record) const;
  // Logical result for filters; compile() of a filter must check
  // resultType() == kLogical first.
  bool matches(const char* record) const;
  const std::string& text() const;
  const std::shared_ptr<const ExpressionNode>& root() const { return m_root; }

 private:
  std::shared_ptr<const ExpressionNode> m_root;
  std::string m_text;
  size_t m_slots = 0;  // scratch buffers the nodes need (see expression_nodes.h)
};

// A key range on the leading bytes of a tag's key: every record a filter
// can accept has low <= key.substr(0, low.size()) and
// key.substr(0, high.size()) <= high. Empty low / high = unbounded.
struct KeyRange {
  std::string low;
  std::string high;
};

// The key of an index tag: a fixed number of bytes per record that compare
// with memcmp in the tag's order. Text parts are Windows-1252 padded to
// their width, numbers an order-preserving 8-byte encoding, dates yyyymmdd;
// case-insensitive tags upper-case every text part; descending tags invert
// every byte, so the index itself only ever sorts ascending.
class KeyExpression {
 public:
  struct Part {
    size_t offset = 0;  // within the key
    size_t width = 0;
    FieldType type = FieldType::kCharacter;  // kCharacter for every text part, DTOS included
  };

  // Expands "A;B;C" lists; throws like Expression::compile.
  static KeyExpression compile(const TagDefinition& tag, const RecordLayout& layout);

  size_t length() const;
  const std::vector<Part>& parts() const;  // the top-level '+' terms, in order
  bool descending() const;
  // Writes exactly length() bytes.
  void build(const char* record, std::string& out) const;
  // Key prefix for find key / find nearest: one value per leading part
  // (UTF-8 text, numbers, dates), each padded to its width; when padLast is
  // false the last text part keeps its own length ("AB" finds "ABC").
  std::string encodePrefix(const std::vector<Value>& values, bool padLast) const;
  // A range that holds every record `filter` accepts, when the filter is
  // (or is an AND containing) an equality or range on the leading part(s)
  // of this key; nullopt when the whole index must be scanned.
  std::optional<KeyRange> rangeFor(const Expression& filter) const;
  // Whether the condition of a conditional tag accepts the record (true
  // when the tag has no condition).
  bool includes(const char* record) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> m_impl;
};

// Builds a literal of the expression language or SQL for any text: the
// text in single quotes with every quote doubled. Callers that cannot use
// parameters must build filter text with this and nothing else.
std::string quoteLiteral(std::string_view utf8);

}  // namespace vantrel::engine
