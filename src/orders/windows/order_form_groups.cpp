// The order form's groups: every field with its caption and hint and every
// button, declared in one place and laid out two groups to a row.
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <tuple>

#include "engine/cursor.h"
#include "orders/windows/order_form.h"
#include "ui/bound_control.h"
#include "ui/bound_form.h"
#include "ui/data_source.h"

namespace vantrel::orders {

namespace {

using B = OrderFormButton;
using K = ui::FieldKind;

// One bound field. kind defaults to kAuto, and an empty hint means buildGroup sets no tooltip for
// it.
struct FieldRow {
  std::string field;
  const char* caption;
  K kind = K::kAuto;
  const char* hint = "";
};

// One button. An empty hint leaves the button without a tooltip in addButton.
struct ButtonRow {
  B id;
  const char* caption;
  const char* hint = "";
};

}  // namespace

// One group box. objectName lets buildGroups add extra widgets to particular groups, and row and
// column place the box in the page grid. The fields become one BoundForm, and the buttons become
// one row beneath it.
struct OrderFormGroup {
  const char* objectName;
  const char* caption;
  int row;
  int column;
  std::vector<FieldRow> fields;
  std::vector<ButtonRow> buttons;
};

namespace {

// Builds the fourteen address rows as the prefix plus a part. Only the first letter of the prefix
// picks the date and time hints: "PIK_" gives PIK_DATE with "Planned pickup date", while "DEL_" or
// any prefix not starting with 'P' gives the delivery wording. boothHint becomes the hint of the
// BOOTH field.
std::vector<FieldRow> addressBlock(const char* p, const char* boothHint) {
  auto f = [p](const char* part) { return std::string(p) + part; };
  return {
      {f("DATE"), "Date", K::kDate, *p == 'P' ? "Planned pickup date" : "Planned delivery date"},
      {f("ONBY"), "At/By", K::kAuto, "At or By"},
      {f("TIME"), "Time", K::kAuto, *p == 'P' ? "Pickup Ready Time" : "Delivery Time"},
      {f("NAME"), "Name"},
      {f("OTHER"), "Other", K::kAuto, "Additional address info"},
      {f("STREET"), "Street"},
      {f("CITY"), "City"},
      {f("STATE"), "State", K::kUpperText},
      {f("ZIP"), "Zip"},
      {f("CTRY"), "Country", K::kUpperText, "Enter 3 character Country code"},
      {f("TELE"), "Phone"},
      {f("CONTAC"), "Contact"},
      {f("SHOW"), "Ref. No."},
      {f("BOOTH"), "Other Info", K::kAuto, boothHint},
  };
}

// The list is built once, on the first call, as a function-local static and then shared by every
// buildGroups call. Its sixteen groups fill rows 0 to 7 with columns 0 and 1, two to a row.
const std::vector<OrderFormGroup>& groups() {
  static const std::vector<OrderFormGroup> all = [] {
    std::vector<OrderFormGroup> g;
    // Both Customer buttons reach press, which picks the ship-to lookup or the customer search.
    g.push_back({"grpPickup",
                 "&Pick Up From",
                 0,
                 0,
                 addressBlock("PIK_", "Other Info"),
                 {{B::kPickupCustomer, "Customer...", "Copy a customer's address into the pickup block"},
                  {B::kPickupMap, "Map", "Show the pickup address on the map"}}});
    // The delivery block differs from pickup only in its prefix, its BOOTH hint and the extra
    // Route button, which needs both cities.
    g.push_back({"grpDeliver",
                 "&Deliver To",
                 0,
                 1,
                 addressBlock("DEL_", "Use for Delivery Email address too"),
                 {{B::kDeliveryCustomer, "Customer...", "Copy a customer's address into the delivery block"},
                  {B::kDeliveryMap, "Map", "Show the delivery address on the map"},
                  {B::kRoute, "Route", "Get route on Google Maps"}}});
    g.push_back({"grpSpecial",
                 "Special Instructions",
                 1,
                 0,
                 {{"CONTENTS", "Contents", K::kAuto, "Short item description"},
                  {"SPECIAL_IN", "Instructions", K::kMemo, "These notes show up on printouts"}},
                 {}});
    // The MOP and SERV_REQU lookups are filled in buildGroup from the tblLupM and tblLupSr
    // cursors.
    g.push_back({"grpPayment",
                 "Method Of Payment",
                 1,
                 1,
                 {{"MOP", "Payment", K::kLookup},
                  {"COD_AMOUNT", "C.O.D. Amount"},
                  {"COD_FEE", "C.O.D. Fee"},
                  {"SERV_REQU", "Service", K::kLookup, "Service Request"}},
                 {}});
    // This Customer button asks for confirmation before changing the customer on an invoiced
    // order.
    g.push_back({"grpBillTo",
                 "&Bill To",
                 2,
                 0,
                 {{"BILL_NAME", "Name"},
                  {"BILL_OTH", "Contact"},
                  {"BILL_STR", "Street"},
                  {"BILL_CITY", "City"},
                  {"BILL_STATE", "State", K::kUpperText},
                  {"BILL_ZIP", "Zip"},
                  {"BILL_CTRY", "Country", K::kUpperText, "Enter 3 character Country code"},
                  {"PO_NUM", "PO #"}},
                 {{B::kBillCustomer, "Customer...", "Bill another customer"}}});
    g.push_back({"grpNotes",
                 "&Notes",
                 2,
                 1,
                 {{"STATUS", "Status", K::kLookup, "Delivery Status (change to send email)"},
                  {"NOTETEXT", "Notes", K::kMemo, "These notes are private"}},
                 {{B::kOrderNotes, "Details", "Order notes"}}});
    // buildGroups adds the hidden customer-flag label below this group's fields.
    g.push_back({"grpDates",
                 "Dates",
                 3,
                 0,
                 {{"ORDER_DATE", "Order Date", K::kDate},
                  {"CUST_NUM", "Customer #", K::kUpperText},
                  {"ORIGIN", "Origin", K::kUpperText},
                  {"DEST", "Destination", K::kUpperText},
                  {"CALL_BY", "Called In By"},
                  {"SIGN_BY", "Signed By"},
                  {"SIGN_TIME", "Sign Time"},
                  {"SIGN_DATE", "Sign Date", K::kDate, "This field triggers proof of delivery"}},
                 {{B::kImageLink, "Image", "Click here to link image file"}}});
    // buildGroups adds the Exported, Locked and Paid labels here and takes PROFIT's caption label
    // as m_profitLabel.
    g.push_back({"grpTotals",
                 "Totals",
                 3,
                 1,
                 {{"INV_AMT", "Charges"},
                  {"SHIP_COST", "Costs"},
                  {"PROFIT", "Profit"},
                  {"INV_NUMC", "Invoice #"},
                  {"INV_DATE", "Invoice Date", K::kDate}},
                 {{B::kRecalculate, "Recalc", "Click this to recalculate profit manually"}}});
    g.push_back({"grpPieces",
                 "P&ieces and Weight",
                 4,
                 0,
                 {{"CNF_PIECES", "Pieces"},
                  {"CNF_TYPE", "Type", K::kLookup},
                  {"CNF_WEIGHT", "Weight", K::kAuto, "Enter CONFIRMED Weight in Pounds"},
                  {"CNF_UNIT", "Unit", K::kLookup},
                  {"DIM_WEIGHT", "Dim. Weight"},
                  {"CRG_WEIGHT", "Chargable Wt.", K::kAuto,
                   "Chargable Weight: the higher of the confirmed and the dimensional weight"},
                  {"DEC_VALUE", "Declared Value"},
                  {"INTERNATL", "International"},
                  {"RMA", "Part Numbers"},
                  {"EDI_POS", "Detail PO#s"}},
                 {{B::kDimensions, "Dims Input", "Dimensions"},
                  {B::kInternational, "Intl Input", "International data"},
                  {B::kPartNumbers, "Parts Input", "Part numbers"},
                  {B::kPoDetails, "PO Input", "Purchase order lines"}}});
    // INV_AMT also appears in grpTotals. Because forms are searched in build order,
    // fieldWidget("INV_AMT") and control("INV_AMT") return the Totals copy, which is built before
    // this one.
    g.push_back({"grpRating",
                 "&Rating",
                 4,
                 1,
                 {{"SCALE_AF", "Zone / Rate", K::kUpperText, "Zone or rate code"},
                  {"WRATE_AF", "Freight"},
                  {"MILES", "Miles"},
                  {"DESC_PU", "Pickup"},
                  {"SCALE_PU", "Pickup Scale", K::kUpperText},
                  {"RATE_PU", "Pickup Rate"},
                  {"WRATE_PU", "Pickup Charge"},
                  {"DESC_DEL", "Delivery"},
                  {"SCALE_DEL", "Delivery Scale", K::kUpperText},
                  {"RATE_DEL", "Delivery Rate"},
                  {"WRATE_DEL", "Delivery Charge"},
                  {"SCALE_VAL", "Valuation Scale", K::kUpperText},
                  {"RATE_VAL", "Valuation Rate"},
                  {"WRATE_VAL", "Valuation"},
                  {"DESC_MISC", "Misc."},
                  {"SCALE_MISC", "Misc. Scale", K::kUpperText},
                  {"RATE_MISC", "Misc. Rate"},
                  {"WRATE_MISC", "Misc. Charge"},
                  {"INV_AMT", "Total"}},
                 {{B::kMiles, "Miles:", "Reset the zone by miles"},
                  {B::kRateSheet, "Rate Sheet", "Open the rate sheet"},
                  {B::kRateDetails, "Details", "Choose a rate"},
                  {B::kMoreCharges, "More Charges", "Additional charge lines"}}});
    // CARR_TYPE gets the fixed AIR, TRUCK and OCEAN list in buildGroup.
    g.push_back({"grpCarrier",
                 "Carrier &1",
                 5,
                 0,
                 {{"CARR_TYPE", "Carrier Type", K::kLookup},
                  {"AIRLINE", "Airline", K::kUpperText},
                  {"AIR_SERV", "Service"},
                  {"FLIGHTNO", "Flight"},
                  {"AIR_AWBNUM", "Master WB#"},
                  {"AIR_TRUCK", "Carrier"},
                  {"AIR_TRNUM", "Master Carrier", K::kUpperText},
                  {"FREIGHTNO", "Account #"},
                  {"AIR_RATE", "Rate", K::kAuto, "Charge per 100 Wt."},
                  {"AIR_COMPUT", "Compute Charge"},
                  {"AIR_CHARGE", "Carrier Charge"},
                  {"AIR_AUD", "Audit", K::kUpperText},
                  {"DRIVER", "Other Info"}},
                 {{B::kMasterCarrierSearch, "Carrier...", "Choose the master carrier"},
                  {B::kMwbInput, "&MWB Input", "Master waybill charges"},
                  {B::kPallets, "Pallets", "Pallet pricing"},
                  {B::kCarrierNotes, "Details", "Carrier notes"}}});
    // SAT is shown locked in buildGroup.
    g.push_back({"grpCommission",
                 "Commision",
                 5,
                 1,
                 {{"CCN", "Sales Rep", K::kUpperText},
                  {"CCN_PRCT", "Percent", K::kAuto, "Enter 0 to set commission amount by hand."},
                  {"CCN_AMT", "Commission"},
                  {"CCN_AUD", "Audit", K::kUpperText},
                  {"SAT", "Office"}},
                 {}});
    g.push_back({"grpEquipment",
                 "Your Equipment",
                 6,
                 0,
                 {{"CO_TRUCK", "Truck"}, {"DRIVER_HRS", "Driver Hours"}},
                 {}});
    // With no fields, buildGroup builds no BoundForm for this group, only its button row.
    g.push_back({"grpMoreCarriers",
                 "Additional Carriers",
                 6,
                 1,
                 {},
                 {{B::kMoreCarriers, "Details", "Additional carriers"}}});
    // buildGroups picks the transfer-from name label by column 0, so this group must stay in
    // column 0 and the delivery agent group in column 1.
    g.push_back(
        {"grpPickupAgent",
         "Pick Up &Agent",
         7,
         0,
         {{"PUA_NUM", "Agent", K::kUpperText},
          {"PUA_NAME", "Name"},
          {"PUA_PHONE", "Phone"},
          {"PUA_CHARGE", "Charge"},
          {"PUA_AUD", "Audit", K::kUpperText},
          {"PUA_PRO", "PRO #"},
          {"TRANS_FROM", "Transfer From", K::kUpperText},
          {"TRANS_CHRF", "Transfer Charge"},
          {"TRANSF_AUD", "Transfer Audit", K::kUpperText}},
         {{B::kPickupAgentSearch, "Agent...", "Choose the pickup agent"},
          {B::kPickupAgentPay, "%", "Pay agent a percentage of freight charge (set in agent input)"},
          {B::kPickupAgentNotes, "Details", "Pickup agent notes"},
          {B::kTransferFromSearch, "Transfer...", "Choose the agent the shipment is transferred from"}}});
    g.push_back(
        {"grpDeliveryAgent",
         "Delivery A&gent",
         7,
         1,
         {{"DA_NUM", "Agent", K::kUpperText},
          {"DA_NAME", "Name"},
          {"DA_PHONE", "Phone"},
          {"DA_CHARGE", "Charge"},
          {"DA_AUD", "Audit", K::kUpperText},
          {"DA_PRO", "PRO #"},
          {"TRANS_TO", "Transfer To", K::kUpperText},
          {"TRANS_CHRG", "Transfer Charge"},
          {"TRANST_AUD", "Transfer Audit", K::kUpperText}},
         {{B::kDeliveryAgentSearch, "Agent...", "Choose the delivery agent"},
          {B::kDeliveryAgentPay, "%", "Pay agent a percentage of freight charge (set in agent input)"},
          {B::kDeliveryAgentNotes, "Details", "Delivery agent notes"},
          {B::kTransferToSearch, "Transfer...", "Choose the agent the shipment is transferred to"}}});
    return g;
  }();
  return all;
}

// Each code serves as both the stored value and the shown text, so "AIR" is stored and shown as
// "AIR". The CNF_UNIT list, by contrast, gives each entry two different strings.
ui::LookupList fixedList(std::initializer_list<const char*> codes) {
  std::vector<ui::LookupItem> items;
  for (const char* code : codes) items.push_back({code, code});
  return ui::LookupList(std::move(items));
}

}  // namespace

// The object name is "btn" plus the enum's number; for example, an id of value 3 gives "btn3".
// Auto-default is off, so Qt never makes these the default button that Enter presses. A second
// button with the same id would replace the first in m_buttons.
QPushButton* OrderForm::addButton(OrderFormButton id, const QString& caption, const QString& hint,
                                  QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QStringLiteral("btn%1").arg(static_cast<int>(id)));
  if (!hint.isEmpty()) b->setToolTip(hint);
  b->setAutoDefault(false);
  m_buttons[id] = b;
  connect(b, &QPushButton::clicked, this, [this, id] { press(id); });
  return b;
}

