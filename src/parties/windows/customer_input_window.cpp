// The Customer Input window.
#include "parties/windows/customer_input_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "db/zip_fill.h"
#include "parties/customer_record.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/customer_search_window.h"
#include "parties/windows/text_message_window.h"
#include "ui/bound_control.h"
#include "ui/bound_edits.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::parties {
namespace {

// These are the fields of the left form on the General page. fieldWidget finds NAME, ZIP, PHONE
// and the others through this form.
const std::vector<ui::FormField> kIdentity = {
    {"CUST_NUM", "Customer #", ui::FieldKind::kUpperText, {}, true},
    {"NAME", "Name"},
    {"ATTENTION", "Contact"},
    {"ADDRESS", "Address"},
    {"ADDRESS2", "Address 2"},
    {"CITY_ST", "City"},
    {"STATE", "State", ui::FieldKind::kUpperText},
    {"ZIP", "Zip"},
    {"COUNTRY", "Country", ui::FieldKind::kUpperText},
    {"PHONE", "Phone"},
    {"FAX", "Fax"},
    {"EMAIL", "E-mail"},
    {"WEBSITE", "Web Site"},
    {"SMS_NUM", "Text Message #"},
    {"CUST_PWD", "Web Password", ui::FieldKind::kPassword},
};

// These are the fields of the right form on the General page. BILL_NAME and BILL_ZIP get their own
// handlers in generalPage.
const std::vector<ui::FormField> kBilling = {
    {"BILL_NAME", "Bill To Name"},
    {"BILL_OTHER", "Bill To Contact"},
    {"BILL_STR", "Bill To Address"},
    {"BILL_CITY", "Bill To City"},
    {"BILL_STATE", "Bill To State", ui::FieldKind::kUpperText},
    {"BILL_ZIP", "Bill To Zip"},
    {"BILL_CTRY", "Bill To Country", ui::FieldKind::kUpperText},
    {"COMMENT", "Sales Rep"},
    {"CODE", "Rep Code", ui::FieldKind::kUpperText},
    {"SAT", "Office", ui::FieldKind::kUpperText},
    {"TERMS", "Terms"},
    {"EIN", "EIN"},
    {"COMMODITY", "Commodity"},
    {"DFLT_AGENT", "Default Agent", ui::FieldKind::kUpperText},
    {"INACTIVE", "Inactive"},
    {"VALIDATION", "Known Shipper"},
};

// Each line is a code and its meaning separated by a tab. showCodesHelp shows this text, and
// codesHelpText returns it.
constexpr const char* kCodesHelp =
    "EX3P\tCreate another web record for 3rd party billing customer\n"
    "DEADBEAT\tFlag customer as deadbeat\n"
    "INC2...INC5\tPost to another GL account\n"
    "WEBCOPY:[CUST_NUM]\tCreate another web record for [CUST_NUM]\n"
    "RFP:[PASSWORD]\tTo Create a second Request for Pickup Password\n"
    "EXPORT\tUse in export utility\n"
    "\n"
    "Option EX3P cannot be combined with option WEBCOPY\n"
    "Seperate each option with \";\" symbol, if more than one option applied";

}  // namespace

CustomerInputWindow::CustomerInputWindow(db::DataModule& data, const std::string& key, char option18,
                                         QWidget* parent)
    : QWidget(parent), m_data(data), m_option18(option18) {
  setObjectName("TCustForm");
  setWindowTitle(tr("Customer Input"));
  // ZIP codes are held for the window's whole life, for use by fillZip.
  m_zipCodes = std::make_unique<ui::CursorLease>(data, "tblZipCodes", "ZIP");
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "Customer", "CUST_NUM"), data.prompt());
  // A blank or all-space key leaves the customer cursor where the lease put it.
  if (!key.empty() && key.find_first_not_of(' ') != std::string::npos)
    m_source->cursor().findKey({engine::Value(key)});

  m_pages = new QTabWidget(this);
  // Tab 0 must stay the General page: save, nameAccepted and search switch back to index 0.
  m_pages->addTab(generalPage(), tr("General Information"));
  m_pages->addTab(tariffPage(), tr("Tariffs"));
  m_pages->addTab(linesPage("SPECIAL_", tr("Special Instructions"), false), tr("Special Requests"));
  m_pages->addTab(linesPage("REMARK_", tr("Notes"), true), tr("Remarks"));

  m_navigator = new ui::RecordNavigator(*m_source, ui::RecordNavigator::allButtons(), this);
  ui::Prompt& prompt = data.prompt();
  // The navigator's Post runs save, so the name check and saveCustomer apply there as well.
  m_navigator->setAction(ui::NavigatorButton::kPost, [this] { save(); });
  connect(m_navigator, &ui::RecordNavigator::pressed, this, [this](ui::NavigatorButton b) {
    const bool inserting = b == ui::NavigatorButton::kInsert;
    // A Post refused for its number leaves the number box open.
    if (b == ui::NavigatorButton::kPost && customer().state() == engine::CursorState::kInsert) return;
    m_numberControl->setLocked(!inserting);
    if (inserting) {
      m_typedInNew = false;  // the new record's defaults are not the user's typing
      m_number->setFocus();
    }
  });
  // Any field change made while inserting marks the new record as typed into. closeEvent uses this
  // mark to decide whether to ask.
  connect(m_source.get(), &ui::DataSource::changed, this, [this](engine::CursorEvent event) {
    if (event == engine::CursorEvent::kFieldChanged && customer().state() == engine::CursorState::kInsert)
      m_typedInNew = true;
  });

  auto* searchButton = new QPushButton(tr("&Search"), this);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  connect(searchButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { search(); }));
  // Close goes through closeEvent, which can refuse to close.
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_navigator);
  buttons->addStretch();
  buttons->addWidget(searchButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages, 1);
  layout->addLayout(buttons);
}

