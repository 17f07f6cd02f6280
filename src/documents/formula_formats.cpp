// Text forms of values shared by ToText and the field elements of layouts:
// number patterns, date patterns and the default text of each type.
#include <algorithm>
#include <string>

#include "documents/formula.h"
#include "engine/money.h"

namespace vantrel::documents {

// Decimals are held to 0..10 and the sign is removed first, so the comma loop sees only digits.
// For whole "1234567", i starts at 4 and gives "1234,567", then i = 1 gives "1,234,567". Inserting
// from the right keeps the offsets still to be used valid.
std::string formatNumber(double value, int decimals, bool thousands) {
  std::string digits = engine::moneyText(value, std::clamp(decimals, 0, 10));
  bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point);
  if (thousands) {
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(size_t(i), ",");
  }
  return (negative ? "-" : "") + whole + fraction;
}

// Splits the pattern into a prefix, a run of #0,. and a suffix. The run sets the decimals,
// thousands and minimum whole digits, and a % in the suffix scales by 100. For example "$#,##0.00"
// gives prefix $, two fixed decimals, thousands and minWhole 1, so 1234.5 reads $1,234.50. A minus
// sign goes before the prefix.
std::string formatNumber(double value, std::string_view pattern) {
  size_t start = pattern.find_first_of("#0");
  // A pattern with no # or 0 is returned as written, and the value is not used.
  if (start == std::string_view::npos) return std::string(pattern);
  size_t end = pattern.find_first_not_of("#0,.", start);
  if (end == std::string_view::npos) end = pattern.size();
  std::string_view prefix = pattern.substr(0, start);
  std::string_view number = pattern.substr(start, end - start);
  std::string_view suffix = pattern.substr(end);
  if (suffix.find('%') != std::string_view::npos) value *= 100;
  size_t point = number.find('.');
  std::string_view whole = number.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  int fixed = int(std::count(fraction.begin(), fraction.end(), '0'));
  int optional = int(std::count(fraction.begin(), fraction.end(), '#'));
  bool thousands = whole.find(',') != std::string_view::npos;
  int minWhole = int(std::count(whole.begin(), whole.end(), '0'));
  std::string text = formatNumber(value, fixed + optional, thousands);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  // Optional # decimals drop trailing zeros down to the fixed count, and a bare point goes too:
  // with "0.0#", 2.5 formats as "2.50" and then shows as 2.5.
  if (optional > 0) {
    size_t dot = text.find('.');
    size_t keep = dot + 1 + size_t(fixed);
    while (text.size() > keep && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Counts the digits before the point, leaving out commas, so they can be compared with the
  // pattern's count of 0s.
  size_t wholeDigits =
      std::count_if(text.begin(), std::find(text.begin(), text.end(), '.'), [](char c) { return c != ','; });
  if (minWhole == 0 && text.rfind("0", 0) == 0 && wholeDigits == 1 && text.size() > 1) {
    text.erase(0, 1);  // "#.00" shows .50
  }
  // Pads with leading zeros up to minWhole, so the pattern "000" shows 7 as 007.
  for (size_t n = wholeDigits; n < size_t(minWhole); ++n) text.insert(0, "0");
  return (negative ? "-" : "") + std::string(prefix) + text + std::string(suffix);
}

// Reads the pattern in runs of one repeated character. Runs of y, M and d pick a form by their
// length, and any other character is copied run for run. An empty date gives empty text whatever
// the pattern.
std::string formatDate(Date date, std::string_view pattern) {
  if (date.isEmpty()) return "";
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == 'y') {
      // Three or more y give the full year; one or two give the year modulo 100, padded to two
      // digits.
      out += run >= 3 ? std::to_string(date.year()) : two(date.year() % 100);
    } else if (c == 'M') {
      if (run >= 4)
        out += kMonths[date.month() - 1];
      else if (run == 3)
        out += std::string(kMonths[date.month() - 1]).substr(0, 3);
      else if (run == 2)
        out += two(date.month());
      else
        out += std::to_string(date.month());
    } else if (c == 'd') {
      // kDays starts at Sunday, so dayOfWeek is used as a 0-based index from Sunday.
      if (run >= 4)
        out += kDays[date.dayOfWeek()];
      else if (run == 3)
        out += std::string(kDays[date.dayOfWeek()]).substr(0, 3);
      else if (run == 2)
        out += two(date.day());
      else
        out += std::to_string(date.day());
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

// A null reads as empty text.
std::string valueText(const Value& value) {
  switch (value.type()) {
    case Value::Type::kNull:
      return "";
    case Value::Type::kText:
      return value.text();
    case Value::Type::kNumber:
      return formatNumber(value.number(), 2);
    case Value::Type::kDate:
      return value.date().toMdy();
    case Value::Type::kLogical:
      return value.logical() ? "True" : "False";
  }
  return "";
}

}  // namespace vantrel::documents
