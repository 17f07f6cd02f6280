// Page layout of a report: sections laid out as page items in points, the
// way every output paints them. Texts are measured at a fixed high
// resolution so a page breaks the same on screen, on paper and in a PDF;
// a growing field takes as many lines as its text needs. Pictures come
// from the layout's folder or the data folder, barcodes are Code 39.
// Private to the report job.
// Thread safety: one thread at a time (fonts and images are Qt GUI objects).
#pragma once

#include <QFont>
#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/formula.h"
#include "documents/report_job.h"

namespace vantrel::documents {

struct CompiledElement {
  const Element* element = nullptr;
  std::shared_ptr<const Formula> formula;
  QFont font;
  int flags = 0;
  int defaultDecimals = 2;
};

struct CompiledSection {
  Section* section = nullptr;
  std::shared_ptr<const Formula> suppress;
  std::vector<CompiledElement> elements;
  int level = 0;  // summaries without a group field read this level
};

QFont makeFont(const FontSpec& font);

class SectionLayout {
 public:
  // `context` gives the formulas of the elements their values; pictures
  // named without a folder are looked for in `layoutFolder`, then in `dataFolder`.
  SectionLayout(FormulaContext& context, std::string layoutFolder, std::string dataFolder);

  // Lays a section out at (x0, y0); returns its height (grown to fit).
  double place(const CompiledSection& cs, double x0, double y0, std::vector<PageItem>& out);

 private:
  std::string elementText(const CompiledElement& ce);
  const QImage& picture(const std::string& name);
  void barcode(const Element& e, const std::string& data, double x0, double y0, std::vector<PageItem>& out);

  FormulaContext& m_context;
  std::string m_layoutFolder, m_dataFolder;
  std::map<std::string, QImage> m_pictures;
};

}  // namespace vantrel::documents
