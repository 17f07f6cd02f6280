// Resetting the order counter when the system takes over handing out order
// numbers: the user enters the first number it is to hand out, and
// HCOUNTER (the last number handed out) becomes that number minus 1.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "engine/cursor.h"
#include "ui/prompt.h"

class QLineEdit;

namespace vantrel::app {

inline constexpr int kStartOrderNumberWidth = 6;

// The rule on the COMPANY record: HCOUNTER is remembered and set to 0 with
// the record in edit while `ask` runs (it returns the entered start number,
// or nullopt on Cancel). Cancel, or a text that is not a number from 1 up
// (shown through the prompt), restores the remembered value. The record is
// posted either way. Returns whether a new start number was stored.
bool resetOrderCounter(engine::Cursor& company, ui::Prompt& prompt,
                       const std::function<std::optional<std::string>()>& ask);

// The rule with the dialog below.
bool resetOrderCounter(engine::Cursor& company, ui::Prompt& prompt, QWidget* parent);

class CounterResetDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CounterResetDialog(QWidget* parent = nullptr);
  std::string number() const;

 private:
  QLineEdit* m_number;
};

}  // namespace vantrel::app
