// Blanks and tabs cut from both ends of a text: table fields arrive
// blank-padded, and users type spaces around addresses. Any thread.
#pragma once

#include <string_view>

namespace vantrel::dispatch {

std::string_view trimmed(std::string_view text);

}  // namespace vantrel::dispatch
