/*
 * Builds a modal dialog of bound forms over its own lease of the module's Hawb cursor: a header,
 * pickup and delivery blocks, and a sign-off form with the confirmed counts, proof of delivery and
 * status lookups. Five lookup cursors are leased for the dialog's lifetime. For users without
 * mayChangeOrders every form is locked, the agent buttons are disabled and assignAgent refuses.
 * Choosing a status from its combo runs statusChosen, which may open the notification window; the
 * agent buttons copy a searched agent into the pickup or delivery slot, the navigator moves
 * through Hawb, and Close posts and accepts.
 */
#include "dispatch/windows/dispatch_details_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "db/data_module.h"
#include "db/party_lookup.h"
#include "dispatch/board_rules.h"
#include "dispatch/notification.h"
#include "dispatch/windows/notification_window.h"
#include "engine/cursor.h"
#include "parties/windows/agent_notes_window.h"
#include "parties/windows/agent_search_window.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::dispatch {
namespace {

using ui::FieldKind;
using ui::FormField;

// Builds the sixteen fields of one address block from a prefix: "PIK_" gives PIK_DATE through
// PIK_SHOW, fourteen fields, then the two agent fields named by the caller; the agent number is
// entered upper case.
std::vector<FormField> block(const char* p, const char* agentNum, const char* agentName) {
  const std::string s(p);
  return {{s + "DATE", "Date", FieldKind::kDate},
          {s + "ONBY", "At/By"},
          {s + "TIME", "Time"},
          {s + "BOOTH", "Close"},
          {s + "NAME", "Company"},
          {s + "OTHER", "Other"},
          {s + "STREET", "Street"},
          {s + "CITY", "City"},
          {s + "STATE", "State"},
          {s + "ZIP", "ZIP"},
          {s + "CTRY", "Country"},
          {s + "TELE", "Phone"},
          {s + "CONTAC", "Contact"},
          {s + "SHOW", "Reference"},
          {agentNum, "Agent #", FieldKind::kUpperText},
          {agentName, "Agent Name"}};
}

}  // namespace

DispatchDetailsWindow::DispatchDetailsWindow(db::DataModule& data, char emailOption, QWidget* parent)
    : QDialog(parent), m_data(data), m_emailOption(emailOption), m_readOnly(!mayChangeOrders(data.user())) {
  setObjectName("TfrmDispatch");
  setWindowTitle(tr("Dispatch Tracking Details"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  // The leases stay in m_lookups for as long as the dialog lives.
  for (const char* name : {"tblLupU", "tblLupSr", "tblLupM", "Customer", "Agents"})
    m_lookups.emplace_back(data, name);
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "Hawb"), prompt);
  // Remembered so that statusChosen can hand the status before the change to the notification
  // settings.
  m_statusOnEntry = m_source->cursor().asString("STATUS");

  // Builds a list pairing VALUE with MEANING from the named module cursor.
  auto lookup = [&](const char* name) {
    return ui::LookupList::fromCursor(data.cursor(name), "VALUE", "MEANING");
  };
  // Every form is registered in m_forms, which fieldWidget and control search in the order the
  // forms were added, and each is locked for read-only users.
  auto addForm = [&](std::vector<FormField> fields, QWidget* parentWidget) {
    auto* form = new ui::BoundForm(*m_source, fields, parentWidget);
    form->setLocked(m_readOnly);
    m_forms.push_back(form);
    return form;
  };

  auto* header = addForm({{"ORDER_NUM", "Order #", FieldKind::kText, {}, true},
                          {"CUST_NUM", "Customer", FieldKind::kText, {}, true},
                          {"CALL_BY", "Called In By"}},
                         this);
  header->setLocked(true, {"CALL_BY"});
  // For read-only users the whole header is locked again after the CALL_BY call above.
  if (m_readOnly) header->setLocked(true);

  auto* pickup = new QGroupBox(tr("Pick Up From"), this);
  (new QVBoxLayout(pickup))->addWidget(addForm(block("PIK_", "PUA_NUM", "PUA_NAME"), pickup));
  auto* delivery = new QGroupBox(tr("Deliver To"), this);
  (new QVBoxLayout(delivery))->addWidget(addForm(block("DEL_", "DA_NUM", "DA_NAME"), delivery));

  auto* signOff =
      addForm({{"CNF_PIECES", "Pieces"},
               {"CNF_WEIGHT", "Weight"},
               {"CNF_UNIT", "Unit", FieldKind::kLookup, ui::LookupList({{"KG", "Kg."}, {"LB", "Lb."}})},
               {"SIGN_BY", "Sign By"},
               {"SIGN_DATE", "Sign Date", FieldKind::kDate},
               {"SIGN_TIME", "Sign Time"},
               {"STATUS", "Status", FieldKind::kLookup, lookup("tblLupU")},
               {"CONTENTS", "Contents"},
               {"SERV_REQU", "Service", FieldKind::kLookup, lookup("tblLupSr")},
               {"MOP", "Payment", FieldKind::kLookup, lookup("tblLupM")},
               {"PO_NUM", "PO#"},
               {"SPECIAL_IN", "Special Instructions"},
               {"NOTETEXT", "Notes", FieldKind::kMemo}},
              this);
  signOff->widget("SIGN_DATE")->setToolTip(tr("Press F8 to Date\rEnter Delivery Date to drop from dispatch"));
  // A kLookup field's widget is taken to be a combo; activated fires only on a choice by the user,
  // not when navigation changes the value.
  auto* status = static_cast<QComboBox*>(signOff->widget("STATUS"));
  connect(status, qOverload<int>(&QComboBox::activated), this,
          ui::guarded(prompt, [this] { statusChosen(); }));

  auto* pickupAgent = new QPushButton(tr("Pickup Agent..."), this);
  auto* deliveryAgent = new QPushButton(tr("Delivery Agent..."), this);
  auto* agentNotes = new QPushButton(tr("Details"), this);
  agentNotes->setToolTip(tr("Delivery agent notes"));
  auto* printButton = new QPushButton(tr("&Print WayBill"), this);
  // The house waybill is printed from the Forms menu, which does not print it yet.
  printButton->setEnabled(false);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  closeButton->setDefault(true);
  // assignAgent refuses read-only users too, which also covers calls made without the buttons.
  pickupAgent->setEnabled(!m_readOnly);
  deliveryAgent->setEnabled(!m_readOnly);
  for (QPushButton* b : {pickupAgent, deliveryAgent, agentNotes, printButton}) b->setAutoDefault(false);
  connect(pickupAgent, &QPushButton::clicked, this,
          ui::guarded(prompt, [this] { assignAgent(orders::AgentSlot::kPickup); }));
  connect(deliveryAgent, &QPushButton::clicked, this,
          ui::guarded(prompt, [this] { assignAgent(orders::AgentSlot::kDelivery); }));
  connect(agentNotes, &QPushButton::clicked, this,
          ui::guarded(prompt, [this] { parties::runAgentNotes(m_data, 'D', this); }));
  connect(closeButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { closeDetails(); }));

  // Moves the source through Hawb; the bound forms show each order it lands on.
  auto* navigator = new ui::RecordNavigator(*m_source,
                                            {ui::NavigatorButton::kFirst, ui::NavigatorButton::kPrior,
                                             ui::NavigatorButton::kNext, ui::NavigatorButton::kLast},
                                            this);

  auto* blocks = new QHBoxLayout;
  blocks->addWidget(pickup);
  blocks->addWidget(delivery);
  blocks->addWidget(signOff);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(navigator);
  buttons->addWidget(pickupAgent);
  buttons->addWidget(deliveryAgent);
  buttons->addWidget(agentNotes);
  buttons->addStretch();
  buttons->addWidget(printButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addLayout(blocks, 1);
  layout->addLayout(buttons);
}

