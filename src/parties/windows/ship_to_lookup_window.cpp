// The ship-to lookup.
#include "parties/windows/ship_to_lookup_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "engine/cursor.h"
#include "engine/expression.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::parties {
namespace {

// Grid columns in display order, each giving the table field and then the heading.
const std::vector<ui::GridColumn> kColumns = {
    {"CUST_NUM", "CUST_NUM", 0, true}, {"SHIP2_CO", "COMPANY"}, {"SHIP2_NAME", "CONTACT"},
    {"SHIP2_ADDR", "ADDRESS"},         {"SHIP2_CITY", "CITY"},  {"SHIP2_PHON", "PHONE"},
    {"SHIP2_OTH", "ADDRESS 2"},        {"SHIP2_ST", "STATE"},   {"SHIP2_ZIP", "ZIP CODE"},
    {"SHIP2_CNTY", "COUNTRY"},         {"SHIP2_NOTE", "NOTES"},
};

}  // namespace

// Leases tblShipTo on its CUST_NUM index, filters it to one customer and stands on the first
// match. The grid reads through a separate SHIPTO cursor on the same index.
ShipToLookupWindow::ShipToLookupWindow(db::DataModule& data, const std::string& customerNumber,
                                       QWidget* parent)
    : QDialog(parent), m_data(data) {
  setObjectName("TfrmShipTo");
  setWindowTitle(tr("Ship To Lookup"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblShipTo", "CUST_NUM"), prompt,
                                              ui::DataSource::EditMode::kExplicitEdit);
  engine::Cursor& c = m_source->cursor();
  // The number is a literal of the filter, never a piece of its text.
  c.setFilter("CUST_NUM = " + engine::quoteLiteral(customerNumber));
  c.first();
  m_reader = data.database().open("SHIPTO", {false, true});
  m_reader->setIndex("CUST_NUM");

  m_search = new QLineEdit(this);
  m_search->setObjectName("edtSearch");
  auto* searchButton = new QPushButton(tr("Search"), this);
  searchButton->setAutoDefault(false);
  m_grid = new ui::DataGrid(*m_source, *m_reader, kColumns, this);
  m_navigator = new ui::RecordNavigator(*m_source, ui::RecordNavigator::allButtons(), this);

  auto* okButton = new QPushButton(tr("&OK"), this);
  okButton->setDefault(true);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  auto* addButton = new QPushButton(tr("&Add"), this);
  auto* showAllButton = new QPushButton(tr("Show All"), this);
  // Only OK stays a default button; Cancel, Add and Show All never become default when they take
  // focus.
  for (QPushButton* b : {cancelButton, addButton, showAllButton}) b->setAutoDefault(false);
  connect(okButton, &QPushButton::clicked, this, &ShipToLookupWindow::accept);
  connect(cancelButton, &QPushButton::clicked, this, &ShipToLookupWindow::reject);
  connect(addButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { add(); }));
  connect(showAllButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { showAll(); }));
  // Activating a row in the grid accepts the window, the same as OK.
  connect(m_grid, &ui::DataGrid::recordActivated, this, &ShipToLookupWindow::accept);
  // One guarded handler serves both the Search button and Return in the text line.
  auto search = ui::guarded(prompt, [this] { searchText(m_search->text()); });
  connect(searchButton, &QPushButton::clicked, this, search);
  connect(m_search, &QLineEdit::returnPressed, this, search);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Search Company / Contact / City"), this));
  top->addWidget(m_search, 1);
  top->addWidget(searchButton);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_navigator);
  bottom->addStretch();
  bottom->addWidget(okButton);
  bottom->addWidget(cancelButton);
  bottom->addWidget(addButton);
  bottom->addWidget(showAllButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);
  resize(900, 420);
}

ShipToLookupWindow::~ShipToLookupWindow() {
  // The cursor is shared; the next user starts without this window's filter.
  ui::runGuarded(m_data.prompt(), [this] { postOrDrop(); });
  m_source->cursor().clearFilter();
}

engine::Cursor& ShipToLookupWindow::shipTo() const { return m_source->cursor(); }

// Only AbortOperation is absorbed here. Any other failure from post reaches the caller, whose
// guard handles it.
void ShipToLookupWindow::postOrDrop() {
  try {
    m_source->post();
  } catch (const engine::AbortOperation&) {
    // An address without company and contact was dropped instead of stored.
  }
}

// Posts or drops the current edit before appending, so the new row starts from a stored state.
void ShipToLookupWindow::add() {
  postOrDrop();
  m_source->cursor().append();
  m_grid->setFocus();
}

// The pending edit goes first; clearing the filter then shows every customer's addresses from the
// first record.
void ShipToLookupWindow::showAll() {
  postOrDrop();
  engine::Cursor& c = m_source->cursor();
  c.clearFilter();
  c.first();
}

// Upper-cases the text and matches it against company, contact and city joined together, so "kim"
// finds "JO KIM". The walker uses the visible cursor's index and filter, so the first match is the
// first one in the user's order. A failed gotoRecord moves on to later rows. With no match, the
// place is kept and a message names the text as typed.
void ShipToLookupWindow::searchText(const QString& text) {
  const QString wanted = text.toUpper();
  if (wanted.isEmpty()) return;
  postOrDrop();
  engine::Cursor& c = m_source->cursor();
  // Walked on a cursor of its own, so the grid does not follow every step.
  auto walker = m_data.database().open("SHIPTO", {false, true});
  walker->setIndex(c.index());
  if (!c.filter().empty()) walker->setFilter(c.filter());
  for (walker->first(); !walker->eof(); walker->next()) {
    const QString haystack =
        QString::fromStdString(walker->asString("SHIP2_CO") + walker->asString("SHIP2_NAME") +
                               walker->asString("SHIP2_CITY"))
            .toUpper();
    if (haystack.contains(wanted) && c.gotoRecord(walker->recordNumber())) return;
  }
  m_data.prompt().info("String " + text.toStdString() + " not found!");
}

void ShipToLookupWindow::accept() {
  // Closes only when the guarded post (or drop) succeeds; otherwise the window stays open.
  if (!ui::runGuarded(m_data.prompt(), [this] { postOrDrop(); })) return;
  QDialog::accept();
}

}  // namespace vantrel::parties
