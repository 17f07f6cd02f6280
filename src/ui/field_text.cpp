/*
 * Converts field values to the text a form or grid shows, and converts typed text back into a
 * cursor's fields. formatMoney and displayText turn values into text, and parseNumber checks typed
 * numbers. storeText trims the typed text, parses it for the field's type and stores it.
 * storeTyped wraps storeText and rewords any engine::Error it throws with the control's caption;
 * when parsing fails, the throw comes before any set call on the cursor.
 */
#include "ui/field_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/cursor.h"
#include "engine/error.h"
#include "engine/money.h"

namespace vantrel::ui {

std::string formatMoney(double amount) {
  std::string fixed = engine::moneyText(amount, 2);
  // moneyText has already rounded to two places; the sign is split off so that commas are placed
  // among the digits only.
  bool negative = fixed.front() == '-';
  std::string digits = fixed.substr(negative ? 1 : 0);
  size_t point = digits.find('.');
  std::string grouped;
  // A comma goes before each digit whose distance from the point is a multiple of three: for
  // "1234567.89" the point is at 7, giving commas before indexes 1 and 4, "1,234,567".
  for (size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // digits.substr(point) carries the point and both decimals back on.
  return (negative ? "-" : "") + grouped + digits.substr(point);
}

std::optional<double> parseNumber(std::string_view text) {
  // Only spaces are trimmed; empty or all-space text is not a number.
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  size_t end = text.find_last_not_of(' ');
  text = text.substr(begin, end - begin + 1);

  std::string plain;
  size_t i = 0;
  // The sign is copied into plain so strtod sees it; i moves past it.
  if (text[0] == '-' || text[0] == '+') plain += text[i++];
  // Only the first point splits the text; a second point lands in the fraction and fails its digit
  // check, so "1.2.3" is refused.
  size_t pointAt = text.find('.', i);
  std::string_view integer =
      text.substr(i, pointAt == std::string_view::npos ? std::string_view::npos : pointAt - i);
  std::string_view fraction =
      pointAt == std::string_view::npos ? std::string_view() : text.substr(pointAt + 1);

  // Thousands commas are taken only where they belong, so "1,23" is a typing error, not 123.
  size_t groupStart = 0;
  bool firstGroup = true;
  // grouped decides for the whole integer part: with no comma anywhere, the single group may have
  // any length, as in "1234567".
  bool grouped = integer.find(',') != std::string_view::npos;
  while (true) {
    size_t comma = integer.find(',', groupStart);
    std::string_view group = integer.substr(
        groupStart, comma == std::string_view::npos ? std::string_view::npos : comma - groupStart);
    // With commas, the first group needs 1 to 3 digits and every later one exactly 3: "12,345,678"
    // passes, ",123" fails on an empty first group and "1,2345" on a 4-digit group.
    if (grouped && (firstGroup ? (group.empty() || group.size() > 3) : group.size() != 3))
      return std::nullopt;
    for (char c : group) {
      if (c < '0' || c > '9') return std::nullopt;
      plain += c;
    }
    if (comma == std::string_view::npos) break;
    groupStart = comma + 1;
    firstGroup = false;
  }
  // A point is always appended, so "7" becomes "7." and ".5" stays ".5"; strtod reads both.
  plain += '.';
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    plain += c;
  }
  // A lone sign or a lone point leaves both parts empty and is refused.
  if (integer.empty() && fraction.empty()) return std::nullopt;
  return std::strtod(plain.c_str(), nullptr);
}

std::string displayText(const engine::FieldDefinition& field, const engine::Value& value, bool money) {
  switch (value.type()) {
    case engine::Value::Type::kNull:
      return {};
    case engine::Value::Type::kText:
      return value.text();
    case engine::Value::Type::kNumber:
      // Money ignores field.decimals and always shows two places with grouping.
      if (money) return formatMoney(value.number());
      return engine::moneyText(value.number(), field.decimals);
    case engine::Value::Type::kDate:
      return value.date().toMdy();
    case engine::Value::Type::kLogical:
      return value.logical() ? "True" : "False";
  }
  return {};
}

void storeText(engine::Cursor& cursor, const engine::FieldDefinition& field, std::string_view text) {
  // Character text is stored exactly as typed, blanks included.
  if (field.type == engine::FieldType::kCharacter) {
    cursor.setString(field.name, text);
    return;
  }
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    cursor.clear(field.name);
    return;
  }
  // Blanks around the entry are dropped before parsing, so " 12.50 " parses as 12.5.
  std::string typed(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
  switch (field.type) {
    case engine::FieldType::kNumeric: {
      std::optional<double> number = parseNumber(typed);
      if (!number)
        throw engine::Error(engine::ErrorCode::kTypeMismatch, "'" + typed + "' is not a valid number.");
      cursor.setFloat(field.name, *number);
      return;
    }
    case engine::FieldType::kDate: {
      std::optional<engine::Date> date = engine::Date::fromMdy(typed);
      if (!date) {
        throw engine::Error(engine::ErrorCode::kTypeMismatch,
                            "'" + typed + "' is not a valid date. Type the date as mm/dd/yyyy.");
      }
      cursor.setDate(field.name, *date);
      return;
    }
    // Logical text goes to the cursor's setString as it stands; parsing it is left to the cursor.
    case engine::FieldType::kLogical:
    case engine::FieldType::kCharacter:
      cursor.setString(field.name, typed);
      return;
  }
}

namespace {

std::string digitsLimit(const engine::FieldDefinition& field, std::string_view caption, bool negative) {
  // The sign and the decimal point take places of the field's width.
  int digits = field.width - (field.decimals > 0 ? field.decimals + 1 : 0) - (negative ? 1 : 0);
  std::string text =
      std::string(caption) + " takes at most " + std::to_string(std::max(digits, 0)) + " digits";
  if (field.decimals > 0) text += " before the decimal point";
  if (negative) text += " below zero";
  return text;
}

}  // namespace

void storeTyped(engine::Cursor& cursor, const engine::FieldDefinition& field, std::string_view caption,
                std::string_view text) {
  try {
    storeText(cursor, field, text);
  } catch (const engine::Error& e) {
    // The text is trimmed again because storeText does not return its trimmed copy; the quoted
    // text then matches what storeText put in its own message.
    size_t begin = text.find_first_not_of(' ');
    std::string typed = begin == std::string_view::npos
                            ? std::string()
                            : std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
    const std::string quoted = "'" + typed + "'";
    const std::string name(caption);
    switch (e.code()) {
      // Type mismatches on number and date fields get the caption; on other field types the
      // engine's message is rethrown unchanged.
      case engine::ErrorCode::kTypeMismatch:
        if (field.type == engine::FieldType::kNumeric)
          throw engine::Error(e.code(), quoted + " is not a valid number for " + name + ".");
        if (field.type == engine::FieldType::kDate)
          throw engine::Error(e.code(),
                              quoted + " is not a valid date for " + name + ". Type the date as mm/dd/yyyy.");
        throw;
      // kValueTooLong on a number becomes a digit limit worked out from the field's width and
      // decimals; the sign counts when the trimmed text starts with a minus.
      case engine::ErrorCode::kValueTooLong:
        if (field.type == engine::FieldType::kNumeric)
          throw engine::Error(e.code(), digitsLimit(field, caption, !typed.empty() && typed.front() == '-'));
        throw;
      // Every other error code passes through as thrown.
      default:
        throw;
    }
  }
}

}  // namespace vantrel::ui