DispatchDetailsWindow::~DispatchDetailsWindow() = default;

QWidget* DispatchDetailsWindow::fieldWidget(const std::string& field) const {
  for (ui::BoundForm* form : m_forms)
    if (QWidget* w = form->widget(field)) return w;
  return nullptr;
}

ui::BoundControl* DispatchDetailsWindow::control(const std::string& field) const {
  for (ui::BoundForm* form : m_forms)
    if (ui::BoundControl* c = form->control(field)) return c;
  return nullptr;
}

void DispatchDetailsWindow::assignAgent(orders::AgentSlot slot) {
  if (m_readOnly) {
    m_data.prompt().warning(kReadOnlyRefusal);
    return;
  }
  engine::Cursor& agents = m_data.cursor("Agents");
  const parties::SearchOutcome found = parties::runAgentSearch(m_data, agents, this);
  // A cancelled search, or a key that is not found in Agents, leaves the order unchanged.
  if (found.result == parties::SearchResult::kCancel || !db::findAgent(agents, found.key)) return;
  if (!m_source->edit()) return;  // the source told the user the order is in use
  orders::copyAgentIntoOrder(agents, m_source->cursor(), slot);
}

void DispatchDetailsWindow::statusChosen() {
  // Pushes the combo's choice into the record first, so STATUS read back below is the new one.
  m_source->updateRecord();
  // The new status becomes the baseline for the next choice: entry status A, then a pick of B,
  // gives previous A; a later pick of C is compared with B.
  const std::string previous = std::exchange(m_statusOnEntry, m_source->cursor().asString("STATUS"));
  if (!notificationDue(m_source->cursor(), m_emailOption)) return;
  // The order is posted only when a notification is due, before the notification window opens on
  // it.
  m_source->post();
  NotificationWindow window(m_data, notificationSettings(m_data, previous), this);
  {
    // The customer lease is scoped to this block, so it is released before the window runs; an
    // unknown customer leaves the recipient empty.
    ui::CursorLease customers(m_data, "Customer");
    const bool found = db::findCustomer(customers.cursor(), m_source->cursor().asString("CUST_NUM"));
    window.toBox()->setText(found ? QString::fromStdString(customers->asString("EMAIL")) : QString());
  }
  window.exec();
}

void DispatchDetailsWindow::closeDetails() {
  // Posting before accept writes the edit before the board's refresh, which runs right after exec
  // returns.
  m_source->post();
  accept();
}

}  // namespace vantrel::dispatch