CustomerInputWindow::~CustomerInputWindow() = default;

engine::Cursor& CustomerInputWindow::customer() const { return m_source->cursor(); }

// Looks in the bound forms first and then in the tariff grid by case-insensitive name, so
// "t_lbl_z_1" finds the T_LBL_Z_1 edit. It returns nullptr when neither has the field, and callers
// test for that before focusing.
QWidget* CustomerInputWindow::fieldWidget(std::string_view field) const {
  for (ui::BoundForm* form : m_forms)
    if (QWidget* w = form->widget(field)) return w;
  for (const auto& [name, w] : m_tariffFields)
    if (QString::fromStdString(name).compare(QString::fromUtf8(field.data(), int(field.size())),
                                             Qt::CaseInsensitive) == 0)
      return w;
  return nullptr;
}

QWidget* CustomerInputWindow::generalPage() {
  auto* page = new QWidget(this);
  auto* identity = new ui::BoundForm(*m_source, kIdentity, page);
  auto* billing = new ui::BoundForm(*m_source, kBilling, page);
  m_forms.push_back(identity);
  m_forms.push_back(billing);
  // Locked by the form until Insert.
  m_number = qobject_cast<QLineEdit*>(identity->widget("CUST_NUM"));
  // The lock is set on the control rather than the widget; save and the navigator handler toggle
  // it.
  m_numberControl = identity->control("CUST_NUM");
  m_name = identity->widget("NAME");
  // The window watches NAME's focus-out in eventFilter to check the name when the user leaves the
  // box.
  m_name->installEventFilter(this);
  // Leaving BILL_NAME writes the record and saves it straight away.
  connect(qobject_cast<QLineEdit*>(billing->widget("BILL_NAME")), &QLineEdit::editingFinished, this,
          ui::guarded(m_data.prompt(), [this] {
            m_source->updateRecord();
            save();
          }));
  // Queued: the ZIP box writes its text into the record after editingFinished.
  connect(qobject_cast<QLineEdit*>(identity->widget("ZIP")), &QLineEdit::editingFinished, this,
          ui::guarded(m_data.prompt(), [this] { fillZip(false); }), Qt::QueuedConnection);
  connect(qobject_cast<QLineEdit*>(billing->widget("BILL_ZIP")), &QLineEdit::editingFinished, this,
          ui::guarded(m_data.prompt(), [this] { fillZip(true); }), Qt::QueuedConnection);

  auto* textButton = new QPushButton(tr("Send Text Message"), page);
  connect(textButton, &QPushButton::clicked, this,
          ui::guarded(m_data.prompt(), [this] { sendTextMessage(); }));
  auto* agentButton = new QPushButton(tr("Default Agent"), page);
  agentButton->setToolTip(tr("Information will be automatically placed in Waybill agent fields."));
  connect(agentButton, &QPushButton::clicked, this,
          ui::guarded(m_data.prompt(), [this] { chooseDefaultAgent(); }));
  auto* left = new QVBoxLayout;
  left->addWidget(identity);
  left->addWidget(textButton, 0, Qt::AlignRight);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(billing);
  right->addWidget(agentButton, 0, Qt::AlignRight);
  right->addStretch();
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addLayout(right);
  return page;
}

