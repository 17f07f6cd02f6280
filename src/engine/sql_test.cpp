// Tests of the SQL subset: parsing with error positions, planning (what
// each table's cursor filters itself and which tag it seeks through), and
// the statements the program runs, on small tables in a memory file system.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/memory_file_system.h"
#include "engine/sql_parser.h"
#include "engine/sql_plan.h"

namespace vantrel::engine {
namespace {

// Builds a definition from a table name, a field list that parseFieldDefinitions reads (each field
// written as name, type letter and width, separated by semicolons), and the tags as name and key
// expression pairs.
TableDefinition table(const char* name, const char* fields, std::vector<TagDefinition> tags = {}) {
  TableDefinition def;
  def.name = name;
  def.fields = parseFieldDefinitions(fields);
  def.tags = std::move(tags);
  return def;
}

// INACTIVE is a logical field that the fixture leaves empty for ACME and DELTA; the
// ActiveCustomers test shows such empty rows still match INACTIVE = FALSE.
TableDefinition customerTable() {
  return table("CUSTOMER", "CUST_NUM C8; NAME C30; CITY_ST C30; INACTIVE L", {{"CUST_NUM", "CUST_NUM"}});
}

// The tags' keys drive the planning cases: CUST_NUM and ORDER_DATE lead compound keys, and
// DEL_CITY is keyed on UPPER(DEL_CITY). NOTETEXT, at 750 wide, is wider than the 254 a written
// file keeps, which the export test relies on.
TableDefinition orderTable() {
  return table(
      "HAWB",
      "ORDER_NUM C10; ORDER_DATE D; CUST_NUM C8; INV_AMT N10,2; INV_NUMC C10; DA_NUM C8; DA_NAME C35;"
      "DEL_DATE D; SAT C3; PIK_NAME C60; DEL_NAME C60; DEL_CITY C60; EXPORTED L; NOTETEXT C750",
      {{"ORDER_NUM", "ORDER_NUM"},
       {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"},
       {"ORDER_DATE", "DTOS(ORDER_DATE);CUST_NUM"},
       {"DEL_CITY", "UPPER(DEL_CITY)"},
       {"DA_NUM", "DA_NUM"}});
}

// The only tag leads with ORDER_NUM, so a condition on CODE alone finds no tag to seek through.
TableDefinition noteTable() {
  return table("NOTES", "ORDER_NUM C10; CODE C1; COMMENT C750", {{"ORDER_NUM", "ORDER_NUM;CODE"}});
}

// The values of one field over a cursor's rows, as text.
std::vector<std::string> column(Cursor& c, const std::string& field) {
  // Starts from first and runs to eof, so the cursor is left at eof. Calling it twice on one
  // cursor reads the same rows again, and a caller that reads one row afterwards must call first
  // again.
  std::vector<std::string> out;
  for (c.first(); !c.eof(); c.next()) out.push_back(c.asString(field));
  return out;
}

using Strings = std::vector<std::string>;

// --- parsing ---

TEST(SqlParseTest, ReadsEveryStatementForm) {
  // One statement uses every clause the parser knows: TOP, DISTINCT, aliases with and without AS,
  // COUNT(*), a quoted INTO, a subquery in a LEFT OUTER JOIN, GROUP BY, and ORDER BY with both a
  // name and a position.
  sql::Statement st = sql::parse(
      "select top 5 distinct h.ORDER_NUM, left(n2.comment,250) as agentnote, h.DA_NUM AGENT_NUM, COUNT(*) "
      "into \"T.DBF\" from hawb h left outer join (SELECT ORDER_NUM FROM NOTES WHERE CODE = 'C') n2 "
      "on h.order_num=n2.order_num and n2.CODE = 'D' where DA_NUM <> '' group by h.ORDER_NUM "
      "order by h.order_num desc, 2");
  const auto& s = std::get<sql::Select>(st.body);
  EXPECT_TRUE(s.top);
  EXPECT_TRUE(s.distinct);
  ASSERT_EQ(s.items.size(), 4u);
  // An alias after AS keeps the case it was written in; "AGENT_NUM" is taken as an alias without
  // AS.
  EXPECT_EQ(s.items[1].alias, "agentnote");
  EXPECT_EQ(s.items[2].alias, "AGENT_NUM");
  // COUNT(*) is read as a call node named COUNT.
  EXPECT_EQ(s.items[3].expr->name, "COUNT");
  ASSERT_TRUE(s.into);
  // A name written in double quotes is marked quoted, and tableFileOf may then read it as a path.
  EXPECT_TRUE(s.into->quoted);
  EXPECT_EQ(s.from.alias, "h");
  ASSERT_EQ(s.joins.size(), 1u);
  EXPECT_TRUE(s.joins[0].left);
  EXPECT_TRUE(s.joins[0].table.subquery);
  EXPECT_EQ(s.joins[0].table.alias, "n2");
  EXPECT_EQ(s.groupBy.size(), 1u);
  ASSERT_EQ(s.orderBy.size(), 2u);
  EXPECT_TRUE(s.orderBy[0].descending);

  // Both "T1.*" and a bare "*" give a select item marked allColumns; only the first one carries a
  // qualifier.
  sql::Statement starStatement = sql::parse("SELECT T1.*, * FROM X AS T1");
  const auto& star = std::get<sql::Select>(starStatement.body);
  EXPECT_TRUE(star.items[0].allColumns);
  EXPECT_EQ(star.items[0].qualifier, "T1");
  EXPECT_TRUE(star.items[1].allColumns);

  // A positional ? and an empty string literal each count as one value.
  sql::Statement insStatement = sql::parse("INSERT INTO HAWB (ORDER_NUM, ORDER_DATE) VALUES (?, '')");
  const auto& ins = std::get<sql::Insert>(insStatement.body);
  EXPECT_EQ(ins.columns.size(), 2u);
  EXPECT_EQ(ins.values.size(), 2u);
  // With no WHERE, where stays null, so the update applies to every row.
  sql::Statement upStatement = sql::parse("update HAWB set SAT = :s, INV_AMT = INV_AMT * 2");
  const auto& up = std::get<sql::Update>(upStatement.body);
  EXPECT_EQ(up.assignments.size(), 2u);
  EXPECT_FALSE(up.where);
  sql::Statement delStatement = sql::parse("DELETE FROM HAWB WHERE ORDER_DATE < '12/31/2020'");
  const auto& del = std::get<sql::Delete>(delStatement.body);
  EXPECT_EQ(del.table.name, "HAWB");
}

// Positions are zero-based offsets into the text. For "SELECT A FROM T WHERE B = 'x", "SELECT A
// FROM T WHERE B = " is 26 characters long, so 26 points at the quote that opens the unclosed
// string. Input that stops early reports its own length ("SELECT A FROM" gives 13), and 15 in the
// DROP case is the semicolon.
TEST(SqlParseTest, SyntaxErrorsCarryThePosition) {
  struct Case {
    const char* sql;
    size_t position;
  };
  const Case cases[] = {
      {"", 0},
      {"SELEC * FROM X", 0},
      {"SELECT FROM X", 7},
      {"SELECT A X Y FROM T", 11},
      {"SELECT A FROM", 13},
      {"SELECT A FROM T WHERE", 21},
      {"SELECT A FROM T WHERE B = 'x", 26},
      {"SELECT A FROM T ORDER A", 22},
      {"SELECT A FROM T RIGHT JOIN U ON A = B", 16},
      {"SELECT A FROM T JOIN U", 22},
      {"SELECT TOP X A FROM T", 11},
      {"SELECT A FROM (SELECT B FROM U", 30},
      {"SELECT A FROM T HAVING A > 1", 16},
      {"INSERT INTO T VALUES 1", 21},
      {"INSERT INTO T (A, B VALUES (1)", 20},
      {"UPDATE T SET A 1", 15},
      {"DELETE FROM T WHERE", 19},
      {"SELECT A FROM T; DROP TABLE T", 15},
      // A write statement's table takes an alias only after AS: a word cut
      // short is an error, never an alias that leaves the WHERE out.
      {"DELETE FROM NOTES WHER", 18},
      {"DELETE FROM NOTES WHER CODE = 'C'", 18},
      {"DELETE NOTES", 7},
      {"DELETE NOTES WHERE CODE = 'C'", 7},
      {"UPDATE NOTES N SET CODE = 'X'", 13},
      {"UPDATE NOTES SET CODE = 'X' WHER CODE = 'C'", 28},
      {"INSERT INTO NOTES N VALUES ('1')", 18},
      // A word before a plain name or a value is a keyword out of place;
      // after a field named like a word an alias needs AS.
      {"SELECT DESC D FROM RATES", 7},
      {"SELECT RATE DESC FROM RATES", 12},
      {"SELECT TOP FROM RATES", 11},
  };
  // A case that throws anything other than SyntaxError is not caught here, and the exception ends
  // the whole test with a failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      sql::parse(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const SyntaxError& e) {
      EXPECT_EQ(e.position(), c.position) << e.what();
    }
  }
}

// A name that is also a word is a column wherever a column is expected;
// around it the words keep their meaning.
TEST(SqlParseTest, WordsStandAsColumnsByPosition) {
  // For a call node the name is the function's name, which is why the LEFT case expects "LEFT AS
  // SHORT".
  auto nameOf = [](const sql::Expr& e) { return (e->qualifier.empty() ? "" : e->qualifier + ".") + e->name; };
  struct Case {
    const char* sql;
    const char* items;  // each column's expression [AS alias]
    const char* where;  // the fields WHERE compares, in order
    const char* order;  // ORDER BY expressions with their direction
  };
  // Each case is decided by where the word stands. In "ORDER BY DESC DESC" the first DESC is the
  // column and the second is the direction; ORDER after AS is an alias; ORDER after ORDER BY is a
  // column.
  const Case cases[] = {
      {"SELECT DESC FROM RATES ORDER BY DESC DESC", "DESC", "", "DESC desc"},
      {"SELECT DESC FROM RATES ORDER BY DESC", "DESC", "", "DESC asc"},
      {"SELECT DESC, RATE FROM RATES ORDER BY RATE DESC, DESC ASC", "DESC RATE", "", "RATE desc DESC asc"},
      {"SELECT ASC, DESC AS ORDER FROM RATES ORDER BY ORDER", "ASC DESC AS ORDER", "", "ORDER asc"},
      {"SELECT RATE AS DESC FROM RATES WHERE DESC = 'x' AND ORDER > 1", "RATE AS DESC", "DESC ORDER", ""},
      {"SELECT TOP 2 DESC FROM RATES WHERE DESC LIKE 'F%' OR DESC IS NULL", "DESC", "DESC DESC", ""},
      {"SELECT DISTINCT DESC FROM RATES GROUP BY DESC ORDER BY DESC DESC", "DESC", "", "DESC desc"},
      {"SELECT r.TOP, r.DESC FROM RATES r WHERE r.NOT = 1", "r.TOP r.DESC", "r.NOT", ""},
      {"SELECT LEFT(DESC, 3) AS SHORT FROM RATES", "LEFT AS SHORT", "", ""},
      {"SELECT DESC FROM RATES WHERE NOT DESC = 'x'", "DESC", "DESC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    sql::Statement st = sql::parse(c.sql);
    const auto& s = std::get<sql::Select>(st.body);
    std::string items, where, order;
    for (const sql::SelectItem& i : s.items)
      items += (items.empty() ? "" : " ") + nameOf(i.expr) + (i.alias.empty() ? "" : " AS " + i.alias);
    // The walk is recursive, so it is held in a std::function. It collects field nodes in tree
    // order through every argument, so "DESC = 'x' AND ORDER > 1" gives "DESC ORDER".
    std::function<void(const syntax::SyntaxNode&)> fields = [&](const syntax::SyntaxNode& n) {
      if (n.kind == syntax::NodeKind::kField)
        where += (where.empty() ? "" : " ") + (n.qualifier.empty() ? "" : n.qualifier + ".") + n.name;
      for (const auto& a : n.args) fields(*a);
    };
    if (s.where) fields(*s.where);
    for (const sql::OrderItem& o : s.orderBy)
      order += (order.empty() ? "" : " ") + nameOf(o.expr) + (o.descending ? " desc" : " asc");
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(order, c.order);
  }

  // Column lists of INSERT and targets of SET also accept fields named like words, SET itself
  // among them.
  sql::Statement ins =
      sql::parse("INSERT INTO RATES (DESC, RBASED_ON, RATE, MIN, COMMENTS) VALUES (?, ?, ?, ?, ?)");
  std::vector<std::string> columns;
  for (const auto& [name, pos] : std::get<sql::Insert>(ins.body).columns) columns.push_back(name);
  EXPECT_EQ(columns, (Strings{"DESC", "RBASED_ON", "RATE", "MIN", "COMMENTS"}));
  sql::Statement up = sql::parse("UPDATE RATES SET DESC = DESC + 'x', ORDER = 2, SET = 1 WHERE DESC = 'y'");
  std::vector<std::string> set;
  for (const auto& a : std::get<sql::Update>(up.body).assignments) set.push_back(a.column);
  EXPECT_EQ(set, (Strings{"DESC", "ORDER", "SET"}));
}

// --- planning, on table definitions alone ---

class SqlPlanTest : public ::testing::Test {
 protected:
  // Upper-cases the name before the lookup, so "hawb" and "HAWB" find the same definition; an
  // unknown name raises kNotFound, just as opening a missing table would.
  sql::TableLookup lookup() {
    return [this](const sql::TableRef& ref) {
      std::string name = ref.name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      auto it = tables.find(name);
      if (it == tables.end()) throw Error(ErrorCode::kNotFound, "no table " + name);
      return sql::TableInfo{it->second.fields, it->second.tags, nullptr};
    };
  }
  // The parsed statement goes into a member, not a local, so whatever the returned plan refers to
  // in it stays alive for the test. Each call replaces that member, so a plan is only used before
  // the next call.
  sql::SelectPlan plan(const std::string& text, const Params& params = {}) {
    statement = sql::parse(text);
    return sql::planSelect(statement, std::get<sql::Select>(statement.body), params, lookup());
  }

  // Keyed by upper-case names, matching what lookup searches for.
  std::map<std::string, TableDefinition> tables{
      {"HAWB", orderTable()}, {"NOTES", noteTable()}, {"CUSTOMER", customerTable()}};
  sql::Statement statement;
};

// With one table the whole WHERE goes into that cursor's filter and p.where stays empty.
// Qualifiers are dropped, and nested ANDs are split into separate conditions. The tag is one whose
// key leads with a compared field: CUST_NUM = 'ACME' picks the CUST_NUM tag (key
// CUST_NUM;DTOS(ORDER_DATE)) over ORDER_DATE. DEL_CITY uses the UPPER(DEL_CITY) tag. An OR, or a
// field no tag leads with such as EXPORTED, gets no tag.
TEST_F(SqlPlanTest, WhereGoesToTheCursorWithTheNarrowestTag) {
  struct Case {
    const char* where;
    const char* filter;
    const char* tag;
  };
  const Case cases[] = {
      {"ORDER_DATE < '12/31/2020'", "(ORDER_DATE < '12/31/2020')", "ORDER_DATE"},
      {"CUST_NUM = 'ACME' AND ORDER_DATE >= '1/1/2020'", "(CUST_NUM = 'ACME') AND (ORDER_DATE >= '1/1/2020')",
       "CUST_NUM"},
      {"h.DA_NUM = 'BOS'", "(DA_NUM = 'BOS')", "DA_NUM"},
      {"(DA_NUM <> '') AND (DA_NUM >= 'A' AND DA_NUM <= 'M')",
       "((DA_NUM <> '')) AND (DA_NUM >= 'A') AND (DA_NUM <= 'M')", "DA_NUM"},
      {"DEL_CITY = 'Boston'", "(DEL_CITY = 'Boston')", "DEL_CITY"},
      {"UPPER(PIK_NAME) LIKE '%X%' OR UPPER(DEL_CITY) LIKE '%X%'",
       "(UPPER(PIK_NAME) LIKE '%X%' OR UPPER(DEL_CITY) LIKE '%X%')", ""},
      {"EXPORTED = FALSE", "(EXPORTED = FALSE)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    sql::SelectPlan p = plan(std::string("SELECT ORDER_NUM FROM HAWB h WHERE ") + c.where);
    ASSERT_EQ(p.sources.size(), 1u);
    EXPECT_EQ(p.sources[0].filter, c.filter);
    EXPECT_EQ(p.sources[0].tag, c.tag);
    EXPECT_TRUE(p.where.empty());
  }
}

// Positional values are renamed _P0, _P1 and so on in order, while named ones keep their names.
// Both are copied into the source's own filterParams, so the filter text refers to values by name
// only. Params::set returns the Params, so it chains.
TEST_F(SqlPlanTest, ParametersGoDownAsNamedValues) {
  sql::SelectPlan p = plan("SELECT ORDER_NUM FROM HAWB WHERE CUST_NUM = ? AND SAT = :office",
                           Params{"ACME"}.set("office", "A"));
  EXPECT_EQ(p.sources[0].filter, "(CUST_NUM = :_P0) AND (SAT = :office)");
  EXPECT_EQ(p.sources[0].filterParams.named.at("_P0"), Value("ACME"));
  EXPECT_EQ(p.sources[0].filterParams.named.at("office"), Value("A"));
  EXPECT_EQ(p.sources[0].tag, "CUST_NUM");
}

// The equality between the two tables becomes the join's single build key. n2.CODE = 'D' moves
// into NOTES' filter, and DA_NUM, found only in HAWB, moves into HAWB's filter. The test on
// n2.COMMENT stays in p.where. Carried fields: ORDER_NUM and DA_NUM from HAWB; ORDER_NUM, CODE and
// COMMENT from NOTES.
TEST_F(SqlPlanTest, JoinsSplitTheirConditions) {
  sql::SelectPlan p = plan(
      "SELECT h.ORDER_NUM, LEFT(n2.COMMENT, 250) AS AGENTNOTE FROM HAWB h LEFT OUTER JOIN NOTES n2 "
      "ON h.ORDER_NUM = n2.ORDER_NUM AND n2.CODE = 'D' WHERE DA_NUM <> '' AND n2.COMMENT <> ''");
  ASSERT_EQ(p.sources.size(), 2u);
  EXPECT_EQ(p.sources[0].filter, "(DA_NUM <> '')");
  EXPECT_EQ(p.sources[1].filter, "(CODE = 'D')");
  EXPECT_EQ(p.sources[1].tag, "");  // CODE is not the leading part of ORDER_NUM;CODE
  EXPECT_TRUE(p.sources[1].left);
  EXPECT_EQ(p.sources[1].buildKeys.size(), 1u);
  EXPECT_TRUE(p.sources[1].on.empty());
  EXPECT_EQ(p.where.size(), 1u);  // on the joined row: null-extended rows must see it
  ASSERT_EQ(p.columns.size(), 2u);
  EXPECT_EQ(p.columns[1].field.name, "AGENTNOTE");
  EXPECT_EQ(p.columns[1].field.width, 250);
  // Only the fields the statement reads are carried.
  EXPECT_EQ(p.sources[0].layout.fieldCount(), 2);
  EXPECT_EQ(p.sources[1].layout.fieldCount(), 3);
}

// Names and types of unaliased columns: a repeated field gets a number (ORDER_NUM1); an aggregate
// takes the function's name; any other expression becomes EXPR, EXPR1 and so on. SUM over N10,2
// widens to N20,2 and division gives four decimals. UPPER keeps C60, a date plus a number stays D,
// and a comparison is L.
TEST_F(SqlPlanTest, ResultColumnsAreNamedAndTyped) {
  sql::SelectPlan p = plan(
      "SELECT ORDER_NUM, ORDER_NUM, SUM(INV_AMT), COUNT(*), MAX(ORDER_DATE) LAST, INV_AMT / 3, "
      "UPPER(DEL_NAME), ORDER_DATE + 1, EXPORTED, CUST_NUM = 'A' FROM HAWB GROUP BY ORDER_NUM");
  std::vector<std::string> names;
  // A single formatted field reads as its name, a space, then its type ("ORDER_NUM C10"), so
  // cutting the name and the space off leaves the type.
  for (const auto& c : p.columns)
    names.push_back(c.field.name + " " + formatFieldDefinitions({c.field}).substr(c.field.name.size() + 1));
  EXPECT_EQ(names, (Strings{"ORDER_NUM C10", "ORDER_NUM1 C10", "SUM N20,2", "COUNT N10,0", "LAST D",
                            "EXPR N20,4", "EXPR1 C60", "EXPR2 D", "EXPORTED L", "EXPR3 L"}));
  EXPECT_TRUE(p.grouped);
}

// Each statement parses but fails planning. An unqualified ORDER_NUM exists in both joined tables;
// aggregates are refused in WHERE and inside expressions. 'soon' is no date, a ? has no value, and
// an unknown alias before .* is refused. A GROUP BY result cannot be ordered by a field it does
// not carry.
TEST_F(SqlPlanTest, NamesAndShapesAreChecked) {
  struct Case {
    const char* sql;
    ErrorCode code;
  };
  const Case cases[] = {
      {"SELECT NOSUCH FROM HAWB", ErrorCode::kFieldNotFound},
      {"SELECT ORDER_NUM FROM HAWB h JOIN NOTES n ON h.ORDER_NUM = n.ORDER_NUM", ErrorCode::kSyntax},
      {"SELECT x.ORDER_NUM FROM HAWB h", ErrorCode::kFieldNotFound},
      {"SELECT * FROM NOSUCH", ErrorCode::kNotFound},
      {"SELECT ORDER_NUM FROM HAWB WHERE SUM(INV_AMT) > 1", ErrorCode::kSyntax},
      {"SELECT SUM(INV_AMT) + 1 FROM HAWB", ErrorCode::kSyntax},
      {"SELECT SUM(CUST_NUM) FROM HAWB", ErrorCode::kTypeMismatch},
      {"SELECT ORDER_NUM AS A_VERY_LONG_NAME FROM HAWB", ErrorCode::kSyntax},
      {"SELECT ORDER_NUM FROM HAWB ORDER BY 2", ErrorCode::kSyntax},
      {"SELECT CUST_NUM, COUNT(*) N FROM HAWB GROUP BY CUST_NUM ORDER BY ORDER_NUM",
       ErrorCode::kFieldNotFound},
      {"SELECT ORDER_NUM FROM HAWB WHERE ORDER_DATE = 'soon'", ErrorCode::kTypeMismatch},
      {"SELECT ORDER_NUM FROM HAWB WHERE CUST_NUM = ?", ErrorCode::kSyntax},
      {"SELECT TOP ? ORDER_NUM FROM HAWB", ErrorCode::kSyntax},
      {"SELECT z.* FROM HAWB", ErrorCode::kSyntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      plan(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
    }
  }
}

// --- running statements ---

class SqlTest : public ::testing::Test {
 protected:
  // Each test gets a fresh memory file system. /data is created before the Database that uses it.
  // Rows are appended out of key order, so every ordered result depends on ORDER BY or on a tag.
  SqlTest() {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
    db->createTable("CUSTOMER", customerTable());
    db->createTable("HAWB", orderTable());
    db->createTable("NOTES", noteTable());
    auto customers = db->open("CUSTOMER");
    for (auto [num, name, city, inactive] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"GAMMA", "Gamma Ltd", "Chicago IL", "F"},
             {"ACME", "Acme Corp", "Boston MA", ""},
             {"BETA", "Beta Inc", "Austin TX", "T"},
             {"O'HARA", "O'Hara Supply", "Dublin OH", "F"},
             {"DELTA", "Delta Air", "Atlanta GA", ""}}) {
      customers->append();
      customers->setString("CUST_NUM", num);
      customers->setString("NAME", name);
      customers->setString("CITY_ST", city);
      // An empty text leaves INACTIVE unset, which is different from writing "F".
      if (*inactive) customers->setString("INACTIVE", inactive);
      customers->post();
    }
    auto orders = db->open("HAWB");
    struct Order {
      const char *num, *date, *cust;
      double amount;
      const char *da, *delDate, *sat, *pikName, *delCity;
    };
    // 1003 has an empty DA_NUM and no delivery date, so its DA_NAME becomes " Couriers". 1005 is
    // the only order before 2020.
    for (const Order& o : std::vector<Order>{
             {"1001", "06/01/2020", "ACME", 100.00, "BOS", "06/03/2020", "A", "Acme Freight", "Boston"},
             {"1002", "12/31/2020", "ACME", 50.25, "NYC", "01/02/2021", "", "Acme Freight", "New York"},
             {"1003", "01/15/2021", "BETA", 0, "", "", "A", "O'Hara Supply", "boston"},
             {"1004", "02/01/2021", "GAMMA", 75.50, "BOS", "02/02/2021", "B", "Gamma Ltd", "Chicago"},
             {"1005", "03/03/2019", "BETA", 20, "BOS", "03/04/2019", "", "Beta Inc", "Austin"}}) {
      orders->append();
      orders->setString("ORDER_NUM", o.num);
      orders->setString("ORDER_DATE", o.date);
      orders->setString("CUST_NUM", o.cust);
      orders->setFloat("INV_AMT", o.amount);
      orders->setString("DA_NUM", o.da);
      orders->setString("DA_NAME", std::string(o.da) + " Couriers");
      // Orders with no delivery date keep DEL_DATE empty, which is why COUNT(DEL_DATE) later gives
      // 4 of 5.
      if (*o.delDate) orders->setString("DEL_DATE", o.delDate);
      orders->setString("SAT", o.sat);
      orders->setString("PIK_NAME", o.pikName);
      orders->setString("DEL_CITY", o.delCity);
      // 300 characters: more than the 254 a written file keeps, and more than the 250 that
      // LEFT(NOTETEXT,250) takes.
      orders->setString("NOTETEXT", std::string(300, 'n'));
      orders->post();
    }
    auto notes = db->open("NOTES");
    // The C note for 1001 is 600 characters: 250 'a', 250 'b' and 100 'c'. The export's three
    // 250-character slices therefore each hold one run. 1002 and 1005 have no notes, and 1003 has
    // only a P note.
    for (auto [num, code, comment] : std::vector<std::tuple<const char*, const char*, std::string>>{
             {"1001", "C", std::string(250, 'a') + std::string(250, 'b') + std::string(100, 'c')},
             {"1001", "D", "ring twice"},
             {"1004", "D", "dock 4"},
             {"1003", "P", "pickup"}}) {
      notes->append();
      notes->setString("ORDER_NUM", num);
      notes->setString("CODE", code);
      notes->setString("COMMENT", comment);
      notes->post();
    }
  }

  // Reads through the ORDER_NUM tag on a newly opened cursor, so the result is in key order,
  // whatever order the records are in or whatever earlier statements did.
  Strings orderNumbers() {
    auto c = db->open("HAWB");
    c->setIndex("ORDER_NUM");
    return column(*c, "ORDER_NUM");
  }

  MemoryFileSystem fs;
  std::unique_ptr<Database> db;
};

// FALSE matches "F" and unset values alike: GAMMA, O'HARA, ACME and DELTA, but not BETA, which
// holds "T".
TEST_F(SqlTest, ActiveCustomers) {
  auto c = db->query("SELECT CUST_NUM, NAME, CITY_ST FROM CUSTOMER WHERE INACTIVE = FALSE ORDER BY CUST_NUM");
  EXPECT_EQ(column(*c, "CUST_NUM"), (Strings{"ACME", "DELTA", "GAMMA", "O'HARA"}));
  EXPECT_EQ(column(*c, "CITY_ST"), (Strings{"Boston MA", "Atlanta GA", "Chicago IL", "Dublin OH"}));
  EXPECT_EQ(c->fieldCount(), 3);
  EXPECT_EQ(c->recordCount(), 4u);
  EXPECT_TRUE(c->isReadOnly());
  // column left the cursor at eof, so it is moved back onto a row before the edit is tried.
  c->first();
  EXPECT_THROW(c->edit(), Error);
}

// A window's cursor and its grid's reader share one result: each moves on
// its own, and the rows outlive either of them.
TEST_F(SqlTest, TwoCursorsOverOneResultMoveApart) {
  // The two cursors come from one run of the statement. Resetting one leaves the rows readable
  // through the other.
  auto [mine, reader] =
      db->queryTwice("SELECT CUST_NUM FROM CUSTOMER WHERE INACTIVE = FALSE ORDER BY CUST_NUM");
  mine->first();
  reader->last();
  EXPECT_EQ(mine->asString("CUST_NUM"), "ACME");
  EXPECT_EQ(reader->asString("CUST_NUM"), "O'HARA");
  mine.reset();
  EXPECT_EQ(column(*reader, "CUST_NUM"), (Strings{"ACME", "DELTA", "GAMMA", "O'HARA"}));
}

// Dates compare as dates: 1001 (06/01/2020) and 1005 (03/03/2019) are earlier, while 1002, on
// 12/31/2020 itself, stays. verify then finds the tags consistent with the remaining rows.
TEST_F(SqlTest, DeleteOldOrdersThroughTheDateTag) {
  EXPECT_EQ(db->execute("DELETE FROM HAWB WHERE ORDER_DATE < '12/31/2020'"), 2);
  EXPECT_EQ(orderNumbers(), (Strings{"1002", "1003", "1004"}));
  EXPECT_TRUE(db->open("HAWB")->verify().empty());
  EXPECT_EQ(db->execute("DELETE FROM HAWB WHERE ORDER_DATE < '12/31/2020'"), 0);
  EXPECT_EQ(db->execute("delete from hawb"), 3);
  EXPECT_TRUE(orderNumbers().empty());
}

// The same pattern fills all three ? in order. "Boston" and "boston" both upper-case to contain
// BOS (1001 and 1003), while 1004's BOS is in DA_NUM, which is not searched. The result is sorted
// here because the statement has no ORDER BY.
TEST_F(SqlTest, TextSearchWithUpperLikeParameters) {
  std::string pattern = "%BOS%";
  const char* sql =
      "SELECT ORDER_NUM, ORDER_DATE, CUST_NUM, PIK_NAME, DEL_CITY FROM HAWB WHERE (UPPER(CUST_NUM) LIKE ? "
      "OR UPPER(PIK_NAME) LIKE ? OR UPPER(DEL_CITY) LIKE ?)";
  auto all = db->query(sql, {pattern, pattern, pattern});
  Strings found = column(*all, "ORDER_NUM");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Strings{"1001", "1003"}));

