/*
 * Lays out one report section as page items in points. place walks the section's compiled
 * elements, evaluates each formula through the shared FormulaContext, and emits text, line, box,
 * picture and barcode items offset by (x0, y0). Growing text fields are measured on a 1×1 image
 * set to 600 dpi, so the height they take does not depend on any screen. Pictures are loaded once
 * per name and kept for the layout's lifetime. Barcodes are encoded as Code 39 by zint and become
 * filled rectangles plus text. The returned height is the section's own height, raised when a
 * growing field runs past it.
 */
#include "documents/report_page_layout.h"

#include <zint.h>

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vantrel::documents {
namespace {

// Text measurement at a fixed high resolution, converted back to points.
constexpr double kMeasureDpi = 600.0;
// Built once on first use. Only its dots per metre matter (600/0.0254 ≈ 23622), which give
// QFontMetricsF a 600 dpi device.
const QImage& measureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    int dpm = int(std::lround(kMeasureDpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
  }();
  return device;
}

}  // namespace

QFont makeFont(const FontSpec& font) {
  QFont f(QString::fromStdString(font.family));
  f.setPointSizeF(font.size);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  // No ligatures: "fl" stays two letters for anyone searching or copying
  // the PDF's text.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

SectionLayout::SectionLayout(FormulaContext& context, std::string layoutFolder, std::string dataFolder)
    : m_context(context), m_layoutFolder(std::move(layoutFolder)), m_dataFolder(std::move(dataFolder)) {}

// An empty format falls back to the element's default decimals for numbers and to month-day-year
// for dates. Any value that is neither a number nor a date goes through valueText.
std::string SectionLayout::elementText(const CompiledElement& ce) {
  Value v = ce.formula->evaluate(m_context);
  const std::string& format = ce.element->format;
  if (v.type() == Value::Type::kNumber)
    return format.empty() ? formatNumber(v.number(), ce.defaultDecimals) : formatNumber(v.number(), format);
  if (v.type() == Value::Type::kDate) return format.empty() ? v.date().toMdy() : formatDate(v.date(), format);
  return valueText(v);
}

// Every name is cached, including one that failed to load: it is stored as a null image, is not
// retried, and is skipped by place. The returned reference stays valid because std::map nodes do
// not move.
const QImage& SectionLayout::picture(const std::string& name) {
  auto it = m_pictures.find(name);
  if (it != m_pictures.end()) return it->second;
  QImage image;
  // The first folder whose file loads wins, trying the layout folder before the data folder. An
  // absolute name is tried as it stands, once per folder.
  for (const std::string& folder : {m_layoutFolder, m_dataFolder}) {
    std::filesystem::path p = std::filesystem::path(name).is_absolute()
                                  ? std::filesystem::path(name)
                                  : std::filesystem::path(folder) / name;
    if (image.load(QString::fromStdString(p.string()))) break;
  }
  return m_pictures.emplace(name, image).first->second;
}

void SectionLayout::barcode(const Element& e, const std::string& data, double x0, double y0,
                            std::vector<PageItem>& out) {
  // Empty data draws nothing, not even the red fallback text.
  if (data.empty()) return;
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_CODE39;
  // When the element asks for it, zint adds the human-readable text under the bars.
  symbol->show_hrt = e.showText ? 1 : 0;
  int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                             int(data.size()), 0);
  // A return code below ZINT_ERROR means success or only a warning. The vector needs a nonzero
  // size because the scale factors below divide by it.
  if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
    // Zint's units are stretched to the element's box: a symbol 100 units wide in a 150 pt box
    // gives sx = 1.5.
    double sx = e.width / symbol->vector->width, sy = e.height / symbol->vector->height;
    for (auto* r = symbol->vector->rectangles; r; r = r->next) {
      PageItem item;
      item.kind = PageItem::Kind::kRect;
      item.rect = QRectF(x0 + e.x + r->x * sx, y0 + e.y + r->y * sy, r->width * sx, r->height * sy);
      item.fill = QColor(QRgb(e.color));
      out.push_back(std::move(item));
    }
    for (auto* s = symbol->vector->strings; s; s = s->next) {
      PageItem item;
      item.kind = PageItem::Kind::kText;
      // The text box is 1.3 times the scaled font size tall and ends at the string's scaled y.
      // Bottom alignment puts the text against that edge.
      double h = s->fsize * sy * 1.3;
      item.rect = QRectF(x0 + e.x, y0 + e.y + s->y * sy - h, e.width, h);
      item.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
      item.font = makeFont(e.font);
      // The font follows zint's scaled size but never goes below 4 pt.
      item.font.setPointSizeF(std::max(4.0, s->fsize * sy));
      item.flags = Qt::AlignHCenter | Qt::AlignBottom;
      item.color = QColor(QRgb(e.color));
      out.push_back(std::move(item));
    }
  } else {
    // Data Code 39 cannot carry: show it as text so the fault is visible.
    PageItem item;
    item.kind = PageItem::Kind::kText;
    item.rect = QRectF(x0 + e.x, y0 + e.y, e.width, e.height);
    item.text = QString::fromStdString("[" + data + "]");
    item.font = makeFont(e.font);
    item.flags = Qt::AlignCenter;
    item.color = Qt::red;
    out.push_back(std::move(item));
  }
  // Freed on both branches. Every item has already copied what it needs from the symbol.
  ZBarcode_Delete(symbol);
}

