// The formula language against a small fixed row: values, operators,
// functions, quotes in literals, padded comparisons and error positions.
#include "documents/formula.h"

#include <gtest/gtest.h>

#include <map>

namespace vantrel::documents {
namespace {

// One row of three tables; names match without regard to case, as the
// report scope does.
class FixedScope : public FormulaScope, public FormulaContext {
 public:
  // One field of the fixed row. Value() is an empty field, which reads as its type's default, so
  // "{Hawb.PIECES} + 1" is 1 and EMAIL equals "".
  struct Field {
    std::string table, name;
    FormulaType type;
    Value value;
  };
  // A field's slot is its index in this vector. Names are stored in upper case, so a lookup only
  // has to upper-case the request. CUST_NUM is slot 0, the only slot that groupLevel treats as a
  // group.
  std::vector<Field> fields = {
      {"CUSTOMER", "CUST_NUM", FormulaType::kText, Value("C0015")},
      {"CUSTOMER", "NAME", FormulaType::kText, Value("O'BRIEN CATERING SUPPLY")},
      {"CUSTOMER", "EMAIL", FormulaType::kText, Value()},
      {"HAWB", "INV_AMT", FormulaType::kNumber, Value(1234.5)},
      {"HAWB", "PIECES", FormulaType::kNumber, Value()},
      {"HAWB", "ORDER_DATE", FormulaType::kDate, Value(Date::fromYmd(2026, 3, 15))},
      {"HAWB", "INTERNATL", FormulaType::kBoolean, Value(true)},
  };
  // Formula texts keyed in upper case. LOOP refers to itself so that cycle detection is exercised.
  std::map<std::string, std::string> formulaTexts = {{"TITLE", "\"Customers of \" + {Customer.NAME}"},
                                                     {"LOOP", "{@LOOP} + \"x\""}};
  // compiled and compiledNames are parallel: entry i is a formula and its upper-case name. i is
  // the index handed to the parser and later passed to formula(int).
  std::vector<std::shared_ptr<const Formula>> compiled;
  std::vector<std::string> compiledNames;
  std::vector<std::shared_ptr<const Formula>> aggregates;
  // Names of the formulas currently being compiled, innermost last, used to catch a formula that
  // reaches itself.
  std::vector<std::string> compiling;

  // Upper-cases byte by byte. The cast to unsigned char keeps std::toupper defined for bytes above
  // 127.
  static std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }

  // Table and name must both match after upper-casing, so "{customer.cust_num}" resolves to slot
  // 0. An unknown table or field gives nullopt, which the parser turns into "no field".
  std::optional<FieldRef> field(std::string_view table, std::string_view name) override {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].table == upper(table) && fields[i].name == upper(name))
        return FieldRef{int(i), fields[i].type};
    return std::nullopt;
  }
  // Compiles a named formula the first time it is referenced and reuses it afterwards. For
  // {@Loop}, LOOP is pushed and its text refers to {@LOOP} again. The name is then found on the
  // stack, and the error is thrown at position 0 and passes up through both compiles.
  std::optional<NamedRef> formula(std::string_view name) override {
    std::string key = upper(name);
    for (size_t i = 0; i < compiledNames.size(); ++i)
      if (compiledNames[i] == key) return NamedRef{int(i), compiled[i]->type()};
    auto it = formulaTexts.find(key);
    if (it == formulaTexts.end()) return std::nullopt;
    if (std::find(compiling.begin(), compiling.end(), key) != compiling.end())
      throw FormulaError("the formula " + key + " refers to itself", 0);
    compiling.push_back(key);
    // Compiling recurses into the parser with this same scope, so one formula may refer to others.
    auto f = Formula::compile(it->second, *this);
    compiling.pop_back();
    compiled.push_back(f);
    compiledNames.push_back(key);
    return NamedRef{int(compiled.size() - 1), f->type()};
  }
  // No running totals exist, so any running-total reference fails to compile.
  std::optional<NamedRef> runningTotal(std::string_view) override { return std::nullopt; }
  // Only CUST_NUM (slot 0) is a group, at level 1. Every other field gives -1, which the parser
  // rejects as "no group".
  int groupLevel(int slot) override { return slot == 0 ? 1 : -1; }
  // Accepts every summary and returns its position, so no summary is ever refused here.
  int addAggregate(AggregateKind, std::shared_ptr<const Formula> argument) override {
    aggregates.push_back(argument);
    return int(aggregates.size() - 1);
  }

  // The evaluation side of the same object. Field values come straight from the row.
  Value field(int slot) override { return fields[size_t(slot)].value; }
  // Named formulas are evaluated again on every reference; results are not cached.
  Value formula(int index) override { return compiled[size_t(index)]->evaluate(*this); }
  Value runningTotal(int) override { return {}; }
  // The page number is 3, and every other special field gets one fixed date, which the PrintDate
  // case compares against.
  Value special(SpecialField f) override {
    return f == SpecialField::kPageNumber ? Value(3.0) : Value(Date::fromYmd(2026, 12, 13));
  }
  // Returns 10 for a level-1 group and 99 otherwise, so a case can tell which level the parser
  // passed. Sum with CUST_NUM gives 10, and Count alone gives 99.
  Value aggregate(int, int level) override { return Value(level == 1 ? 10.0 : 99.0); }

  // Compiles and evaluates against this same object, acting as both scope and context.
  Value run(std::string_view text) { return Formula::compile(text, *this)->evaluate(*this); }
};

