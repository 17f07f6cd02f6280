// Reports run over real tables: groups, summaries and running totals, both
// ways of ordering rows, links, selections with quotes, the caller's
// changes (sections shown and hidden, page breaks, formulas, sort, tables
// by position), C_ files over B_ files, and messages for broken formulas.
#include "documents/report_job.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/report_request.h"
#include "engine/database.h"
#include "testing/temp_folder.h"

namespace vantrel::documents {
namespace {

using engine::Database;

struct OrderRow {
  const char* number;
  const char* customer;
  double amount;
};

// Five orders in order-number order: A1 has two, B2 has two, X9 has one. Their amounts total
// 142.50.
const OrderRow kOrders[] = {
    {"1001", "B2", 10.00}, {"1002", "A1", 20.50},  {"1003", "B2", 5.00},
    {"1004", "X9", 7.00},  {"1005", "A1", 100.00},
};

class ReportJobTest : public ::testing::Test {
 protected:
  // Builds ORDERS with tags and PLAIN with the same fields and no tags, so the same rows need a
  // sort pass. CUSTS has no X9, and has a C3 with no orders. LINES gives order 1001 two lines and
  // order 1005 one.
  void SetUp() override {
    std::filesystem::create_directories(m_dir.file("data"));
    std::filesystem::create_directories(m_dir.file("program"));
    m_folders = {m_dir.file("data"), m_dir.file("program")};
    Database db(m_folders.data);
    engine::TableDefinition orders;
    orders.fields = engine::parseFieldDefinitions("ORDER_NUM C10; CUST C8; AMOUNT N10,2; ODATE D");
    orders.tags = {{"ORDER_NUM", "ORDER_NUM"}, {"CUST", "CUST;ORDER_NUM"}};
    db.createTable("ORDERS", orders);
    db.createTable("PLAIN", "ORDER_NUM C10; CUST C8; AMOUNT N10,2; ODATE D");
    engine::TableDefinition custs;
    custs.fields = engine::parseFieldDefinitions("CUST C8; NAME C30");
    custs.tags = {{"CUST", "CUST"}};
    db.createTable("CUSTS", custs);
    db.createTable("LINES", "ORDER_NUM C10; ITEM C10");
    for (const char* table : {"ORDERS", "PLAIN"}) {
      auto t = db.open(table);
      int day = 1;
      for (const OrderRow& o : kOrders) {
        t->append();
        t->setString("ORDER_NUM", o.number);
        t->setString("CUST", o.customer);
        t->setFloat("AMOUNT", o.amount);
        // The dates rise with the order numbers, day 1 to day 5, so a descending date sort
        // reverses them.
        t->setDate("ODATE", engine::Date::fromYmd(2026, 3, day++));
        t->post();
      }
    }
    auto c = db.open("CUSTS");
    // The apostrophe in a name is there for the quoting tests.
    for (auto [num, name] : {std::pair{"A1", "ACME"}, {"B2", "O'BRIEN CATERING"}, {"C3", "ZETA"}}) {
      c->append();
      c->setString("CUST", num);
      c->setString("NAME", name);
      c->post();
    }
    auto l = db.open("LINES");
    for (auto [order, item] : {std::pair{"1001", "BOX"}, {"1001", "CRATE"}, {"1005", "PALLET"}}) {
      l->append();
      l->setString("ORDER_NUM", order);
      l->setString("ITEM", item);
      l->post();
    }
  }

  void writeLayout(const std::string& folder, const std::string& name, const std::string& text) {
    testing::writeFile(folder + "/" + name, text);
  }

  // Every text of every page, pages separated by "|".
  std::string run(const ReportRequest& request, int* pages = nullptr) {
    PreparedReport p = prepareReport(request, m_folders);
    ReportJob job(p.definition, p.options);
    // Recorded so tests can check whether this run read rows in index order or sorted them.
    m_streamed = job.streamsInIndexOrder();
    std::string out;
    Page page;
    int count = 0;
    while (job.nextPage(page)) {
      if (count++) out += "|";
      for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::kText) out += item.text.toStdString() + ";";
    }
    if (pages) *pages = count;
    return out;
  }