  // The added AND applies to the whole parenthesized OR; both matches have SAT 'A'.
  auto office =
      db->query(std::string(sql) + " AND (SAT = 'A') ORDER BY ORDER_NUM DESC", {pattern, pattern, pattern});
  EXPECT_EQ(column(*office, "ORDER_NUM"), (Strings{"1003", "1001"}));

  // A quote in the value is part of the value, never of the statement.
  auto quoted = db->query(sql, {"%O'HARA%", "%O'HARA%", "%O'HARA%"});
  EXPECT_EQ(column(*quoted, "ORDER_NUM"), (Strings{"1003"}));
  auto none = db->query(sql, {"%ZZZ%", "%ZZZ%", "%ZZZ%"});
  EXPECT_TRUE(none->eof());
  EXPECT_EQ(none->recordCount(), 0u);
}

TEST_F(SqlTest, AggregatesTopAndDistinct) {
  // ACME's orders hold 100.00 and 50.25; the unaliased column is named SUM.
  auto sum = db->query("SELECT SUM(INV_AMT) FROM HAWB WHERE CUST_NUM = 'ACME'");
  EXPECT_DOUBLE_EQ(sum->asFloat("SUM"), 150.25);
  // SUM over no rows is an empty value that reads as 0.
  auto nothing = db->query("SELECT SUM(INV_AMT) AS TOTAL, COUNT(*) AS N FROM HAWB WHERE CUST_NUM = 'NOBODY'");
  ASSERT_FALSE(nothing->eof());
  EXPECT_TRUE(nothing->isEmpty("TOTAL"));
  EXPECT_EQ(nothing->asFloat("TOTAL"), 0.0);
  EXPECT_EQ(nothing->asInteger("N"), 0);

  // MIN and MAX compare dates as dates: as text "01/15/2021" would be the smallest. DELIVERED is 4
  // because 1003 has no DEL_DATE.
  auto range =
      db->query("SELECT MIN(ORDER_DATE) FIRST, MAX(ORDER_DATE) LAST, COUNT(DEL_DATE) DELIVERED FROM HAWB");
  EXPECT_EQ(range->asString("FIRST"), "03/03/2019");
  EXPECT_EQ(range->asString("LAST"), "02/01/2021");
  EXPECT_EQ(range->asInteger("DELIVERED"), 4);

  // Totals per customer: ACME 100 + 50.25, GAMMA 75.50, BETA 0 + 20. ORDER BY uses the alias
  // TOTAL, and the amounts print with the two decimals of INV_AMT.
  auto groups = db->query(
      "SELECT CUST_NUM, SUM(INV_AMT) AS TOTAL, COUNT(*) AS ORDERS FROM HAWB GROUP BY CUST_NUM "
      "ORDER BY TOTAL DESC");
  EXPECT_EQ(column(*groups, "CUST_NUM"), (Strings{"ACME", "GAMMA", "BETA"}));
  EXPECT_EQ(column(*groups, "TOTAL"), (Strings{"150.25", "75.50", "20.00"}));
  EXPECT_EQ(column(*groups, "ORDERS"), (Strings{"2", "1", "2"}));

  // Amounts are 100, 50.25, 0, 75.50 and 20, so the two largest belong to 1001 and 1004.
  auto top = db->query("SELECT TOP 2 ORDER_NUM, INV_AMT FROM HAWB ORDER BY INV_AMT DESC");
  EXPECT_EQ(column(*top, "ORDER_NUM"), (Strings{"1001", "1004"}));
  // Without ORDER BY only the row count is checked. The star gives all 14 HAWB fields.
  auto firstTwo = db->query("SELECT TOP 2 * FROM HAWB");
  EXPECT_EQ(firstTwo->recordCount(), 2u);
  EXPECT_EQ(firstTwo->fieldCount(), 14);

  auto distinct = db->query("SELECT DISTINCT CUST_NUM FROM HAWB ORDER BY 1");
  EXPECT_EQ(column(*distinct, "CUST_NUM"), (Strings{"ACME", "BETA", "GAMMA"}));
  // 1002's 50.25 doubled is 100.50. Aliases DOUBLE and SHORT are taken with and without AS.
  auto computed = db->query(
      "SELECT ORDER_NUM, INV_AMT * 2 AS DOUBLE, LEFT(PIK_NAME, 4) SHORT FROM HAWB "
      "WHERE ORDER_NUM = '1002'");
  EXPECT_EQ(computed->asString("DOUBLE"), "100.50");
  EXPECT_EQ(computed->asString("SHORT"), "Acme");
}