// In the grid, row 0 holds the headers and column 0 the row labels, column 1 is the minimum, and
// zone n is column n+1. For example, zone 3 sits in column 4.
QWidget* CustomerInputWindow::tariffPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Minimum"), page), 0, 1);
  for (int zone = 1; zone <= kTariffZones; ++zone)
    grid->addWidget(new QLabel(tr("Zone %1").arg(zone), page), 0, zone + 1);
  // Each edit is named after its field and kept in m_tariffFields, so fieldWidget can find it.
  auto place = [&](const std::string& field, int row, int column, bool number) {
    QLineEdit* edit = number ? new ui::BoundNumberEdit(*m_source, field, page)
                             : new ui::BoundLineEdit(*m_source, field, page);
    edit->setObjectName(QString::fromStdString(field));
    m_tariffFields.emplace_back(field, edit);
    grid->addWidget(edit, row, column);
  };
  int row = 1;
  // The label row: the service level each zone column prices (lookup type S).
  grid->addWidget(new QLabel(tr("Service Label"), page), row, 0);
  for (int zone = 1; zone <= kTariffZones; ++zone)
    place("T_LBL_Z_" + std::to_string(zone), row, zone + 1, false);
  // Each tariff family gets one row, starting at row 2: T_<family>_MIN goes in column 1, then
  // T_<family>_Z_1 onward.
  for (const char* family : kTariffFamilies) {
    ++row;
    grid->addWidget(new QLabel(QString::fromLatin1(family), page), row, 0);
    place(std::string("T_") + family + "_MIN", row, 1, true);
    for (int zone = 1; zone <= kTariffZones; ++zone)
      place(std::string("T_") + family + "_Z_" + std::to_string(zone), row, zone + 1, true);
  }
  // The last row has a box per zone and no minimum.
  ++row;
  grid->addWidget(new QLabel(tr("Max Zip Miles"), page), row, 0);
  for (int zone = 1; zone <= kTariffZones; ++zone)
    place("T_ZIP_Z_" + std::to_string(zone), row, zone + 1, true);

  auto* extras =
      new ui::BoundForm(*m_source, {{"FUELCHRATE", "Fuel Charge %"}, {"FLATRATE", "Flat Rate"}}, page);
  // This form is registered in m_forms so fieldWidget can reach FUELCHRATE and FLATRATE.
  m_forms.push_back(extras);
  m_copyFrom = new QLineEdit(page);
  m_copyFrom->setObjectName("edtCopyFrom");
  auto* copyButton = new QPushButton(tr("&Execute Copy"), page);
  connect(copyButton, &QPushButton::clicked, this,
          ui::guarded(m_data.prompt(), [this] { copyTariffsFromBox(); }));
  auto* copyRow = new QHBoxLayout;
  copyRow->addWidget(extras);
  copyRow->addStretch();
  copyRow->addWidget(new QLabel(tr("Copy Tariffs From:"), page));
  copyRow->addWidget(m_copyFrom);
  copyRow->addWidget(copyButton);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(grid);
  layout->addLayout(copyRow);
  layout->addStretch();
  return page;
}

// Builds six fields from the prefix. For example, "SPECIAL_1" is labelled "Special Instructions
// 1". Only the Remarks page adds REMARKCODE and the help button.
QWidget* CustomerInputWindow::linesPage(const char* prefix, const QString& caption, bool withCodes) {
  auto* page = new QWidget(this);
  std::vector<ui::FormField> fields;
  for (int i = 1; i <= 6; ++i)
    fields.push_back({prefix + std::to_string(i), QStringLiteral("%1 %2").arg(caption).arg(i)});
  if (withCodes) fields.push_back({"REMARKCODE", tr("Option Codes"), ui::FieldKind::kUpperText});
  auto* form = new ui::BoundForm(*m_source, fields, page);
  m_forms.push_back(form);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(form);
  if (withCodes) {
    auto* help = new QPushButton(tr("Codes Help"), page);
    connect(help, &QPushButton::clicked, this, ui::guarded(m_data.prompt(), [this] { showCodesHelp(); }));
    layout->addWidget(help, 0, Qt::AlignLeft);
  }
  layout->addStretch();
  return page;
}

const char* CustomerInputWindow::codesHelpText() { return kCodesHelp; }

// Writes the edits, checks the name and then calls saveCustomer. On failure it returns to page 0
// and puts the focus on the number box; on success it locks the number box again.
bool CustomerInputWindow::save() {
  m_source->updateRecord();
  if (!nameAccepted()) return false;
  if (!saveCustomer(m_source->cursor(), m_data.prompt())) {
    m_pages->setCurrentIndex(0);
    // The focus move is deferred to the event loop. Tying it to m_number drops the call if that
    // widget is destroyed first.
    QTimer::singleShot(0, m_number, [number = m_number] { number->setFocus(Qt::OtherFocusReason); });
    return false;
  }
  m_numberControl->setLocked(true);
  return true;
}

bool CustomerInputWindow::nameAccepted() {
  const engine::Cursor& c = m_source->cursor();
  // With no record and the cursor browsing, there is nothing to check, so the name counts as
  // accepted.
  if (!c.hasRecord() && c.state() == engine::CursorState::kBrowse) return true;
  if (customerNameAllowed(c.asString("NAME"))) return true;
  m_data.prompt().warning(kCustomerNameRefused);
  m_pages->setCurrentIndex(0);
  // Never move the focus from inside the focus change being handled.
  QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
  return false;
}