struct Case {
  const char* formula;
  Value expected;
};

// Each case runs on a fresh scope, so compiled formulas and summaries never carry over. A
// FormulaError becomes a failure carrying its message and position, so one bad case does not stop
// the rest. For example, "{Hawb.INV_AMT} * 2" gives 1234.5 times 2, or 2469.
TEST(FormulaTest, EvaluatesTheLanguage) {
  const Case cases[] = {
      // literals and quotes
      {"\"plain\"", Value("plain")},
      {"'single'", Value("single")},
      {"\"say \"\"hi\"\"\"", Value("say \"hi\"")},
      {"'O''BRIEN'", Value("O'BRIEN")},
      {"12.5", Value(12.5)},
      {"True", Value(true)},
      {"false", Value(false)},
      // fields: table names in any case, text without trailing blanks
      {"{customer.cust_num}", Value("C0015")},
      {"{CUSTOMER.Name}", Value("O'BRIEN CATERING SUPPLY")},
      {"{Hawb.INV_AMT} * 2", Value(2469.0)},
      {"{Hawb.PIECES} + 1", Value(1.0)},
      {"{Customer.EMAIL} = \"\"", Value(true)},
      // padded comparisons: blanks at the end never matter
      {"{Customer.CUST_NUM} = \"C0015   \"", Value(true)},
      {"\"C0015   \" = {Customer.CUST_NUM}", Value(true)},
      {"{Customer.CUST_NUM} <> 'C0015'", Value(false)},
      {"{Customer.CUST_NUM} in \"C0010\" to \"C0020   \"", Value(true)},
      {"{Customer.CUST_NUM} in \"C0015    \" to \"C0015\"", Value(true)},
      {"{Customer.CUST_NUM} in \"C0016\" to \"ZZZ\"", Value(false)},
      {"{Customer.CUST_NUM} in \"\" to \"ZZZ\"", Value(true)},
      // operators and precedence
      {"1 + 2 * 3", Value(7.0)},
      {"(1 + 2) * 3", Value(9.0)},
      {"-2 + 5", Value(3.0)},
      {"7 / 2", Value(3.5)},
      {"7 / 0", Value(0.0)},
      {"\"a\" + \"b\" & 1", Value("ab1.00")},
      {"1 < 2 and not (2 <= 1) or false", Value(true)},
      {"3 >= 3 and 4 > 3 and 2 <> 3", Value(true)},
      // in: ranges of texts and dates, a text, a list
      {"{Hawb.ORDER_DATE} in Date (2026, 1, 1) to Date(2026, 12, 31)", Value(true)},
      {"{Hawb.ORDER_DATE} in Date (2026, 3, 16) to Date (2026, 12, 31)", Value(false)},
      {"\"BRIEN\" in {Customer.NAME}", Value(true)},
      {"\"brien\" in {Customer.NAME}", Value(false)},
      {"{Customer.CUST_NUM} in [\"C0001\", \"C0015\"]", Value(true)},
      {"{Customer.NAME} startswith \"O'B\"", Value(true)},
      // if-then-else, with and without else
      {"if {Hawb.INTERNATL} then \"Intl\" else \"Domestic\"", Value("Intl")},
      {"if {Hawb.INV_AMT} > 5000 then \"big\"", Value("")},
      {"if false then 1 else if true then 2 else 3", Value(2.0)},
      // dates
      {"Date (2026, 2, 30)", Value(Date())},
      {"Date(2026, 3, 20) - {Hawb.ORDER_DATE}", Value(5.0)},
      {"{Hawb.ORDER_DATE} + 17", Value(Date::fromYmd(2026, 4, 1))},
      {"Year({Hawb.ORDER_DATE}) * 100 + Month({Hawb.ORDER_DATE})", Value(202603.0)},
      // functions
      {"Chr(65) + Chr (66)", Value("AB")},
      {"IsNull({Customer.EMAIL})", Value(true)},
      {"IsNull({Customer.NAME})", Value(false)},
      {"Left({Customer.NAME}, 3)", Value("O'B")},
      {"Right(\"ABCDE\", 2)", Value("DE")},
      {"Mid(\"ABCDE\", 2, 3)", Value("BCD")},
      {"Mid(\"ABCDE\", 4)", Value("DE")},
      {"Trim(\"  pad  \")", Value("pad")},
      {"UpperCase(\"straße\")", Value("STRASSE")},
      {"LowerCase(\"ÉCOLE\")", Value("école")},
      {"Length(\"Zoë\")", Value(3.0)},
      {"ToText({Hawb.INV_AMT})", Value("1,234.50")},
      {"ToText({Hawb.INV_AMT}, 0)", Value("1,235")},
      {"ToText(1234567.891, 2, \"\")", Value("1234567.89")},
      {"ToText({Hawb.INV_AMT}, \"$#,##0.00\")", Value("$1,234.50")},
      {"ToText(-0.5, \"0.00\")", Value("-0.50")},
      {"ToText(0.25, \"0%\")", Value("25%")},
      {"ToText({Hawb.ORDER_DATE})", Value("03/15/2026")},
      {"ToText({Hawb.ORDER_DATE}, \"dd MMM yyyy\")", Value("15 Mar 2026")},
      {"ToText({Hawb.INTERNATL})", Value("True")},
      {"ToNumber(\"1,234.25\")", Value(1234.25)},
      {"Round(2.345, 2)", Value(2.35)},
      // payment terms: the longest period named, discounts in percent left out
      {"TermsDays(\"NET 30\")", Value(30.0)},
      {"TermsDays(\"30 DAYS\")", Value(30.0)},
      {"TermsDays(\"2% 10 NET 30\")", Value(30.0)},
      {"TermsDays(\"1.5 % 10, NET 45\")", Value(45.0)},
      {"TermsDays(\"NET 60 2%\")", Value(60.0)},
      {"TermsDays(\"DUE ON RECEIPT\")", Value(0.0)},
      {"TermsDays(\"\")", Value(0.0)},
      {"{Hawb.ORDER_DATE} + TermsDays(\"NET 30\")", Value(Date::fromYmd(2026, 4, 14))},
      // special fields and summaries
      {"\"Page \" + ToText(PageNumber, 0)", Value("Page 3")},
      {"PrintDate", Value(Date::fromYmd(2026, 12, 13))},
      {"Sum({Hawb.INV_AMT}, {Customer.CUST_NUM})", Value(10.0)},
      {"Count({Hawb.INV_AMT})", Value(99.0)},
      // named formulas
      {"{@Title}", Value("Customers of O'BRIEN CATERING SUPPLY")},
      {"// a comment line\n{@title} = {@TITLE}", Value(true)},
  };
  for (const Case& c : cases) {
    FixedScope scope;
    SCOPED_TRACE(c.formula);
    try {
      EXPECT_EQ(scope.run(c.formula), c.expected);
    } catch (const FormulaError& e) {
      ADD_FAILURE() << e.what() << " at " << e.position();
    }
  }
}

