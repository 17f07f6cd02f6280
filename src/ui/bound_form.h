// BoundForm: a labelled form declared as a list of fields instead of wired
// control by control. Each row names a field, its caption and the kind of
// control (by default chosen from the field's type: text, number, date,
// check box); the form builds the bound controls in a two-column layout,
// in declaration order, which is also the tab order.
#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "ui/lookup_list.h"

namespace vantrel::ui {

class BoundControl;
class DataSource;

enum class FieldKind {
  kAuto,  // from the field's type: C text, N number, D date, L check box
  kText,
  kUpperText,  // text typed in upper case (keys, codes)
  kPassword,   // text shown masked; stored as typed
  kMemo,
  kNumber,
  kDate,
  kCheck,
  kLookup,  // drop-down over `lookup`
};

struct FormField {
  std::string field;
  QString caption;
  FieldKind kind = FieldKind::kAuto;
  LookupList lookup = {};
  bool locked = false;  // starts read-only (blue)
};

class BoundForm : public QWidget {
 public:
  // Throws engine::Error(kFieldNotFound) for a field the table lacks.
  BoundForm(DataSource& source, const std::vector<FormField>& fields, QWidget* parent = nullptr);

  // The control bound to a field (any case), or nullptr.
  BoundControl* control(std::string_view field) const;
  QWidget* widget(std::string_view field) const;
  // In declaration order.
  const std::vector<BoundControl*>& controls() const { return m_controls; }
  // The lock rule over the whole form, except the named fields.
  void setLocked(bool locked, const std::vector<std::string>& except = {});

 private:
  std::vector<BoundControl*> m_controls;
};

}  // namespace vantrel::ui