  // Each call overwrites B_T.rpt in the program folder and runs the report from it.
  std::string run(const std::string& layout, ReportRequest request = {}, int* pages = nullptr) {
    writeLayout(m_folders.program, "B_T.rpt", layout);
    request.reportFile = "B_T.rpt";
    return run(request, pages);
  }

  testing::TempFolder m_dir;
  ReportFolders m_folders;
  bool m_streamed = false;
};

// Groups by customer and sorts by order number within each group. Run restarts at every group; Big
// counts only orders of at least 10.
const char* kGrouped = R"(
table Orders ORDERS
group {Orders.CUST}
sort {Orders.ORDER_NUM}
running Run = sum({Orders.AMOUNT}) reset 1
running Big = count({Orders.ORDER_NUM}) when {Orders.AMOUNT} >= 10
section GH1 height=10
  field 0 0 100 10 : "G " + {Orders.CUST}
section D height=10
  field 0 0 100 10 : {Orders.ORDER_NUM} + " " + ToText({#Run}, 2) + " n" + ToText(RecordNumber, 0)
section GF1 height=10
  field 0 0 100 10 : "T " + {Orders.CUST} + " " + ToText(Sum({Orders.AMOUNT}), 2) + " " + \
                     ToText(Count({Orders.ORDER_NUM}), 0) + " max " + ToText(Maximum({Orders.AMOUNT}), 2)
section RF height=10
  field 0 0 100 10 : "ALL " + ToText(Sum({Orders.AMOUNT}), 2) + " big " + ToText({#Big}, 0)
)";

TEST_F(ReportJobTest, GroupsSumsAndRunningTotalsInIndexOrderAndAfterSorting) {
  // Traced: A1 holds 1002 (20.50) and 1005 (100.00), so Run reads 20.50 and then 120.50; B2 holds
  // 1001 and 1003 for 15.00. The record numbers run n1 to n5 across groups, and Big counts 10.00,
  // 20.50 and 100.00, giving 3.
  const std::string expected =
      "G A1;1002 20.50 n1;1005 120.50 n2;T A1 120.50 2 max 100.00;"
      "G B2;1001 10.00 n3;1003 15.00 n4;T B2 15.00 2 max 10.00;"
      "G X9;1004 7.00 n5;T X9 7.00 1 max 7.00;"
      "ALL 142.50 big 3;";
  EXPECT_EQ(run(kGrouped), expected);
  EXPECT_TRUE(m_streamed);  // the CUST tag gives the order
  ReportRequest plain;
  plain.tableNames = {"PLAIN"};  // same rows, no index: the sort pass
  EXPECT_EQ(run(kGrouped, plain), expected);
  EXPECT_FALSE(m_streamed);
}

// The caller's sort field replaces the layout's date sort: by amount, 5, 7, 10, 20.50, 100 give
// 1003, 1004, 1001, 1002, 1005.
TEST_F(ReportJobTest, SortsDescendingAndByTheCallersSortField) {
  const char* layout = R"(
table Orders ORDERS
sort descending {Orders.ODATE}
section D height=10
  field 0 0 100 10 : {Orders.ORDER_NUM}
)";
  EXPECT_EQ(run(layout), "1005;1004;1003;1002;1001;");
  ReportRequest byAmount;
  byAmount.sortField = "{Orders.AMOUNT}";
  EXPECT_EQ(run(layout, byAmount), "1003;1004;1001;1002;1005;");
  ReportRequest byName;
  byName.sortField = "UpperCase({Orders.CUST})";
  EXPECT_EQ(run(layout, byName), "1002;1005;1001;1003;1004;");
}

// Order 1001 appears once per line. Order 1002 has no lines, so ITEM is empty. Order 1004's
// customer X9 is missing from CUSTS, so NAME is null and the formula appends "!".
TEST_F(ReportJobTest, LinksGiveOneRowPerMatchAndEmptyFieldsWhenNoneMatches) {
  const char* left = R"(
table Orders ORDERS
table Custs CUSTS link {Orders.CUST} = {Custs.CUST}
table Lines LINES link {Orders.ORDER_NUM} = {Lines.ORDER_NUM}
section D height=10
  field 0 0 100 10 : {Orders.ORDER_NUM} + "/" + {Custs.NAME} + "/" + {Lines.ITEM} + \
                     (if IsNull({Custs.NAME}) then "!" else "")
)";
  EXPECT_EQ(run(left),
            "1001/O'BRIEN CATERING/BOX;1001/O'BRIEN CATERING/CRATE;1002/ACME/;1003/O'BRIEN CATERING/;1004//!;"
            "1005/ACME/PALLET;");
  std::string inner = left;
  // Replaces "LINES" with "LINES inner", making the lines link inner, so only orders that have
  // lines remain.
  inner.replace(inner.find("LINES link"), 5, "LINES inner");
  EXPECT_EQ(run(inner), "1001/O'BRIEN CATERING/BOX;1001/O'BRIEN CATERING/CRATE;1005/ACME/PALLET;");
}

TEST_F(ReportJobTest, QuotesInSelectionValuesSelectExactlyThatValue) {
  const char* layout = R"(
table Orders ORDERS
table Custs CUSTS inner link {Orders.CUST} = {Custs.CUST}
section D height=10
  field 0 0 100 10 : {Orders.ORDER_NUM}
)";
  // Each quote style must give the same results, including for a name that holds an apostrophe.
  for (QuoteStyle style : {QuoteStyle::kDouble, QuoteStyle::kSingle}) {
    ReportRequest r;
    r.selection = "{Custs.NAME} = " + formulaLiteral("O'BRIEN CATERING", style);
    EXPECT_EQ(run(layout, r), "1001;1003;");
    // A value that embeds quotes and an or-clause stays one literal text, which matches no name.
    r.selection = "{Custs.NAME} = " + formulaLiteral("O'BRIEN CATERING\" or \"1\" = \"1", style);
    EXPECT_EQ(run(layout, r), "");
    // A range from "A1" padded with spaces to "A1" selects customer A1's orders, 1002 and 1005.
    r.selection =
        "{Custs.CUST} in " + formulaLiteral("A1      ", style) + " to " + formulaLiteral("A1", style);
    EXPECT_EQ(run(layout, r), "1002;1005;");
  }
}

TEST_F(ReportJobTest, CallerShowsHidesAndBreaksPagesBySectionName) {
  const char* layout = R"(
table Orders ORDERS
group {Orders.CUST}
section PH height=10
  text 0 0 100 10 : "PH"
section GH1 height=10 suppress
  field 0 0 100 10 : "G " + {Orders.CUST}
section Da height=10
  field 0 0 100 10 : {Orders.ORDER_NUM}
section Db height=10 : {Orders.AMOUNT} > 1000
  field 0 0 100 10 : "b"
section GF1 height=10
  text 0 0 100 10 : "end"
)";
  int pages = 0;
  // By default GH1 is hidden and Db shows, because no amount exceeds 1000; everything fits on one
  // page.
  EXPECT_EQ(run(layout, {}, &pages), "PH;1002;b;1005;b;end;1001;b;1003;b;end;1004;b;end;");
  EXPECT_EQ(pages, 1);

