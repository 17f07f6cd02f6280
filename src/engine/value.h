// Value: one typed value crossing the engine's public boundary: parameters
// of filters and SQL, key values for find, cells of query results.
// Text is UTF-8 here; the engine converts to Windows-1252 at its boundary.
// Thread safety: plain value type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/date.h"

namespace vantrel::engine {

class Value {
 public:
  enum class Type { kNull, kText, kNumber, kDate, kLogical };

  Value() = default;  // null: an empty field
  Value(const char* text) : m_v(std::string(text)) {}
  Value(std::string text) : m_v(std::move(text)) {}
  Value(std::string_view text) : m_v(std::string(text)) {}
  Value(double number) : m_v(number) {}
  Value(int number) : m_v(static_cast<double>(number)) {}
  Value(int64_t number) : m_v(static_cast<double>(number)) {}
  Value(Date date) : m_v(date) {}
  Value(bool logical) : m_v(logical) {}

  Type type() const { return static_cast<Type>(m_v.index()); }
  bool isNull() const { return type() == Type::kNull; }

  // Accessors throw Error(kTypeMismatch) when the value has another type.
  const std::string& text() const;
  double number() const;
  Date date() const;
  bool logical() const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, std::string, double, Date, bool> m_v;
};

}  // namespace vantrel::engine
