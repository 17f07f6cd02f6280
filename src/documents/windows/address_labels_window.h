// "Customer Labels" and "Agent Label Dialog": the account range and the
// active filter for a sheet of address labels; OK previews the labels
// (documents/address_labels.h) and closes the window.
#pragma once

#include <QWidget>

#include "documents/address_labels.h"

class QCheckBox;
class QLineEdit;

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class ReportRunner;

class AddressLabelsWindow : public QWidget {
  Q_OBJECT

 public:
  AddressLabelsWindow(AddressLabelKind kind, ReportRunner& runner, ui::Prompt& prompt,
                      QWidget* parent = nullptr);

  void ok();

  QLineEdit* fromBox() const { return m_from; }
  QLineEdit* toBox() const { return m_to; }
  QCheckBox* activeOnlyBox() const { return m_activeOnly; }

 private:
  AddressLabelKind m_kind;
  ReportRunner& m_runner;
  ui::Prompt& m_prompt;
  QLineEdit* m_from = nullptr;
  QLineEdit* m_to = nullptr;
  QCheckBox* m_activeOnly = nullptr;
};

}  // namespace vantrel::documents
