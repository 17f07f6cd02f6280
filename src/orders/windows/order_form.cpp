// The order form: opening, becoming active, the lock rule, the rules run on
// leaving fields, the keys and closing. Buttons are in order_form_buttons.cpp,
// the declared groups in order_form_groups.cpp.
#include "orders/windows/order_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "db/cursor_catalog.h"
#include "db/party_lookup.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/text.h"
#include "orders/new_order.h"
#include "ui/bound_choices.h"
#include "ui/bound_control.h"
#include "ui/bound_edits.h"
#include "ui/bound_form.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::orders {

namespace {

using B = OrderFormButton;

// The order number that becameActive looks up in the HAWB table each time the form becomes active.
// A record under it makes the form show kIncompleteOrder as a warning.
constexpr const char* kDeleteMe = "_DELETE_ME";
constexpr const char* kIncompleteOrder =
    "Incomplete order found. Delete order _DELETE_ME in Waybill Audit Utility";

// Works on the widget's own palette, so other widgets keep their colours. colourDetailButtons uses
// it to show which detail buttons have content.
void setTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  // A disabled button keeps the greyed text that says so.
  p.setColor(QPalette::Active, QPalette::ButtonText, colour);
  p.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
  // palette() returned a copy, so the colours take effect only once the changed palette is set
  // back on the widget.
  w->setPalette(p);
}

}  // namespace

