// Parameters of filter texts and SQL statements: '?' takes the next
// positional value, ':name' the named one. Values are never spliced into
// the text, so a quote, percent sign or backslash in them means itself.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/value.h"

namespace vantrel::engine {

struct Params {
  std::vector<Value> positional;
  std::map<std::string, Value> named;  // names without the colon, matched without regard to case

  Params() = default;
  Params(std::initializer_list<Value> values) : positional(values) {}
  Params& set(const std::string& name, Value v) {
    named[name] = std::move(v);
    return *this;
  }
};

}  // namespace vantrel::engine
