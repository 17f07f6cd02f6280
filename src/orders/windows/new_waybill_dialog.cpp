#include "orders/windows/new_waybill_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <optional>

#include "orders/new_order.h"
#include "orders/order_counter.h"
#include "orders/windows/order_context.h"
#include "ui/cursor_lease.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

// HCOUNTER is N10,0.
constexpr int64_t kLargestCounter = 9'999'999'999;

std::optional<int64_t> wholeNumber(const std::string& text) {
  int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || ptr != end || n < 0 || n > kLargestCounter) return std::nullopt;
  return n;
}

}  // namespace

NewWaybillDialog::NewWaybillDialog(OrderContext& context, Setup setup, QWidget* parent)
    : QDialog(parent), m_context(context), m_setup(setup) {
  setObjectName("TfrmNewWaybill");
  setWindowTitle(tr("New Waybill"));
  setModal(true);
  m_label = new QLabel(tr(setup.masterWaybill ? kMasterWaybillLabel : kOrderLabel), this);
  m_box = new QLineEdit(this);
  m_label->setBuddy(m_box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &NewWaybillDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &NewWaybillDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_label);
  layout->addWidget(m_box);
  layout->addWidget(buttons);
  m_box->setFocus();
}

bool NewWaybillDialog::prepare() {
  if (m_prepared) return true;
  m_prepared = true;
  if (m_setup.masterWaybill || m_setup.masterChargesOpen) return true;
  m_context.session.drawnNumber = 0;
  if (!m_setup.dispatchOpen && !m_context.options.hawbCounter) return true;
  return ui::runGuarded(m_context.data.prompt(), [this] {
    ui::CursorLease company(m_context.data, "Company");
    const int64_t drawn = OrderCounter(company.cursor()).draw();
    // A number proposed for the dispatch board carries its prefix; it is
    // not the counter's number, so Cancel does not give it back.
    if (m_setup.dispatchOpen) {
      m_box->setText(QString::fromLatin1(kDispatchPrefix) + QString::number(drawn));
    } else {
      m_drawn = drawn;
      m_context.session.drawnNumber = drawn;
      m_box->setText(QString::number(drawn));
    }
    m_box->selectAll();
  });
}

int NewWaybillDialog::exec() {
  if (!prepare()) return QDialog::Rejected;
  return QDialog::exec();
}

std::string NewWaybillDialog::text() const { return m_box->text().trimmed().toStdString(); }

std::string NewWaybillDialog::orderNumber() const { return orderNumberKey(text()); }

void NewWaybillDialog::accept() {
  if (m_setup.masterWaybill) {
    QDialog::accept();
    return;
  }
  ui::Prompt& prompt = m_context.data.prompt();
  if (std::optional<TypedNumberRefusal> refusal = checkTypedNumber(m_box->text().toStdString())) {
    prompt.warning(refusalText(*refusal));
    m_box->selectAll();
    m_box->setFocus();
    return;
  }
  const bool done = ui::runGuarded(prompt, [this] {
    const std::string typed = text();
    if (m_context.options.hawbCounter && !m_setup.masterChargesOpen) {
      // The counter follows a whole number typed over the proposal. The
      // proposal kept leaves it alone: another desktop may have drawn since,
      // and setting it back would hand that number out twice. A box that is
      // no whole number (a number with letters, the dispatch prefix) says
      // nothing about the counter, so it is left as it is rather than
      // refusing a number the user may rightly want.
      const std::optional<int64_t> number = wholeNumber(typed);
      if (number && *number != m_drawn) {
        ui::CursorLease lease(m_context.data, "Company");
        engine::Cursor& company = lease.cursor();
        company.first();
        company.edit();
        if (company.asInteger("HCOUNTER") != *number) {
          company.setInteger("HCOUNTER", *number);
          company.post();
        } else {
          company.cancel();
        }
      }
    }
    // The order keeps a counter number only when it is the one drawn.
    if (m_drawn != 0 && typed != std::to_string(m_drawn)) m_context.session.drawnNumber = 0;
  });
  if (done) QDialog::accept();
}

void NewWaybillDialog::reject() {
  if (!m_setup.masterWaybill && !m_setup.masterChargesOpen) {
    ui::runGuarded(m_context.data.prompt(), [this] {
      if (m_drawn != 0) {
        ui::CursorLease company(m_context.data, "Company");
        OrderCounter(company.cursor()).giveBack(m_drawn);
      }
    });
    m_context.session.drawnNumber = 0;
  }
  QDialog::reject();
}

}  // namespace vantrel::orders