// The order of steps matters here. The data source and leases come first, then the groups. After
// that come applyOptions and watchControls, which look up the group widgets by field name, and
// finally the first guarded pass over the record current at opening.
OrderForm::OrderForm(OrderContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName("TfrmInpuCard");
  setWindowTitle(tr("Waybill Input Form"));
  // Once closeEvent accepts, Qt deletes the form, and the destructor runs.
  setAttribute(Qt::WA_DeleteOnClose);
  db::DataModule& data = context.data;
  const OrderOptions& options = context.options;

  // With autoEdit the source starts editing on its own. Otherwise F2 or the navigator's Edit
  // button must start it, through beginEdit.
  m_source = std::make_unique<ui::DataSource>(
      ui::CursorLease(data, "Hawb"), data.prompt(),
      options.autoEdit ? ui::DataSource::EditMode::kAutoEdit : ui::DataSource::EditMode::kExplicitEdit);
  // Each lease stays in m_leases for the form's life, and the returned pointer is the lease's
  // cursor.
  auto hold = [&](const char* name, std::string_view index = {}) {
    m_leases.emplace_back(data, name, index);
    return &m_leases.back().cursor();
  };
  // The reserve of 20 is more than the 15 leases taken below, so emplace_back never moves the
  // elements while pointers from earlier calls are held.
  m_leases.reserve(20);
  m_customers = hold("Customer");
  m_agents = hold("Agents");
  m_company = hold("Company");
  m_masters = hold("MasterWb");
  m_masterLines = hold("MstDtlWb");
  m_zips = hold("tblZipCodes", "ZIP");
  m_notes = hold("tblNotes", "ORDER_NUM");
  m_shipTo = hold("tblShipTo", "CUST_NUM");
  // The pointers to these lookup tables are dropped; the leases alone keep the tables open while
  // the form lives.
  for (const char* lookup : {"tblLupSr", "tblLupM", "tblLupU", "tblLupD"}) hold(lookup);
  hold("tblLupFr", "VALUE");
  hold("tblRates", "DESC");
  m_custody = hold("tblCoC");
  m_source->setMoneyFields(db::moneyFields(m_source->cursor()));

  auto* page = new QWidget;
  page->setObjectName("pnlOrder");
  buildGroups(page);
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName("scrOrder");
  m_scroll->setWidgetResizable(true);
  m_scroll->setWidget(page);

  auto* header = new QHBoxLayout;
  header->addWidget(new QLabel(tr("Waybill #"), this));
  // The waybill number is shown for reference only and is never typed into here.
  auto* number = new ui::BoundLineEdit(*m_source, "ORDER_NUM", this);
  number->setObjectName("ORDER_NUM");
  number->setLocked(true);
  header->addWidget(number);
  std::vector<ui::NavigatorButton> navButtons{ui::NavigatorButton::kPost, ui::NavigatorButton::kCancel,
                                              ui::NavigatorButton::kRefresh};
  // The Edit button exists only when the source needs an explicit edit.
  if (!options.autoEdit) navButtons.insert(navButtons.begin(), ui::NavigatorButton::kEdit);
  m_navigator = new ui::RecordNavigator(*m_source, navButtons, this);
  ui::Prompt& prompt = data.prompt();
  // Edit goes through navigatorEdit, which shows kCannotEdit when the record cannot be edited.
  // Every other navigator button, once pressed, runs afterNavigator.
  m_navigator->setAction(ui::NavigatorButton::kEdit, [this] { navigatorEdit(); });
  connect(m_navigator, &ui::RecordNavigator::pressed, this,
          ui::guarded(prompt, [this](ui::NavigatorButton b) {
            if (b != ui::NavigatorButton::kEdit) afterNavigator();
          }));
  header->addWidget(m_navigator);
  header->addStretch();
  header->addWidget(addButton(B::kSelect, tr("&Select"), tr("Select A Waybill #"), this));
  header->addWidget(addButton(B::kClose, tr("&Close"), {}, this));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(m_scroll, 1);

  m_flagBlink = new QTimer(this);
  m_flagBlink->setInterval(500);
  // Every 500 ms the style is read back to pick the next one. For example, "color: darkred" has no
  // "bold", so bright is true and the flag turns bold red; on the next tick it turns dark red
  // again.
  connect(m_flagBlink, &QTimer::timeout, this, [this] {
    bool bright = !m_customerFlag->styleSheet().contains("bold");
    m_customerFlag->setStyleSheet(bright ? "color: red; font-weight: bold" : "color: darkred");
  });

  // The "(Locked)" label sits far down the form: the first try to change a
  // locked order says why nothing happens, once for each order.
  connect(m_source.get(), &ui::DataSource::lockedChangeRefused, this, [this] {
    // Only the last order told is remembered. Going from order A to order B and back to A tells
    // the user about A's lock again.
    if (!m_locked || !order().hasRecord()) return;
    const std::string current = order().asString("ORDER_NUM");
    if (current == m_lockToldFor) return;
    m_lockToldFor = current;
    m_context.data.prompt().info(m_lock.reason);
  });
  connect(m_source.get(), &ui::DataSource::changed, this, [this](engine::CursorEvent event) {
    // Only record moves and resets refresh the transfer names and buttons; editing a field does
    // neither.
    if (event == engine::CursorEvent::kMoved || event == engine::CursorEvent::kReset) {
      updateTransferNames();
      updateButtons();
    }
  });

  // All three read or wire the controls that buildGroups made.
  installWindowOpeners();
  applyOptions();
  watchControls();
  // Coming into the order's fields from elsewhere looks at the lock again:
  // another desktop may have invoiced the order meanwhile.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // The check runs only when focus comes into the page from outside it. Tabbing from the waybill
    // number into CUST_NUM checks the lock; going from CUST_NUM to ORDER_DATE does not.
    if (m_closing || !now || !m_scroll->isAncestorOf(now) || (old && m_scroll->isAncestorOf(old))) return;
    runGuarded(m_context.data.prompt(), [this] { checkInvoiced(); });
  });
  runGuarded(prompt, [this] {
    recalc();
    updateCustomerFlag();
    checkInvoiced();
  });
  m_context.session.formOpen = true;
  m_scroll->verticalScrollBar()->setValue(0);
}

OrderForm::~OrderForm() {
  // The controls outlive this part of the form: their last focus events
  // must not reach the rules.
  m_closing = true;
  for (const auto& [widget, field] : m_fieldOf) widget->removeEventFilter(this);
  m_fieldOf.clear();
  // This is cleared here as well as in closeEvent, so the flag also drops when the form is deleted
  // without an accepted close.
  m_context.session.formOpen = false;
}

engine::Cursor& OrderForm::order() const { return m_source->cursor(); }

