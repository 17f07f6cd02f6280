/*
 * Converts between the fixed-width raw bytes of DBF fields and engine values, in both directions.
 * Reading starts from isBlank and a few parsers: decode turns the bytes into a Value, and the as*
 * functions coerce them to one C++ type, some calling each other for cross-type cases. Writing
 * goes through encode, which picks an encoder by the Value's type; each encoder fills exactly the
 * field's width, and the text encoder parses text for N, D and L fields. matches reuses the same
 * parsers to compare stored bytes with a Value. Bytes that cannot be read raise kCorrupt, and a
 * value of the wrong kind raises kTypeMismatch.
 */
#include "engine/field_codec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/codepage.h"
#include "engine/error.h"
#include "engine/money.h"

namespace vantrel::engine::fieldcodec {
namespace {

// Leading blanks are stripped but leading NULs are not, while trailing blanks and NULs both go, so
// "  12\0\0" becomes "12".
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Keeps leading blanks, which are part of C text, and drops only the trailing padding.
std::string_view trimmedRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Used when the caller asks for or supplies a kind of value the field cannot hold; the stored
// bytes themselves are not at fault.
[[noreturn]] void mismatch(const FieldDefinition& f, const std::string& why) {
  throw Error(ErrorCode::kTypeMismatch, "field " + f.name + ": " + why);
}

// Used when the stored bytes are damaged for the field's own type; the message quotes the trimmed
// bytes converted to UTF-8.
[[noreturn]] void unreadable(const FieldDefinition& f, std::string_view raw, const char* what) {
  throw Error(ErrorCode::kCorrupt,
              "field " + f.name + " holds '" + cp1252ToUtf8(trimmed(raw)) + "', which is not " + what);
}

// Accepts only digits, '.', '+', '-', 'e' and 'E', so strtod never sees "inf", "nan", hex or
// commas. Examples: " 12.50" gives 12.5, "1,000" gives nullopt, and "1e999" gives nullopt because
// the result is not finite.
std::optional<double> parseNumber(std::string_view text) {
  text = trimmed(text);
  // The 40-character limit keeps the text and its terminator inside buf.
  if (text.empty() || text.size() > 40) return std::nullopt;
  char buf[48];
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  for (size_t i = 0; i < text.size(); ++i) {
    char c = buf[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
          c == 'E'))
      return std::nullopt;
  }
  char* end = nullptr;
  double v = std::strtod(buf, &end);
  // strtod must consume every character, so "1.2.3" (which stops after "1.2") is rejected.
  if (end != buf + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Empty text yields a default Date, which is the empty date rather than a failure. Otherwise
// mm/dd/yyyy is tried before the 8-digit stored form.
std::optional<Date> parseDate(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return Date();
  if (auto d = Date::fromMdy(text)) return d;
  return Date::fromDtos(text);
}

// Only the first character decides, case-insensitively: "Yes" gives true, "no" gives false, and
// "?" or "x" gives nullopt.
std::optional<bool> parseBool(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  switch (std::toupper(static_cast<unsigned char>(text.front()))) {
    case 'T':
    case 'Y':
      return true;
    case 'F':
    case 'N':
      return false;
  }
  return std::nullopt;
}

std::optional<Date> rawDate(std::string_view raw) {
  // A zero-filled date counts as empty like all blanks. Other bytes go to fromDtos untrimmed.
  if (trimmed(raw).empty() || raw == "00000000") return Date();
  return Date::fromDtos(raw);
}

// Cuts the text to width or pads it with blanks: "ABC" in width 5 becomes "ABC  ".
void putText(std::string_view cp1252, int width, char* out) {
  size_t n = std::min(cp1252.size(), static_cast<size_t>(width));
  std::memcpy(out, cp1252.data(), n);
  std::memset(out + n, ' ', static_cast<size_t>(width) - n);
}

// Uses 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
std::string shortestText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

bool isBlank(const FieldDefinition& f, std::string_view raw) {
  // A logical is blank when its first byte is blank, '?' or NUL, whatever follows.
  if (f.type == FieldType::kLogical) return raw.empty() || raw[0] == ' ' || raw[0] == '?' || raw[0] == '\0';
  if (f.type == FieldType::kDate) return trimmed(raw).empty() || raw == "00000000";
  return trimmed(raw).empty();
}

Value decode(const FieldDefinition& f, std::string_view raw) {
  // Blank bytes of any type decode to null before any parsing.
  if (isBlank(f, raw)) return Value();
  switch (f.type) {
    case FieldType::kCharacter:
      return Value(cp1252ToUtf8(trimmedRight(raw)));
    case FieldType::kNumeric: {
      auto v = parseNumber(raw);
      if (!v) unreadable(f, raw, "a number");
      return Value(*v);
    }
    case FieldType::kDate: {
      auto d = rawDate(raw);
      if (!d) unreadable(f, raw, "a date");
      return Value(*d);
    }
    case FieldType::kLogical: {
      auto b = parseBool(raw);
      // A logical holding an unknown letter decodes to null instead of raising kCorrupt, unlike N
      // and D fields.
      if (!b) return Value();
      return Value(*b);
    }
  }
  return Value();
}

std::string asString(const FieldDefinition& f, std::string_view raw) {
  switch (f.type) {
    case FieldType::kCharacter:
      return cp1252ToUtf8(trimmedRight(raw));
    case FieldType::kNumeric:
      // Numbers come back as stored, only trimmed, with no parse, so "  3.50" gives "3.50".
      return std::string(trimmed(raw));
    case FieldType::kDate: {
      auto d = rawDate(raw);
      // Damaged date bytes are returned as their text instead of raising an error.
      return d ? d->toMdy() : cp1252ToUtf8(trimmed(raw));
    }
    case FieldType::kLogical: {
      auto b = parseBool(raw);
      return b ? (*b ? "True" : "False") : "";
    }
  }
  return "";
}

double asFloat(const FieldDefinition& f, std::string_view raw) {
  switch (f.type) {
    case FieldType::kCharacter:
    case FieldType::kNumeric: {
      // Blank C or N text reads as 0.
      if (trimmed(raw).empty()) return 0;
      auto v = parseNumber(raw);
      if (!v) {
        // The same failed parse is kCorrupt for an N field but a type mismatch for a C field;
        // unreadable never returns, so mismatch is only reached for C.
        if (f.type == FieldType::kNumeric) unreadable(f, raw, "a number");
        mismatch(f, "'" + cp1252ToUtf8(trimmed(raw)) + "' is not a number");
      }
      return *v;
    }
    case FieldType::kLogical:
      // A logical converts through asBool to 1 or 0.
      return asBool(f, raw) ? 1 : 0;
    case FieldType::kDate:
      break;
  }
  mismatch(f, "a date is not a number");
}

int64_t asInteger(const FieldDefinition& f, std::string_view raw) {
  double v = asFloat(f, raw);
  // 9.2e18 stays below 2^63 (about 9.223e18), so llround cannot overflow.
  if (std::fabs(v) >= 9.2e18) mismatch(f, "the number is too large for an integer");
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return std::llround(v);
}

bool asBool(const FieldDefinition& f, std::string_view raw) {
  switch (f.type) {
    case FieldType::kLogical:
    case FieldType::kCharacter: {
      if (trimmed(raw).empty()) return false;
      auto b = parseBool(raw);
      if (!b) {
        // A stored '?' or other unknown letter reads as false for an L field. The same text in a C
        // field is a mismatch.
        if (f.type == FieldType::kLogical) return false;
        mismatch(f, "'" + cp1252ToUtf8(trimmed(raw)) + "' is not a logical value");
      }
      return *b;
    }
    case FieldType::kNumeric:
      // Any nonzero number is true; a blank N field reads 0 through asFloat and so gives false.
      return asFloat(f, raw) != 0;
    case FieldType::kDate:
      break;
  }
  mismatch(f, "a date is not a logical value");
}

Date asDate(const FieldDefinition& f, std::string_view raw) {
  if (f.type == FieldType::kDate) {
    auto d = rawDate(raw);
    if (!d) unreadable(f, raw, "a date");
    return *d;
  }
  if (f.type == FieldType::kCharacter) {
    // Text is converted to UTF-8 first because parseDate reads UTF-8. Blank text gives the empty
    // Date.
    auto d = parseDate(cp1252ToUtf8(raw));
    if (!d) mismatch(f, "'" + cp1252ToUtf8(trimmed(raw)) + "' is not a date");
    return *d;
  }
  mismatch(f, "the field does not hold a date");
}

std::optional<std::string> formatNumber(double v, int width, int decimals) {
  if (!std::isfinite(v)) return std::nullopt;
  // moneyText does the rounding to decimals; the result is then right-aligned, so a 4-character
  // text in width 8 gets 4 leading blanks.
  std::string text = moneyText(v, decimals);
  if (text.size() > static_cast<size_t>(width)) return std::nullopt;
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// All-blank bytes are the empty form of every type, as isBlank reads them.
void clear(const FieldDefinition& f, char* out) { std::memset(out, ' ', static_cast<size_t>(f.width)); }

void encodeNumber(const FieldDefinition& f, double v, char* out) {
  switch (f.type) {
    case FieldType::kNumeric: {
      auto text = formatNumber(v, f.width, f.decimals);
      // nullopt has two causes, and the error names the right one: a value that is not finite, or
      // text wider than the field.
      if (!text) {
        if (!std::isfinite(v)) mismatch(f, "not a finite number");
        throw Error(ErrorCode::kValueTooLong, "field " + f.name + ": " + shortestText(v) + " does not fit N" +
                                                  std::to_string(f.width) + "," + std::to_string(f.decimals));
      }
      std::memcpy(out, text->data(), text->size());
      return;
    }
    case FieldType::kCharacter:
      // A C field gets the same text that matches builds for a number, so the stored value later
      // compares equal.
      putText(shortestText(v), f.width, out);
      return;
    case FieldType::kDate:
    case FieldType::kLogical:
      break;
  }
  mismatch(f, "cannot store a number");
}

void encodeInteger(const FieldDefinition& f, int64_t v, char* out) {
  if (f.type == FieldType::kNumeric) {
    std::string text = std::to_string(v);
    // The text is built here without rounding: 42 in N6,2 becomes "42.00", padded to " 42.00".
    if (f.decimals > 0) text += "." + std::string(static_cast<size_t>(f.decimals), '0');
    if (text.size() > static_cast<size_t>(f.width))
      throw Error(ErrorCode::kValueTooLong, "field " + f.name + ": " + std::to_string(v) + " does not fit N" +
                                                std::to_string(f.width) + "," + std::to_string(f.decimals));
    std::memset(out, ' ', static_cast<size_t>(f.width) - text.size());
    std::memcpy(out + f.width - text.size(), text.data(), text.size());
    return;
  }
  if (f.type == FieldType::kCharacter) {
    putText(std::to_string(v), f.width, out);
    return;
  }
  if (f.type == FieldType::kLogical) {
    // Any nonzero integer is stored as 'T'.
    encodeBool(f, v != 0, out);
    return;
  }
  mismatch(f, "cannot store a number");
}

void encodeBool(const FieldDefinition& f, bool v, char* out) {
  if (f.type == FieldType::kLogical || f.type == FieldType::kCharacter) {
    putText(v ? "T" : "F", f.width, out);
    return;
  }
  mismatch(f, "cannot store a logical value");
}

void encodeDate(const FieldDefinition& f, Date v, char* out) {
  if (f.type == FieldType::kDate) {
    // A D field is always 8 bytes wide, the length of the stored yyyymmdd form.
    std::memcpy(out, v.toDtos().data(), 8);
    return;
  }
  if (f.type == FieldType::kCharacter) {
    putText(v.toMdy(), f.width, out);
    return;
  }
  mismatch(f, "cannot store a date");
}

void encodeText(const FieldDefinition& f, std::string_view utf8, char* out) {
  switch (f.type) {
    case FieldType::kCharacter:
      putText(utf8ToCp1252(utf8), f.width, out);
      return;
    case FieldType::kNumeric: {
      // Blank text clears an N or L field instead of failing to parse.
      if (trimmed(utf8).empty()) return clear(f, out);
      auto v = parseNumber(utf8);
      if (!v) mismatch(f, "'" + std::string(utf8) + "' is not a number");
      return encodeNumber(f, *v, out);
    }
    case FieldType::kDate: {
      // Blank text is not special here: parseDate returns the empty Date, which encodeDate then
      // writes.
      auto d = parseDate(utf8);
      if (!d) mismatch(f, "'" + std::string(utf8) + "' is not a date (mm/dd/yyyy)");
      return encodeDate(f, *d, out);
    }
    case FieldType::kLogical: {
      if (trimmed(utf8).empty()) return clear(f, out);
      auto b = parseBool(utf8);
      if (!b) mismatch(f, "'" + std::string(utf8) + "' is not a logical value (T/F/Y/N)");
      return encodeBool(f, *b, out);
    }
  }
}

void encode(const FieldDefinition& f, const Value& v, char* out) {
  switch (v.type()) {
    case Value::Type::kNull:
      return clear(f, out);
    case Value::Type::kText:
      return encodeText(f, v.text(), out);
    case Value::Type::kNumber:
      return encodeNumber(f, v.number(), out);
    case Value::Type::kDate:
      return encodeDate(f, v.date(), out);
    case Value::Type::kLogical:
      return encodeBool(f, v.logical(), out);
  }
}

bool matches(const FieldDefinition& f, std::string_view raw, const Value& v, bool caseInsensitive,
             bool partial) {
  // A null value matches exactly the bytes isBlank accepts, for any type.
  if (v.isNull()) return isBlank(f, raw);
  if (f.type == FieldType::kCharacter) {
    // The wanted text is built in Windows-1252 in the same form the encoders write to a C field,
    // so it compares byte for byte with raw.
    std::string wanted;
    switch (v.type()) {
      case Value::Type::kText:
        wanted = utf8ToCp1252(v.text());
        break;
      case Value::Type::kNumber:
        wanted = shortestText(v.number());
        break;
      case Value::Type::kDate:
        wanted = v.date().toMdy();
        break;
      case Value::Type::kLogical:
        wanted = v.logical() ? "T" : "F";
        break;
      case Value::Type::kNull:
        break;
    }
    std::string_view have = trimmedRight(raw);
    std::string_view want = trimmedRight(wanted);
    // In partial mode the stored text only needs to start with the wanted text: "SMITH" matches
    // wanted "SM", but "SM" does not match wanted "SMITH".
    if (partial ? have.size() < want.size() : have.size() != want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
      unsigned char a = static_cast<unsigned char>(have[i]), b = static_cast<unsigned char>(want[i]);
      // Case folding uses cp1252Upper on each byte, so accented Windows-1252 letters fold by that
      // code page.
      if (caseInsensitive ? cp1252Upper(a) != cp1252Upper(b) : a != b) return false;
    }
    return true;
  }
  // For N, D and L fields, a blank stored value never matches a value that is not null.
  if (isBlank(f, raw)) return false;
  // Any Error raised while parsing, converting or rounding counts as no match.
  try {
    switch (f.type) {
      case FieldType::kNumeric: {
        // Text that does not parse becomes NaN, which the isfinite check below turns into no
        // match.
        double want = v.type() == Value::Type::kText ? parseNumber(v.text()).value_or(NAN) : v.number();
        auto have = parseNumber(raw);
        if (!have || !std::isfinite(want)) return false;
        // Compare as stored: the wanted value rounded to the field's decimals.
        return roundMoney(*have, f.decimals) == roundMoney(want, f.decimals);
      }
      case FieldType::kDate: {
        auto want = v.type() == Value::Type::kText ? parseDate(v.text()) : std::optional<Date>(v.date());
        auto have = rawDate(raw);
        return want && have && *want == *have;
      }
      case FieldType::kLogical: {
        auto want = v.type() == Value::Type::kText ? parseBool(v.text()) : std::optional<bool>(v.logical());
        // The stored letter must parse too; a stored '?' gives nullopt and so never equals a
        // wanted true or false.
        return want && parseBool(raw) == want;
      }
      case FieldType::kCharacter:
        break;
    }
  } catch (const Error&) {
    return false;
  }
  return false;
}

}  // namespace vantrel::engine::fieldcodec
