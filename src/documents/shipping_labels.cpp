/*
 * Implements the label rules as free functions over their arguments. A function-local static
 * table, built on first use, backs the lookups by enum and by name. The count box text is parsed
 * and clamped to 1..kMaxLabelCount. The Forward Air bar code text is joined from fixed-width
 * pieces, and code39Problem checks any text against isCode39Character before it prints.
 */
#include "documents/shipping_labels.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vantrel::documents {
namespace {

// Casting to unsigned char keeps bytes above 0x7F from reaching std::isspace as negative values,
// which the C library does not accept.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool sameWord(std::string_view a, std::string_view b) {
  // The size test comes first, so std::equal never reads past the end of b; letters compare after
  // std::toupper on both sides.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

const std::vector<LabelTypeInfo>& labelTypes() {
  static const std::vector<LabelTypeInfo> all = {
      {LabelType::kCustom, "Custom", "ShpLbl"},
      {LabelType::kDotMatrix, "Dot Matrix", "LBLDOT"},
      {LabelType::kForwardAir, "Forward Air", "LBLFWDA"},
      {LabelType::kGeneric, "Generic", "LBLGEN"},
      {LabelType::kLaser, "Laser", "LBLLASER"},
      {LabelType::kSpanish, "Spanish", "LBLSPAN"},
      {LabelType::kThermal, "Thermal Printer", "LBLTHERM"},
  };
  return all;
}

const LabelTypeInfo& labelTypeInfo(LabelType type) {
  const auto& all = labelTypes();
  // The end iterator is not checked. This holds because every LabelType enumerator has a row in
  // labelTypes().
  return *std::find_if(all.begin(), all.end(), [type](const LabelTypeInfo& i) { return i.type == type; });
}

std::optional<LabelType> labelTypeNamed(std::string_view name) {
  // Only outer blanks go, and the whole name must match: " FORWARD AIR " finds kForwardAir, while
  // "Thermal" finds nothing because the listed name is "Thermal Printer".
  name = trimmed(name);
  for (const LabelTypeInfo& info : labelTypes())
    if (sameWord(name, info.name)) return info.type;
  return std::nullopt;
}

int normaliseLabelCount(std::string_view text) {
  text = trimmed(text);
  // std::from_chars does not accept a leading '+', so it is removed here: "+5" reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // This catches an empty text and any leftover characters, since std::from_chars stops at the
  // first one it cannot use. For example, "2x" stops at 'x' and "1.5" stops at '.', and both give
  // 1.
  if (text.empty() || end != text.data() + text.size()) return 1;
  // On overflow the pointer still passes all the digits, so only the sign decides.
  // "-99999999999999999999" gives 1, and "99999999999999999999" gives 32767.
  if (ec == std::errc::result_out_of_range) return text.front() == '-' ? 1 : kMaxLabelCount;
  if (value < 1) return 1;
  // For example, "40000" is cut to kMaxLabelCount, which is 32767.
  return static_cast<int>(std::min<long long>(value, kMaxLabelCount));
}

std::string forwardAirBarcodeText(std::string_view origin, std::string_view airWaybill, int sequence) {
  std::string waybill(airWaybill.substr(0, 8));
  // A short waybill such as "9876543" becomes "9876543 ", so the fields after it keep their
  // places.
  waybill.resize(8, ' ');
  char number[16];
  // The buffer holds any int. Three digits is only the minimum: 7 gives "007" and 1234 gives
  // "1234", which after the "00" read "00007" and "001234".
  std::snprintf(number, sizeof number, "%03d", sequence);
  std::string text(trimmed(origin));
  text.append("472").append(waybill).append("00").append(number);
  return text;
}

bool isCode39Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(" -.$/+%").find(c) != std::string_view::npos;
}

std::string code39Problem(std::string_view text) {
  auto bad = std::find_if_not(text.begin(), text.end(), isCode39Character);
  if (bad == text.end()) return {};
  // The unsigned copy makes bytes above 0x7F print as 128 to 255 rather than as negative numbers.
  const unsigned char c = static_cast<unsigned char>(*bad);
  char shown[16];
  // Printable ASCII is shown quoted, for example 'a'. Anything else is shown by number, so a tab
  // reads "code 9".
  if (c >= 0x20 && c < 0x7f)
    std::snprintf(shown, sizeof shown, "'%c'", *bad);
  else
    std::snprintf(shown, sizeof shown, "code %u", c);
  std::string message = "The bar code \"";
  message.append(text).append("\" cannot be printed: Code 39 has no character ").append(shown);
  message.append(" (it holds A-Z, 0-9, blank and - . $ / + %).");
  return message;
}

bool laserPositionPrints(const LaserPositions& positions, int sequence, int column) {
  const int row = (sequence - 1) % 3;  // the counter modulo 3: 1, 2, 0 = rows one to three
  // Each row holds two slots, so the index is row*2+column. For example, sequence 5 in column 1
  // gives row 1 and index 3. Sequence must be 1 or more and column 0 or 1 to stay within the six
  // slots.
  return positions[static_cast<size_t>(row * 2 + column)];
}

}  // namespace vantrel::documents