// The page's own hint gets both frame widths and the vertical scrollbar's width added. The scroll
// area's hint in the layout height is swapped for the page's. For example, page 800x1500, frame 1,
// scrollbar 16, margins 9+9, layout 700x600 with scroll area 200 high gives 836x1902.
QSize OrderForm::sizeHint() const {
  const int frame = 2 * m_scroll->frameWidth();
  const QSize page = m_scroll->widget()->sizeHint() +
                     QSize(frame + m_scroll->verticalScrollBar()->sizeHint().width(), frame);
  const QMargins margins = layout()->contentsMargins();
  const QSize whole = layout()->sizeHint();
  return {std::max(whole.width(), page.width() + margins.left() + margins.right()),
          whole.height() - m_scroll->sizeHint().height() + page.height()};
}

// Button availability depends on whether an opener is set, so the buttons are re-evaluated at
// once.
void OrderForm::setOpener(OrderFormButton b, std::function<void()> opener) {
  if (opener) {
    m_openers[b] = std::move(opener);
  } else {
    m_openers.erase(b);
  }
  updateButtons();
}

void OrderForm::setStatusChangeHandler(StatusChangeHandler handler) { m_statusHandler = std::move(handler); }

void OrderForm::setMapsBase(std::string base) { m_mapsBase = std::move(base); }

void OrderForm::setDesktopOpener(std::function<bool(const QUrl&)> opener) {
  m_desktopOpener = std::move(opener);
}

bool OrderForm::openOnDesktop(const QUrl& url) {
  // Without an injected opener, Qt's desktop services open the address.
  return m_desktopOpener ? m_desktopOpener(url) : QDesktopServices::openUrl(url);
}

void OrderForm::applyOptions() {
  const OrderOptions& options = m_context.options;
  if (options.upperCaseCities) {
    for (const char* city : {"PIK_CITY", "DEL_CITY", "BILL_CITY"}) {
      // The city fields are treated as bound line edits so their input turns to upper case.
      static_cast<ui::BoundLineEdit*>(fieldWidget(city))->setUpperCase(true);
    }
  }
  // A hidden field takes its label with it, when it has one.
  auto hideField = [this](const char* field) {
    fieldWidget(field)->setVisible(false);
    if (QLabel* label = fieldLabel(field)) label->setVisible(false);
  };
  if (!options.loginScreen) hideField("SAT");
  if (options.hideProfit) {
    hideField("PROFIT");
    button(B::kRecalculate)->setVisible(false);
  }
  button(B::kPallets)->setVisible(options.pallets);
  // In pallet mode the airline field is relabelled as the pallet count, and the flight fields are
  // hidden.
  if (options.pallets) {
    fieldLabel("AIRLINE")->setText(tr("# Pallets"));
    for (const char* field : {"FLIGHTNO", "AIR_SERV", "FREIGHTNO"}) hideField(field);
  }
}

void OrderForm::watchControls() {
  for (ui::BoundForm* form : m_forms) {
    for (ui::BoundControl* c : form->controls()) {
      QWidget* w = c->widget();
      // Field names are stored upper-cased, and eventFilter acts only on widgets found in this
      // map.
      m_fieldOf[w] = engine::asciiUpper(c->fieldName());
      w->installEventFilter(this);
    }
  }
  auto* status = static_cast<QComboBox*>(fieldWidget("STATUS"));
  // activated fires only on a user's choice, not when the record loads a new status, so
  // statusChosen runs only for real changes.
  connect(status, qOverload<int>(&QComboBox::activated), this,
          ui::guarded(m_context.data.prompt(), [this] { statusChosen(); }));
  // These check boxes refresh the buttons as soon as they are clicked, rather than waiting for a
  // record move.
  for (const char* check : {"INTERNATL", "RMA", "EDI_POS"}) {
    connect(static_cast<QCheckBox*>(fieldWidget(check)), &QCheckBox::clicked, this,
            [this] { updateButtons(); });
  }
}

// --- the lock rule ---------------------------------------------------------

void OrderForm::checkInvoiced() {
  // With no record the previous lock state stays as it was.
  if (!order().hasRecord()) return;
  applyLock(
      decideOrderLock(orderLockFacts(order(), m_context.options.lockInvoiced, m_context.data.user().level)));
}

