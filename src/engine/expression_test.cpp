// Tests of the expression language: evaluation over a raw record, the
// comparison rules, parameters, errors with positions, index keys and the
// key ranges that let filters seek instead of scan.
#include "engine/expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "engine/codepage.h"
#include "engine/error.h"

namespace vantrel::engine {
namespace {

// Builds raw records the way the table files hold them.
class RecordBuilder {
 public:
  // The record starts as all blanks, so every field a test leaves unset reads as blank; tests rely
  // on this for empty dates, numbers, logicals and text.
  explicit RecordBuilder(const RecordLayout& layout)
      : m_layout(layout), m_record(layout.recordLength(), ' ') {}

  // Text in UTF-8 for C fields; the stored digits for N and D; T/F for L.
  RecordBuilder& set(std::string_view name, std::string_view value) {
    int i = m_layout.fieldIndex(name);
    EXPECT_GE(i, 0) << name;
    const FieldDefinition& f = m_layout.field(i);
    // Character fields are converted to code page 1252, so a non-ASCII city is stored in its table
    // encoding. Other types are stored as written.
    std::string raw = f.type == FieldType::kCharacter ? utf8ToCp1252(value) : std::string(value);
    // Longer values are cut to the field width.
    raw.resize(std::min<size_t>(raw.size(), f.width));
    std::string cell(f.width, ' ');
    // Numbers are right-aligned and everything else is left-aligned: "3" in PIECES (N5) becomes "
    // 3", and "ACME" in CUST_NUM (C8) becomes "ACME    ".
    if (f.type == FieldType::kNumeric)
      cell.replace(f.width - raw.size(), raw.size(), raw);
    else
      cell.replace(0, raw.size(), raw);
    m_record.replace(m_layout.offset(i), f.width, cell);
    return *this;
  }
  const char* data() const { return m_record.data(); }
  const std::string& record() const { return m_record; }

 private:
  const RecordLayout& m_layout;
  std::string m_record;
};

// Each entry gives a name, a type letter and, for C and N, a width with optional decimals; D and L
// entries carry no width.
RecordLayout orderLayout() {
  return RecordLayout(parseFieldDefinitions(
      "CUST_NUM C8; NAME C30; ORDER_NUM C10; COC_NUM C12; ORDER_DATE D; SIGN_DATE D; INV_DATE D;"
      "INACTIVE L; EXPORTED L; INV_AMT N10,2; PIECES N5,0; WEIGHT N8,2; TYPE C1; VALUE C10; SAT C3;"
      "DEL_CITY C20; PIK_CITY C20; STAMP_DATE D; CITY C30; STATE C2; AMOUNT N10,2; NOTE C250"));
}

class ExpressionTest : public ::testing::Test {
 protected:
  // SIGN_DATE, INACTIVE, WEIGHT, VALUE, STAMP_DATE, CITY, STATE, AMOUNT and NOTE stay blank. Many
  // cases below test exactly these blank fields.
  ExpressionTest() : layout(orderLayout()), rec(layout) {
    rec.set("CUST_NUM", "ACME")
        .set("NAME", "Acme Freight Inc")
        .set("ORDER_NUM", "1234")
        .set("COC_NUM", "1234")
        .set("ORDER_DATE", "20261213")
        .set("INV_DATE", "20270105")
        .set("EXPORTED", "T")
        .set("INV_AMT", "125.50")
        .set("PIECES", "3")
        .set("TYPE", "M")
        .set("SAT", "X")
        .set("DEL_CITY", "Boston")
        .set("PIK_CITY", "Zürich");
  }

  // Compiles afresh on every call and evaluates against the raw record bytes.
  Value eval(const std::string& text, const Params& params = {}) {
    return Expression::compile(text, layout, params).evaluate(rec.data());
  }
  // Also checks that the text is a condition, so a filter that compiles to text or a number is
  // reported even before matches() is called.
  bool accepts(const std::string& text, const Params& params = {}) {
    Expression e = Expression::compile(text, layout, params);
    EXPECT_EQ(e.resultType(), Expression::ResultType::kLogical) << text;
    return e.matches(rec.data());
  }

