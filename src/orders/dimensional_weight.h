// Dimensional weight: the order's six dimension lines DIM_1..DIM_6 (each
// four 3-character parts: pieces, length, width, height, in inches), the
// extra lines of DIMS.DBF, the cubic measures and the weight they give.
// The chargeable weight takes a new dimensional weight only while it is 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/cursor.h"

namespace vantrel::orders {

inline constexpr int kDimensionLines = 6;
inline constexpr int kDefaultDimFactor = 194;
inline constexpr double kCubicFeetPerInch = 0.000578703704;
inline constexpr double kCubicMetersPerInch = 1.6387064e-5;

// Pieces, length, width and height as the dialog's boxes hold them.
using DimensionParts = std::array<std::string, 4>;

// The parts of a DIM_n text; a blank part reads "0".
DimensionParts splitDimensionLine(std::string_view text);

// The DIM_n text of four parts: each padded on the right and cut to 3.
std::string joinDimensionLine(const DimensionParts& parts);

// Pieces x length x width x height in cubic inches. A part that is not a
// whole number throws engine::Error(kTypeMismatch) naming it.
int64_t lineCubicInches(const DimensionParts& parts);

// A factor below 1 means the domestic default.
int effectiveDimFactor(int factor);

struct DimensionTotals {
  int64_t cubicInches = 0;
  double cubicFeet = 0;
  double cubicMeters = 0;
  int64_t dimWeight = 0;  // cubic inches div factor, the remainder dropped
};

DimensionTotals dimensionTotals(int64_t cubicInches, int factor);

// Sets TOTAL = PCS x LENGTH x WIDTH x HEIGHT on every row of a DIMS cursor
// (the rows of one order) and posts each; returns the sum of the totals.
int64_t settleExtraDimensions(engine::Cursor& dims);

// The sum of TOTAL as stored on every row of a DIMS cursor, writing
// nothing: the extra lines of an order that may not be changed.
int64_t extraDimensionsTotal(engine::Cursor& dims);

// The dialog's OK on an order: DIM_1..DIM_6, DIM_WEIGHT, DIM_CUINCH,
// DIM_CUFT and DIM_CUM from the six lines and the extra rows' total; the
// order is posted.
void saveDimensions(engine::Cursor& order, const std::array<DimensionParts, kDimensionLines>& lines,
                    int64_t extraCubicInches, int factor);

}  // namespace vantrel::orders
