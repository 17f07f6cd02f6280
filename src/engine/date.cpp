/*
 * Converts between calendar dates and Julian day numbers, and between dates and their text forms:
 * yyyymmdd, m/d/y and ISO. A Date holds only a day number. Parsers validate year, month and day
 * and go through tryFromYmd, and each accessor or formatter converts back with fromJd. Day number
 * 0 is the empty date; valid years 1 to 9999 give positive numbers well above it, so no real date
 * collides with it.
 */
#include "engine/date.h"

#include <ctime>

#include "engine/error.h"

namespace vantrel::engine {
namespace {

// Gregorian calendar <-> Julian day number (Fliegel & Van Flandern).
int64_t toJd(int y, int m, int d) {
  // Worked example: 1 January 2000 gives a=1, yy=6799 and mm=10, and the sum comes to 2451545.
  int64_t a = (14 - m) / 12;
  int64_t yy = y + 4800 - a;
  int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJd(int64_t jd, int& y, int& m, int& d) {
  // Inverse of toJd, using integer division throughout: 2451545 comes back as year 2000, month 1,
  // day 1.
  int64_t a = jd + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t dd = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * dd / 4;
  int64_t mm = (5 * e + 2) / 153;
  d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
  m = static_cast<int>(mm + 3 - 12 * (mm / 10));
  y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

bool allBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

std::optional<int> parseDigits(std::string_view s) {
  // Empty input or more than four characters is rejected, which also keeps v at most 9999.
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string twoDigits(int v) {
  // Correct only for 0 to 99. Callers pass a month, a day or one half of a year.
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// 2026 becomes "20" followed by "26".
std::string fourDigits(int v) { return twoDigits(v / 100) + twoDigits(v % 100); }

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  // kDays is indexed by month-1, so month must be 1 to 12. tryFromYmd checks this before calling.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return kDays[month - 1];
}

std::optional<Date> Date::tryFromYmd(int year, int month, int day) {
  // The day bound comes from daysInMonth, so 29 February passes only in leap years: 2000 yes, 1900
  // no.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return std::nullopt;
  return Date(toJd(year, month, day));
}

Date Date::fromYmd(int year, int month, int day) {
  auto d = tryFromYmd(year, month, day);
  if (!d)
    throw Error(ErrorCode::kTypeMismatch, "invalid date " + std::to_string(month) + "/" +
                                              std::to_string(day) + "/" + std::to_string(year));
  return *d;
}

std::optional<Date> Date::fromDtos(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  // Eight blanks give the empty date; partly blank text fails in parseDigits.
  if (allBlank(text)) return Date();
  auto y = parseDigits(text.substr(0, 4));
  auto m = parseDigits(text.substr(4, 2));
  auto d = parseDigits(text.substr(6, 2));
  if (!y || !m || !d) return std::nullopt;
  return tryFromYmd(*y, *m, *d);
}

std::optional<Date> Date::fromMdy(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Text that is empty or blank after trimming is the empty date.
  if (text.empty()) return Date();
  size_t a = text.find('/');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = text.find('/', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  auto m = parseDigits(text.substr(0, a));
  auto d = parseDigits(text.substr(a + 1, b - a - 1));
  std::string_view ys = text.substr(b + 1);
  auto y = parseDigits(ys);
  if (!m || !d || !y) return std::nullopt;
  int year = *y;
  // Only years of one or two digits are widened: "26" becomes 2026, "50" becomes 1950, and "026"
  // stays year 26.
  if (ys.size() <= 2) year += year >= 50 ? 1900 : 2000;
  return tryFromYmd(year, *m, *d);
}

Date Date::fromJulianDay(int64_t jd) { return Date(jd); }

Date Date::today() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  // Uses local time, not UTC; tm_year counts from 1900 and tm_mon from 0.
  return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int Date::year() const {
  int y, m, d;
  fromJd(m_jd, y, m, d);
  // fromJd runs even for the empty date, and its output is discarded then.
  return isEmpty() ? 0 : y;
}

int Date::month() const {
  int y, m, d;
  fromJd(m_jd, y, m, d);
  return isEmpty() ? 0 : m;
}

int Date::day() const {
  int y, m, d;
  fromJd(m_jd, y, m, d);
  return isEmpty() ? 0 : d;
}

// 2451545 + 1 leaves remainder 6 after division by 7, so 1 January 2000 is a Saturday.
int Date::dayOfWeek() const { return static_cast<int>((m_jd + 1) % 7); }

// Adding days to the empty date leaves it empty.
Date Date::addDays(int64_t days) const { return isEmpty() ? *this : Date(m_jd + days); }

std::string Date::toDtos() const {
  // Matches the blank form of a D field.
  if (isEmpty()) return std::string(8, ' ');
  int y, m, d;
  fromJd(m_jd, y, m, d);
  return fourDigits(y) + twoDigits(m) + twoDigits(d);
}

std::string Date::toMdy() const {
  if (isEmpty()) return {};
  int y, m, d;
  fromJd(m_jd, y, m, d);
  return twoDigits(m) + "/" + twoDigits(d) + "/" + fourDigits(y);
}

std::string Date::toIso() const {
  if (isEmpty()) return {};
  int y, m, d;
  fromJd(m_jd, y, m, d);
  return fourDigits(y) + "-" + twoDigits(m) + "-" + twoDigits(d);
}

}  // namespace vantrel::engine
