#include "engine/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vantrel::engine {
namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxFastDecimals = 22;  // 10^22 is the largest power of ten a double holds exactly
constexpr int kCertainDigits = 15;    // significant digits every double holds

// |amount| rounded to whole units of 10^-decimals straight from the binary
// value. Only when that value lies so far from a half that its decimal (within
// 5e-15 of it, relatively) rounds the same way; nullopt sends the caller to
// the decimal digits. This is the path nearly every amount takes.
std::optional<uint64_t> fastUnits(double magnitude, int decimals) {
  if (decimals < 0 || decimals > kMaxFastDecimals) return std::nullopt;
  const double scaled = magnitude * kPowersOfTen[decimals];
  if (!(scaled < 0x1p52)) return std::nullopt;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= scaled * 1e-13) return std::nullopt;
  return static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

// A non-negative decimal: 0.d1d2d3... times 10^point. No digits is zero.
struct Decimal {
  std::string digits;  // significant digits, without trailing zeros
  int point = 0;
};

// The decimal of a finite magnitude, to 1 + precision significant digits
// (precision < 0: the shortest text that reads back as the same double).
Decimal readDecimal(double magnitude, int precision) {
  char buffer[48];
  const auto written =
      precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific)
                    : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                    precision);
  Decimal d;
  const char* p = buffer;
  for (; p < written.ptr && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  if (p < written.ptr && p[1] == '+') ++p;
  int exponent = 0;
  std::from_chars(p + 1, written.ptr, exponent);
  d.point = exponent + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

Decimal roundedDecimal(double magnitude, int decimals) {
  Decimal d = readDecimal(magnitude, kCertainDigits - 1);
  if (d.point + decimals > kCertainDigits) d = readDecimal(magnitude, -1);
  const int keep = d.point + decimals;  // significant digits left of the rounding point
  if (keep >= static_cast<int>(d.digits.size())) return d;
  if (keep < 0) return {};
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      d.digits.insert(0, 1, '1');
      ++d.point;
    } else {
      ++d.digits[static_cast<size_t>(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string decimalText(bool negative, const Decimal& d, int decimals) {
  const int count = static_cast<int>(d.digits.size());
  auto digitAt = [&](int i) { return i >= 0 && i < count ? d.digits[static_cast<size_t>(i)] : '0'; };
  std::string out = negative && count > 0 ? "-" : "";
  if (count == 0 || d.point <= 0)
    out += '0';
  else
    for (int i = 0; i < d.point; ++i) out += digitAt(i);
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digitAt(d.point + i);
  }
  return out;
}

std::string unitsText(bool negative, uint64_t units, int decimals) {
  char buffer[48];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, units).ptr;
  std::string digits(buffer, end);
  const size_t places = static_cast<size_t>(decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  if (places > 0) digits.insert(digits.size() - places, 1, '.');
  return negative && units != 0 ? "-" + digits : digits;
}

}  // namespace

double roundMoney(double amount, int decimals) {
  if (!std::isfinite(amount)) return amount;
  const double magnitude = std::fabs(amount);
  double rounded = 0;
  if (auto units = fastUnits(magnitude, decimals)) {
    rounded = static_cast<double>(*units) / kPowersOfTen[decimals];
  } else {
    const std::string text = decimalText(false, roundedDecimal(magnitude, decimals), decimals);
    std::from_chars(text.data(), text.data() + text.size(), rounded);
  }
  if (rounded == 0) return 0.0;
  return amount < 0 ? -rounded : rounded;
}

std::string moneyText(double amount, int decimals) {
  if (!std::isfinite(amount)) {
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, amount).ptr);
  }
  const bool negative = amount < 0;
  const double magnitude = std::fabs(amount);
  if (auto units = fastUnits(magnitude, decimals)) return unitsText(negative, *units, decimals);
  return decimalText(negative, roundedDecimal(magnitude, decimals), decimals);
}

}  // namespace vantrel::engine
