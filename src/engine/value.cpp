/*
 * Each typed accessor checks the variant's active alternative and throws kTypeMismatch, naming the
 * wanted type, when it differs; a null value fails every accessor.
 */
#include "engine/value.h"

#include "engine/error.h"

namespace vantrel::engine {
namespace {
// Declared noreturn so the accessors need no return after calling it.
[[noreturn]] void wrongType(const char* wanted) {
  throw Error(ErrorCode::kTypeMismatch, std::string("value is not ") + wanted);
}
}  // namespace

const std::string& Value::text() const {
  if (auto* s = std::get_if<std::string>(&m_v)) return *s;
  wrongType("a text");
}

double Value::number() const {
  if (auto* d = std::get_if<double>(&m_v)) return *d;
  wrongType("a number");
}

Date Value::date() const {
  if (auto* d = std::get_if<Date>(&m_v)) return *d;
  wrongType("a date");
}

bool Value::logical() const {
  if (auto* b = std::get_if<bool>(&m_v)) return *b;
  wrongType("a logical");
}

}  // namespace vantrel::engine
