/*
 * Quotes a field only when it must: `say "hi", ok` becomes `"say ""hi"", ok"`.
 */
#include "ctl/csv.h"

namespace vantrel::ctl {

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace vantrel::ctl
