// Fields of delimited text files. CSV (RFC 4180): a field with a comma,
// quote or line break goes in double quotes with its quotes doubled, every
// other field as it is. Tab-separated: tabs and line breaks, which would
// split the field or the line, become blanks. Pure functions.
#pragma once

#include <string>

namespace vantrel::billing {

std::string csvField(const std::string& text);
std::string tsvField(const std::string& text);

}  // namespace vantrel::billing