// DA_NUM between 'A' and 'M' keeps the three BOS orders: NYC sorts after M and 1003's is empty.
// All three delivery dates fall in 2019 through 2021. The ON clause picks D notes only, so 1001
// gets "ring twice" instead of its C note, and 1005, having no note, gets an empty AGENTNOTE from
// the left join. Lower-case names come out upper-case, in select order.
TEST_F(SqlTest, AgentReportJoinsNotesIntoATable) {
  const char* sql =
      " SELECT h.order_num, h.da_num, h.da_name,     h.del_date, h.CUST_NUM,  h.DA_NUM as AGENT_NUM,     "
      "left(n2.comment,250) as agentnote  INTO T  FROM  hawb h LEFT OUTER JOIN notes n2 ON "
      "h.order_num=n2.order_num AND n2.CODE = 'D' WHERE (DA_NUM <> '') AND (DA_NUM >= 'A' AND DA_NUM <= 'M') "
      "AND (DEL_DATE >= '1/1/2019' AND DEL_DATE <= '12/31/2021')  ORDER BY  h.order_num";
  EXPECT_EQ(db->execute(sql), 3);
  auto t = db->open("T");
  EXPECT_EQ(column(*t, "ORDER_NUM"), (Strings{"1001", "1004", "1005"}));
  EXPECT_EQ(column(*t, "AGENTNOTE"), (Strings{"ring twice", "dock 4", ""}));
  EXPECT_EQ(column(*t, "AGENT_NUM"), (Strings{"BOS", "BOS", "BOS"}));
  Strings names;
  for (const FieldDefinition& f : t->definition().fields) names.push_back(f.name);
  EXPECT_EQ(names,
            (Strings{"ORDER_NUM", "DA_NUM", "DA_NAME", "DEL_DATE", "CUST_NUM", "AGENT_NUM", "AGENTNOTE"}));
  // INTO never replaces a table.
  EXPECT_THROW(db->execute(sql), Error);
}