// Every value, in both quote styles, must survive formulaLiteral and compile back to itself. This
// includes empty text and texts made only of quotes. The checks at the end show that a quote of
// the chosen style is doubled inside the literal.
TEST(FormulaTest, LiteralsRoundTripEveryQuote) {
  const std::string values[] = {
      "O'BRIEN CATERING SUPPLY", "the \"best\" carrier", "'", "\"", "''\"\"", "", "a'b\"c"};
  for (const std::string& v : values) {
    for (QuoteStyle style : {QuoteStyle::kDouble, QuoteStyle::kSingle}) {
      FixedScope scope;
      std::string literal = formulaLiteral(v, style);
      SCOPED_TRACE(literal);
      EXPECT_EQ(scope.run(literal), Value(v));
      // Spliced into a selection it changes nothing but the compared value.
      EXPECT_EQ(scope.run("{Customer.NAME} = " + literal), Value(v == "O'BRIEN CATERING SUPPLY"));
    }
  }
  EXPECT_EQ(formulaLiteral("O'BRIEN", QuoteStyle::kSingle), "'O''BRIEN'");
  EXPECT_EQ(formulaLiteral("say \"x\""), "\"say \"\"x\"\"\"");
  EXPECT_EQ(formulaDate(Date::fromYmd(2026, 1, 5)), "Date (2026, 1, 5)");
}

