// Data-aware choices: a check box for a logical field and a drop-down
// list bound to a lookup list (the field stores the code, the list shows
// the text). Both write into the record buffer as soon as the user
// changes them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <string>

#include "ui/bound_control.h"
#include "ui/lookup_list.h"

namespace vantrel::ui {

class BoundCheckBox : public QCheckBox, public BoundControl {
 public:
  BoundCheckBox(DataSource& source, std::string fieldName, const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
  void showValue() override;
  void writeValue() override;
  void applyReadOnly(bool) override {}
};

class BoundLookupCombo : public QComboBox, public BoundControl {
 public:
  BoundLookupCombo(DataSource& source, std::string fieldName, LookupList lookup, QWidget* parent = nullptr);

  // A new list (the codes were edited): shows the field's code in it again.
  void setLookup(LookupList lookup);
  const LookupList& lookup() const { return m_lookup; }

  void showPopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showValue() override;
  void writeValue() override;
  void applyReadOnly(bool) override {}

 private:
  void fillItems();
  void chosenByUser(int index);

  LookupList m_lookup;
};

}  // namespace vantrel::ui
