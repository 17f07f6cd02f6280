/*
 * Turns dimension text into cubic measures and a dimensional weight and stores them on the order.
 * Each DIM_n line is split into four fixed 3-character parts, which lineCubicInches parses
 * strictly and multiplies. The extra DIMS rows add their TOTAL sum, either recomputed and posted
 * by settleExtraDimensions or read as stored by extraDimensionsTotal. saveDimensions adds the six
 * lines to that sum, derives the totals, and writes and posts the order in one edit.
 */
#include "orders/dimensional_weight.h"

#include <cctype>

#include "engine/error.h"

namespace vantrel::orders {
namespace {

constexpr const char* kPartNames[] = {"pieces", "length", "width", "height"};

int64_t wholeNumber(const std::string& text, const char* what) {
  // Only spaces are trimmed; a tab inside a part makes it invalid.
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  std::string digits = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  bool valid = !digits.empty();
  // Allows digits with one leading minus that must be followed by more characters; "-", "+5" and
  // "1.5" all throw.
  for (size_t i = 0; i < digits.size() && valid; ++i)
    valid = std::isdigit(static_cast<unsigned char>(digits[i])) ||
            (i == 0 && digits[i] == '-' && digits.size() > 1);
  if (!valid)
    throw engine::Error(engine::ErrorCode::kTypeMismatch,
                        "'" + text + "' is not a valid whole number (" + what + ")");
  // std::stoll throws std::out_of_range, not engine::Error, for a value beyond the int64 range.
  return std::stoll(digits);
}

}  // namespace

DimensionParts splitDimensionLine(std::string_view text) {
  DimensionParts parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Part i starts at column 3i, and text shorter than that gives an empty part. Example: "5
    // 7" gives "5  ", "   ", "7" and nothing, read as 5, 0, 7, 0.
    std::string_view part = i * 3 < text.size() ? text.substr(i * 3, 3) : std::string_view{};
    size_t first = part.find_first_not_of(' ');
    parts[i] = first == std::string_view::npos
                   ? "0"
                   : std::string(part.substr(first, part.find_last_not_of(' ') - first + 1));
  }
  return parts;
}

std::string joinDimensionLine(const DimensionParts& parts) {
  std::string line;
  for (const std::string& part : parts) {
    // Longer parts are cut ("1234" stores as "123") and shorter ones padded, so every cell is
    // exactly 3 wide and splitDimensionLine reads the columns back.
    std::string cell = part.substr(0, 3);
    cell.resize(3, ' ');
    line += cell;
  }
  return line;
}

int64_t lineCubicInches(const DimensionParts& parts) {
  int64_t total = 1;
  for (size_t i = 0; i < parts.size(); ++i) total *= wholeNumber(parts[i], kPartNames[i]);
  return total;
}

int effectiveDimFactor(int factor) { return factor < 1 ? kDefaultDimFactor : factor; }

DimensionTotals dimensionTotals(int64_t cubicInches, int factor) {
  DimensionTotals t;
  t.cubicInches = cubicInches;
  t.cubicFeet = static_cast<double>(cubicInches) * kCubicFeetPerInch;
  t.cubicMeters = static_cast<double>(cubicInches) * kCubicMetersPerInch;
  // Integer division: 16000 / 194 gives 82.
  t.dimWeight = cubicInches / effectiveDimFactor(factor);
  return t;
}

int64_t settleExtraDimensions(engine::Cursor& dims) {
  int64_t sum = 0;
  for (dims.first(); !dims.eof(); dims.next()) {
    // The product is recomputed from the row's fields; a row is edited and posted only when its
    // stored TOTAL differs. Example: PCS 1 at 10 x 10 x 10 with TOTAL 999 is rewritten to 1000.
    int64_t total =
        dims.asInteger("PCS") * dims.asInteger("LENGTH") * dims.asInteger("WIDTH") * dims.asInteger("HEIGHT");
    if (dims.asInteger("TOTAL") != total) {
      dims.edit();
      dims.setInteger("TOTAL", total);
      dims.post();
    }
    sum += total;
  }
  return sum;
}

int64_t extraDimensionsTotal(engine::Cursor& dims) {
  int64_t sum = 0;
  // Like settleExtraDimensions, this leaves dims at eof, so the caller's position on it is lost.
  for (dims.first(); !dims.eof(); dims.next()) sum += dims.asInteger("TOTAL");
  return sum;
}

void saveDimensions(engine::Cursor& order, const std::array<DimensionParts, kDimensionLines>& lines,
                    int64_t extraCubicInches, int factor) {
  int64_t cubicInches = extraCubicInches;
  // Example: extra rows of 3000 plus one line of 2 x 20 x 20 x 20 = 16000 give 19000, and a
  // dimensional weight of 97 at factor 194.
  for (const DimensionParts& line : lines) cubicInches += lineCubicInches(line);
  DimensionTotals totals = dimensionTotals(cubicInches, factor);
  // Only a browsing cursor is put into edit; one already in insert or edit is written into as it
  // is.
  bool startedEdit = order.state() == engine::CursorState::kBrowse;
  if (startedEdit) order.edit();
  try {
    for (int i = 0; i < kDimensionLines; ++i)
      order.setString("DIM_" + std::to_string(i + 1), joinDimensionLine(lines[static_cast<size_t>(i)]));
    order.setInteger("DIM_WEIGHT", totals.dimWeight);
    order.setInteger("DIM_CUINCH", totals.cubicInches);
    order.setFloat("DIM_CUFT", totals.cubicFeet);
    order.setFloat("DIM_CUM", totals.cubicMeters);
  } catch (...) {
    // An edit the caller began is not cancelled here; it is left for the caller.
    if (startedEdit) order.cancel();
    throw;
  }
  // The post runs whether or not this function opened the edit, so a caller's pending insert or
  // edit is posted with it.
  order.post();
}

}  // namespace vantrel::orders
