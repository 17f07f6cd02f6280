/*
 * Cuts blanks and tabs from both ends and returns a view into the caller's text; an empty or
 * all-blank text gives an empty view.
 */
#include "dispatch/text_trim.h"

namespace vantrel::dispatch {

std::string_view trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace vantrel::dispatch
