/*
 * Sizes line edits for bound fields: fieldDisplayChars counts the characters a field's widest
 * shown value needs, and lineEditWidthFor turns that count into pixels using the box's font and
 * style.
 */
#include "ui/field_width.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace vantrel::ui {

int fieldDisplayChars(const engine::FieldDefinition& field) {
  int chars = field.width;
  switch (field.type) {
    case engine::FieldType::kNumeric: {
      // "###,###,##0.00": a comma for every three whole digits.
      const int whole = std::max(1, field.width - (field.decimals > 0 ? field.decimals + 1 : 0));
      chars = field.width + (whole - 1) / 3;
      break;
    }
    case engine::FieldType::kDate:
      // Fits the ten characters of mm/dd/yyyy.
      chars = 10;  // mm/dd/yyyy
      break;
    case engine::FieldType::kLogical:
    case engine::FieldType::kCharacter:
      break;
  }
  return std::clamp(chars, 1, kWidestBoxChars);
}

int lineEditWidthFor(const QLineEdit& box, int chars, bool digits) {
  const QFontMetrics metrics = box.fontMetrics();
  // One character more than the field holds: the caret and a little air.
  const int text =
      metrics.horizontalAdvance(QString(chars + 1, digits ? QLatin1Char('0') : QLatin1Char('N')));
  const QMargins margins = box.textMargins();
  QStyleOptionFrame option;
  option.initFrom(&box);
  option.lineWidth =
      box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
  const QSize content(text + margins.left() + margins.right(), metrics.height());
  // The style adds its frame and padding to the text size, giving the box's full width.
  return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, &box).width();
}

}  // namespace vantrel::ui