  RecordLayout layout;
  RecordBuilder rec;
};

TEST_F(ExpressionTest, EvaluatesOperatorsAndFunctions) {
  struct Case {
    const char* text;
    Value expected;
  };
  // Worked values: ORDER_NUM (C10) keeps its trailing blanks after '+', giving "ACME-1234" plus
  // six blanks. STR rounds halves away from zero (2.5 to "  3", -2.5 to " -3") and fills with '*'
  // when the width is too small. ORDER_DATE + 30 is 2026-12-13 plus 18 days to Dec 31 plus 12
  // more, giving 2027-01-12. INV_DATE - ORDER_DATE is 18 + 5 = 23. INV_AMT*2 - PIECES/3 is 251 - 1
  // = 250. Division by zero yields 0.
  const Case cases[] = {
      {"CUST_NUM", "ACME    "},
      {"cust_num", "ACME    "},
      {"TRIM(CUST_NUM) + '-' + ORDER_NUM", "ACME-1234      "},
      {"ALLTRIM('  a b  ')", "a b"},
      {"LTRIM('  ab ')", "ab "},
      {"RTRIM(' ab  ')", " ab"},
      {"TRIM(UPPER(NAME))", "ACME FREIGHT INC"},
      {"LOWER(TRIM(CUST_NUM))", "acme"},
      {"UPPER(TRIM(PIK_CITY))", "ZÜRICH"},
      {"SUBSTR(NAME, 6, 7)", "Freight"},
      {"TRIM(SUBSTR(NAME, 14))", "Inc"},
      {"SUBSTRING('abcdef', 2, 3)", "bcd"},
      {"SUBSTR('abc', 5, 2)", ""},
      {"SUBSTR('abc', 0, 2)", "ab"},
      {"LEFT(NAME, 4)", "Acme"},
      {"RIGHT(TRIM(NAME), 3)", "Inc"},
      {"RIGHT('ab', 5)", "ab"},
      {"LEFT('ab', -1)", ""},
      {"\"it's\" + 'say ''hi'''", "it'ssay 'hi'"},
      {"STR(INV_AMT, 8, 2)", "  125.50"},
      {"STR(PIECES)", "         3"},
      {"STR(2.5, 3)", "  3"},
      {"STR(-2.5, 3)", " -3"},
      {"STR(123456, 3)", "***"},
      {"STR(1.005, 6, 2)", "  1.01"},
      {"STR(-0.001, 5, 2)", " 0.00"},
      {"VAL('  12.5abc')", 12.5},
      {"VAL('-7')", -7.0},
      {"VAL(ORDER_NUM) + 1", 1235.0},
      {"DTOS(ORDER_DATE)", "20261213"},
      {"DTOS(SIGN_DATE)", "        "},
      {"CTOD('12/13/2026')", Date::fromYmd(2026, 12, 13)},
      {"CTOD('garbage')", Date()},
      {"YEAR(ORDER_DATE) * 10000 + MONTH(ORDER_DATE) * 100 + DAY(ORDER_DATE)", 20261213.0},
      {"YEAR(SIGN_DATE)", 0.0},
      {"ORDER_DATE + 30", Date::fromYmd(2027, 1, 12)},
      {"30 + ORDER_DATE", Date::fromYmd(2027, 1, 12)},
      {"ORDER_DATE - 13", Date::fromYmd(2026, 11, 30)},
      {"SIGN_DATE + 1", Date()},
      {"INV_DATE - ORDER_DATE", 23.0},
      {"INV_AMT * 2 - PIECES / 3", 250.0},
      {"-PIECES + 10", 7.0},
      {"(1 + 2) * 3", 9.0},
      {"2 + 3 * 4", 14.0},
      {"10 - 4 - 3", 3.0},
      {"7 / 0", 0.0},
      {".5 + 12.", 12.5},
      {"WEIGHT + 1", 1.0},
      {"EMPTY(WEIGHT)", true},
      {"EMPTY(PIECES)", false},
      {"EMPTY(0)", true},
      {"EMPTY(SIGN_DATE)", true},
      {"EMPTY(ORDER_DATE)", false},
      {"EMPTY(VALUE)", true},
      {"EMPTY(CUST_NUM)", false},
      {"EMPTY(INACTIVE)", true},
      {"EMPTY(EXPORTED)", false},
      {"EXPORTED", true},
      {"INACTIVE", false},
      {".T.", true},
      {"TRUE AND .F.", false},
      {".t. .and. .y.", true},
      {"FALSE OR .F. .OR. .N.", false},
      {"NOT .F.", true},
      {"!.F.", true},
      {".NOT. FALSE", true},
  };
  for (const Case& c : cases) {
    // Labels any failure with the expression text, since all cases share one loop.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval(c.text), c.expected);
  }
}

TEST_F(ExpressionTest, ComparisonRules) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Besides the grouped comments inside the list, note that NULL acts as the empty value and sorts
  // first. So "CUST_NUM > NULL" holds for a non-blank field, and ".F. < .T." holds because false
  // orders before true.
  const Case cases[] = {
      // Character comparison ignores trailing blanks on both sides, and
      // nothing else: '=' is not a prefix test.
      {"CUST_NUM = 'ACME'", true},
      {"CUST_NUM = 'ACME      '", true},
      {"CUST_NUM == 'ACME'", true},
      {"CUST_NUM = 'ACM'", false},
      {"CUST_NUM = 'ACMEX'", false},
      {"CUST_NUM = ' ACME'", false},
      {"CUST_NUM = 'acme'", false},
      {"CUST_NUM <> 'ACM'", true},
      {"CUST_NUM != 'ACME'", false},
      {"CUST_NUM # 'X'", true},
      {"CUST_NUM < 'ACMF'", true},
      {"CUST_NUM <= 'ACME'", true},
      {"CUST_NUM > 'ACM'", true},
      {"CUST_NUM >= 'B'", false},
      {"CUST_NUM > 'ACME '", false},
      {"'ACME' = CUST_NUM", true},
      {"'B' > CUST_NUM", true},
      {"ORDER_NUM = COC_NUM", true},
      {"TRIM(CUST_NUM) = CUST_NUM", true},
      {"VALUE = ''", true},
      {"VALUE = NULL", true},
      {"CUST_NUM = NULL", false},
      {"CUST_NUM > NULL", true},
      {"SAT = 'X'", true},
      {"Type = 'M' and Value <> '          '", false},
      {"PIK_CITY = 'Zürich'", true},
      // A blank logical field is false; NULL is the empty field.
      {"INACTIVE = FALSE", true},
      {"INACTIVE = .F.", true},
      {"EXPORTED = TRUE", true},
      {"EXPORTED <> .T.", false},
      {"INACTIVE = NULL", true},
      {"EXPORTED = NULL", false},
      {"NOT INACTIVE", true},
      // '' and NULL against a date mean the empty date, which sorts first.
      {"SIGN_DATE = ''", true},
      {"ORDER_DATE = ''", false},
      {"INV_DATE <> NULL", true},
      {"SIGN_DATE <> NULL", false},
      {"NULL = SIGN_DATE", true},
      {"SIGN_DATE IS NULL", true},
      {"INV_DATE IS NOT NULL", true},
      {"ORDER_DATE > SIGN_DATE", true},
      {"SIGN_DATE < '1/1/1900'", true},
      {"ORDER_DATE > NULL", true},
      // Dates in texts are month/day/year.
      {"ORDER_DATE = '12/13/2026'", true},
      {"ORDER_DATE = '12/13/26'", true},
      {"'12/13/2026' = ORDER_DATE", true},
      {"ORDER_DATE >= '1/1/2026'", true},
      {"ORDER_DATE < '12/31/2020'", false},
      {"ORDER_DATE = CTOD('12/13/2026')", true},
      // Numbers: a blank N field reads 0 but only it is NULL.
      {"WEIGHT = NULL", true},
      {"WEIGHT IS NULL", true},
      {"PIECES = NULL", false},
      {"WEIGHT = 0", true},
      {"INV_AMT > 100 .AND. PIECES = 3", true},
      {"INV_AMT = 125.5", true},
      {"NULL = NULL", true},
      // LIKE works on the value without its trailing blanks.
      {"NAME LIKE 'Acme%'", true},
      {"NAME LIKE '%Freight%'", true},
      {"NAME LIKE '%FREIGHT%'", false},
      {"UPPER(NAME) LIKE '%FREIGHT%'", true},
      {"UPPER(NAME) like '%freight%'", false},
      {"NAME LIKE '%Inc'", true},
      {"NAME LIKE 'Acme'", false},
      {"NAME LIKE 'Acme Freight Inc'", true},
      {"NAME LIKE 'A_me F%'", true},
      {"NAME LIKE '%e%I%'", true},
      {"NAME LIKE '%e%X%'", false},
      {"NAME LIKE '%'", true},
      {"VALUE LIKE '%'", true},
      {"VALUE LIKE '_%'", false},
      {"NAME NOT LIKE '%x%'", true},
      {"UPPER(PIK_CITY) LIKE 'ZÜR%'", true},
      // A backslash makes the next pattern character literal.
      {"'50% off' LIKE '50\\% %'", true},
      {"'50x off' LIKE '50\\%%'", false},
      {"'a_b' LIKE 'a\\_b'", true},
      {"'axb' LIKE 'a\\_b'", false},
      {"'c:\\dock' LIKE '%:\\\\d%'", true},
      {"'ab\\' LIKE 'ab\\'", true},
      {"NAME LIKE 'Acme\\ Freight%'", true},
      {"(CUST_NUM = 'X' OR SAT = 'X') AND NOT INACTIVE", true},
      {"CUST_NUM = 'A' OR CUST_NUM = 'ACME' OR CUST_NUM = 'B'", true},
      {"NOT (CUST_NUM = 'A' OR SAT = 'X')", false},
      {"1 < 2 AND 'a' < 'b' AND .F. < .T.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(accepts(c.text), c.expected);
  }

  // The builder edits the same record buffer in place, so the same filter now sees the non-blank
  // VALUE and flips to true.
  rec.set("VALUE", "CASH");
  EXPECT_TRUE(accepts("Type = 'M' and Value <> '          '"));
  // An explicit 'F' behaves like the blank logical; setting 'T' then makes the same filter false.
  rec.set("INACTIVE", "F");
  EXPECT_TRUE(accepts("INACTIVE = FALSE"));
  rec.set("INACTIVE", "T");
  EXPECT_FALSE(accepts("INACTIVE = FALSE"));
}

TEST_F(ExpressionTest, QuotedLiteralsAndParametersMatchAnyText) {
  rec.set("CUST_NUM", "O'HARA");
  // quoteLiteral doubles embedded quotes, which the lexer's doubled-quote rule undoes, so any text
  // round-trips as a literal.
  EXPECT_EQ(quoteLiteral("O'HARA"), "'O''HARA'");
  EXPECT_EQ(quoteLiteral(""), "''");
  EXPECT_TRUE(accepts("CUST_NUM=" + quoteLiteral("O'HARA")));
  EXPECT_TRUE(accepts("CUST_NUM = \"O'HARA\""));

  // Positional values bind in the order of the '?' markers; raising the second value to 3 makes
  // PIECES > 3 false for PIECES 3.
  EXPECT_TRUE(accepts("CUST_NUM = ? AND PIECES > ?", {"O'HARA", 2}));
  EXPECT_FALSE(accepts("CUST_NUM = ? AND PIECES > ?", {"O'HARA", 3}));
  // Named parameters match their values without regard to case: ":Cust" takes the value set as
  // "cust".
  EXPECT_TRUE(accepts("CUST_NUM = :Cust AND SAT = :sat", Params().set("cust", "O'HARA").set("SAT", "X")));
  EXPECT_TRUE(accepts("ORDER_DATE = ?", {Date::fromYmd(2026, 12, 13)}));
  // A text value compared with a date is read as month/day/year, just like a date literal.
  EXPECT_TRUE(accepts("ORDER_DATE = ?", {"12/13/2026"}));
  // An empty Value acts as NULL and matches the blank date and the blank number.
  EXPECT_TRUE(accepts("SIGN_DATE = ? AND WEIGHT = ?", {Value(), Value()}));
  EXPECT_TRUE(accepts("EXPORTED = ?", {true}));
  EXPECT_TRUE(accepts("UPPER(NAME) LIKE ?", {"%FREIGHT%"}));
  // A parameter is a value, never text of the expression.
  EXPECT_FALSE(accepts("CUST_NUM = ?", {"O' OR 'A'='A"}));
}

TEST_F(ExpressionTest, SyntaxErrorsCarryThePosition) {
  struct Case {
    const char* text;
    size_t position;
  };
  // Expected positions are 0-based, and messages give them 1-based (checked below). "   " fails at
  // 3, the kEnd after the blanks. An unterminated string points at its opening quote, 11.
  // "FOO(NAME)" and "  SUBSTR(NAME)" are parsed without error but rejected at the function name, 0
  // and 2, as unknown or short of arguments.
  const Case cases[] = {
      {"", 0},
      {"   ", 3},
      {"CUST_NUM = ", 11},
      {"CUST_NUM = 'ACME", 11},
      {"CUST_NUM = \"ACME'", 11},
      {"(CUST_NUM = 'A'", 15},
      {"CUST_NUM = 'A')", 14},
      {"CUST_NUM 'A'", 9},
      {"CUST_NUM = @", 11},
      {"CUST_NUM = 'A';", 14},
      {"UPPER(NAME", 10},
      {"UPPER(NAME,)", 11},
      {"FOO(NAME)", 0},
      {"  SUBSTR(NAME)", 2},
      {"A .XOR. B", 2},
      {"CUST_NUM = 1abc", 11},
      {"NOT", 3},
      {"CUST_NUM = 'A' AND", 18},
      {"CUST_NUM = = 'A'", 11},
      {"SIGN_DATE IS EMPTY", 13},
      {"CUST_NUM = :", 11},
      {"COUNT(*) > 1", 6},
      {"CUST_NUM = 'A' = 'B'", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Expression::compile(c.text, layout);
      ADD_FAILURE() << "no error";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.position(), c.position) << e.what();
      EXPECT_EQ(e.code(), ErrorCode::kSyntax);
      // The message shows the position plus one, so offset 11 appears as "position 12".
      EXPECT_NE(std::string(e.what()).find("position " + std::to_string(c.position + 1)), std::string::npos)
          << e.what();
    }
  }
}

TEST_F(ExpressionTest, MissingParameterIsAnErrorAtItsPosition) {
  try {
    // Only one value is given for two markers, so the error points at the second '?', offset 22.
    Expression::compile("CUST_NUM = ? OR SAT = ?", layout, {"A"});
    ADD_FAILURE();
  } catch (const SyntaxError& e) {
    EXPECT_EQ(e.position(), 22u);
  }
  EXPECT_THROW(Expression::compile("CUST_NUM = :who", layout, Params().set("other", "A")), SyntaxError);
}

TEST_F(ExpressionTest, DeepNestingIsRefusedNotOverflowed) {
  // Each of these 10000-deep openers hits the recursion cap long before any leaf is parsed, so the
  // result is a SyntaxError rather than stack exhaustion.
  for (const std::string& open : {std::string("("), std::string("-"), std::string("NOT ")}) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += open;
    EXPECT_THROW(Expression::compile(text + "1", layout), SyntaxError) << open;
  }
  std::string chain = "1";
  // "+1" repeated 10000 times is parsed by a loop without recursion; it is refused by the
  // tree-height check once the left-deep tree grows past 200.
  for (int i = 0; i < 10000; ++i) chain += "+1";
  EXPECT_THROW(Expression::compile(chain, layout), SyntaxError);
  std::string wide = "PIECES = 0";
  // 2001 comparisons joined by OR form one n-ary node of height 3, so width is not limited. The
  // term "PIECES = 3" matches the fixture.
  for (int i = 0; i < 2000; ++i) wide += " OR PIECES = " + std::to_string(i);
  EXPECT_TRUE(accepts(wide));
}

