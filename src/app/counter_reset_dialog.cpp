/*
 * Lets the user restart order numbering. resetOrderCounter zeroes HCOUNTER on the COMPANY record
 * while it asks for a start number, then stores that number minus one or puts the old value back.
 * The callback form holds the rule and runs without a window. The QWidget form supplies
 * CounterResetDialog as the asker, whose field accepts only digits, up to kStartOrderNumberWidth
 * of them.
 */
#include "app/counter_reset_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <charconv>

namespace vantrel::app {
namespace {

constexpr const char* kCounterField = "HCOUNTER";

// Accepts blanks around the number but nothing else. E.g. " 250 " gives 250, while "", "0", "-3",
// "12a" and an out-of-range value all give nullopt.
std::optional<int64_t> startNumber(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  // find_last_not_of cannot fail here, because begin already found a non-blank.
  const size_t end = text.find_last_not_of(' ') + 1;
  int64_t number = 0;
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, number);
  if (ec != std::errc() || ptr != text.data() + end || number < 1) return std::nullopt;
  return number;
}

}  // namespace

bool resetOrderCounter(engine::Cursor& company, ui::Prompt& prompt,
                       const std::function<std::optional<std::string>()>& ask) {
  // Only a cursor in browse state is put into edit; a record already being edited is written into
  // as it stands.
  if (company.state() == engine::CursorState::kBrowse) company.edit();
  const int64_t remembered = company.asInteger(kCounterField);
  // HCOUNTER stays 0 while the user is asked; the remembered value is what Cancel or a bad entry
  // restores.
  company.setInteger(kCounterField, 0);
  std::optional<std::string> entered = ask();
  std::optional<int64_t> number = entered ? startNumber(*entered) : std::nullopt;
  if (entered && !number)
    prompt.error("\"" + *entered +
                 "\" is not a start order number. Enter a whole number from 1 up; the order "
                 "counter was left as it was.");
  // HCOUNTER holds the last number handed out, so entering 1000 stores 999.
  company.setInteger(kCounterField, number ? *number - 1 : remembered);
  company.post();
  // Cancel returns false without a message; only an entered text that fails parsing reaches the
  // error.
  return number.has_value();
}

bool resetOrderCounter(engine::Cursor& company, ui::Prompt& prompt, QWidget* parent) {
  return resetOrderCounter(company, prompt, [parent]() -> std::optional<std::string> {
    CounterResetDialog dialog(parent);
    // Cancel gives nullopt; an accepted empty field gives "", which startNumber rejects, so the
    // user sees the error message.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.number();
  });
}

CounterResetDialog::CounterResetDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("dlgNewOrderNumber");
  setWindowTitle(tr("Reset Order Number Form"));
  m_number = new QLineEdit(this);
  m_number->setObjectName("edtOrderNumber");
  m_number->setMaxLength(kStartOrderNumberWidth);
  m_number->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_number));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Enter The Start Order Number"), this));
  layout->addWidget(m_number);
  layout->addWidget(buttons);
}

std::string CounterResetDialog::number() const { return m_number->text().toStdString(); }

}  // namespace vantrel::app