// Each bad formula must fail to compile, reporting a given position and a fragment of its message.
// For "{Customer.NAME} = 1", position 16 is the '=', because type mismatches in comparisons are
// reported at the operator.
TEST(FormulaTest, ErrorsNameThePosition) {
  struct Bad {
    const char* formula;
    size_t position;
    const char* says;
  };
  const Bad cases[] = {
      {"\"open", 0, "no closing quote"},
      {"1 +", 3, "unexpected"},
      {"{Customer.NOPE}", 0, "no field {Customer.NOPE}"},
      {"{Nobody.NAME} = 1", 0, "no field"},
      {"{Customer.NAME} = 1", 16, "cannot compare a text with a number"},
      {"1 + \"a\"", 2, "'+' does not work"},
      {"Left(\"a\")", 0, "Left takes 2 arguments"},
      {"Frobnicate(1)", 0, "unknown function"},
      {"if 1 then 2 else 3", 3, "needs a boolean"},
      {"if true then 1 else \"x\"", 20, "'else'"},
      {"(1 + 2", 6, "expected )"},
      {"{@Missing}", 0, "no formula {@Missing}"},
      {"{@Loop}", 0, "refers to itself"},
      {"IsNull(1)", 7, "IsNull takes a field"},
      {"Sum({Hawb.INV_AMT}, {Hawb.INV_AMT})", 20, "no group"},
      {"Sum(Sum(1))", 4, "inside another summary"},
      {"1 2", 2, "unexpected '2'"},
      {"", 0, "empty"},
      {"a + 1", 0, "unknown name 'a'"},
      {"1 ; 2", 2, "';' has no meaning"},
      {"{Customer}", 0, "{Table.FIELD}"},
  };
  for (const Bad& c : cases) {
    FixedScope scope;
    SCOPED_TRACE(c.formula);
    try {
      Formula::compile(c.formula, scope);
      // Reaching this line means compile returned instead of throwing, so the case fails.
      ADD_FAILURE() << "compiled";
    } catch (const FormulaError& e) {
      EXPECT_EQ(e.position(), c.position) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Pins number patterns and date formats. A half rounds up, as .125 becomes .13. A pattern starting
// with # drops the leading zero. A value that rounds to zero keeps no minus sign. An empty date
// formats as empty text.
TEST(FormulaTest, FormatsNumbersAndDates) {
  EXPECT_EQ(formatNumber(1234567.125, "#,##0.00"), "1,234,567.13");
  EXPECT_EQ(formatNumber(0.5, "#.00"), ".50");
  EXPECT_EQ(formatNumber(5, "000"), "005");
  EXPECT_EQ(formatNumber(12.5, "0.####"), "12.5");
  EXPECT_EQ(formatNumber(-1234.5, "#,##0.00"), "-1,234.50");
  EXPECT_EQ(formatNumber(-0.001, 2), "0.00");
  Date d = Date::fromYmd(2026, 7, 4);
  EXPECT_EQ(formatDate(d, "MM/dd/yyyy"), "07/04/2026");
  EXPECT_EQ(formatDate(d, "dddd, MMMM d, yy"), "Saturday, July 4, 26");
  EXPECT_EQ(formatDate(Date(), "MM/dd/yyyy"), "");
}

}  // namespace
}  // namespace vantrel::documents