bool CustomerInputWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_name && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching windows (a message box among them) and opening a list are not leaving the box.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      ui::runGuarded(m_data.prompt(), [this] {
        m_source->updateRecord();
        nameAccepted();
      });
  }
  // The event is always passed on; the check never swallows the focus-out.
  return QWidget::eventFilter(watched, event);
}

void CustomerInputWindow::copyTariffsFromBox() {
  m_source->updateRecord();
  auto source = m_data.database().open("CUSTOMER", {false, true});
  // The source is a separate CUSTOMER cursor, and the target is the record on screen. The customer
  // number comes from the box, trimmed.
  copyTariffs(m_source->cursor(), *source, m_copyFrom->text().trimmed().toStdString(), m_data.prompt());
}

void CustomerInputWindow::search() {
  // Pending edits are posted before the search can move the cursor to another customer.
  m_source->post();
  const SearchOutcome outcome = runCustomerSearch(m_data, m_option18, false, this);
  // Any result other than Cancel moves to the returned key; Cancel leaves the current record.
  if (outcome.result != SearchResult::kCancel) m_source->cursor().findKey({engine::Value(outcome.key)});
  m_pages->setCurrentIndex(0);
  if (QWidget* name = fieldWidget("NAME")) name->setFocus();
}

void CustomerInputWindow::showCodesHelp() { m_data.prompt().info(kCodesHelp); }

// The focus goes to the city by default, to the country when the ZIP lookup asks for it, and
// otherwise to PHONE (address) or FAX (billing).
void CustomerInputWindow::fillZip(bool billing) {
  m_source->updateRecord();
  const db::ZipAddressFields fields = billing ? db::customerBillingFields() : db::customerAddressFields();
  const char* focus = fields.city.c_str();
  switch (db::fillFromZip(m_zipCodes->cursor(), m_source->cursor(), fields)) {
    case db::ZipFocus::kCity:
      break;
    case db::ZipFocus::kCountry:
      focus = fields.country.c_str();
      break;
    case db::ZipFocus::kNext:
      focus = billing ? "FAX" : "PHONE";
      break;
  }
  // When no widget is found for the field, the focus stays where it is.
  if (QWidget* w = fieldWidget(focus)) w->setFocus();
}

void CustomerInputWindow::sendTextMessage() { sendTextMessageFor(m_data, *m_source, this); }

void CustomerInputWindow::chooseDefaultAgent() {
  m_source->updateRecord();
  engine::Cursor& c = m_source->cursor();
  // Returns when there is no record and the cursor is browsing.
  if (!c.hasRecord() && c.state() == engine::CursorState::kBrowse) return;
  ui::CursorLease agents(m_data, "Agents", "AIRPORT");
  const SearchOutcome outcome = runAgentSearch(m_data, agents.cursor(), this);
  if (outcome.result == SearchResult::kCancel) return;
  std::string code = outcome.key;
  if (outcome.result == SearchResult::kYes) {
    // A Yes result means a new agent is to be made. The lease is moved into the agent window, so
    // agents is not used after this.
    runNewAgentWindow(m_data, std::move(agents), code, this);
    // Cancelled in the agent window: there is no such agent to point to.
    if (!agentExists(m_data, code)) return;
  }
  // Stops without any change when the record cannot be put into edit mode.
  if (!m_source->edit()) return;
  // The agent code is stored trimmed.
  c.setString("DFLT_AGENT", QString::fromStdString(code).trimmed().toStdString());
  m_source->post();
}

// While inserting with nothing typed, the new record is cancelled without asking. If something was
// typed, Yes saves, No cancels and Cancel keeps the window open. In any other state the record is
// saved, and a failed save keeps the window open.
void CustomerInputWindow::closeEvent(QCloseEvent* event) {
  bool saved = false;
  ui::runGuarded(m_data.prompt(), [this, &saved] {
    m_source->updateRecord();
    engine::Cursor& c = m_source->cursor();
    if (c.state() == engine::CursorState::kInsert) {
      // Nothing typed into the new record: there is nothing to ask about.
      ui::Button answer = ui::Button::kNo;
      if (m_typedInNew)
        answer = m_data.prompt().confirm(kSaveNewCustomerQuestion,
                                         {ui::Button::kYes, ui::Button::kNo, ui::Button::kCancel},
                                         ui::Button::kYes);
      if (answer == ui::Button::kCancel) return;
      if (answer == ui::Button::kNo) {
        m_source->cancel();
        saved = true;
        return;
      }
    }
    saved = save();
  });
  // saved stays false after Cancel or a failed save, so the close is refused.
  if (!saved) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace vantrel::parties
