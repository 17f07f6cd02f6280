/*
 * Builds the call nodes of the built-in functions. callFunction finds the written name in
 * kFunctions in any case and checks the argument count against that row. It then runs the row's
 * builder, which checks argument types with need at compile time. The builder returns a CallNode
 * whose lambda computes the value from the evaluated arguments on each run. Text functions go
 * through QString, so their counts and cuts are in UTF-16 units, not bytes.
 */
#include "documents/formula_functions.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/codepage.h"
#include "engine/money.h"
#include "engine/text.h"

namespace vantrel::documents::formula {
namespace {

using T = FormulaType;

// Converters between UTF-8 std::string and QString; toStdString gives UTF-8 back.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string u(const QString& s) { return s.toStdString(); }

// shown is the canonical name or the spelling as written, depending on the row's Named setting.
struct FunctionCall {
  std::string shown;  // the name the messages give the function
  std::vector<NodePtr> args;
  size_t pos = 0;
};

NodePtr date(const FunctionCall& c) {
  // At run time, a year, month and day that form no valid date give the empty date rather than an
  // error.
  for (auto& x : c.args) need(x, T::kNumber, "Date");
  return makeCall(T::kDate, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    auto d = Date::tryFromYmd(int(numberOf(n.arg(0, cx))), int(numberOf(n.arg(1, cx))),
                              int(numberOf(n.arg(2, cx))));
    return Value(d.value_or(Date()));
  });
}

NodePtr chr(const FunctionCall& c) {
  // Codes outside 1..255 give empty text. Any other code is read as one Windows-1252 byte and
  // converted to UTF-8.
  need(c.args[0], T::kNumber, "Chr");
  return makeCall(T::kText, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    int code = int(numberOf(n.arg(0, cx)));
    if (code <= 0 || code > 255) return Value(std::string());
    return Value(engine::cp1252ToUtf8(std::string(1, char(code))));
  });
}

NodePtr isNull(const FunctionCall& c) {
  // IsNull needs a bare field reference so it can read the raw context value, before FieldNode
  // swaps a null for its type's default.
  auto slot = c.args[0]->slot();
  if (!slot) throw FormulaError("IsNull takes a field such as {Table.FIELD}", c.args[0]->pos);
  int s = *slot;
  return makeCall(T::kBoolean, c.pos, c.args,
                  [s](const CallNode&, FormulaContext& cx) { return Value(cx.field(s).isNull()); });
}

NodePtr leftOrRight(const FunctionCall& c, bool left) {
  need(c.args[0], T::kText, left ? "Left" : "Right");
  need(c.args[1], T::kNumber, left ? "Left" : "Right");
  return makeCall(T::kText, c.pos, c.args, [left](const CallNode& n, FormulaContext& cx) {
    QString s = q(textOf(n.arg(0, cx)));
    // A negative count is held at 0.
    qsizetype count = std::max<qsizetype>(0, qsizetype(numberOf(n.arg(1, cx))));
    return Value(u(left ? s.left(count) : s.right(count)));
  });
}

NodePtr mid(const FunctionCall& c) {
  need(c.args[0], T::kText, "Mid");
  need(c.args[1], T::kNumber, "Mid");
  if (c.args.size() == 3) need(c.args[2], T::kNumber, "Mid");
  return makeCall(T::kText, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    QString s = q(textOf(n.arg(0, cx)));
    // Start is 1-based, and any value below 1 counts as 1. With no third argument the count is -1,
    // which QString::mid reads as "to the end". Mid("abcdef", 2, 3) gives "bcd".
    qsizetype start = std::max<qsizetype>(1, qsizetype(numberOf(n.arg(1, cx)))) - 1;
    qsizetype count = n.args.size() == 3 ? std::max<qsizetype>(0, qsizetype(numberOf(n.arg(2, cx)))) : -1;
    return Value(u(s.mid(start, count)));
  });
}

enum class TextCase { kTrim, kUpper, kLower };

NodePtr textCase(const FunctionCall& c, TextCase which) {
  need(c.args[0], T::kText, c.shown.c_str());
  return makeCall(T::kText, c.pos, c.args, [which](const CallNode& n, FormulaContext& cx) {
    QString s = q(textOf(n.arg(0, cx)));
    return Value(u(which == TextCase::kTrim    ? s.trimmed()
                   : which == TextCase::kUpper ? s.toUpper()
                                               : s.toLower()));
  });
}