  ReportRequest r;
  // Names match regardless of case ("db" finds Db); the flags pair with the names by position.
  r.showSections = {"GH1", "db"};  // a hidden section shown, a shown one hidden
  r.showFlags = {true, false};
  r.newPageSections = {"GF1"};
  r.newPageFlags = {true};
  // GH1 now shows, Db is hidden, and a page break follows each group footer, giving three pages.
  EXPECT_EQ(run(layout, r, &pages), "PH;G A1;1002;1005;end;|PH;G B2;1001;1003;end;|PH;G X9;1004;end;");
  EXPECT_EQ(pages, 3);

  ReportRequest area;  // "D" names every details sub-section
  area.showSections = {"D"};
  area.showFlags = {false};
  EXPECT_EQ(run(layout, area), "PH;end;end;end;");
}

TEST_F(ReportJobTest, FormulaValuesAndTheTitleReplaceTheLayoutsAndUnknownNamesAreSkipped) {
  const char* layout = R"(
table Orders ORDERS
selection {Orders.ORDER_NUM} = "1001"
title "Layout Title"
formula Title = "layout title"
formula Since = Date (2000, 1, 1)
section D height=10
  field 0 0 100 10 : {@Title} + " " + ToText({@Since}, "yyyy-MM-dd")
  field 0 0 100 10 : ReportTitle
)";
  EXPECT_EQ(run(layout), "layout title 2000-01-01;Layout Title;");
  ReportRequest r;
  // Names pair with values by position: "title" replaces the layout's Title regardless of case,
  // while the unknown name and the blank name change nothing.
  r.formulaNames = {"NotInTheLayout", "title", "", "Since"};
  r.formulaValues = {"\"ignored\"", formulaLiteral("It's mine"), "\"blank name\"", "Date (2026, 2, 28)"};
  r.reportTitle = "PAST DUE";
  EXPECT_EQ(run(layout, r), "It's mine 2026-02-28;PAST DUE;");
}

