// The rules of shipping labels that hold for the window and for vantrelctl
// alike: the label types and their names, the "# of Labels" count, the
// Forward Air bar code text, the Code 39 check made before anything prints,
// and which laser sheet positions print on which row.
// Thread safety: plain functions over their arguments.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::documents {

enum class LabelType { kCustom, kDotMatrix, kForwardAir, kGeneric, kLaser, kSpanish, kThermal };

struct LabelTypeInfo {
  LabelType type;
  const char* name;  // as the window lists it
  const char* stem;  // the layout: B_<stem>.rpt, a site's C_<stem>.rpt
};

// Every type in the order the window lists them (sorted by name).
const std::vector<LabelTypeInfo>& labelTypes();
const LabelTypeInfo& labelTypeInfo(LabelType type);
inline constexpr LabelType kDefaultLabelType = LabelType::kGeneric;
// The type of a name, matched without regard to case and outer blanks.
std::optional<LabelType> labelTypeNamed(std::string_view name);

inline constexpr int kMaxLabelCount = 32767;
// "# of Labels": a whole number from 1 up; text that is no number, 0 or
// less gives 1, and more than the box holds gives its maximum.
int normaliseLabelCount(std::string_view text);

// Forward Air: origin + "472" + the waybill's first 8 characters (blank
// padded) + "00" + the label's sequence number with at least three digits.
std::string forwardAirBarcodeText(std::string_view origin, std::string_view airWaybill, int sequence);

// Code 39 carries upper-case letters, digits, blank and - . $ / + %.
bool isCode39Character(char c);
// Empty when the text fits a Code 39 bar code, else a message naming the
// first character it cannot carry.
std::string code39Problem(std::string_view text);

// The six positions of a laser sheet, row by row: left then right.
using LaserPositions = std::array<bool, 6>;
inline constexpr LaserPositions kDefaultLaserPositions{true, false, false, false, false, false};
// Whether the left (column 0) or right (column 1) label of the row printed
// as the sequence-th (1-based) prints: rows repeat 1, 2, 3 down each sheet.
bool laserPositionPrints(const LaserPositions& positions, int sequence, int column);

}  // namespace vantrel::documents
