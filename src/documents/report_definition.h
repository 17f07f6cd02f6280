// A report layout as read from a `.rpt` text file: page, tables and their
// links, groups, sorts, named formulas, running totals, the record
// selection and the sections with their elements. docs/report_format.md
// describes the file. Lengths are held in points (1/72 inch).
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/formula.h"

namespace vantrel::documents {

// A fault in a layout file or in a formula of a report. The text names the
// file and the place: "B_CLIST.rpt line 12, column 7: ...".
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a piece of formula text came from, to turn a position inside the
// formula into a line and column of the file.
struct SourceSpot {
  int line = 0;                          // 1-based; 0 when the text came from a caller, not a file
  int column = 0;                        // 1-based column of the formula's first character
  std::vector<int> continuationColumns;  // first column of each further line
  std::string origin;                    // "formula TitleCompany given by the caller", for caller texts
};

struct FontSpec {
  std::string family = "DejaVu Sans";
  double size = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class Align { kLeft, kCenter, kRight };

enum class ElementKind { kText, kField, kLine, kBox, kPicture, kBarcode };

struct Element {
  ElementKind kind = ElementKind::kField;
  double x = 0, y = 0, width = 0, height = 0;  // line: from (x, y) to (x + width, y + height)
  std::string expression;                      // text, field, picture file or bar code data
  SourceSpot spot;
  FontSpec font;
  Align align = Align::kLeft;
  std::string format;     // number or date pattern of a field
  bool grow = false;      // wraps and lets its section grow
  bool showText = false;  // bar code: human-readable text under the bars
  double penWidth = 0.5;  // lines and box outlines
  uint32_t color = 0x000000;
  std::optional<uint32_t> fill;  // boxes
};

enum class SectionKind {
  kReportHeader,
  kPageHeader,
  kGroupHeader,
  kDetails,
  kGroupFooter,
  kPageFooter,
  kReportFooter
};

struct Section {
  std::string name;  // "RH", "PH", "GH1", "D", "Db", "GF1a", "PF", "RF"
  std::string area;  // name without the sub-section letter: "D" for "Db"
  SectionKind kind = SectionKind::kDetails;
  int groupLevel = 0;  // GH/GF: 1 = outermost group
  double height = 0;
  bool suppressed = false;
  std::string suppressFormula;  // empty = none
  SourceSpot suppressSpot;
  bool newPageBefore = false;
  bool newPageAfter = false;
  bool repeatOnNewPage = false;  // group headers: printed again at the top of a continued page
  std::vector<Element> elements;
};

struct TableUse {
  std::string alias;  // name used in formulas: {Alias.FIELD}
  std::string file;   // table file, e.g. "CUSTOMER" (a runner override may replace it)
  // Link to an earlier table: linkTable.linkField = this table's linkTo.
  std::string linkTable;
  std::string linkField;
  std::string linkTo;
  bool innerJoin = false;  // drop rows that find no linked record
};

struct SortSpec {
  std::string expression;
  SourceSpot spot;
  bool descending = false;
};

struct NamedFormula {
  std::string name;
  std::string text;
  SourceSpot spot;
};

struct RunningTotalSpec {
  std::string name;
  AggregateKind kind = AggregateKind::kSum;
  std::string expression;
  SourceSpot spot;
  int resetLevel = 0;     // 0 = never; N = at each new group of level N
  std::string condition;  // empty = every record
  SourceSpot conditionSpot;
};

struct ReportDefinition {
  std::string fileName;  // for messages: "B_CLIST.rpt"
  std::string folder;    // where the file was read, for pictures
  std::string title;
  double pageWidth = 612, pageHeight = 792;
  bool landscape = false;
  double marginTop = 36, marginRight = 36, marginBottom = 36, marginLeft = 36;
  FontSpec font;
  std::vector<TableUse> tables;
  std::vector<SortSpec> groups;
  std::vector<SortSpec> sorts;
  std::vector<NamedFormula> formulas;
  std::vector<RunningTotalSpec> runningTotals;
  std::string selection;
  SourceSpot selectionSpot;
  std::vector<Section> sections;

  // Page size after orientation.
  double paperWidth() const { return landscape ? pageHeight : pageWidth; }
  double paperHeight() const { return landscape ? pageWidth : pageHeight; }
  // Sections whose name or area equals `name` (any case).
  std::vector<Section*> sectionsNamed(std::string_view name);
  NamedFormula* formula(std::string_view name);
};

// Parses layout text; throws ReportError naming fileName, line and column.
ReportDefinition parseReportDefinition(std::string_view text, const std::string& fileName);
// Reads and parses a layout file.
ReportDefinition loadReportDefinition(const std::string& path);

// "B_CLIST.rpt line 12, column 7: <message>" for a FormulaError at
// `position` inside text that came from `spot`.
std::string placeOfFormulaError(const std::string& fileName, const SourceSpot& spot, std::string_view text,
                                const FormulaError& error);

// Length text as layouts write it: "0.5in", "12mm", "1.2cm", "9pt", "720tw"
// or a bare number of points. nullopt when it is not a length.
std::optional<double> parseLength(std::string_view text);

}  // namespace vantrel::documents
