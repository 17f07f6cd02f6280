/*
 * Builds a form from a list of FormField rows, one bound control per row in a QFormLayout. Each
 * field name is checked against the cursor first. The widget kind is taken from the row, or from
 * the field's type when the row asks for kAuto. Every control gets its caption, its lock and a tab
 * order that follows the row order. The controls are kept in that order so callers can find one by
 * field name or lock them all, with exceptions, through setControlsLocked.
 */
#include "ui/bound_form.h"

#include <QFormLayout>

#include "engine/cursor.h"
#include "engine/error.h"
#include "engine/text.h"
#include "ui/bound_choices.h"
#include "ui/bound_edits.h"
#include "ui/data_source.h"
#include "ui/field_text.h"

namespace vantrel::ui {

namespace {

FieldKind kindFor(const engine::FieldDefinition& field) {
  switch (field.type) {
    case engine::FieldType::kNumeric:
      return FieldKind::kNumber;
    case engine::FieldType::kDate:
      return FieldKind::kDate;
    case engine::FieldType::kLogical:
      return FieldKind::kCheck;
    case engine::FieldType::kCharacter:
      return FieldKind::kText;
  }
  // Reached only for a type outside the listed cases, which then gets a text box.
  return FieldKind::kText;
}

}  // namespace

BoundForm::BoundForm(DataSource& source, const std::vector<FormField>& fields, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QFormLayout(this);
  engine::Cursor& cursor = source.cursor();
  QWidget* previous = nullptr;
  for (const FormField& row : fields) {
    int index = cursor.fieldIndex(row.field);
    // Checked before any widget is made, so the error names both the field and the table.
    if (index < 0) {
      throw engine::Error(engine::ErrorCode::kFieldNotFound,
                          "Field " + row.field + " not found in " + cursor.tableName());
    }
    FieldKind kind = row.kind == FieldKind::kAuto ? kindFor(cursor.field(index)) : row.kind;
    QWidget* widget = nullptr;
    BoundControl* control = nullptr;
    switch (kind) {
      case FieldKind::kAuto:
      case FieldKind::kText:
      case FieldKind::kUpperText:
      case FieldKind::kPassword: {
        // Password and upper-case rows are plain line edits with one setting changed.
        auto* edit = new BoundLineEdit(source, row.field, this);
        edit->setUpperCase(kind == FieldKind::kUpperText);
        // Masked on the screen only: the copy, cut and drag that QLineEdit
        // refuses in this mode keep the text from leaving the box.
        if (kind == FieldKind::kPassword) edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        control = edit;
        break;
      }
      case FieldKind::kMemo: {
        auto* memo = new BoundMemo(source, row.field, this);
        widget = memo;
        control = memo;
        break;
      }
      case FieldKind::kNumber: {
        auto* number = new BoundNumberEdit(source, row.field, this);
        widget = number;
        control = number;
        break;
      }
      case FieldKind::kDate: {
        auto* date = new BoundDateEdit(source, row.field, this);
        widget = date;
        control = date;
        break;
      }
      case FieldKind::kCheck: {
        auto* check = new BoundCheckBox(source, row.field, row.caption, this);
        widget = check;
        control = check;
        break;
      }
      case FieldKind::kLookup: {
        auto* combo = new BoundLookupCombo(source, row.field, row.lookup, this);
        widget = combo;
        control = combo;
        break;
      }
    }
    // The object name is the field name as written in the row.
    widget->setObjectName(QString::fromStdString(row.field));
    if (kind == FieldKind::kCheck) {
      // A check box shows the caption as its own text, so its row label stays empty.
      layout->addRow(QString(), widget);
    } else {
      layout->addRow(row.caption, widget);
    }
    if (row.locked) control->setLocked(true);
    // Each widget follows the one before it in tab order, matching the row order.
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
    m_controls.push_back(control);
  }
}

BoundControl* BoundForm::control(std::string_view field) const {
  for (BoundControl* control : m_controls) {
    // Names are matched with engine::sameName, and the first matching control is returned.
    if (engine::sameName(control->fieldName(), field)) return control;
  }
  return nullptr;
}

QWidget* BoundForm::widget(std::string_view field) const {
  BoundControl* found = control(field);
  return found ? found->widget() : nullptr;
}

void BoundForm::setLocked(bool locked, const std::vector<std::string>& except) {
  setControlsLocked(*this, locked, except);
}

}  // namespace vantrel::ui
