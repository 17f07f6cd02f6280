// The Agent / Driver Input window.
#include "parties/agent_input_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "parties/agent_search_window.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::parties {
namespace {

// Each entry binds a field to its caption. Entries with no kind take the form's default; AIRPORT,
// STATE and COUNTRY are upper-case text.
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
    {"PASSWORD", "Password"},
    {"FREIGHTNO", "Freight Acct #"},
    {"AIR_CODE", "Airline Code"},
    {"DRIV_PAY", "Paid by %"},
};

}  // namespace

// Leases the Agents cursor and delegates, so both constructors share one setup.
AgentInputWindow::AgentInputWindow(db::DataModule& data, const std::string& key, QWidget* parent)
    : AgentInputWindow(data, ui::CursorLease(data, "Agents"), key, parent) {}

AgentInputWindow::AgentInputWindow(db::DataModule& data, ui::CursorLease lease, const std::string& key,
                                   QWidget* parent)
    : QWidget(parent), m_data(data) {
  setObjectName("TAgentForm");
  setWindowTitle(tr("Agent / Driver Input"));
  // A new agent from the search is still being inserted: the tag stays as it is.
  if (lease->state() == engine::CursorState::kBrowse) {
    lease->setIndex("AIRPORT");
    if (key.find_first_not_of(' ') != std::string::npos) lease->findKey({engine::Value(key)});
  }
  // The source takes over the lease, keeping the cursor for the window's lifetime.
  m_source = std::make_unique<ui::DataSource>(std::move(lease), data.prompt());
  m_form = new ui::BoundForm(*m_source, kAgentFields, this);
  m_navigator = new ui::RecordNavigator(*m_source, ui::RecordNavigator::allButtons(), this);

  ui::Prompt& prompt = data.prompt();
  auto* searchButton = new QPushButton(tr("&Search"), this);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  // The search runs guarded, so its errors are shown through the prompt instead of escaping the
  // slot.
  connect(searchButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { search(); }));
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_navigator);
  buttons->addStretch();
  buttons->addWidget(searchButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_form, 1);
  layout->addLayout(buttons);
}

AgentInputWindow::~AgentInputWindow() = default;

engine::Cursor& AgentInputWindow::agent() const { return m_source->cursor(); }

void AgentInputWindow::search() {
  // Pending changes are posted first, so the search works on a saved record.
  m_source->post();
  const SearchOutcome outcome = runAgentSearch(m_data, m_source->cursor(), this);
  engine::Cursor& c = m_source->cursor();
  // The key is looked up only when the search was not cancelled and the cursor is back in browse.
  // A cursor that is still inserting keeps its new record.
  if (outcome.result != SearchResult::kCancel && c.state() == engine::CursorState::kBrowse)
    c.findKey({engine::Value(outcome.key)});
  // Focus goes to the AIRPORT editor when the form has one.
  if (QWidget* code = m_form->widget("AIRPORT")) code->setFocus();
}

void AgentInputWindow::closeEvent(QCloseEvent* event) {
  // When posting the pending changes fails, the close is ignored and the window stays open with
  // its edits.
  if (!ui::runGuarded(m_data.prompt(), [this] { m_source->post(); })) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace vantrel::parties