NodePtr length(const FunctionCall& c) {
  need(c.args[0], T::kText, "Length");
  return makeCall(T::kNumber, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as 2.
    return Value(double(q(textOf(n.arg(0, cx))).size()));
  });
}

// A second argument is either a number of decimals, which fits only a number source, or a format
// text. A third argument is the thousands separator text. The source type is taken at compile time
// and picks the branch at run time.
NodePtr toText(const FunctionCall& c) {
  const std::vector<NodePtr>& a = c.args;
  T source = a[0]->type;
  if (a.size() >= 2 && a[1]->type != T::kNumber && a[1]->type != T::kText)
    throw FormulaError("the second argument of ToText is a number of decimals or a format text", a[1]->pos);
  if (a.size() >= 2 && a[1]->type == T::kNumber && source != T::kNumber)
    throw FormulaError("a number of decimals only fits ToText of a number", a[1]->pos);
  if (a.size() == 3) need(a[2], T::kText, "the thousands separator of ToText");
  return makeCall(T::kText, c.pos, a, [source](const CallNode& n, FormulaContext& cx) {
    Value v = n.arg(0, cx);
    if (n.args.size() == 1) return Value(valueText(v));
    Value how = n.arg(1, cx);
    if (source == T::kNumber) {
      if (how.type() == Value::Type::kNumber) {
        // Only the commas are swapped for the separator, so ToText(1234.5, 1, ".") gives
        // "1.234.5".
        std::string sep = n.args.size() == 3 ? textOf(n.arg(2, cx)) : ",";
        std::string s = formatNumber(numberOf(v), int(how.number()), true);
        if (sep != ",") {
          std::string out;
          for (char ch : s) ch == ',' ? out += sep : out += ch;
          s = out;
        }
        return Value(s);
      }
      return Value(formatNumber(numberOf(v), textOf(how)));
    }
    if (source == T::kDate) return Value(formatDate(dateOf(v), textOf(how)));
    // A logical ignores the format argument and reads True or False; a text source returns itself.
    if (source == T::kBoolean) return Value(valueText(v));
    return Value(textOf(v));
  });
}

NodePtr toNumber(const FunctionCall& c) {
  need(c.args[0], T::kText, "ToNumber");
  return makeCall(T::kNumber, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    std::string s = textOf(n.arg(0, cx));
    // Commas are removed before strtod, so "1,234.5" reads 1234.5. Text that does not start with a
    // number reads 0.
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return Value(std::strtod(s.c_str(), nullptr));
  });
}

NodePtr roundNumber(const FunctionCall& c) {
  for (auto& x : c.args) need(x, T::kNumber, "Round");
  return makeCall(T::kNumber, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    double places = n.args.size() == 2 ? numberOf(n.arg(1, cx)) : 0;
    // NaN places count as 0. The place count is clamped to ±400 before the int cast, so a huge or
    // infinite second argument cannot overflow the conversion.
    int decimals = std::isnan(places) ? 0 : int(std::clamp(places, -400.0, 400.0));
    return Value(engine::roundMoney(numberOf(n.arg(0, cx)), decimals));
  });
}

// Terms such as "NET 30", "30 DAYS" or "2% 10 NET 30": the payment period
// is the longest number of days named, and a percentage is a discount, not
// days. 0 when the text names none (due on receipt).
double termsDays(const std::string& terms) {
  // Scans runs of digits and points. A run followed, after any spaces, by % is a discount and is
  // skipped. "2% 10 NET 30" sees 2 (a percent), then 10 and 30, so it returns 30.
  double longest = 0;
  size_t i = 0;
  while (i < terms.size()) {
    if (!std::isdigit(static_cast<unsigned char>(terms[i]))) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < terms.size() && (std::isdigit(static_cast<unsigned char>(terms[i])) || terms[i] == '.')) ++i;
    // strtod stops at a second point, so a run "1.2.3" reads 1.2, and floor then gives 1.
    double number = std::strtod(terms.substr(start, i - start).c_str(), nullptr);
    size_t next = terms.find_first_not_of(' ', i);
    bool percent = next != std::string::npos && terms[next] == '%';
    if (!percent) longest = std::max(longest, std::floor(number));
  }
  return longest;
}

