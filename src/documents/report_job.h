// ReportJob: one run of a report layout over the tables. Reads the rows
// (joined, selected, sorted), walks groups and sections, and hands out the
// pages one at a time as display lists in points, so a preview shows its
// first page before the last row is read and a PDF of thousands of pages
// never holds more than one of them. Sorting streams through an index tag
// when one gives the order; otherwise only the sort keys and record
// numbers of the selected rows are held, never the rows themselves.
// The rows come from report_row_source.h, sections become page items in
// report_page_layout.h; the job compiles the formulas, walks the groups
// and summaries and breaks the pages.
// Thread safety: one thread at a time; the job owns its cursors.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/report_definition.h"

namespace vantrel::documents {

struct RunOptions {
  std::string dataFolder;  // tables are read here
  std::string tablePath;   // when set, every table is read from this folder instead
  // By position: a non-empty entry makes that table of the report read
  // this table file ("INVOICET", or a path to a .DBF elsewhere).
  std::vector<std::string> tableFiles;
  std::optional<double> topMargin;  // points; replaces the layout's top margin
  Date printDate = Date::today();
  std::string printTime;  // "hh:mm AM"; empty = now
};

struct PageItem {
  enum class Kind { kText, kLine, kRect, kImage };
  Kind kind = Kind::kText;
  QRectF rect;  // points from the top-left corner of the paper; a line runs from topLeft to bottomRight
  QString text;
  QFont font;
  int flags = 0;  // Qt::Alignment and Qt::TextWordWrap
  QColor color = Qt::black;
  QColor fill;          // rectangles: invalid = not filled
  double penWidth = 0;  // lines and outlines; 0 on a rectangle = no outline
  QImage image;
};

struct Page {
  int number = 0;                    // 1-based
  double width = 612, height = 792;  // points
  std::vector<PageItem> items;
};

class ReportJob {
 public:
  // Opens the tables and compiles every formula; throws ReportError (with
  // the file and place) or engine::Error (a table that cannot be opened).
  ReportJob(ReportDefinition definition, RunOptions options);
  ~ReportJob();
  ReportJob(const ReportJob&) = delete;
  ReportJob& operator=(const ReportJob&) = delete;

  const ReportDefinition& definition() const;
  // The next page; false once every page has been handed out.
  bool nextPage(Page& page);
  int pagesDone() const;
  // Whether rows are read in the order of an index tag (no sort pass).
  bool streamsInIndexOrder() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vantrel::documents
