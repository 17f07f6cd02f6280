// The windows of other areas that the order form's buttons open: rating,
// dimensions, international data, PO lines, pallets, additional carriers,
// agent notes and the ship-to lookup. Each follows the form's lock.
#include <QDialog>

#include "engine/cursor.h"
#include "orders/windows/additional_carriers_window.h"
#include "orders/windows/dimensions_dialog.h"
#include "orders/windows/international_window.h"
#include "orders/windows/more_charges_dialog.h"
#include "orders/windows/order_form.h"
#include "orders/windows/pallet_window.h"
#include "orders/windows/po_lines_dialog.h"
#include "orders/windows/rate_selection_dialog.h"
#include "orders/windows/zone_reset_dialog.h"
#include "parties/windows/agent_notes_window.h"
#include "parties/windows/ship_to_lookup_window.h"
#include "ui/prompt.h"

namespace vantrel::orders {

// Fills m_openers, which runOpener calls. The lambdas capture this, so each window gets m_locked
// as it stands when the button is pressed, not when the openers are installed.
void OrderForm::installWindowOpeners() {
  using B = OrderFormButton;
  m_openers[B::kDimensions] = [this] { runDimensions(m_context, m_locked, this); };
  m_openers[B::kMoreCharges] = [this] { runMoreCharges(m_context, m_locked, this); };
  m_openers[B::kInternational] = [this] { runInternationalData(m_context, this); };
  m_openers[B::kPoDetails] = [this] { runPoLines(m_context, this); };
  m_openers[B::kRateDetails] = [this] { runRateSelection(m_context, m_locked, this); };
  m_openers[B::kMiles] = [this] { runZoneReset(m_context, this); };
  m_openers[B::kPickupAgentNotes] = [this] { parties::runAgentNotes(m_context.data, 'P', this); };
  m_openers[B::kDeliveryAgentNotes] = [this] { parties::runAgentNotes(m_context.data, 'D', this); };
  m_openers[B::kPallets] = [this] {
    // The pallet window is created on the first press and reused afterwards; later presses only
    // show and raise it.
    if (!m_pallets) m_pallets = new PalletWindow(m_context, m_locked, this);
    m_pallets->show();
    m_pallets->raise();
  };
  m_openers[B::kMoreCarriers] = [this] {
    if (!m_carriers) {
      auto* carriers = new AdditionalCarriersWindow(m_context, m_locked, this);
      // This window is shown without blocking, so the recolouring that press does right after
      // runOpener happens before the user has edited anything. Recolouring again when the window
      // finishes picks up those edits.
      connect(carriers, &QDialog::finished, this, [this] { colourDetailButtons(); });
      m_carriers = carriers;
    }
    m_carriers->show();
    m_carriers->raise();
  };
  // With the ship-to database the address buttons pick one of the
  // customer's ship-to addresses.
  if (m_context.options.shipToDatabase) {
    // These openers exist only under the same option that makes press send the pickup and delivery
    // Customer buttons here.
    for (B b : {B::kPickupCustomer, B::kDeliveryCustomer}) {
      m_openers[b] = [this, b] {
        parties::ShipToLookupWindow lookup(m_context.data, order().asString("CUST_NUM"), this);
        // A cancelled lookup, or one with no ship-to record chosen, leaves the order unchanged.
        if (lookup.exec() != QDialog::Accepted || !lookup.shipTo().hasRecord()) return;
        if (!beginEdit()) {
          m_context.data.prompt().warning(kCannotEdit);
          return;
        }
        db::copyShipToIntoOrder(lookup.shipTo(), order(),
                                b == B::kPickupCustomer ? AddressBlock::kPickup : AddressBlock::kDelivery);
      };
    }
  }
}

// Only the additional-carriers window, when one exists, is told of a new lock here. The other
// windows take m_locked when they are created.
void OrderForm::tellWindowsTheLock() {
  if (m_carriers) static_cast<AdditionalCarriersWindow*>(m_carriers.data())->setOrderLocked(m_locked);
}

}  // namespace vantrel::orders