// A C_ file in the data folder, found regardless of case, wins over the B_ file in the program
// folder; the warehouse family uses WB_ and WC_ in the same way.
TEST_F(ReportJobTest, SiteFileReplacesShippedFileByItsPresence) {
  writeLayout(m_folders.program, "B_LIST.rpt",
              "table Orders ORDERS\nsection RH height=10\n  text 0 0 9 9 : \"standard\"\n");
  EXPECT_EQ(chooseReportFile(m_folders, "LIST"), "B_LIST.rpt");
  ReportRequest r;
  r.reportFile = chooseReportFile(m_folders, "LIST");
  EXPECT_EQ(run(r), "standard;");

  writeLayout(m_folders.data, "c_list.RPT",
              "table Orders ORDERS\nsection RH height=10\n  text 0 0 9 9 : \"site\"\n");
  EXPECT_EQ(chooseReportFile(m_folders, "LIST"), "c_list.RPT");
  r.reportFile = chooseReportFile(m_folders, "list");
  EXPECT_EQ(run(r), "site;");

  EXPECT_EQ(chooseReportFile(m_folders, "PART", ReportFamily::kWarehouse), "WB_PART.rpt");
  writeLayout(m_folders.program, "WC_PART.rpt", "table Orders ORDERS\n");
  EXPECT_EQ(chooseReportFile(m_folders, "PART", ReportFamily::kWarehouse), "WC_PART.rpt");
}

TEST_F(ReportJobTest, TablesAreReplacedByPositionAndReadFromTheTablePath) {
  const char* layout = R"(
table Orders ORDERS
table Custs CUSTS link {Orders.CUST} = {Custs.CUST}
selection {Orders.ORDER_NUM} = "1002"
section D height=10
  field 0 0 100 10 : {Custs.NAME}
)";
  {
    Database other(m_dir.path());
    other.createTable("NAMES", "CUST C8; NAME C30");
    auto t = other.open("NAMES");
    t->append();
    t->setString("CUST", "A1");
    t->setString("NAME", "FROM ELSEWHERE");
    t->post();
  }
  ReportRequest r;
  EXPECT_EQ(run(layout, r), "ACME;");
  // By position: an empty entry keeps the layout's ORDERS, and the second entry reads CUSTS from a
  // file path.
  r.tableNames = {"", m_dir.file("NAMES.DBF")};
  EXPECT_EQ(run(layout, r), "FROM ELSEWHERE;");

  // A name that cannot be read fails with a message giving the table's position and alias.
  r.tableNames = {"", "NOSUCH"};
  try {
    run(layout, r);
    ADD_FAILURE() << "ran";
  } catch (const ReportError& e) {
    EXPECT_NE(std::string(e.what()).find("table 2 (Custs) cannot be read from NOSUCH"), std::string::npos)
        << e.what();
  }
  ReportRequest path;
  path.tablePath = m_dir.path();  // no ORDERS there
  EXPECT_THROW(run(layout, path), ReportError);
}