void OrderForm::applyLock(const OrderLock& lock) {
  m_lock = lock;
  m_locked = lock.locked;
  m_lockedLabel->setVisible(m_locked);
  for (ui::BoundForm* form : m_forms) {
    for (ui::BoundControl* c : form->controls()) {
      // SAT is never locked or unlocked by the lock rule.
      if (c->fieldName() == "SAT") continue;
      switch (lock.field(c->fieldName())) {
        // kKeep leaves the control's current locked state unchanged.
        case FieldLock::kKeep:
          break;
        case FieldLock::kReadOnly:
          c->setLocked(true);
          break;
        case FieldLock::kEditable:
          c->setLocked(false);
          break;
      }
    }
  }
  // Audit sections can disable fields that the lock left editable, because they use setEnabled,
  // not setLocked.
  applyAuditSections();
  updateButtons();
  tellWindowsTheLock();
}

bool OrderForm::buttonAvailable(OrderFormButton b) const {
  // Select needs an opener and is refused when the form was opened from dispatch.
  if (b == B::kSelect) return m_openers.count(b) && !m_context.session.openedFromDispatch;
  // With the ship-to database the address buttons open the ship-to lookup.
  if ((b == B::kPickupCustomer || b == B::kDeliveryCustomer) && m_context.options.shipToDatabase) {
    return m_openers.count(b) > 0;
  }
  // Any other button is usable when the form handles it itself or an opener was plugged in.
  return formOwnsButton(b) || m_openers.count(b) > 0;
}

void OrderForm::updateButtons() {
  // Editing counts as possible in auto-edit mode or once an explicit edit has begun.
  const OrderButtonFacts facts = orderButtonFacts(order(), m_context.options.autoEdit || m_explicitEdit);
  for (const auto& [id, b] : m_buttons)
    b->setEnabled(orderButtonUsable(id, buttonAvailable(id), m_lock, facts));
}

void OrderForm::applyAuditSections() {
  if (!order().hasRecord()) return;
  for (const AuditSectionControls& section : auditSections()) {
    // A complete audit disables every field of its section; fields with no widget are skipped.
    const bool complete = auditComplete(order().asString(section.auditField));
    for (const std::string& field : section.fields) {
      if (QWidget* w = fieldWidget(field)) w->setEnabled(!complete);
    }
  }
}

// --- becoming active -------------------------------------------------------

void OrderForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Activation changes during close are ignored.
  if (event->type() != QEvent::ActivationChange || m_closing) return;
  if (!isActiveWindow()) {
    // Remember where the activation went, to know on return whether it was
    // one of the form's own boxes or dialogs.
    m_wentTo = QApplication::activeWindow();
    return;
  }
  // Returning from the form's own message box skips the activation steps. Without this, closing a
  // warning shown in becameActive would run it again.
  if (!backFromOwnWindow()) becameActive();
  m_wentTo = nullptr;
}

// This is true only when the window that took activation was not the form's window and its parent
// belongs to the form's window, as with a dialog parented to the form. A window with no parent
// gives false.
bool OrderForm::backFromOwnWindow() const {
  QWidget* mine = window();
  return m_wentTo && m_wentTo != mine && m_wentTo->parentWidget() &&
         m_wentTo->parentWidget()->window() == mine;
}

void OrderForm::becameActive() {
  // A warning shown here activates the form again when it closes.
  if (m_activating) return;
  m_activating = true;
  runGuarded(m_context.data.prompt(), [this] {
    m_context.recalc.clearInvoicedRecalc();
    if (m_context.session.focusOrderDate) {
      m_context.session.focusOrderDate = false;
      m_scroll->verticalScrollBar()->setValue(0);
      focusLater("ORDER_DATE");
    }
    // A separate HAWB cursor, keyed on ORDER_NUM, searches for the incomplete-order marker.
    auto orders = m_context.data.database().open("HAWB");
    orders->setIndex("ORDER_NUM");
    if (orders->findKey({engine::Value(kDeleteMe)})) m_context.data.prompt().warning(kIncompleteOrder);
    // A profit of exactly zero is taken as not yet calculated.
    if (order().hasRecord() && order().asFloat("PROFIT") == 0) recalc();
    colourDetailButtons();
    updateCustomerFlag();
    applyAuditSections();
    applyCarrierCaptions();
    updateTransferNames();
    updateButtons();
  });
  m_activating = false;
}