TEST_F(SqlTest, ExportSplitsNotesAcrossColumnsIntoAnotherFolder) {
  fs.createDirectories("/export");
  // A second Database rooted at /export reads the data folder's tables through absolute quoted
  // paths and writes its INTO table into /export.
  Database out("/export", fs);
  std::string from =
      "FROM \"/data/HAWB.DBF\" AS T1 LEFT JOIN (SELECT ORDER_NUM, LEFT(COMMENT, 250) AS CH_OF_CST1, "
      "SUBSTRING(COMMENT,251, 250) AS CH_OF_CST2, SUBSTRING(COMMENT,501, 250) AS CH_OF_CST3 FROM "
      "\"/data/NOTES.DBF\" WHERE CODE = 'C') T2 ON T1.ORDER_NUM = T2.ORDER_NUM "
      "WHERE CUST_NUM >= 'A' AND CUST_NUM <= 'ZZZ' AND ORDER_DATE >= '1/1/2020' AND "
      "ORDER_DATE <= '12/31/2021'";
  std::string select =
      "SELECT T1.CUST_NUM, T1.ORDER_NUM, LEFT(T1.NOTETEXT,250) AS NOTETEXT, T2.CH_OF_CST1, "
      "T2.CH_OF_CST2, T2.CH_OF_CST3 ";
  // The WHERE keeps 1001 through 1004; 1005 is from 2019. Sorting by customer and then by order
  // number descending gives ACME 1002, ACME 1001, BETA 1003 and GAMMA 1004.
  EXPECT_EQ(
      out.execute(select + "INTO \"_MotherLoad.DBF\" " + from + " ORDER BY CUST_NUM ASC,ORDER_NUM DESC"), 4);
  auto count = out.query(select + from);
  EXPECT_EQ(count->recordCount(), 4u);

  auto file = out.open("_MotherLoad");
  EXPECT_EQ(column(*file, "ORDER_NUM"), (Strings{"1002", "1001", "1003", "1004"}));
  file->first();
  // The second row is 1001, the only order with a C note. The third, 1003, has only a P note and
  // so gets empty slices.
  file->next();
  EXPECT_EQ(file->asString("CH_OF_CST1"), std::string(250, 'a'));
  EXPECT_EQ(file->asString("CH_OF_CST2"), std::string(250, 'b'));
  EXPECT_EQ(file->asString("CH_OF_CST3"), std::string(100, 'c'));
  file->next();
  EXPECT_TRUE(file->isEmpty("CH_OF_CST1"));
  // A dBASE III file: version 3, no character field wider than 254.
  EXPECT_EQ(fs.contents(out.tablePath("_MotherLoad"))[0], '\x03');
  // The cursor query returns keeps NOTETEXT at its full 750 width, while the file INTO writes
  // holds 254 characters of the 300 stored.
  auto wide = db->query("SELECT ORDER_NUM, NOTETEXT INTO WIDE FROM HAWB");
  EXPECT_EQ(wide->field(1).width, 750);
  auto wideFile = db->open("WIDE");
  EXPECT_EQ(wideFile->field(1).width, 254);
  EXPECT_EQ(wideFile->asString("NOTETEXT"), std::string(254, 'n'));
}