TEST_F(ReportJobTest, BrokenFormulasNameTheFileAndThePlace) {
  struct Case {
    std::string layout;
    ReportRequest request;
    std::string message;
  };
  ReportRequest badSelection;
  badSelection.selection = "{Orders.AMOUNT} = \"x\"";
  ReportRequest badValue;
  badValue.formulaNames = {"Title"};
  badValue.formulaValues = {"\"unclosed"};
  const std::string base = "table Orders ORDERS\nformula Title = \"t\"\nsection D height=10\n";
  const Case cases[] = {
      {base + "  field 0 0 9 9 : {Orders.NOPE}\n",
       {},
       "B_T.rpt line 4, column 19: the report has no field {Orders.NOPE}"},
      {base + "  field 0 0 9 9 : 1 + \\\n      \"x\"\n", {}, "B_T.rpt line 4, column 21: '+' does not work"},
      {base + "  field 0 0 9 9 : {@Title} +\n", {}, "B_T.rpt line 4, column 29: unexpected 'end of formula'"},
      {base, badSelection, "B_T.rpt, selection given by the caller, position 17: '=' cannot compare"},
      {base, badValue,
       "B_T.rpt, formula Title given by the caller, position 1: the text starting here has no closing quote"},
      {"table Orders ORDERS\nselection {Orders.AMOUNT}\n",
       {},
       "B_T.rpt line 2, column 11: the selection must be true or false"},
      {"table Orders ORDERS\nformula A = {@B}\nformula B = {@A}\n", {}, "refers to itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    try {
      run(c.layout, c.request);
      ADD_FAILURE() << "ran";
    } catch (const ReportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ReportJobTest, PagesRepeatHeadersCountPagesAndHonourTheTopMargin) {
  const char* layout = R"(
page 200 100
margins 10
table Orders ORDERS
group {Orders.CUST}
section PH height=10
  field 0 0 100 10 : "P" + ToText(PageNumber, 0) + "/" + ToText(TotalPageCount, 0)
section GH1 height=10 repeat
  field 0 0 100 10 : "G " + {Orders.CUST}
section D height=30
  field 0 0 100 10 : {Orders.ORDER_NUM}
section PF height=10
  field 0 0 100 10 : "F" + ToText(PageNumber, 0)
)";
  // Body: 100 - 10 - 10 margins - 10 header - 10 footer = 60 points a page;
  // a group header never stays alone at the bottom of a page.
  int pages = 0;
  EXPECT_EQ(run(layout, {}, &pages),
            "P1/5;G A1;1002;F1;|P2/5;G A1;1005;F2;|P3/5;G B2;1001;F3;|P4/5;G B2;1003;F4;|P5/5;G X9;1004;F5;");
  EXPECT_EQ(pages, 5);

  writeLayout(m_folders.program, "B_T.rpt", layout);
  ReportRequest r;
  r.reportFile = "B_T.rpt";
  // The requested top margin of 36 points replaces the layout's 10, which moves the page header
  // down.
  PreparedReport p = prepareReport(r, m_folders, 720 / 20.0);
  ReportJob job(p.definition, p.options);
  Page page;
  ASSERT_TRUE(job.nextPage(page));
  EXPECT_DOUBLE_EQ(page.items.front().rect.top(), 36);  // the page header moved down to half an inch
  EXPECT_EQ(topMarginTwips(72), 720);
  EXPECT_EQ(topMarginTwips(0), 0);
  EXPECT_EQ(topMarginTwips(4.56), 46);
}

}  // namespace
}  // namespace vantrel::documents