void OrderForm::orderChosen() {
  runGuarded(m_context.data.prompt(), [this] {
    engine::Cursor& o = order();
    if (!o.hasRecord()) return;
    m_exportedLabel->setVisible(o.asBool("EXPORTED"));
    // The paid label shows when the amount paid reaches the invoice amount. For example, 100 paid
    // of 100 shows it, and so does 0 paid of 0.
    m_paidLabel->setVisible(o.asFloat("INV_AMT_PD") >= o.asFloat("INV_AMT"));
    checkInvoiced();
    updateCustomerFlag();
    applyCarrierCaptions();
    focusLater("CUST_NUM");
  });
}

void OrderForm::orderAdded() {
  runGuarded(m_context.data.prompt(), [this] {
    // The previous order's lock is cleared first, so it does not carry over when checkInvoiced
    // finds no record and returns early.
    m_locked = false;
    m_lock = OrderLock{};
    checkInvoiced();
  });
}

void OrderForm::colourDetailButtons() {
  auto noteFilled = [this](const char* code) {
    // A note counts as filled when a row with the code exists and its COMMENT is not empty.
    return m_notes->locate({"CODE"}, {engine::Value(code)}) && !m_notes->isEmpty("COMMENT");
  };
  const QColor normal = palette().color(QPalette::WindowText);
  auto colour = [&](OrderFormButton b, bool filled) {
    setTextColour(button(b), filled ? QColor(Qt::darkGreen) : normal);
  };
  colour(B::kOrderNotes, noteFilled("C"));
  colour(B::kCarrierNotes, noteFilled("A"));
  colour(B::kPickupAgentNotes, noteFilled("P"));
  colour(B::kDeliveryAgentNotes, noteFilled("D"));
  // The More Carriers button turns green when a second carrier is set.
  colour(B::kMoreCarriers, order().hasRecord() && !order().isEmpty("AIR2_TRUCK"));
}

void OrderForm::updateCustomerFlag() {
  bool flagged = order().hasRecord() && customerFlagged(order(), *m_customers);
  m_customerFlag->setVisible(flagged);
  if (flagged) {
    // The blink timer runs only while the flag is visible.
    m_flagBlink->start();
  } else {
    m_flagBlink->stop();
  }
}

void OrderForm::applyCarrierCaptions() {
  if (!order().hasRecord()) return;
  CarrierCaptions captions = carrierCaptions(order().asString("CARR_TYPE"));
  fieldLabel("FLIGHTNO")->setText(tr(captions.flight));
  fieldLabel("DRIVER")->setText(tr(captions.otherInfo));
  fieldLabel("AIR_AWBNUM")->setText(tr(captions.master));
}

void OrderForm::updateTransferNames() {
  auto nameOf = [this](const char* field) -> QString {
    // The name is empty when there is no record or the agent code is not found.
    if (!order().hasRecord() || !db::findAgent(*m_agents, order().asString(field))) return {};
    return QString::fromStdString(m_agents->asString("NAME"));
  };
  m_transferFromName->setText(nameOf("TRANS_FROM"));
  m_transferToName->setText(nameOf("TRANS_TO"));
}

void OrderForm::updateMiscHints() {
  // With no record the hints are computed from an empty description.
  MiscLineHints hints = miscLineHints(order().hasRecord() ? order().asString("DESC_MISC") : std::string());
  fieldWidget("DESC_MISC")->setToolTip(tr(hints.description));
  fieldWidget("SCALE_MISC")->setToolTip(tr(hints.scale));
}

void OrderForm::focusLater(std::string_view field) { focusLater(fieldWidget(field)); }

void OrderForm::focusLater(QWidget* widget) {
  if (!widget) return;
  // Never move the focus from inside the focus change being handled.
  QTimer::singleShot(0, widget, [widget] {
    if (widget->isEnabled()) widget->setFocus(Qt::OtherFocusReason);
  });
}

// --- leaving and entering fields --------------------------------------------

