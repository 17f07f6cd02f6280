// Reading layout files: every kind of line, lengths and units, sections and
// sub-sections, and messages that name the file, line and column.
#include "documents/report_definition.h"

#include <gtest/gtest.h>

namespace vantrel::documents {
namespace {

// Uses each kind of layout line once; the line after `formula` ends in a backslash, so it
// continues on the next line, and the doubled quotes inside the text element's quotes stand for
// one quote each.
const char* kLayout = R"(# a comment
title "Orders by Customer"
page a4 landscape
margins 1in 0.5in 20mm 36
font "DejaVu Serif" 10

table Hawb HAWB
table Customer CUSTOMER inner link {Hawb.CUST_NUM} = {Customer.CUST_NUM}
group {Hawb.CUST_NUM}
sort descending {Hawb.ORDER_DATE}
formula Heading = "Orders of " + \
                  {Customer.NAME}
running Total = sum({Hawb.INV_AMT}) reset 1 when {Hawb.INV_AMT} > 0
selection {Hawb.ORDER_DATE} in Date (2026, 1, 1) to Date (2026, 12, 31)

section PH height=0.5in
  text 0in 0in 7.5in 0.3in bold size=14 center : "It's ""quoted"""
section GH1 height=0.3in repeat newpage-before
  field 0 0 540 20 font="DejaVu Sans" italic : {@Heading}
section Da height=0.2in
  field 0in 0in 1in 0.2in right format="#,##0.00" grow color=#336699 : {Hawb.INV_AMT}
  line 0in 0.19in 7.5in 0.19in width=0.25pt
section Db height=0.2in suppress : {Hawb.INV_AMT} = 0
  box 0in 0in 1in 0.2in width=0 fill=lightgray
  barcode 1in 0in 2in 0.2in text : {Hawb.ORDER_NUM}
  picture 3in 0in 1in 0.2in : "logo.png"
section GF1 height=720tw newpage-after
)";

TEST(ReportDefinitionTest, ReadsEveryKindOfLine) {
  ReportDefinition d = parseReportDefinition(kLayout, "B_TEST.rpt");
  EXPECT_EQ(d.title, "Orders by Customer");
  EXPECT_TRUE(d.landscape);
  // A4 is 210 by 297 mm, so landscape puts the long side across: 297 * 72 / 25.4 = 841.89 points.
  EXPECT_NEAR(d.paperWidth(), 841.89, 0.01);
  // The four margins are read in the order top, right, bottom, left: 1in = 72, 0.5in = 36, 20mm =
  // 56.69, and the bare 36 is already points.
  EXPECT_NEAR(d.marginTop, 72, 1e-9);
  EXPECT_NEAR(d.marginRight, 36, 1e-9);
  EXPECT_NEAR(d.marginBottom, 20 * 72 / 25.4, 1e-9);
  EXPECT_NEAR(d.marginLeft, 36, 1e-9);
  EXPECT_EQ(d.font.family, "DejaVu Serif");

  ASSERT_EQ(d.tables.size(), 2u);
  EXPECT_EQ(d.tables[1].alias, "Customer");
  EXPECT_EQ(d.tables[1].linkTable, "Hawb");
  EXPECT_EQ(d.tables[1].linkField, "CUST_NUM");
  EXPECT_EQ(d.tables[1].linkTo, "CUST_NUM");
  EXPECT_TRUE(d.tables[1].innerJoin);
  ASSERT_EQ(d.groups.size(), 1u);
  ASSERT_EQ(d.sorts.size(), 1u);
  EXPECT_TRUE(d.sorts[0].descending);
  EXPECT_EQ(d.sorts[0].expression, "{Hawb.ORDER_DATE}");

  ASSERT_NE(d.formula("HEADING"), nullptr);
  // The backslash is dropped and the line break is kept, and the next line's leading spaces are
  // not part of the text.
  EXPECT_EQ(d.formula("heading")->text, "\"Orders of \" + \n{Customer.NAME}");
  EXPECT_EQ(d.formula("Heading")->spot.line, 11);
  EXPECT_EQ(d.formula("Heading")->spot.continuationColumns, std::vector<int>{19});
  ASSERT_EQ(d.runningTotals.size(), 1u);
  EXPECT_EQ(d.runningTotals[0].expression, "{Hawb.INV_AMT}");
  EXPECT_EQ(d.runningTotals[0].resetLevel, 1);
  EXPECT_EQ(d.runningTotals[0].condition, "{Hawb.INV_AMT} > 0");
  EXPECT_EQ(d.selection, "{Hawb.ORDER_DATE} in Date (2026, 1, 1) to Date (2026, 12, 31)");

  ASSERT_EQ(d.sections.size(), 5u);
  const Section& ph = d.sections[0];
  EXPECT_EQ(ph.kind, SectionKind::kPageHeader);
  EXPECT_NEAR(ph.height, 36, 1e-9);
  ASSERT_EQ(ph.elements.size(), 1u);
  EXPECT_EQ(ph.elements[0].kind, ElementKind::kText);
  // A quoted text element is stored as a formula literal of its unquoted text, not as the raw
  // quoted characters.
  EXPECT_EQ(ph.elements[0].expression, formulaLiteral("It's \"quoted\""));
  EXPECT_TRUE(ph.elements[0].font.bold);
  EXPECT_EQ(ph.elements[0].font.size, 14);
  EXPECT_EQ(ph.elements[0].align, Align::kCenter);

  const Section& gh = d.sections[1];
  EXPECT_EQ(gh.kind, SectionKind::kGroupHeader);
  EXPECT_EQ(gh.groupLevel, 1);
  EXPECT_TRUE(gh.repeatOnNewPage);
  EXPECT_TRUE(gh.newPageBefore);
  EXPECT_EQ(gh.elements[0].font.family, "DejaVu Sans");
  // The element names only a family, so its size falls back to the report's `font` line (10), not
  // to FontSpec's default 9.
  EXPECT_EQ(gh.elements[0].font.size, 10);  // the report's font size
  // A bare 540 is taken as points, with no unit conversion.
  EXPECT_EQ(gh.elements[0].width, 540);

  const Section& da = d.sections[2];
  EXPECT_EQ(da.name, "Da");
  EXPECT_EQ(da.area, "D");
  EXPECT_EQ(da.kind, SectionKind::kDetails);
  EXPECT_EQ(da.elements[0].format, "#,##0.00");
  EXPECT_TRUE(da.elements[0].grow);
  EXPECT_EQ(da.elements[0].color, 0x336699u);
  EXPECT_EQ(da.elements[1].kind, ElementKind::kLine);
  // A line's second point is kept as offsets from the first: 7.5in - 0in gives width 540, and both
  // ends sit at 0.19in, so height is 0.
  EXPECT_NEAR(da.elements[1].width, 540, 1e-9);
  EXPECT_NEAR(da.elements[1].height, 0, 1e-9);

  const Section& db = d.sections[3];
  EXPECT_TRUE(db.suppressed);
  EXPECT_EQ(db.suppressFormula, "{Hawb.INV_AMT} = 0");
  // The colour name `lightgray` becomes 0xD3D3D3.
  EXPECT_EQ(db.elements[0].fill, 0xD3D3D3u);
  // `width=0` sets the outline pen width, not the box's width.
  EXPECT_EQ(db.elements[0].penWidth, 0);
  EXPECT_EQ(db.elements[1].kind, ElementKind::kBarcode);
  EXPECT_TRUE(db.elements[1].showText);
  EXPECT_EQ(db.elements[2].kind, ElementKind::kPicture);

  const Section& gf = d.sections[4];
  EXPECT_EQ(gf.kind, SectionKind::kGroupFooter);
  // 720 twips at 20 twips per point is 36 points.
  EXPECT_NEAR(gf.height, 36, 1e-9);
  EXPECT_TRUE(gf.newPageAfter);

  // "d" matches Da and Db through their area "D", ignoring case; "DB" matches only Db by its full
  // name; there is no GF2 section.
  EXPECT_EQ(d.sectionsNamed("d").size(), 2u);
  EXPECT_EQ(d.sectionsNamed("DB").size(), 1u);
  EXPECT_EQ(d.sectionsNamed("GF1").size(), 1u);
  EXPECT_TRUE(d.sectionsNamed("GF2").empty());
}

// The expected message is searched for as a substring, so most cases leave out the file name.
// Columns are 1-based and point at the offending word, e.g. `sideways` starts at column 13 of
// `page letter sideways`.
TEST(ReportDefinitionTest, MistakesNameTheFileLineAndColumn) {
  struct Bad {
    const char* text;
    const char* message;
  };
  // The last two cases are checked over the whole file, so their messages carry no line or column.
  const Bad cases[] = {
      {"table A A\npage letter sideways", "B_X.rpt line 2, column 13: expected portrait or landscape"},
      {"table A A\nmargins 1furlong", "B_X.rpt line 2, column 9: '1furlong' is not a length"},
      {"table A A\ncolour red", "B_X.rpt line 2, column 1: unknown line 'colour'"},
      {"table A A\nsection XY height=1in", "B_X.rpt line 2, column 9: 'XY' is not a section name"},
      {"table A A\nsection D", "B_X.rpt line 2, column 9: the section D needs height=..."},
      {"table A A\nsection D height=1in\nsection d height=1in",
       "line 3, column 9: the section d is defined twice"},
      {"table A A\nfield 0 0 1 1 : 1", "line 2, column 1: 'field' belongs inside a section"},
      {"table A A\nsection D height=1in\n  field 0 0 1 : 1", "line 3, column 15: expected x y width height"},
      {"table A A\nsection D height=1in\n  field 0 0 1 1 shiny : 1",
       "line 3, column 17: unknown setting 'shiny'"},
      {"table A A\nsection D height=1in\n  field 0 0 1 1", "line 3, column 16: field needs ': '"},
      {"table A A\nsection D height=1in\n  text 0 0 1 1 : {A.B}",
       "line 3, column 18: a text element takes its text in quotes"},
      {"table A A\nsection D height=1in\n  text 0 0 1 1 : \"open",
       "line 3, column 18: a text element takes its text in quotes"},
      {"table A A\ntable B B", "line 2, column 7: every table after the first needs a link"},
      {"table A A\ntable B B link {C.X} = {B.X}",
       "line 2, column 16: a table links to a table listed before it"},
      {"table A A\nformula X = 1\nformula x = 2", "line 3, column 9: the formula x is defined twice"},
      {"table A A\nrunning R = total({A.X})", "line 2, column 13: 'total' is not sum"},
      {"table A A\nsection GF2 height=1in", "B_X.rpt: the section GF2 belongs to group 2"},
      {"title \"x\"", "B_X.rpt: the report names no table"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseReportDefinition(c.text, "B_X.rpt");
      // Reaching this line means the bad text parsed without throwing.
      ADD_FAILURE() << "parsed";
    } catch (const ReportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ReportDefinitionTest, FormulaErrorsPointIntoTheFile) {
  SourceSpot spot;
  spot.line = 11;
  spot.column = 19;
  spot.continuationColumns = {19};
  std::string text = "\"Orders of \" + \n{Customer.NAM}";
  EXPECT_EQ(placeOfFormulaError("B_T.rpt", spot, text, FormulaError("no field", 16)),
            "B_T.rpt line 12, column 19: no field");
  EXPECT_EQ(placeOfFormulaError("B_T.rpt", spot, text, FormulaError("bad", 2)),
            "B_T.rpt line 11, column 21: bad");
  // A spot with no line uses its origin and a 1-based position: offset 0 prints as position 1.
  SourceSpot caller;
  caller.origin = "selection given by the caller";
  EXPECT_EQ(placeOfFormulaError("B_T.rpt", caller, "{X.Y} = 1", FormulaError("no field", 0)),
            "B_T.rpt, selection given by the caller, position 1: no field");
}

TEST(ReportDefinitionTest, ReadsLengthsInEveryUnit) {
  EXPECT_DOUBLE_EQ(*parseLength("1in"), 72);
  EXPECT_DOUBLE_EQ(*parseLength("0.5IN"), 36);
  EXPECT_DOUBLE_EQ(*parseLength("25.4mm"), 72);
  EXPECT_DOUBLE_EQ(*parseLength("2.54cm"), 72);
  // 1440 twips make one inch, which is 72 points.
  EXPECT_DOUBLE_EQ(*parseLength("1440tw"), 72);
  EXPECT_DOUBLE_EQ(*parseLength("9pt"), 9);
  EXPECT_DOUBLE_EQ(*parseLength("-3"), -3);
  // A unit with no number, a space before the unit, and text that is not a number are all
  // rejected.
  EXPECT_FALSE(parseLength("in"));
  EXPECT_FALSE(parseLength("1 in"));
  EXPECT_FALSE(parseLength("abc"));
}

}  // namespace
}  // namespace vantrel::documents