// Each field's lookup is chosen by column name before the single BoundForm over m_source is built.
// Groups without fields get no form, and groups without buttons get no button row.
QGroupBox* OrderForm::buildGroup(const OrderFormGroup& group, QWidget* page) {
  auto* box = new QGroupBox(tr(group.caption), page);
  box->setObjectName(group.objectName);
  auto* layout = new QVBoxLayout(box);
  if (!group.fields.empty()) {
    std::vector<ui::FormField> fields;
    for (const FieldRow& row : group.fields) {
      ui::FormField f{row.field, tr(row.caption), row.kind};
      const std::string& name = row.field;
      if (name == "MOP")
        f.lookup = ui::LookupList::fromCursor(m_context.data.cursor("tblLupM"), "VALUE", "MEANING");
      if (name == "SERV_REQU")
        f.lookup = ui::LookupList::fromCursor(m_context.data.cursor("tblLupSr"), "VALUE", "MEANING");
      if (name == "STATUS")
        f.lookup = ui::LookupList::fromCursor(m_context.data.cursor("tblLupU"), "VALUE", "MEANING");
      if (name == "CNF_TYPE") f.lookup = fixedList({"Pieces", "Pallets", "Crates", "Containers", "Rolls"});
      if (name == "CNF_UNIT") f.lookup = ui::LookupList({{"KG", "Kg."}, {"LB", "Lb."}});
      if (name == "CARR_TYPE") f.lookup = fixedList({"AIR", "TRUCK", "OCEAN"});
      f.locked = name == "SAT";  // shown only: the office comes from the customer
      fields.push_back(std::move(f));
    }
    // Tooltips can be set only after the BoundForm has created the field widgets.
    auto* form = new ui::BoundForm(*m_source, fields, box);
    for (const FieldRow& row : group.fields) {
      if (*row.hint) form->widget(row.field)->setToolTip(tr(row.hint));
    }
    // m_forms keeps the order of groups(), and fieldWidget, control and fieldLabel rely on that
    // order for first-match lookups.
    m_forms.push_back(form);
    layout->addWidget(form);
  }
  if (!group.buttons.empty()) {
    auto* row = new QHBoxLayout;
    for (const ButtonRow& b : group.buttons) row->addWidget(addButton(b.id, tr(b.caption), tr(b.hint), box));
    row->addStretch();
    layout->addLayout(row);
  }
  return box;
}