TEST_F(ExpressionTest, NamesAndTypesAreChecked) {
  struct Case {
    const char* text;
    ErrorCode code;
  };
  // These texts all parse; the errors come from name lookup and type checking. "H.CUST_NUM" is a
  // valid qualified name that the layout cannot resolve.
  const Case cases[] = {
      {"NOSUCH = 1", ErrorCode::kFieldNotFound},
      {"H.CUST_NUM = 'A'", ErrorCode::kFieldNotFound},
      {"CUST_NUM = 1", ErrorCode::kTypeMismatch},
      {"ORDER_DATE = 'tomorrow'", ErrorCode::kTypeMismatch},
      {"ORDER_DATE = '2/30/2026'", ErrorCode::kTypeMismatch},
      {"ORDER_DATE = CUST_NUM", ErrorCode::kTypeMismatch},
      {"CUST_NUM + 1", ErrorCode::kTypeMismatch},
      {"CUST_NUM - 'A'", ErrorCode::kTypeMismatch},
      {"PIECES > NULL", ErrorCode::kTypeMismatch},
      {"UPPER(PIECES)", ErrorCode::kTypeMismatch},
      {"STR(PIECES, PIECES)", ErrorCode::kTypeMismatch},
      {"NULL", ErrorCode::kTypeMismatch},
      {"-CUST_NUM", ErrorCode::kTypeMismatch},
      {"CUST_NUM AND .T.", ErrorCode::kTypeMismatch},
      {"NOT PIECES", ErrorCode::kTypeMismatch},
      {"PIECES LIKE '1%'", ErrorCode::kTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Expression::compile(c.text, layout);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
      EXPECT_NE(std::string(e.what()).find("position"), std::string::npos) << e.what();
    }
  }
  // A text-typed expression compiles without error, but using it as a condition throws.
  Expression notCondition = Expression::compile("CUST_NUM", layout);
  EXPECT_EQ(notCondition.resultType(), Expression::ResultType::kText);
  EXPECT_THROW(notCondition.matches(rec.data()), Error);
}

