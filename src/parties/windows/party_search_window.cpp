// The modal search of customers and agents.
#include "parties/windows/party_search_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"

namespace vantrel::parties {

// Builds two data sources. Browse uses the named search cursor on the start order's index and
// needs an explicit edit. Working is either the caller's own cursor or a lease of the working
// cursor on the key field. A separate reader cursor of the table, also on the start order's index,
// is handed to the grid along with browse. The browse cursor starts filtered to active records.
PartySearchWindow::PartySearchWindow(db::DataModule& data, const Setup& setup, QWidget* parent)
    : QDialog(parent), m_prompt(data.prompt()), m_keyField(setup.keyField), m_orders(setup.orders) {
  setObjectName(setup.objectName);
  setWindowTitle(setup.caption);
  setModal(true);
  // startOrder is a position in setup.orders. Its tag is the starting index, and its label the
  // starting text over the box.
  const char* startTag = (*m_orders)[static_cast<size_t>(setup.startOrder)].tag;
  m_browse = std::make_unique<ui::DataSource>(ui::CursorLease(data, setup.browseCursor, startTag), m_prompt,
                                              ui::DataSource::EditMode::kExplicitEdit);
  if (setup.working) {
    m_working = std::make_unique<ui::DataSource>(*setup.working, m_prompt);
  } else {
    m_working = std::make_unique<ui::DataSource>(ui::CursorLease(data, setup.workingCursor, setup.keyField),
                                                 m_prompt);
  }
  // Filter first, then first(), so the cursor stands on the first active record in the start
  // order.
  m_browse->cursor().setFilter(kActiveOnlyFilter);
  m_browse->cursor().first();
  m_reader = data.database().open(setup.table, {false, true});
  m_reader->setIndex(startTag);

  m_label = new QLabel(this);
  m_box = new ui::IncrementalSearchBox(*m_browse, this);
  m_box->setUpperCase(true);
  m_label->setBuddy(m_box);
  m_sort = new QComboBox(this);
  for (const SearchOrder& o : *m_orders) m_sort->addItem(tr(o.caption));
  m_inactive = new QCheckBox(setup.inactiveCaption, this);
  m_grid = new ui::DataGrid(*m_browse, *m_reader, setup.columns, this);
  m_grid->setReadOnly(true);
  m_box->setNavigationTarget(m_grid);
  m_navigator = new ui::RecordNavigator(
      *m_browse,
      {ui::NavigatorButton::kFirst, ui::NavigatorButton::kPrior, ui::NavigatorButton::kNext,
       ui::NavigatorButton::kLast, ui::NavigatorButton::kRefresh},
      this);

  auto* selectButton = new QPushButton(tr("&Select"), this);
  // Select is the default button, so Enter in the dialog runs select. Cancel and Add are kept from
  // becoming default when they take focus.
  selectButton->setDefault(true);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  auto* addButton = new QPushButton(tr("&Add"), this);
  addButton->setAutoDefault(false);
  cancelButton->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(m_label);
  top->addWidget(m_box, 1);
  top->addWidget(m_sort);
  top->addWidget(m_inactive);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_navigator);
  bottom->addStretch();
  bottom->addWidget(selectButton);
  bottom->addWidget(cancelButton);
  bottom->addWidget(addButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);

  m_sort->setCurrentIndex(setup.startOrder);
  m_label->setText(tr((*m_orders)[static_cast<size_t>(setup.startOrder)].label));
  // Every action except Cancel runs through ui::guarded with the window's prompt. Cancel goes
  // straight to reject.
  connect(m_sort, &QComboBox::activated, this, ui::guarded(m_prompt, [this](int i) { setOrder(i); }));
  connect(m_inactive, &QCheckBox::toggled, this,
          ui::guarded(m_prompt, [this](bool on) { setIncludeInactive(on); }));
  connect(m_grid, &ui::DataGrid::recordActivated, this, ui::guarded(m_prompt, [this] { select(); }));
  connect(selectButton, &QPushButton::clicked, this, ui::guarded(m_prompt, [this] { select(); }));
  connect(cancelButton, &QPushButton::clicked, this, &PartySearchWindow::reject);
  connect(addButton, &QPushButton::clicked, this, ui::guarded(m_prompt, [this] { add(); }));
  setGeometry(setup.geometry);
  m_box->setFocus();
}

PartySearchWindow::~PartySearchWindow() {
  // The browse cursor is shared; the next search starts without this one's filter.
  m_browse->cursor().clearFilter();
}

engine::Cursor& PartySearchWindow::browseCursor() const { return m_browse->cursor(); }
engine::Cursor& PartySearchWindow::workingCursor() const { return m_working->cursor(); }

void PartySearchWindow::setLabelText(const QString& label) { m_label->setText(label); }

// Moves the sort list, the label and the search box's order together. Calls from code therefore
// leave the list showing the order in use.
void PartySearchWindow::setOrder(int position) {
  const SearchOrder& o = (*m_orders)[static_cast<size_t>(position)];
  m_sort->setCurrentIndex(position);
  m_label->setText(tr(o.label));
  m_box->changeOrder(o.tag);
}

void PartySearchWindow::setIncludeInactive(bool include) {
  // When the box itself was toggled, setting it to the same value emits no second toggled signal,
  // so this runs only once.
  m_inactive->setChecked(include);
  engine::Cursor& c = m_browse->cursor();
  if (include) {
    c.clearFilter();
  } else {
    c.setFilter(kActiveOnlyFilter);
  }
  // After the filter changes, the cursor restarts at the first record the new filter lets through.
  c.first();
  m_box->setFocus();
}

// Does nothing on an empty browse. The key is padded by padKey, so "ACME" becomes "ACME    ",
// eight characters. Pending edits on the working copy are posted before it moves onto that key. If
// the key is not found, the window stays open and the outcome is unchanged.
void PartySearchWindow::select() {
  engine::Cursor& browse = m_browse->cursor();
  if (!browse.hasRecord()) return;
  const std::string key = padKey(browse.asString(m_keyField));
  engine::Cursor& working = m_working->cursor();
  m_working->post();
  working.setIndex(m_keyField);
  if (!working.findKey({engine::Value(key)})) return;
  m_outcome = {SearchResult::kOk, key};
  done(static_cast<int>(SearchResult::kOk));
}

// Clears the outcome so a key from an earlier Select does not survive a Cancel.
void PartySearchWindow::reject() {
  m_outcome = {};
  done(static_cast<int>(SearchResult::kCancel));
}

// Posts the working copy first, then lets the subclass add from the box text. Only kAdded closes
// the window, with Yes and the key the subclass filled in. A refused text empties the box, while
// an existing number keeps its text for correcting.
void PartySearchWindow::add() {
  std::string key;
  m_working->post();
  switch (addFromText(m_working->cursor(), m_box->text().toStdString(), key)) {
    case AddResult::kAdded:
      m_outcome = {SearchResult::kYes, key};
      done(static_cast<int>(SearchResult::kYes));
      return;
    case AddResult::kRefusedText:
      m_box->clear();
      m_box->setFocus();
      return;
    case AddResult::kAlreadyExists:
      m_box->setFocus();
      return;
  }
}

}  // namespace vantrel::parties
