// RecordDialog: a modal dialog that edits the current record of a source
// through a declared form. OK (and Enter) writes what the controls hold
// and posts; when that fails the error is shown and the dialog stays open
// with the user's input. Cancel (and Escape) cancels the pending edit.
#pragma once

#include <QDialog>
#include <vector>

#include "ui/bound_form.h"

class QDialogButtonBox;

namespace vantrel::ui {

class RecordDialog : public QDialog {
 public:
  RecordDialog(DataSource& source, const std::vector<FormField>& fields, const QString& title,
               QWidget* parent = nullptr);

  BoundForm& form() const { return *m_form; }
  QDialogButtonBox& buttons() const { return *m_buttons; }

  void accept() override;
  void reject() override;

 private:
  DataSource& m_source;
  BoundForm* m_form;
  QDialogButtonBox* m_buttons;
};

}  // namespace vantrel::ui