TEST_F(ExpressionTest, CompiledExpressionIsSharedByThreads) {
  Expression e = Expression::compile("UPPER(TRIM(NAME)) + '/' + STR(PIECES, 3)", layout);
  std::vector<RecordBuilder> records;
  for (int i = 0; i < 4; ++i)
    records.emplace_back(layout).set("NAME", "name" + std::to_string(i)).set("PIECES", std::to_string(i));
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // UPPER turns "name2" into "NAME2", and STR(2, 3) is "  2", giving "NAME2/  2".
      std::string expected = "NAME" + std::to_string(t) + "/  " + std::to_string(t);
      // Each thread writes only its own slot in failures, so the counters need no lock.
      for (int n = 0; n < 20000; ++n)
        if (e.evaluate(records[t].data()).text() != expected) ++failures[t];
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// --- index keys ---

TagDefinition tag(std::string expression, bool descending = false, bool caseInsensitive = false,
                  std::string condition = {}) {
  // The tag name is fixed, since no test looks it up by name.
  TagDefinition t;
  t.name = "T";
  t.expression = std::move(expression);
  t.descending = descending;
  t.caseInsensitive = caseInsensitive;
  t.condition = std::move(condition);
  return t;
}

std::string inverted(std::string s) {
  // Complements every byte. std::string compares chars as unsigned, so this reverses the order;
  // descending keys are expected to take exactly this form.
  for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
  return s;
}

std::string keyOf(const KeyExpression& k, const RecordBuilder& r) {
  std::string out;
  k.build(r.data(), out);
  return out;
}

TEST_F(ExpressionTest, KeysOfTheTableTags) {
  // ';' separates key parts. Part 1 (DTOS of ORDER_DATE) starts after the 8 bytes of CUST_NUM, and
  // the whole key is 8 + 8 = 16 bytes.
  KeyExpression custDate = KeyExpression::compile(tag("CUST_NUM;DTOS(ORDER_DATE)"), layout);
  ASSERT_EQ(custDate.parts().size(), 2u);
  EXPECT_EQ(custDate.parts()[1].offset, 8u);
  EXPECT_EQ(custDate.parts()[1].width, 8u);
  EXPECT_EQ(custDate.parts()[1].type, FieldType::kCharacter);
  EXPECT_EQ(custDate.length(), 16u);
  EXPECT_EQ(keyOf(custDate, rec), "ACME    20261213");
  // DTOS of a blank date gives 8 blanks, so the key keeps a fixed length.
  EXPECT_EQ(keyOf(KeyExpression::compile(tag("DTOS(SIGN_DATE);CUST_NUM"), layout), rec), "        ACME    ");
  EXPECT_EQ(keyOf(KeyExpression::compile(tag("CUST_NUM + ORDER_NUM"), layout), rec), "ACME    1234      ");
  // '+' concatenation also yields one part per operand.
  EXPECT_EQ(KeyExpression::compile(tag("CUST_NUM + ORDER_NUM"), layout).parts().size(), 2u);

  KeyExpression city = KeyExpression::compile(tag("UPPER(DEL_CITY)"), layout);
  // UPPER keeps the field width of 20: "BOSTON" plus 14 blanks.
  EXPECT_EQ(keyOf(city, rec), "BOSTON              ");
  EXPECT_EQ(keyOf(KeyExpression::compile(tag("UPPER(PIK_CITY)"), layout), rec),
            utf8ToCp1252("ZÜRICH") + std::string(14, ' '));

  // The case-insensitive flag upper-cases every character part: CITY (C30) gives "BOSTON" plus 24
  // blanks, and "ma" becomes "MA".
  KeyExpression cityState = KeyExpression::compile(tag("CITY;STATE", false, true), layout);
  rec.set("CITY", "Boston").set("STATE", "ma");
  EXPECT_EQ(keyOf(cityState, rec), "BOSTON" + std::string(24, ' ') + "MA");

  // Descending: the newest stamp of an order comes first.
  KeyExpression coc = KeyExpression::compile(tag("ORDER_NUM; DTOS(STAMP_DATE)", true), layout);
  RecordBuilder older(layout), newer(layout), other(layout);
  older.set("ORDER_NUM", "1234").set("STAMP_DATE", "20260101");
  newer.set("ORDER_NUM", "1234").set("STAMP_DATE", "20261213");
  other.set("ORDER_NUM", "1235").set("STAMP_DATE", "20300101");
  EXPECT_EQ(keyOf(coc, newer), inverted("1234      20261213"));
  // Plainly "20261213" sorts after "20260101"; inverted, the newer stamp sorts first.
  EXPECT_LT(keyOf(coc, newer), keyOf(coc, older));
  // The inversion applies to the whole key, so a higher order number sorts before a lower one
  // whatever its stamp.
  EXPECT_LT(keyOf(coc, other), keyOf(coc, newer));

  KeyExpression date = KeyExpression::compile(tag("ORDER_DATE"), layout);
  EXPECT_EQ(date.parts()[0].type, FieldType::kDate);
  // A bare date field gives its stored digits as the key.
  EXPECT_EQ(keyOf(date, rec), "20261213");
  EXPECT_EQ(keyOf(KeyExpression::compile(tag("SIGN_DATE"), layout), rec), "        ");
}

TEST_F(ExpressionTest, NumericKeysSortInNumericOrder) {
  KeyExpression amount = KeyExpression::compile(tag("AMOUNT"), layout);
  // AMOUNT is N10,2 yet keys to 8 bytes, an encoding built to sort in numeric order rather than
  // the stored digits.
  ASSERT_EQ(amount.length(), 8u);
  EXPECT_EQ(amount.parts()[0].type, FieldType::kNumeric);
  std::vector<std::string> keys;
  for (const char* v : {"-9999.99", "-5", "-0.5", "0", "0.01", "3", "12.5", "1000000"}) {
    RecordBuilder r(layout);
    r.set("AMOUNT", v);
    keys.push_back(keyOf(amount, r));
  }
  // Listed from lowest to highest, so the keys must come out sorted and all distinct.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  RecordBuilder blank(layout), zero(layout), minusZero(layout);
  zero.set("AMOUNT", "0.00");
  minusZero.set("AMOUNT", "-0.00");
  // A blank, 0.00 and -0.00 all give the same key.
  EXPECT_EQ(keyOf(amount, blank), keyOf(amount, zero));
  EXPECT_EQ(keyOf(amount, minusZero), keyOf(amount, zero));
  // A search value encoded with encodePrefix matches the key built from a record holding the same
  // amount (12.5 is keys[6]).
  EXPECT_EQ(amount.encodePrefix({12.5}, true), keys[6]);
}

TEST_F(ExpressionTest, KeyDefinitionErrors) {
  // Beyond the key length that is accepted, as the trailing comment notes; LEFT and SUBSTR below
  // cut the field down so it fits.
  EXPECT_THROW(KeyExpression::compile(tag("NOTE"), layout), Error);  // 250 bytes
  EXPECT_THROW(KeyExpression::compile(tag("NOSUCH"), layout), Error);
  EXPECT_THROW(KeyExpression::compile(tag("CUST_NUM +"), layout), SyntaxError);
  // The condition must be logical; PIECES is a number.
  EXPECT_THROW(KeyExpression::compile(tag("CUST_NUM", false, false, "PIECES"), layout), Error);
  EXPECT_EQ(KeyExpression::compile(tag("LEFT(NOTE, 40)"), layout).length(), 40u);
  // SUBSTR takes 20 bytes and STR(PIECES, 5) takes 5, giving 25.
  EXPECT_EQ(KeyExpression::compile(tag("SUBSTR(NOTE, 11, 20) + STR(PIECES, 5)"), layout).length(), 25u);
}

TEST_F(ExpressionTest, ConditionalTagsIncludeOnlyMatchingRecords) {
  // Records are included only while SIGN_DATE is blank; the fixture leaves it blank.
  KeyExpression open = KeyExpression::compile(tag("CUST_NUM", false, false, "SIGN_DATE = ''"), layout);
  EXPECT_TRUE(open.includes(rec.data()));
  rec.set("SIGN_DATE", "20261214");
  EXPECT_FALSE(open.includes(rec.data()));
  EXPECT_TRUE(KeyExpression::compile(tag("CUST_NUM"), layout).includes(rec.data()));
}

TEST_F(ExpressionTest, SearchPrefixes) {
  KeyExpression custDate = KeyExpression::compile(tag("CUST_NUM;DTOS(ORDER_DATE)"), layout);
  // true pads each value to its full part width for an exact key; false leaves the last value
  // unpadded for a prefix search.
  EXPECT_EQ(custDate.encodePrefix({"ACME"}, true), "ACME    ");
  EXPECT_EQ(custDate.encodePrefix({"ACME"}, false), "ACME");
  // Values longer than the part are cut to its 8 bytes.
  EXPECT_EQ(custDate.encodePrefix({"ACMEWIDGETS"}, false), "ACMEWIDG");
  EXPECT_EQ(custDate.encodePrefix({"ACME", Date::fromYmd(2026, 12, 13)}, true), "ACME    20261213");
  EXPECT_EQ(custDate.encodePrefix({"ACME", "12/13/2026"}, true), "ACME    20261213");
  // A partial date is accepted as raw text only when the prefix is incomplete.
  EXPECT_EQ(custDate.encodePrefix({"ACME", "2026"}, false), "ACME    2026");
  EXPECT_EQ(custDate.encodePrefix({Value(), Value()}, true), std::string(16, ' '));
  // More values than parts, or a number for a text part, is an error.
  EXPECT_THROW(custDate.encodePrefix({"A", "B", "C"}, true), Error);
  EXPECT_THROW(custDate.encodePrefix({12.0}, true), Error);

  KeyExpression city = KeyExpression::compile(tag("UPPER(DEL_CITY)"), layout);
  EXPECT_EQ(city.encodePrefix({"bos"}, false), "BOS");
  KeyExpression cityState = KeyExpression::compile(tag("CITY;STATE", false, true), layout);
  EXPECT_EQ(cityState.encodePrefix({"boston", "ma"}, true), "BOSTON" + std::string(24, ' ') + "MA");
  // Case-insensitive tags upper-case the search value too, including non-ASCII letters after
  // conversion to the table code page.
  EXPECT_EQ(cityState.encodePrefix({"zürich"}, false), utf8ToCp1252("ZÜRICH"));

  KeyExpression coc = KeyExpression::compile(tag("ORDER_NUM; DTOS(STAMP_DATE)", true), layout);
  // Prefixes for descending tags are inverted just like the keys.
  EXPECT_EQ(coc.encodePrefix({"1234"}, true), inverted("1234      "));
  KeyExpression date = KeyExpression::compile(tag("ORDER_DATE"), layout);
  EXPECT_EQ(date.encodePrefix({"12/13/2026"}, true), "20261213");
  EXPECT_EQ(date.encodePrefix({Date::fromYmd(2026, 12, 13)}, true), "20261213");
  EXPECT_THROW(date.encodePrefix({"soon"}, true), Error);
}

TEST_F(ExpressionTest, RangesForFiltersOnLeadingKeyParts) {
  struct Case {
    const char* key;
    bool descending;
    bool caseInsensitive;
    const char* filter;
    std::optional<KeyRange> expected;
  };
  // low and high are key prefixes; an empty string leaves that side unbounded.
  auto range = [](std::string low, std::string high) { return std::optional<KeyRange>(KeyRange{low, high}); };
  const std::string b8(8, ' ');
  // Worked cases: "> 'A' AND >= 'C'" keeps only the tighter low bound, "C" padded to 8. LIKE 'AC%'
  // gives the unpadded prefix "AC" on both sides. OR, <>, NOT, a leading wildcard, or a filter
  // whose expression differs from the key part give no range. On a descending key, ">= '5'"
  // becomes an inverted high bound. A filter on a non-leading part alone also gives no range.
  const Case cases[] = {
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM = 'ACME'", range("ACME    ", "ACME    ")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "'ACME' = CUST_NUM", range("ACME    ", "ACME    ")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false,
       "CUST_NUM = 'ACME' AND ORDER_DATE >= '1/1/2026' AND ORDER_DATE <= '12/31/2026'",
       range("ACME    20260101", "ACME    20261231")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM = 'ACME' AND ORDER_DATE = '12/13/2026'",
       range("ACME    20261213", "ACME    20261213")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM >= 'A' AND CUST_NUM <= 'B' AND SAT = 'X'",
       range("A       ", "B       ")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM > 'A' AND CUST_NUM >= 'C'",
       range("C       ", "")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM < 'M'", range("", "M       ")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM LIKE 'AC%'", range("AC", "AC")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM LIKE 'A\\%B%'", range("A%B", "A%B")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM = 'TOOLONGNUMBER'",
       range("TOOLONGN", "TOOLONGN")},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "ORDER_DATE >= '1/1/2026'", std::nullopt},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM = 'A' OR CUST_NUM = 'B'", std::nullopt},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM <> 'A'", std::nullopt},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "NOT CUST_NUM = 'A'", std::nullopt},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "CUST_NUM LIKE '%AC'", std::nullopt},
      {"CUST_NUM;DTOS(ORDER_DATE)", false, false, "UPPER(CUST_NUM) = 'ACME'", std::nullopt},
      {"DTOS(ORDER_DATE);CUST_NUM", false, false, "ORDER_DATE < '12/31/2020'", range("", "20201231")},
      {"DTOS(ORDER_DATE);CUST_NUM", false, false, "DTOS(ORDER_DATE) = '20201231'",
       range("20201231", "20201231")},
      {"DTOS(SIGN_DATE);CUST_NUM", false, false, "SIGN_DATE = ''", range(b8, b8)},
      {"DTOS(SIGN_DATE);CUST_NUM", false, false, "SIGN_DATE = NULL AND CUST_NUM = 'A'",
       range(b8 + "A       ", b8 + "A       ")},
      {"DTOS(INV_DATE);CUST_NUM", false, false, "INV_DATE <> NULL", std::nullopt},
      {"ORDER_DATE", false, false, "ORDER_DATE > '1/2/2026'", range("20260102", "")},
      {"UPPER(DEL_CITY)", false, false, "DEL_CITY = 'Boston'",
       range("BOSTON" + std::string(14, ' '), "BOSTON" + std::string(14, ' '))},
      {"UPPER(DEL_CITY)", false, false, "DEL_CITY >= 'B'", std::nullopt},
      {"UPPER(DEL_CITY)", false, false, "UPPER(DEL_CITY) >= 'B'", range("B" + std::string(19, ' '), "")},
      {"UPPER(DEL_CITY)", false, false, "UPPER(DEL_CITY) LIKE 'BOS%'", range("BOS", "BOS")},
      {"UPPER(DEL_CITY)", false, false, "DEL_CITY LIKE 'bos%'", range("BOS", "BOS")},
      {"DEL_CITY", false, false, "UPPER(DEL_CITY) LIKE 'BOS%'", std::nullopt},
      {"CITY;STATE", false, true, "CITY = 'boston' AND STATE = 'ma'",
       range("BOSTON" + std::string(24, ' ') + "MA", "BOSTON" + std::string(24, ' ') + "MA")},
      {"CITY;STATE", false, true, "CITY > 'b'", std::nullopt},
      {"ORDER_NUM; DTOS(STAMP_DATE)", true, false, "ORDER_NUM = '1234'",
       range(inverted("1234      "), inverted("1234      "))},
      {"ORDER_NUM; DTOS(STAMP_DATE)", true, false, "ORDER_NUM >= '5'", range("", inverted("5         "))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.filter);
    KeyExpression key = KeyExpression::compile(tag(c.key, c.descending, c.caseInsensitive), layout);
    std::optional<KeyRange> got = key.rangeFor(Expression::compile(c.filter, layout));
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->low, c.expected->low);
      EXPECT_EQ(got->high, c.expected->high);
    }
  }

  KeyExpression amount = KeyExpression::compile(tag("AMOUNT"), layout);
  // Parameter values narrow a range just as literals do.
  std::optional<KeyRange> r = amount.rangeFor(Expression::compile("AMOUNT > ?", layout, {100}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->low, amount.encodePrefix({100}, true));
  EXPECT_EQ(r->high, "");

  // A conditional tag only serves filters that demand its condition.
  KeyExpression open = KeyExpression::compile(tag("CUST_NUM", false, false, "SIGN_DATE = ''"), layout);
  EXPECT_FALSE(open.rangeFor(Expression::compile("CUST_NUM = 'A'", layout)));
  EXPECT_TRUE(open.rangeFor(Expression::compile("CUST_NUM = 'A' AND SIGN_DATE = ''", layout)));
}