TEST_F(SqlTest, InsertAndUpdateWriteThroughTheCursor) {
  // The ? takes "DELTA", and TRUE fills the logical EXPORTED.
  EXPECT_EQ(db->execute("INSERT INTO HAWB (ORDER_NUM, ORDER_DATE, CUST_NUM, INV_AMT, EXPORTED) "
                        "VALUES ('2001', '12/13/2026', ?, 12.5, TRUE)",
                        {"DELTA"}),
            1);
  // An empty string leaves the date empty rather than failing as a bad date, and NULL does the
  // same for DEL_DATE.
  EXPECT_EQ(db->execute(
                "INSERT INTO HAWB (ORDER_NUM, ORDER_DATE, CUST_NUM, DEL_DATE) VALUES ('2002', '', :c, NULL)",
                Params().set("c", "O'HARA")),
            1);
  // '2001' and above, compared as text, skips 1001 through 1005. The cursor is already on the
  // first row, so no first() call is needed.
  auto c = db->query("SELECT * FROM HAWB WHERE ORDER_NUM >= '2001' ORDER BY ORDER_NUM");
  EXPECT_EQ(c->asString("ORDER_DATE"), "12/13/2026");
  EXPECT_EQ(c->asString("CUST_NUM"), "DELTA");
  EXPECT_TRUE(c->asBool("EXPORTED"));
  c->next();
  EXPECT_TRUE(c->isEmpty("ORDER_DATE"));
  EXPECT_EQ(c->asString("CUST_NUM"), "O'HARA");

  // The right side reads each row's old amount: 100.00 becomes 200.00 and 50.25 becomes 100.50.
  // '1/2/2027' is stored as 01/02/2027.
  EXPECT_EQ(db->execute("UPDATE HAWB SET INV_AMT = INV_AMT * 2, DA_NUM = 'X', DEL_DATE = '1/2/2027' "
                        "WHERE CUST_NUM = 'ACME'"),
            2);
  auto acme =
      db->query("SELECT INV_AMT, DA_NUM, DEL_DATE FROM HAWB WHERE CUST_NUM = 'ACME' ORDER BY INV_AMT");
  EXPECT_EQ(column(*acme, "INV_AMT"), (Strings{"100.50", "200.00"}));
  EXPECT_EQ(column(*acme, "DA_NUM"), (Strings{"X", "X"}));
  EXPECT_EQ(column(*acme, "DEL_DATE"), (Strings{"01/02/2027", "01/02/2027"}));
  // The tags follow: DA_NUM finds the changed rows.
  auto byAgent = db->open("HAWB");
  byAgent->setIndex("DA_NUM");
  EXPECT_TRUE(byAgent->findKey({"X"}));
  EXPECT_TRUE(byAgent->verify().empty());
}

