// The Zone Reset dialog.
#include "orders/windows/zone_reset_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "orders/road_distance.h"
#include "orders/windows/rating_window_support.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::orders {

// The dialog shows a distance computed here from the Hawb cursor, while applyZoneReset computes
// its own from the same cursor. result starts as Rejected, so Rejected is returned when the
// guarded block fails before exec() returns.
int runZoneReset(OrderContext& ctx, QWidget* parent) {
  ui::Prompt& prompt = ctx.data.prompt();
  int result = QDialog::Rejected;
  ui::runGuarded(prompt, [&] {
    RatingLookups lookups(ctx.data.database());
    ZoneResetDialog dialog(roadDistance(ctx.data.cursor("Hawb"), lookups), prompt, parent);
    result = dialog.exec();
    // request stays nullopt on Cancel. applyZoneReset is called either way, so MILES is set even
    // then.
    std::optional<ZoneReset> request;
    if (result == QDialog::Accepted) request = dialog.request();
    applyZoneReset(ctx.recalc, lookups, request);
  });
  return result;
}

ZoneResetDialog::ZoneResetDialog(int distance, ui::Prompt& prompt, QWidget* parent)
    : QDialog(parent), m_prompt(prompt) {
  setObjectName("TDialogMilesSel");
  setWindowTitle(tr("Zone Reset"));
  m_distance = new QLabel(tr("Distance: %1 miles").arg(distance), this);
  // The array order matches ZoneResetChoice (tariff 0, miles x rate 1, miles x weight x rate 2),
  // which choiceButton relies on when it casts the enum to an index.
  m_choices[0] = new QRadioButton(tr("Set Zone and Rate from Customer Tariffs"), this);
  m_choices[1] = new QRadioButton(tr("Set Miles x Rate of $"), this);
  m_choices[2] = new QRadioButton(tr("Set Miles x Weight x Rate of $"), this);
  m_choices[0]->setChecked(true);
  // Both rate boxes start as "0", the text that the leave handler treats as no rate.
  m_milesRate = new QLineEdit(QStringLiteral("0"), this);
  m_milesRate->setObjectName("edtMilesRate");
  m_milesWeightRate = new QLineEdit(QStringLiteral("0"), this);
  m_milesWeightRate->setObjectName("edtMilesWeightRate");
  for (ZoneResetChoice choice : {ZoneResetChoice::kMilesTimesRate, ZoneResetChoice::kMilesTimesWeightRate}) {
    QLineEdit* box = rateBox(choice);
    box->setAlignment(Qt::AlignRight);
    // Leaving a rate box with a rate in it chooses that rate's line.
    onLeave(box, prompt, [this, box, choice] {
      // For example, leaving the miles x rate box holding "12.5" checks the miles x rate button.
      // Leaving it at "0" keeps the current choice.
      if (box->text() != QLatin1String("0")) choiceButton(choice)->setChecked(true);
    });
  }

  auto* choices = new QGridLayout;
  // The tariff button spans both columns, and each mileage button has its rate box beside it.
  choices->addWidget(m_choices[0], 0, 0, 1, 2);
  choices->addWidget(m_choices[1], 1, 0);
  choices->addWidget(m_milesRate, 1, 1);
  choices->addWidget(m_choices[2], 2, 0);
  choices->addWidget(m_milesWeightRate, 2, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &ZoneResetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ZoneResetDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_distance);
  layout->addLayout(choices);
  layout->addWidget(buttons);
}

QRadioButton* ZoneResetDialog::choiceButton(ZoneResetChoice choice) const {
  return m_choices[static_cast<int>(choice)];
}

QLineEdit* ZoneResetDialog::rateBox(ZoneResetChoice choice) const {
  return choice == ZoneResetChoice::kMilesTimesRate ? m_milesRate : m_milesWeightRate;
}

void ZoneResetDialog::accept() {
  ZoneReset request;
  // The buttons share a parent, so Qt keeps only one of them checked. request.choice defaults to
  // the tariff choice.
  for (ZoneResetChoice choice : {ZoneResetChoice::kCustomerTariff, ZoneResetChoice::kMilesTimesRate,
                                 ZoneResetChoice::kMilesTimesWeightRate})
    if (choiceButton(choice)->isChecked()) request.choice = choice;
  // Only a mileage choice reads a rate; a tariff request keeps rate 0.
  if (request.choice != ZoneResetChoice::kCustomerTariff) {
    QLineEdit* box = rateBox(request.choice);
    std::optional<double> rate = ui::parseNumber(box->text().toStdString());
    // Take text that does not parse, such as "abc": the error reads "'abc' is not a valid rate.",
    // focus returns to the box and QDialog::accept is skipped. The dialog therefore stays open and
    // m_request is unchanged.
    if (!rate) {
      m_prompt.error("'" + box->text().toStdString() + "' is not a valid rate.");
      box->setFocus();
      return;
    }
    request.rate = *rate;
  }
  // Stored before QDialog::accept, so request() already holds the answer when exec() returns.
  m_request = request;
  QDialog::accept();
}

}  // namespace vantrel::orders
