// "Confirm Invoice Information": the last look before a run prints. New
// invoices show the next invoice number (the clerk may type another) and
// the invoice date; a multi reprint asks for one invoice number or a range
// of invoice dates; a batch reprint for one number and the title, printed
// or previewed.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "billing/invoice_reprints.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vantrel::ui {
class DateBox;
class Prompt;
}  // namespace vantrel::ui

namespace vantrel::billing {

class ConfirmInvoiceDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { kMultiNew, kBatchNew, kMultiReprint, kBatchReprint };
  // Results besides Rejected.
  static constexpr int kNext = 6;
  static constexpr int kPrint = 1;
  static constexpr int kPreview = 6;

  // nextNumber: what "Next Invoice #" shows first; showNumber: whether the
  // batch panel shows it (option 5).
  ConfirmInvoiceDialog(Mode mode, ui::Prompt& prompt, int64_t nextNumber, bool showNumber = true,
                       QWidget* parent = nullptr);

  // The number typed in "Next Invoice #" when the clerk changed it; nullopt
  // when it still shows the number offered.
  std::optional<int64_t> typedNumber() const;
  engine::Date invoiceDate() const;
  std::string title() const;
  ReprintChoice reprintChoice() const;

  QLineEdit* numberBox() const { return m_number; }
  QLineEdit* singleBox() const { return m_single; }
  QRadioButton* dateRangeButton() const { return m_byDate; }
  ui::DateBox* fromBox() const { return m_from; }
  ui::DateBox* toBox() const { return m_to; }
  QComboBox* titleBox() const { return m_title; }

  // "&Next >>", "&Print" and "Pre&view": a number that is not a whole
  // number is refused with the conversion message and the dialog stays.
  void finish(int result);

 private:
  bool numberValid(QLineEdit* box);

  Mode m_mode;
  ui::Prompt& m_prompt;
  int64_t m_offered;
  QLineEdit* m_number = nullptr;
  QLineEdit* m_single = nullptr;
  ui::DateBox* m_date = nullptr;
  QComboBox* m_title = nullptr;
  QRadioButton* m_bySingle = nullptr;
  QRadioButton* m_byDate = nullptr;
  ui::DateBox* m_from = nullptr;
  ui::DateBox* m_to = nullptr;
};

}  // namespace vantrel::billing