bool OrderForm::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  auto it = w ? m_fieldOf.find(w) : m_fieldOf.end();
  if (it == m_fieldOf.end()) return QWidget::eventFilter(watched, event);
  // The name is copied so it stays valid even if m_fieldOf changes while the rules run.
  const std::string field = it->second;
  switch (event->type()) {
    case QEvent::FocusIn:
      runGuarded(m_context.data.prompt(), [&] { fieldEntered(field); });
      break;
    case QEvent::FocusOut: {
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching windows and opening a list are not leaving the field.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_closing) break;
      runGuarded(m_context.data.prompt(), [&] {
        // Typed text is written to the record first, so the exit rules read the new value. The
        // widget that now has focus decides whether the rating group was left.
        m_source->updateRecord();
        fieldLeft(field, QApplication::focusWidget());
      });
      break;
    }
    case QEvent::KeyPress: {
      bool handled = false;
      runGuarded(m_context.data.prompt(), [&] { handled = keyPressed(w, static_cast<QKeyEvent*>(event)); });
      // Returning true swallows the key so the control never sees it.
      if (handled) return true;
      break;
    }
    case QEvent::Enter:
      // Enter is the mouse entering the field, so the hints are fresh when the tooltip shows.
      if (field == "DESC_MISC" || field == "SCALE_MISC") updateMiscHints();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void OrderForm::fieldEntered(const std::string& field) {
  if (!order().hasRecord()) return;
  // These entry values are what statusChosen and the master-number rule compare against.
  if (field == "STATUS") m_statusOnEntry = order().asString("STATUS");
  if (field == "AIR_AWBNUM") m_masterOnEntry = order().asString("AIR_AWBNUM");
}

void OrderForm::fieldLeft(const std::string& field, QWidget* next) {
  engine::Cursor& o = order();
  if (!o.hasRecord()) return;
  ui::Prompt& prompt = m_context.data.prompt();
  std::optional<std::string> focus;
  // fieldExit picks the one rule for this field. Zip fill may return a field to move the focus to
  // afterwards.
  const FieldExit exit = fieldExit(field);
  switch (exit.rule) {
    case FieldExitRule::kNone:
      break;
    case FieldExitRule::kZipFill:
      focus = fillFromZip(o, *m_zips, exit.block);
      break;
    case FieldExitRule::kShipToCapture:
      captureShipTo(o, *m_shipTo, prompt, exit.block, m_context.options);
      break;
    case FieldExitRule::kAgentFill:
      fillAgentFromCode(o, *m_agents, exit.role);
      break;
    case FieldExitRule::kTransferNames:
      updateTransferNames();
      break;
    case FieldExitRule::kSignOff: {
      std::string current = o.asString("ORDER_NUM");
      // The sign-off state restarts whenever the order number differs from the one it was built
      // for.
      if (current != m_signOffOrder) m_signOff.reset();
      m_signOffOrder = current;
      if (m_signOff.apply(o, statusCodeForMeaning(m_context.data.database(), kDeliveredMeaning)) ==
          SignOff::Change::kEditRefused) {
        prompt.warning(kCannotEdit);
      }
      break;
    }
    case FieldExitRule::kMasterNumber:
      if (masterNumberLeft(o, *m_masters, *m_masterLines, m_masterOnEntry) ==
          MasterNumberChange::kEditRefused) {
        prompt.warning(kCannotEdit);
      }
      // The current value becomes the new baseline, so leaving the field again without a change
      // compares with what was just kept.
      m_masterOnEntry = o.asString("AIR_AWBNUM");
      break;
    case FieldExitRule::kAuditSection:
      applyAuditSections();
      updateButtons();
      break;
    case FieldExitRule::kCarrierCaptions:
      applyCarrierCaptions();
      break;
  }
  // Prices are recalculated when the rule asks, or when focus leaves the rating group for a widget
  // outside it or for none. Moving between two rating fields does not count as leaving.
  bool leftRating = m_ratingGroup && m_ratingGroup->isAncestorOf(fieldWidget(field)) &&
                    !(next && m_ratingGroup->isAncestorOf(next));
  if (exit.prices || leftRating) recalc();
  if (focus) focusLater(*focus);
}

