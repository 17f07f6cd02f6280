// Calendar dates as the tables store them: a D field holds yyyymmdd, eight
// blanks for an empty date. Date is a value type; the empty date compares
// below every real date. Thread safety: plain value, safe to copy anywhere.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::engine {

class Date {
 public:
  Date() = default;                                   // empty date
  static Date fromYmd(int year, int month, int day);  // throws kTypeMismatch if invalid
  static std::optional<Date> tryFromYmd(int year, int month, int day);
  // "20261213" or eight blanks (empty). Anything else yields nullopt.
  static std::optional<Date> fromDtos(std::string_view text);
  // "12/13/2026", "1/2/26" (two-digit years are 19xx from 50, 20xx below);
  // "" and blanks give the empty date. Month/day/year whatever the locale.
  static std::optional<Date> fromMdy(std::string_view text);
  static Date fromJulianDay(int64_t jd);
  static Date today();

  bool isEmpty() const { return m_jd == 0; }
  int year() const;
  int month() const;
  int day() const;
  int64_t julianDay() const { return m_jd; }
  // 0 = Sunday ... 6 = Saturday
  int dayOfWeek() const;
  Date addDays(int64_t days) const;

  std::string toDtos() const;  // yyyymmdd, or eight blanks when empty
  std::string toMdy() const;   // mm/dd/yyyy, or "" when empty
  std::string toIso() const;   // yyyy-mm-dd, or "" when empty

  auto operator<=>(const Date&) const = default;

 private:
  explicit Date(int64_t jd) : m_jd(jd) {}
  int64_t m_jd = 0;  // Julian day number; 0 means empty
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

}  // namespace vantrel::engine
