// CSV as the commands print it (RFC 4180): a field with a comma, quote or
// line break goes in double quotes with its quotes doubled.
#pragma once

#include <string>

namespace vantrel::ctl {

std::string csvField(const std::string& text);

}  // namespace vantrel::ctl