void OrderForm::statusChosen() {
  if (!order().hasRecord()) return;
  StatusChangeAction action =
      statusChanged(order(), *m_customers, *m_custody, m_context.options, m_statusOnEntry);
  // The new status becomes the baseline, so a second choice without leaving the field compares
  // against this one.
  const std::string previous = std::exchange(m_statusOnEntry, order().asString("STATUS"));
  // The handler runs only for an action other than kNothing, and learns the status held before the
  // choice.
  if (action != StatusChangeAction::kNothing && m_statusHandler) m_statusHandler(action, previous);
}

// --- keys --------------------------------------------------------------------

bool OrderForm::keyPressed(QWidget* control, QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      pageKey(key->key() == Qt::Key_PageUp);
      return true;
    case Qt::Key_F5:
      // F5 posts the record, then recalculates the totals.
      m_source->post();
      recalc();
      return true;
    case Qt::Key_F2:
      pressF2();
      return true;
    case Qt::Key_F8:
      // The date boxes set today themselves; on a source that needs an
      // explicit edit the form starts it, unless the order is locked.
      if (dynamic_cast<ui::BoundDateEdit*>(control)) {
        // On a locked order F8 is swallowed, so the date box does not set today.
        if (m_locked) return true;
        if (!m_source->isEditing() && !beginEdit()) return true;
      }
      // Returning false passes F8 on to the control.
      return false;
    default:
      return false;
  }
}

void OrderForm::pageKey(bool up) {
  recalc();
  QScrollBar* bar = m_scroll->verticalScrollBar();
  // Page Up jumps to the top of the page and Page Down to the bottom.
  bar->setValue(up ? bar->minimum() : bar->maximum());
  if (!m_locked) {
    if (up) {
      if (fieldWidget("CUST_NUM")->isEnabled()) focusLater("CUST_NUM");
    } else if (fieldWidget("AIR_CHARGE")->isEnabled()) {
      focusLater("CRG_WEIGHT");
    } else {
      focusLater(button(B::kDimensions));
    }
  }
  // After a post the source may have left edit mode; this starts the explicit edit again.
  if (m_explicitEdit && !m_source->isEditing()) beginEdit();
}

void OrderForm::pressF2() {
  // In auto-edit mode F2 has nothing to start.
  if (m_context.options.autoEdit) return;
  if (!beginEdit()) {
    m_context.data.prompt().warning(kCannotEdit);
    return;
  }
  m_explicitEdit = true;
  updateButtons();
}

bool OrderForm::beginEdit() {
  engine::Cursor& o = order();
  if (!o.hasRecord()) return false;
  // This is true when the cursor is already out of browse state, or when tryEdit succeeds.
  return o.state() != engine::CursorState::kBrowse || o.tryEdit();
}

bool OrderForm::recalc() {
  // With no record there is nothing to recalculate, and this counts as success.
  if (!order().hasRecord()) return true;
  // Typed values are written to the record before the profit is recalculated from it.
  m_source->updateRecord();
  return m_context.recalc.recalcProfit();
}

void OrderForm::navigatorEdit() {
  if (!beginEdit()) {
    m_context.data.prompt().warning(kCannotEdit);
    return;
  }
  m_explicitEdit = true;
  updateButtons();
}

// After post, cancel or refresh, the explicit edit ends and the lock is checked again, since the
// record may have changed.
void OrderForm::afterNavigator() {
  recalc();
  checkInvoiced();
  m_explicitEdit = false;
  updateButtons();
}

// --- closing -----------------------------------------------------------------

void OrderForm::closeEvent(QCloseEvent* event) {
  // Pending edits are written, recalculated and posted. runGuarded returns false when a step
  // fails.
  bool saved = runGuarded(m_context.data.prompt(), [this] {
    if (m_source->isEditing()) {
      m_source->updateRecord();
      m_context.recalc.recalcProfit();
      m_source->post();
    }
  });
  if (!saved) {
    // What was typed stays on the form for the user to put right.
    event->ignore();
    return;
  }
  // From here on, focus and activation events no longer run the rules.
  m_closing = true;
  m_flagBlink->stop();
  m_context.session.formOpen = false;
  event->accept();
}

}  // namespace vantrel::orders
