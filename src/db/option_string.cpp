/*
 * Builds fixed-width option strings and supplies the Setup window's default control text for each
 * position. setFromText keeps only the first character of a control's text, so a multi-character
 * default such as "100 wt" would be stored as just '1'.
 */
#include "db/option_string.h"

namespace vantrel::db {

// substr clips a longer input to 40 characters and resize pads a shorter one with blanks, so at()
// and set() can index positions 1..40 directly; for example "YN" becomes "YN" followed by 38
// blanks.
OptionString::OptionString(std::string_view text) : m_text(text.substr(0, kOptionStringLength)) {
  m_text.resize(kOptionStringLength, ' ');
}

void OptionString::setFromText(int position, std::string_view controlText) {
  set(position, controlText.empty() ? ' ' : controlText.front());
}

// Positions 3, 4, 6, 10, 11 and 18, and any position outside 1..31, fall to the default and get an
// empty text.
std::string defaultOptionControlText(int position) {
  switch (position) {
    case 1:
    case 5:
    case 7:
    case 12:
    case 13:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
    case 29:
      return "Y";
    case 2:
    case 14:
    case 15:
    case 16:
    case 27:
    case 30:
    case 31:
      return "N";
    case 8:
      return "6";
    case 9:
      return "A";
    case 17:
      return "100 wt";
    default:
      return "";
  }
}

}  // namespace vantrel::db