// Each statement fails with its code, and the checks afterwards find every order and amount as the
// fixture left them.
TEST_F(SqlTest, BadValuesChangeNothing) {
  struct Case {
    const char* sql;
    ErrorCode code;
  };
  const Case cases[] = {
      {"INSERT INTO HAWB (ORDER_NUM, ORDER_DATE) VALUES ('3001', '31/12/2020')", ErrorCode::kTypeMismatch},
      {"INSERT INTO HAWB (ORDER_NUM, INV_AMT) VALUES ('3001', 'lots')", ErrorCode::kTypeMismatch},
      {"INSERT INTO HAWB (ORDER_NUM, NOSUCH) VALUES ('3001', 1)", ErrorCode::kFieldNotFound},
      {"INSERT INTO HAWB (ORDER_NUM) VALUES (ORDER_NUM)", ErrorCode::kFieldNotFound},
      {"INSERT INTO HAWB (ORDER_NUM, INV_AMT) VALUES ('3001')", ErrorCode::kSyntax},
      {"INSERT INTO HAWB (ORDER_NUM, INV_AMT) VALUES ('3001', 123456789012)", ErrorCode::kValueTooLong},
      // Only the last order's new amount does not fit: no order changes.
      {"UPDATE HAWB SET INV_AMT = VAL(SUBSTR(ORDER_NUM, 4, 1)) * 2000000", ErrorCode::kValueTooLong},
      {"UPDATE HAWB SET ORDER_DATE = 'tomorrow'", ErrorCode::kTypeMismatch},
      {"UPDATE HAWB SET NOSUCH = 1", ErrorCode::kFieldNotFound},
      {"UPDATE NOSUCH SET A = 1", ErrorCode::kNotFound},
      {"DELETE FROM HAWB WHERE NOSUCH = 1", ErrorCode::kFieldNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      db->execute(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
    }
  }
  EXPECT_EQ(orderNumbers(), (Strings{"1001", "1002", "1003", "1004", "1005"}));
  auto amounts = db->query("SELECT INV_AMT, ORDER_DATE FROM HAWB ORDER BY ORDER_NUM");
  EXPECT_EQ(column(*amounts, "INV_AMT"), (Strings{"100.00", "50.25", "0.00", "75.50", "20.00"}));
  // query refuses a statement that writes, and nothing is deleted.
  EXPECT_THROW(db->query("DELETE FROM HAWB"), Error);
}

TEST_F(SqlTest, ALockedRowStopsTheWholeStatement) {
  // Another desktop: its own Database, so its own files and locks.
  Database other("/data", fs);
  auto desk = other.open("HAWB");
  ASSERT_TRUE(desk->gotoRecord(4));
  ASSERT_TRUE(desk->tryEdit());

  // Both statements match record 4, so each fails whole with kRecordLocked. The message names the
  // record, the table and the order number, and no SAT changes and no order is deleted.
  for (const char* sql :
       {"UPDATE HAWB SET SAT = 'Z' WHERE INV_AMT >= 0", "DELETE FROM HAWB WHERE CUST_NUM <> ''"}) {
    SCOPED_TRACE(sql);
    try {
      db->execute(sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kRecordLocked);
      EXPECT_NE(std::string(e.what()).find("record 4 of HAWB"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("1004"), std::string::npos) << e.what();
    }
    auto sats = db->query("SELECT COUNT(*) AS N FROM HAWB WHERE SAT = 'Z'");
    EXPECT_EQ(sats->asInteger("N"), 0);
    EXPECT_EQ(orderNumbers().size(), 5u);
  }
  // Rows the statement does not touch may be locked.
  EXPECT_EQ(db->execute("UPDATE HAWB SET SAT = 'Z' WHERE CUST_NUM = 'ACME'"), 2);
  desk->cancel();
  EXPECT_EQ(db->execute("UPDATE HAWB SET SAT = 'Z'"), 5);
}

// 6000 rows with fields 10 and 750 wide come to about 4.56 million bytes of field data. 'A100000'
// and above, compared as text, excludes the five fixture orders, which start with a digit.
TEST_F(SqlTest, LargeResultsReadBackWhole) {
  // More than one 4 MB chunk of result rows, read back across the seams.
  auto orders = db->open("HAWB");
  for (int i = 0; i < 6000; ++i) {
    orders->append();
    orders->setString("ORDER_NUM", "A" + std::to_string(100000 + i));
    orders->setString("NOTETEXT", std::to_string(i) + std::string(700, 'x') + std::to_string(i));
    orders->post();
  }
  auto c = db->query("SELECT ORDER_NUM, NOTETEXT FROM HAWB WHERE ORDER_NUM >= 'A' ORDER BY ORDER_NUM DESC");
  ASSERT_EQ(c->recordCount(), 6000u);
  int i = 5999, wrong = 0;
  // Descending order starts at A105999, so i counts down from 5999 and must end at -1 once every
  // row has been read. Each mismatch adds one to wrong.
  for (c->first(); !c->eof(); c->next(), --i) {
    std::string n = std::to_string(i);
    wrong += c->asString("ORDER_NUM") != "A" + std::to_string(100000 + i) ||
             c->asString("NOTETEXT") != n + std::string(700, 'x') + n;
  }
  EXPECT_EQ(i, -1);
  EXPECT_EQ(wrong, 0);
  c->last();
  EXPECT_EQ(c->asString("ORDER_NUM"), "A100000");
}

// A statement typed wrong is refused whole: nothing runs as a statement
// that only looks like it (before, "DELETE FROM NOTES WHER" read WHER as
// an alias and deleted every note).
TEST_F(SqlTest, TyposNeverRunAsAnotherStatement) {
  // Each text fails with kSyntax before any note is touched. Ordered by ORDER_NUM and then CODE,
  // the notes stay 1001 C, 1001 D, 1003 P and 1004 D.
  for (const char* sql :
       {"DELETE FROM NOTES WHER", "DELETE FROM NOTES WHER CODE = 'C'", "DELETE NOTES",
        "DELETE NOTES WHERE CODE = 'C'", "UPDATE NOTES N SET CODE = 'X'", "UPDATE NOTES WHER SET CODE = 'X'",
        "UPDATE NOTES SET CODE = 'X' WHER CODE = 'C'"}) {
    SCOPED_TRACE(sql);
    try {
      db->execute(sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kSyntax) << e.what();
    }
    auto notes = db->query("SELECT CODE FROM NOTES ORDER BY ORDER_NUM, CODE");
    EXPECT_EQ(column(*notes, "CODE"), (Strings{"C", "D", "P", "D"}));
  }
  // With AS the alias is written on purpose.
  EXPECT_EQ(db->execute("UPDATE NOTES AS N SET N.CODE = 'Q' WHERE N.CODE = 'P'"), 1);
  EXPECT_EQ(db->execute("DELETE FROM NOTES AS N WHERE N.CODE = 'Q'"), 1);
}

// RATES.DESC and fields named like other words of the language.
TEST_F(SqlTest, FieldsNamedLikeWordsWorkEverywhere) {
  // DESC, MIN and ORDER are fields here, and DESC also names the only tag.
  db->createTable("RATES",
                  table("RATES", "DESC C25; COMMENTS C40; MIN N6,2; RATE N10,4; RBASED_ON C2; ORDER N3",
                        {{"DESC", "DESC"}}));
  const char* insert =
      "INSERT INTO RATES (DESC, RBASED_ON, RATE, MIN, COMMENTS, ORDER) VALUES (?, ?, ?, ?, ?, ?)";
  // Positional values mix text and numbers, in the order the column list gives. ORDER gets 2 for
  // Weight, 1 for Flat and 3 for Pieces.
  EXPECT_EQ(db->execute(insert, {"Weight", "W", 0.55, 25.0, "per pound", 2.0}), 1);
  EXPECT_EQ(db->execute(insert, {"Flat", "F", 40.0, 40.0, "", 1.0}), 1);
  EXPECT_EQ(db->execute(insert, {"Pieces", "P", 3.0, 10.0, "per piece", 3.0}), 1);

  struct Case {
    const char* sql;
    const char* field;
    Strings values;
  };
  // Worked values: ORDER descending is 3, 2, 1, giving Pieces, Weight, Flat. Flat's RATE prints
  // with the field's four decimals. LIKE '%e%' with MIN under 30 keeps Pieces (10) and Weight
  // (25). The smallest MIN is Pieces at 10.
  const Case cases[] = {
      {"SELECT DESC FROM RATES ORDER BY DESC", "DESC", {"Flat", "Pieces", "Weight"}},
      {"SELECT DESC FROM RATES ORDER BY DESC DESC", "DESC", {"Weight", "Pieces", "Flat"}},
      {"SELECT DESC, ORDER FROM RATES ORDER BY ORDER DESC", "DESC", {"Pieces", "Weight", "Flat"}},
      {"SELECT RATE, DESC FROM RATES WHERE DESC = 'Flat'", "RATE", {"40.0000"}},
      {"SELECT DESC FROM RATES WHERE DESC LIKE '%e%' AND MIN < 30 ORDER BY 1", "DESC", {"Pieces", "Weight"}},
      {"SELECT r.DESC FROM RATES r WHERE r.DESC >= 'P' ORDER BY r.DESC", "DESC", {"Pieces", "Weight"}},
      {"SELECT TOP 1 DESC, MIN FROM RATES ORDER BY MIN", "DESC", {"Pieces"}},
      {"SELECT MIN(MIN) AS MIN FROM RATES", "MIN", {"10.00"}},
      {"SELECT DESC, COUNT(*) AS N FROM RATES GROUP BY DESC ORDER BY DESC DESC",
       "DESC",
       {"Weight", "Pieces", "Flat"}},
      {"SELECT LEFT(DESC, 3) AS DESC FROM RATES ORDER BY DESC", "DESC", {"Fla", "Pie", "Wei"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto rows = db->query(c.sql);
    EXPECT_EQ(column(*rows, c.field), c.values);
  }

  // The WHERE sees the old 'Flat' while SET upper-cases it; ORDER goes from 1 to 11.
  EXPECT_EQ(db->execute("UPDATE RATES SET DESC = UPPER(DESC), ORDER = ORDER + 10 WHERE DESC = 'Flat'"), 1);
  auto flat = db->query("SELECT DESC, ORDER FROM RATES WHERE DESC = 'FLAT'");
  EXPECT_EQ(flat->asInteger("ORDER"), 11);
  EXPECT_EQ(db->execute("DELETE FROM RATES WHERE DESC = 'FLAT'"), 1);
  // The DESC tag no longer holds the deleted row.
  auto byTag = db->open("RATES");
  byTag->setIndex("DESC");
  EXPECT_EQ(column(*byTag, "DESC"), (Strings{"Pieces", "Weight"}));
}

// A table given as a relative path is found under the data folder, not
// the working folder; names that would make files beside the engine's
// own (HAWB.CDX.DBF) or leave the folder are refused before anything is
// read or written.
TEST_F(SqlTest, TableNamesAndPathsResolveInTheDataFolder) {
  fs.createDirectories("/data/out");
  // A relative quoted path is created under /data, not under the process's working folder.
  EXPECT_EQ(db->execute("SELECT ORDER_NUM INTO \"out/ORDERS.DBF\" FROM HAWB WHERE CUST_NUM = 'ACME'"), 2);
  EXPECT_TRUE(fs.exists("/data/out/ORDERS.DBF"));
  // Reading back with a lower-case name finds the same file.
  auto back = db->query("SELECT ORDER_NUM FROM \"out/orders.dbf\" ORDER BY ORDER_NUM");
  EXPECT_EQ(column(*back, "ORDER_NUM"), (Strings{"1001", "1002"}));
  // A backslash separator and no extension reach the same table; only 1001 is deleted.
  EXPECT_EQ(db->execute("DELETE FROM \"out\\ORDERS\" WHERE ORDER_NUM = '1001'"), 1);

  // Lists /data and /data/out together, sorted, so the comparison after the refused statements
  // shows no file was added.
  auto files = [&] {
    Strings all = fs.listDirectory("/data");
    for (const std::string& f : fs.listDirectory("/data/out")) all.push_back("out/" + f);
    std::sort(all.begin(), all.end());
    return all;
  };
  Strings before = files();
  // Each name carries a second or engine extension, a control character, no table name, or a ".."
  // that leaves the data folder. Each is refused with kInvalidDefinition and an "is not a table
  // name" message.
  const char* const refused[] = {
      "SELECT ORDER_NUM INTO \"HAWB.CDX\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"HAWB.CDX.DBF\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"NOTES.dbt\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"out/X.BAK\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"X.NEW.DBF\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"X.TMP\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"X.JNL\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"A.B.C\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"X\nY\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"X\x01.DBF\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"out/\" FROM HAWB",
      "SELECT ORDER_NUM INTO \".DBF\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"../X.DBF\" FROM HAWB",
      "SELECT ORDER_NUM INTO \"out/../../X.DBF\" FROM HAWB",
      "SELECT * FROM \"../data/HAWB.DBF\"",
      "SELECT * FROM \"HAWB.CDX\"",
      "DELETE FROM \"NOTES.BAK\"",
      "UPDATE \"HAWB\tX\" SET SAT = 'A'",
      "INSERT INTO \"NOTES.TMP\" VALUES ('1')",
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    try {
      db->execute(sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kInvalidDefinition) << e.what();
      EXPECT_NE(std::string(e.what()).find("is not a table name"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(files(), before);
}

// Repeated names are numbered through a hash of the names taken, and
// names are resolved by hash: 2,000 columns run in milliseconds (numbering
// by scanning the columns named so far took about 20 s here).
TEST_F(SqlTest, ThousandsOfRepeatedColumnsRunQuickly) {
  // Odd positions repeat h.ORDER_NUM and even ones compute INV_AMT * 2. The join with ACME's D
  // notes leaves one row, order 1001, with 200.00.
  constexpr int kColumns = 2000;
  std::string sql = "SELECT h.ORDER_NUM";
  for (int i = 1; i < kColumns; ++i) sql += i % 2 ? ", h.ORDER_NUM" : ", INV_AMT * 2";
  sql += " FROM HAWB h JOIN NOTES n ON h.ORDER_NUM = n.ORDER_NUM WHERE h.CUST_NUM = 'ACME' AND n.CODE = 'D'";
  auto start = std::chrono::steady_clock::now();
  auto c = db->query(sql);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
  ASSERT_EQ(c->fieldCount(), kColumns);
  ASSERT_EQ(c->recordCount(), 1u);
  std::set<std::string> names;
  for (int i = 0; i < kColumns; ++i) names.insert(c->field(i).name);
  EXPECT_EQ(names.size(), static_cast<size_t>(kColumns));
  struct Named {
    int column;
    const char* name;
    const char* value;
  };
  // Column 2k-1 is the kth repeat of ORDER_NUM and column 2k is EXPR numbered k-1. Names stay
  // within ten characters by cutting the base: column 19 is repeat 10, so "ORDER_NU" plus "10".
  // Column 1999 is repeat 1000, so "ORDER_" plus "1000", and column 1998 is EXPR998.
  for (const Named& n :
       {Named{1, "ORDER_NUM1", "1001"}, Named{2, "EXPR", "200.00"}, Named{17, "ORDER_NUM9", "1001"},
        Named{19, "ORDER_NU10", "1001"}, Named{kColumns - 2, "EXPR998", "200.00"},
        Named{kColumns - 1, "ORDER_1000", "1001"}}) {
    EXPECT_EQ(c->field(n.column).name, n.name);
    EXPECT_EQ(c->asString(n.name), n.value);
  }
}

// query refuses an unknown table and any UPDATE.
TEST_F(SqlTest, StatementsRefuseWhatTheyCannotDo) {
  EXPECT_THROW(db->query("SELECT * FROM NOSUCH"), Error);
  EXPECT_THROW(db->query("UPDATE HAWB SET SAT = 'A'"), Error);
  try {
    // ORDER_NUM exists in both tables, so the unqualified one after WHERE is refused.
    // "...n.ORDER_NUM WHERE " is 79 characters, so 79 is where that name starts.
    db->query(
        "SELECT h.ORDER_NUM FROM HAWB h JOIN NOTES n ON h.ORDER_NUM = n.ORDER_NUM WHERE ORDER_NUM = '1'");
    ADD_FAILURE();
  } catch (const SyntaxError& e) {
    EXPECT_EQ(e.position(), 79u);
    EXPECT_NE(std::string(e.what()).find("more than one table"), std::string::npos);
  }
}

}  // namespace
}  // namespace vantrel::engine