// Every record a filter accepts must lie inside the range the key offers
// for that filter; checked over random records and filters.
TEST_F(ExpressionTest, RangesHoldEveryAcceptedRecord) {
  // Fixed seed, so a failure repeats with the same records and filters.
  std::mt19937 rng(20261213);
  auto pick = [&](std::initializer_list<const char*> options) {
    std::vector<const char*> v(options);
    return std::string(v[rng() % v.size()]);
  };
  std::vector<RecordBuilder> records;
  for (int i = 0; i < 400; ++i) {
    RecordBuilder r(layout);
    // Blank, mixed-case, longer-than-field and non-ASCII values test padding, truncation and case
    // folding at the edges.
    r.set("CUST_NUM", pick({"", "A", "AB", "ABC", "abc", "B", "B1", "ZZZ", "A\x01", "ACMEWIDG"}));
    r.set("DEL_CITY", pick({"", "boston", "Boston", "BOSTON", "bos", "Austin", "zürich", "Ärhus"}));
    r.set("ORDER_DATE", pick({"", "20200101", "20201231", "20261213", "19991231"}));
    r.set("AMOUNT", pick({"", "-5", "-0.5", "0", "3", "12.5", "100"}));
    r.set("STATE", pick({"", "ma", "MA", "NY"}));
    records.push_back(r);
  }
  const char* keys[] = {"CUST_NUM;DTOS(ORDER_DATE)",
                        "UPPER(DEL_CITY)",
                        "DEL_CITY;STATE",
                        "DTOS(ORDER_DATE);CUST_NUM",
                        "AMOUNT",
                        "ORDER_DATE",
                        "CUST_NUM+STATE"};
  std::vector<std::pair<std::string, KeyExpression>> compiled;
  for (const char* keyText : keys)
    for (int flags = 0; flags < 4; ++flags)
      compiled.emplace_back(std::string(keyText) + " flags " + std::to_string(flags),
                            KeyExpression::compile(tag(keyText, flags & 1, flags & 2), layout));
  const char* ops[] = {"=", "<", "<=", ">", ">="};
  int ranged = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string f1 = pick(
        {"CUST_NUM", "DEL_CITY", "UPPER(DEL_CITY)", "AMOUNT", "ORDER_DATE", "STATE", "DTOS(ORDER_DATE)"});
    auto literal = [&](const std::string& field) {
      if (field == "AMOUNT") return pick({"-1", "0", "3", "50"});
      if (field == "ORDER_DATE") return pick({"''", "'1/1/2020'", "'12/13/2026'", "NULL"});
      if (field == "DTOS(ORDER_DATE)") return pick({"'2020'", "'20201231'", "''"});
      return pick({"''", "'A'", "'ab'", "'B'", "'boston'", "'BOS'", "'MA'", "'ZZZZZZZZZZZ'", "'Ä'"});
    };
    // A random comparison, with an optional second comparison and an optional LIKE joined by AND;
    // literals per field include '' and NULL.
    std::string filter = f1 + " " + ops[rng() % 5] + " " + literal(f1);
    if (rng() % 2) {
      std::string f2 = pick({"CUST_NUM", "STATE", "ORDER_DATE", "DEL_CITY"});
      filter += " AND " + f2 + " " + ops[rng() % 5] + " " + literal(f2);
    }
    if (rng() % 4 == 0) {
      std::string like = pick({"CUST_NUM", "DEL_CITY", "UPPER(DEL_CITY)"});
      filter += " AND " + like + " LIKE " + pick({"'A%'", "'BO%'", "'b%'", "'Ä%'"});
    }
    Expression e = Expression::compile(filter, layout);
    std::vector<const RecordBuilder*> accepted;
    for (const RecordBuilder& rec : records)
      if (e.matches(rec.data())) accepted.push_back(&rec);
    for (const auto& [name, key] : compiled) {
      std::optional<KeyRange> r = key.rangeFor(e);
      if (!r) continue;
      ++ranged;
      for (const RecordBuilder* rec : accepted) {
        std::string k = keyOf(key, *rec);
        // Compares only the leading bytes of the key, as long as each bound: an accepted record's
        // key must not sort below low or above high, and an empty high means no upper bound.
        ASSERT_GE(k.substr(0, r->low.size()), r->low) << name << " / " << filter;
        if (!r->high.empty()) {
          ASSERT_LE(k.substr(0, r->high.size()), r->high) << name << " / " << filter;
        }
      }
    }
  }
  // Ensures enough filter and key pairs actually got a range, so the check above is not passing
  // vacuously.
  EXPECT_GT(ranged, 500);
}

}  // namespace
}  // namespace vantrel::engine