// Each box goes into the grid at its row and column. Extra widgets are added by comparing
// objectName, so renaming a group drops its extras.
void OrderForm::buildGroups(QWidget* page) {
  auto* grid = new QGridLayout(page);
  for (const OrderFormGroup& group : groups()) {
    QGroupBox* box = buildGroup(group, page);
    grid->addWidget(box, group.row, group.column);
    if (group.objectName == std::string("grpRating")) m_ratingGroup = box;
    if (group.objectName == std::string("grpDates")) {
      // The customer-flag label starts hidden.
      m_customerFlag = new QLabel(tr("Customer flagged: check credit before shipping"), box);
      m_customerFlag->setObjectName("lblCustomerFlag");
      m_customerFlag->setVisible(false);
      box->layout()->addWidget(m_customerFlag);
    }
    // The three status labels start hidden and sit side by side in order Exported, Locked, Paid,
    // followed by a stretch.
    if (group.objectName == std::string("grpTotals")) {
      auto* labels = new QHBoxLayout;
      for (auto [label, text, name] : {std::tuple{&m_exportedLabel, "(Exported)", "lblExported"},
                                       std::tuple{&m_lockedLabel, "(Locked)", "lblLocked"},
                                       std::tuple{&m_paidLabel, "(Paid)", "lblPaid"}}) {
        *label = new QLabel(tr(text), box);
        (*label)->setObjectName(name);
        (*label)->setVisible(false);
        labels->addWidget(*label);
      }
      labels->addStretch();
      // This cast holds because buildGroup always gives the box a QVBoxLayout.
      static_cast<QVBoxLayout*>(box->layout())->addLayout(labels);
      // PROFIT's label can be found here because the Totals form has just been built. The result
      // is null unless that form lays out its fields with a QFormLayout.
      m_profitLabel = fieldLabel("PROFIT");
    }
    if (group.objectName == std::string("grpPickupAgent") ||
        group.objectName == std::string("grpDeliveryAgent")) {
      auto* name = new QLabel(box);
      // Column 0, the pickup agent group, gets the transfer-from name label; column 1 gets the
      // transfer-to label.
      name->setObjectName(group.column == 0 ? "lblTransferFromName" : "lblTransferToName");
      box->layout()->addWidget(name);
      (group.column == 0 ? m_transferFromName : m_transferToName) = name;
    }
  }
}

// Returns the first match across forms in build order, or null when no form has the field,
// including before buildGroups has run.
QWidget* OrderForm::fieldWidget(std::string_view field) const {
  for (ui::BoundForm* form : m_forms) {
    if (QWidget* w = form->widget(field)) return w;
  }
  return nullptr;
}

// Uses the same first-match order as fieldWidget, so INV_AMT resolves to the Totals control.
ui::BoundControl* OrderForm::control(std::string_view field) const {
  for (ui::BoundForm* form : m_forms) {
    if (ui::BoundControl* c = form->control(field)) return c;
  }
  return nullptr;
}

// Takes the caption from the QFormLayout of the widget's parent. It returns null when the field is
// unknown or the parent's layout is not a form layout.
QLabel* OrderForm::fieldLabel(std::string_view field) const {
  QWidget* w = fieldWidget(field);
  if (!w) return nullptr;
  auto* layout = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
  return layout ? qobject_cast<QLabel*>(layout->labelForField(w)) : nullptr;
}

// Returns null for ids never added, which makes press ignore them.
QPushButton* OrderForm::button(OrderFormButton id) const {
  auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

}  // namespace vantrel::orders