namespace vantrel::documents {
namespace {

TEST_F(ReportJobTest, BarCodesPicturesAndGrowingTextBecomePageItems) {
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  // Saved in the data folder, where the picture elements look up their file names.
  ASSERT_TRUE(logo.save(QString::fromStdString(m_folders.data + "/logo.png")));
  writeLayout(m_folders.program, "B_T.rpt", R"(
table Orders ORDERS
selection {Orders.ORDER_NUM} in ["1001", "1002"]
section D height=60
  barcode 0 0 200 40 text : if {Orders.ORDER_NUM} = "1001" then "*" + {Orders.ORDER_NUM} else "lower case"
  picture 200 0 100 100 : "logo.png"
  picture 300 0 10 10 : "missing.png"
  field 0 40 30 10 grow : "a long text that needs several lines in a narrow box"
)");
  ReportRequest r;
  r.reportFile = "B_T.rpt";
  PreparedReport p = prepareReport(r, m_folders);
  ReportJob job(p.definition, p.options);
  Page page;
  ASSERT_TRUE(job.nextPage(page));
  int bars = 0, images = 0;
  std::vector<std::string> texts;
  std::vector<double> growTops;
  for (const PageItem& item : page.items) {
    if (item.kind == PageItem::Kind::kRect && item.fill.isValid()) ++bars;
    if (item.kind == PageItem::Kind::kImage) {
      ++images;
      EXPECT_DOUBLE_EQ(item.rect.width(), 100);  // kept its proportions inside the box
      EXPECT_DOUBLE_EQ(item.rect.height(), 50);
    }
    if (item.kind == PageItem::Kind::kText) {
      texts.push_back(item.text.toStdString());
      if (texts.back().rfind("a long", 0) == 0) {
        growTops.push_back(item.rect.top());
        EXPECT_GT(item.rect.height(), 30);  // wrapped to several lines
      }
    }
  }
  // Code 39 data with an asterisk cannot be encoded; lower case is.
  EXPECT_GT(bars, 20);
  // The missing file still yields an image item, so both pictures count.
  EXPECT_EQ(images, 2);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "[*1001]");
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("LOWER CASE") != std::string::npos; }),
            1);
  ASSERT_EQ(growTops.size(), 2u);
  EXPECT_GT(growTops[1] - growTops[0], 70);  // the first row grew past its 60 points
}

// A carriage return, a CR-LF pair and a line feed each become one line break; a growing field
// stretches to hold the lines, and the field that does not grow keeps its 12 points.
TEST_F(ReportJobTest, CarriageReturnsBreakLinesAndGrowTheSection) {
  writeLayout(m_folders.program, "B_T.rpt", R"(
table Orders ORDERS
selection {Orders.ORDER_NUM} = "1001"
section D height=12
  field 0 0 200 12 grow : "one" + Chr(13) + "two" + Chr(13) + Chr(10) + "three" + Chr(10) + "four"
  field 0 0 200 12 : "one" + Chr(13) + "clipped"
section RF height=10
  field 0 0 100 10 : "end"
)");
  ReportRequest r;
  r.reportFile = "B_T.rpt";
  PreparedReport p = prepareReport(r, m_folders);
  ReportJob job(p.definition, p.options);
  Page page;
  ASSERT_TRUE(job.nextPage(page));
  std::vector<std::pair<std::string, QRectF>> texts;
  for (const PageItem& item : page.items)
    if (item.kind == PageItem::Kind::kText) texts.push_back({item.text.toStdString(), item.rect});
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].first, "one\ntwo\nthree\nfour");
  EXPECT_GT(texts[0].second.height(), 40);  // four lines, not one
  EXPECT_EQ(texts[1].first, "one\nclipped");
  EXPECT_DOUBLE_EQ(texts[1].second.height(), 12);
  EXPECT_GT(texts[2].second.top() - texts[0].second.top(), 40);  // the footer follows the grown rows
}

}  // namespace
}  // namespace vantrel::documents