double SectionLayout::place(const CompiledSection& cs, double x0, double y0, std::vector<PageItem>& out) {
  // Starts from the designed height and is only ever raised by growing fields.
  double height = cs.section->height;
  for (const CompiledElement& ce : cs.elements) {
    const Element& e = *ce.element;
    QColor color{QRgb(e.color)};
    switch (e.kind) {
      case ElementKind::kText:
      case ElementKind::kField: {
        std::string text = elementText(ce);
        // An empty text makes no item, so the field takes no room.
        if (text.empty()) break;
        PageItem item;
        item.kind = PageItem::Kind::kText;
        // Formulas end lines with Chr(13) as Windows does; Qt would draw it as a blank.
        item.text = QString::fromStdString(text).replace("\r\n", "\n").replace('\r', '\n');
        item.font = ce.font;
        item.flags = ce.flags;
        item.color = color;
        double h = e.height, top = e.y;
        if (e.grow) {
          // The first line sits where a one-line field of the same box would.
          QFontMetricsF fm(ce.font, &measureDevice());
          double scale = kMeasureDpi / 72.0;
          top += std::max(0.0, (e.height - fm.height() / scale) / 2);
          // The 1e7-high box leaves only the width to decide where lines wrap.
          QRectF bound = fm.boundingRect(QRectF(0, 0, e.width * scale, 1e7), ce.flags, item.text);
          // Three lines measuring 360 px give 360/8.33 + 1 = 44.2 pt. The section then grows to at
          // least top + h.
          h = bound.height() / scale + 1.0;
          height = std::max(height, top + h);
        }
        item.rect = QRectF(x0 + e.x, y0 + top, e.width, h);
        out.push_back(std::move(item));
        break;
      }
      case ElementKind::kLine: {
        PageItem item;
        item.kind = PageItem::Kind::kLine;
        // The two ends of the line. A zero height gives a horizontal line, and a zero width gives
        // a vertical one.
        item.rect = QRectF(QPointF(x0 + e.x, y0 + e.y), QPointF(x0 + e.x + e.width, y0 + e.y + e.height));
        item.penWidth = e.penWidth;
        item.color = color;
        out.push_back(std::move(item));
        break;
      }
      case ElementKind::kBox: {
        PageItem item;
        item.kind = PageItem::Kind::kRect;
        item.rect = QRectF(x0 + e.x, y0 + e.y, e.width, e.height);
        item.penWidth = e.penWidth;
        item.color = color;
        // Without a fill the default QColor stays invalid, and paintPage then uses no brush.
        if (e.fill) item.fill = QColor(QRgb(*e.fill));
        out.push_back(std::move(item));
        break;
      }
      case ElementKind::kPicture: {
        // The formula's text names the picture. A name that does not load gives a null image and
        // no item.
        const QImage& image = picture(valueText(ce.formula->evaluate(m_context)));
        if (image.isNull()) break;
        // Keeps the aspect ratio at the box's top-left: a 400 × 200 image in a 100 × 100 box
        // becomes 100 × 50.
        QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(e.width, e.height), Qt::KeepAspectRatio);
        PageItem item;
        item.kind = PageItem::Kind::kImage;
        item.rect = QRectF(x0 + e.x, y0 + e.y, fitted.width(), fitted.height());
        item.image = image;
        out.push_back(std::move(item));
        break;
      }
      case ElementKind::kBarcode:
        // The data is the element's formatted text, so the element's format also applies to
        // barcodes.
        barcode(e, elementText(ce), x0, y0, out);
        break;
    }
  }
  return height;
}

}  // namespace vantrel::documents