NodePtr termsDaysOf(const FunctionCall& c) {
  need(c.args[0], T::kText, "TermsDays");
  return makeCall(T::kNumber, c.pos, c.args, [](const CallNode& n, FormulaContext& cx) {
    return Value(termsDays(textOf(n.arg(0, cx))));
  });
}

enum class DatePart { kYear, kMonth, kDay };

NodePtr datePart(const FunctionCall& c, DatePart which) {
  need(c.args[0], T::kDate, c.shown.c_str());
  return makeCall(T::kNumber, c.pos, c.args, [which](const CallNode& n, FormulaContext& cx) {
    Date d = dateOf(n.arg(0, cx));
    // An empty date gives 0 for every part.
    if (d.isEmpty()) return Value(0.0);
    return Value(double(which == DatePart::kYear    ? d.year()
                        : which == DatePart::kMonth ? d.month()
                                                    : d.day()));
  });
}

// The functions that share a body with a sibling (Left and Right, the
// case functions, the date parts) give their name in messages as written.
enum class Named { kCanonical, kAsWritten };

// Rows are searched in table order, and the first case-insensitive match wins.
struct FunctionRow {
  const char* name;
  size_t minArgs;
  size_t maxArgs;
  Named named;
  NodePtr (*build)(const FunctionCall& call);
};

const FunctionRow kFunctions[] = {
    {"Date", 3, 3, Named::kCanonical, date},
    {"Chr", 1, 1, Named::kCanonical, chr},
    {"IsNull", 1, 1, Named::kCanonical, isNull},
    {"Left", 2, 2, Named::kAsWritten, [](const FunctionCall& c) { return leftOrRight(c, true); }},
    {"Right", 2, 2, Named::kAsWritten, [](const FunctionCall& c) { return leftOrRight(c, false); }},
    {"Mid", 2, 3, Named::kCanonical, mid},
    {"Trim", 1, 1, Named::kAsWritten, [](const FunctionCall& c) { return textCase(c, TextCase::kTrim); }},
    {"UpperCase", 1, 1, Named::kAsWritten,
     [](const FunctionCall& c) { return textCase(c, TextCase::kUpper); }},
    {"LowerCase", 1, 1, Named::kAsWritten,
     [](const FunctionCall& c) { return textCase(c, TextCase::kLower); }},
    {"Length", 1, 1, Named::kCanonical, length},
    {"ToText", 1, 3, Named::kCanonical, toText},
    {"ToNumber", 1, 1, Named::kCanonical, toNumber},
    {"Round", 1, 2, Named::kCanonical, roundNumber},
    {"TermsDays", 1, 1, Named::kCanonical, termsDaysOf},
    {"Year", 1, 1, Named::kAsWritten, [](const FunctionCall& c) { return datePart(c, DatePart::kYear); }},
    {"Month", 1, 1, Named::kAsWritten, [](const FunctionCall& c) { return datePart(c, DatePart::kMonth); }},
    {"Day", 1, 1, Named::kAsWritten, [](const FunctionCall& c) { return datePart(c, DatePart::kDay); }},
};

}  // namespace

// For low 2, high 3 and count 1 the message reads "Mid takes 2 to 3 arguments, not 1". The plural
// "s" is left off only when high is 1.
void checkArity(const std::string& shown, size_t count, size_t low, size_t high, size_t pos) {
  if (count >= low && count <= high) return;
  std::string range = low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high);
  throw FormulaError(
      shown + " takes " + range + " argument" + (high == 1 ? "" : "s") + ", not " + std::to_string(count),
      pos);
}

NodePtr callFunction(const std::string& written, std::vector<NodePtr> args, size_t pos) {
  for (const FunctionRow& row : kFunctions) {
    if (!engine::sameName(written, row.name)) continue;
    // The arity check runs before build, so a builder can index args up to minArgs - 1 without
    // checking the size.
    FunctionCall call{row.named == Named::kAsWritten ? written : std::string(row.name), std::move(args), pos};
    checkArity(call.shown, call.args.size(), row.minArgs, row.maxArgs, pos);
    return row.build(call);
  }
  throw FormulaError("unknown function '" + written + "'", pos);
}

}  // namespace vantrel::documents::formula
