// The Agent / Driver Input window.
#include "parties/windows/agent_input_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "db/zip_fill.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/text_message_window.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"
#include "ui/window_manager.h"

namespace vantrel::parties {
namespace {

// The form's fields in display order; entries with a third part choose their field kind, the rest
// take the default kind.
const std::vector<ui::FormField> kAgentFields = {
    {"AIRPORT", "Agent / Driver #", ui::FieldKind::kUpperText},
    {"NAME", "Name"},
    {"ATTENTION", "Contact"},
    {"ADDRESS", "Address"},
    {"CITY_ST", "City"},
    {"STATE", "State", ui::FieldKind::kUpperText},
    {"ZIP", "Zip"},
    {"COUNTRY", "Country", ui::FieldKind::kUpperText},
    {"PHONE", "Phone"},
    {"FAX", "Fax"},
    {"PHONE_3", "Phone 3"},
    {"PHONE_4", "Phone 4"},
    {"EMAIL", "E-mail"},
    {"WEBSITE", "Web Site"},
    {"SMS_NUM", "Text Message #"},
    {"COMMENT", "Comment 1"},
    {"COMMENT2", "Comment 2"},
    {"COMMENT3", "Comment 3"},
    {"COMMENT4", "Comment 4"},
    {"COMMENT5", "Comment 5"},
    {"INACTIVE", "Inactive"},
    {"TSA", "TSA Compliance"},
    {"INS_EXP", "TSA Exp. Date"},
    {"INS_EXP_DT", "Insurance Exp. Date"},
    {"PASSWORD", "Password", ui::FieldKind::kPassword},
    {"FREIGHTNO", "Freight Acct #"},
    {"AIR_CODE", "Airline Code"},
    {"DRIV_PAY", "Paid by %"},
};

}  // namespace

// Delegates after taking a lease on the data module's Agents cursor.
AgentInputWindow::AgentInputWindow(db::DataModule& data, const std::string& key, QWidget* parent)
    : AgentInputWindow(data, ui::CursorLease(data, "Agents"), key, parent) {}

AgentInputWindow::AgentInputWindow(db::DataModule& data, ui::CursorLease lease, const std::string& key,
                                   QWidget* parent)
    : QWidget(parent), m_data(data) {
  setObjectName("TAgentForm");
  setWindowTitle(tr("Agent / Driver Input"));
  // The ZIP table gets a lease of its own on index ZIP, held for the window's life for
  // fillFromZip.
  m_zipCodes = std::make_unique<ui::CursorLease>(data, "tblZipCodes", "ZIP");
  // A new agent from the search is still being inserted: the tag stays as it is.
  if (lease->state() == engine::CursorState::kBrowse) {
    lease->setIndex("AIRPORT");
    // A blank key leaves the cursor where it is instead of searching for blanks.
    if (key.find_first_not_of(' ') != std::string::npos) lease->findKey({engine::Value(key)});
  }
  // The lease moves into the data source, which keeps the cursor until the window is destroyed.
  m_source = std::make_unique<ui::DataSource>(std::move(lease), data.prompt());
  m_form = new ui::BoundForm(*m_source, kAgentFields, this);
  m_navigator = new ui::RecordNavigator(*m_source, ui::RecordNavigator::allButtons(), this);

  ui::Prompt& prompt = data.prompt();
  // Queued: the ZIP box writes its text into the record after editingFinished.
  connect(qobject_cast<QLineEdit*>(m_form->widget("ZIP")), &QLineEdit::editingFinished, this,
          ui::guarded(prompt, [this] { fillZip(); }), Qt::QueuedConnection);
  auto* textButton = new QPushButton(tr("Send Text Message"), this);
  connect(textButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { sendTextMessage(); }));
  auto* searchButton = new QPushButton(tr("&Search"), this);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  connect(searchButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { search(); }));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_navigator);
  buttons->addStretch();
  buttons->addWidget(textButton);
  buttons->addWidget(searchButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_form, 1);
  layout->addLayout(buttons);
}

AgentInputWindow::~AgentInputWindow() = default;

engine::Cursor& AgentInputWindow::agent() const { return m_source->cursor(); }

void AgentInputWindow::search() {
  // Posts first so a pending edit is saved before the search may move the cursor.
  m_source->post();
  const SearchOutcome outcome = runAgentSearch(m_data, m_source->cursor(), this);
  engine::Cursor& c = m_source->cursor();
  // A cancelled search, or a cursor left inserting by an add in the search, keeps the current
  // record; otherwise the window goes to the chosen code.
  if (outcome.result != SearchResult::kCancel && c.state() == engine::CursorState::kBrowse)
    c.findKey({engine::Value(outcome.key)});
  if (QWidget* code = m_form->widget("AIRPORT")) code->setFocus();
}

void AgentInputWindow::fillZip() {
  // Writes the form into the record first, so fillFromZip sees the ZIP just typed.
  m_source->updateRecord();
  const db::ZipAddressFields fields = db::agentAddressFields();
  // Focus goes to the city unless the fill's result sends it to the country or on to EMAIL.
  const char* focus = fields.city.c_str();
  switch (db::fillFromZip(m_zipCodes->cursor(), m_source->cursor(), fields)) {
    case db::ZipFocus::kCity:
      break;
    case db::ZipFocus::kCountry:
      focus = fields.country.c_str();
      break;
    case db::ZipFocus::kNext:
      focus = "EMAIL";
      break;
  }
  if (QWidget* w = m_form->widget(focus)) w->setFocus();
}

void AgentInputWindow::sendTextMessage() { sendTextMessageFor(m_data, *m_source, this); }

void AgentInputWindow::closeEvent(QCloseEvent* event) {
  // When the post fails inside runGuarded the close is ignored, so the window stays open with its
  // edit.
  if (!ui::runGuarded(m_data.prompt(), [this] { m_source->post(); })) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void runNewAgentWindow(db::DataModule& data, ui::CursorLease agents, const std::string& key,
                       QWidget* parent) {
  auto* window = new AgentInputWindow(data, std::move(agents), key, parent);
  // Made a top-level, application-modal window, so waitUntilClosed returns to the caller only
  // after it closes.
  window->setWindowFlag(Qt::Window);
  window->setWindowModality(Qt::ApplicationModal);
  ui::waitUntilClosed(window);
}

bool agentExists(db::DataModule& data, const std::string& code) {
  // An empty or all-blank code is never looked up and counts as absent.
  if (code.find_first_not_of(' ') == std::string::npos) return false;
  auto agents = data.database().open("AGENTS", {false, true});
  agents->setIndex("AIRPORT");
  // Padded to eight, so "ORD" matches the stored "ORD     ".
  return agents->findKey({engine::Value(padKey(code))});
}

}  // namespace vantrel::parties
