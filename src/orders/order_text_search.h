// The order text search: one SQL statement over the order table that finds
// a text in any of the searched columns, in upper case, anywhere in the
// field. The text is a parameter, never part of the statement, so quotes,
// percent signs and backslashes in it mean themselves.
#pragma once

#include <string>
#include <vector>

#include "engine/params.h"

namespace vantrel::orders {

struct TextSearchColumn {
  const char* field;
  const char* caption;
};

// The columns of the result, in order; the first two are shown, not searched.
const std::vector<TextSearchColumn>& textSearchColumns();

struct TextSearchQuery {
  std::string sql;
  engine::Params params;
};

// The statement for a search text (trimmed by the caller, not empty).
// satelliteOffice: when not empty, only that office's orders are found.
TextSearchQuery buildOrderTextSearch(const std::string& text, const std::string& satelliteOffice);

}  // namespace vantrel::orders
