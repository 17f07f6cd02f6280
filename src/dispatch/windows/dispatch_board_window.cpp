/*
 * Shows the orders of the data module's Hawb cursor in a read-only grid, colours each row from its
 * delivery agent name and delivery date, and lets the dispatcher open the current order, refresh,
 * change the sort, limit the list to assigned drivers and mark every shown order delivered. A
 * DataSource leases Hawb for moving and editing, while a second cursor on HAWB, the reader, also
 * feeds the grid; applyView gives both cursors the same filter and index so their rows agree. Each
 * view change first posts any pending edit, then reapplies the view and, where a bookmark was
 * taken, returns to the same order. The destructor hands Hawb back unfiltered and ordered on
 * ORDER_NUM.
 */
#include "dispatch/windows/dispatch_board_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "dispatch/board_rules.h"
#include "dispatch/windows/dispatch_details_window.h"
#include "dispatch/windows/status_colours_dialog.h"
#include "engine/database.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::dispatch {
namespace {

constexpr char kDeliverAllQuestion[] =
    "Are you sure you want to mark ALL orders in this screen as Delivered today?\rYou might want to Backup "
    "first.";

}  // namespace

DispatchBoardWindow::DispatchBoardWindow(db::DataModule& data, BoardSettings settings, QWidget* parent)
    : QWidget(parent), m_data(data), m_settings(std::move(settings)) {
  setObjectName("TfrmDispatchBrowse");
  setWindowTitle(tr("Dispatch Tracking"));
  ui::Prompt& prompt = data.prompt();
  // Hawb is leased on the ORDER_NUM tag; the source's cursor is the Hawb the other windows see,
  // and it is what the board moves and posts.
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "Hawb", "ORDER_NUM"), prompt,
                                              ui::DataSource::EditMode::kExplicitEdit);
  engine::Cursor& hawb = m_source->cursor();
  m_source->post();  // an order left in edit elsewhere is written before the view changes
  // A second cursor on the same table, which the grid is built on together with the source; the
  // source and the reader both get the same view just below, or their rows would not line up.
  m_reader = data.database().open("HAWB", {false, true});
  applyView(*m_reader);
  applyView(hawb);
  // The new filter and tag may have left Hawb anywhere, so the board starts on the first row of
  // its view.
  hawb.first();

  m_grid = new ui::DataGrid(*m_source, *m_reader,
                            {{"ORDER_NUM", tr("Order #")},
                             {"CUST_NUM", tr("Customer")},
                             {"STATUS", tr("Status")},
                             {"ORDER_DATE", tr("Order Date")},
                             {"PIK_DATE", tr("Pickup Date")},
                             {"PIK_STREET", tr("Pickup Street")},
                             {"PIK_CITY", tr("Pickup City")},
                             {"PIK_ZIP", tr("Pickup ZIP")},
                             {"PIK_TIME", tr("Ready Time")},
                             {"PIK_BOOTH", tr("Close")},
                             {"PUA_NUM", tr("PU Agent")},
                             {"DEL_DATE", tr("Delivery Date")},
                             {"DEL_STREET", tr("Delivery Street")},
                             {"DEL_CITY", tr("Delivery City")},
                             {"DEL_ZIP", tr("Delivery ZIP")},
                             {"DA_NUM", tr("Del. Agent")},
                             {"CNF_PIECES", tr("Pieces")},
                             {"CNF_WEIGHT", tr("Weight")}},
                            this);
  // Changes are made in the details window or the order form, never in the grid.
  m_grid->setReadOnly(true);
  // Called for each row with that row's cursor; rowColour weighs DA_NAME and DEL_DATE against
  // boardClock(), and kNormal falls through to a default-constructed QColor.
  m_grid->model().setRowColouring([](const engine::Cursor& order) {
    switch (rowColour(order.asString("DA_NAME"), order.asDate("DEL_DATE"), boardClock())) {
      case RowColour::kOnTime:
        return kOnTimeColour;
      case RowColour::kPastDue:
        return kPastDueColour;
      case RowColour::kNormal:
        break;
    }
    return QColor();
  });

  auto* selectButton = new QPushButton(tr("&Select"), this);
  selectButton->setDefault(true);
  auto* refreshButton = new QPushButton(tr("&Refresh"), this);
  refreshButton->setToolTip(tr("Click to update data every 10 seconds"));
  auto* coloursButton = new QPushButton(tr("Colors"), this);
  coloursButton->setToolTip(tr("Color codes"));
  m_sort = new QComboBox(this);
  // One entry per boardSortOrders() entry, in the same order, so the combo index is the sort
  // position that boardView receives.
  for (const BoardSortOrder& o : boardSortOrders()) m_sort->addItem(tr(o.caption));
  auto* sortLabel = new QLabel(tr("Sort Order"), this);
  sortLabel->setBuddy(m_sort);
  m_driverOnly = new QCheckBox(tr("Only Driver Assigned"), this);
  auto* deliverAllButton = new QPushButton(tr("Deliver All"), this);
  deliverAllButton->setToolTip(tr("Mark all orders delivered"));
  auto* closeButton = new QPushButton(tr("&Close"), this);
  // Only Select is the default button, so Enter runs Select and never one of these.
  for (QPushButton* b : {refreshButton, coloursButton, deliverAllButton, closeButton})
    b->setAutoDefault(false);

  m_timer = new QTimer(this);
  m_timer->setInterval(kRefreshMs);
  // The timer is not started here; it runs only after the user presses Refresh.
  connect(m_timer, &QTimer::timeout, this, ui::guarded(prompt, [this] { refresh(); }));
  connect(selectButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { select(); }));
  connect(m_grid, &ui::DataGrid::recordActivated, this, ui::guarded(prompt, [this] { select(); }));
  connect(refreshButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { startRefreshing(); }));
  connect(coloursButton, &QPushButton::clicked, this, [this] { showColours(); });
  connect(m_sort, qOverload<int>(&QComboBox::activated), this,
          ui::guarded(prompt, [this](int i) { setSortOrder(i); }));
  connect(m_driverOnly, &QCheckBox::toggled, this,
          ui::guarded(prompt, [this](bool on) { setDriverAssignedOnly(on); }));
  connect(deliverAllButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { deliverAll(); }));
  // Inside an MDI sub-window the frame is closed, which takes the board with it; a free-standing
  // board closes itself.
  connect(closeButton, &QPushButton::clicked, this, [this] {
    if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
      frame->close();
    else
      close();
  });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(selectButton);
  bottom->addWidget(refreshButton);
  bottom->addWidget(coloursButton);
  bottom->addWidget(sortLabel);
  bottom->addWidget(m_sort);
  bottom->addWidget(m_driverOnly);
  bottom->addStretch();
  bottom->addWidget(deliverAllButton);
  bottom->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);
  resize(1320, 600);
}

DispatchBoardWindow::~DispatchBoardWindow() {
  // Hawb is the order in use of every order window: it goes back to the
  // whole table, on the order the board was on.
  ui::runGuarded(m_data.prompt(), [this] {
    engine::Cursor& hawb = m_source->cursor();
    // The bookmark is taken before the filter is cleared; a zero record number means there was no
    // current order, and the jump back is skipped.
    const engine::Bookmark here = hawb.bookmark();
    hawb.clearFilter();
    hawb.setIndex("ORDER_NUM");
    if (here.recordNumber) hawb.gotoBookmark(here);
  });
}

engine::Cursor& DispatchBoardWindow::orders() const { return m_source->cursor(); }

void DispatchBoardWindow::startRefreshing() {
  // Reads at once, so the first update does not wait a whole interval; starting a running QTimer
  // restarts its interval.
  refresh();
  m_timer->start();
}

void DispatchBoardWindow::refresh() {
  // An order being changed here is not re-read under the user's hands.
  if (m_source->isEditing()) return;
  engine::Cursor& hawb = m_source->cursor();
  const engine::Bookmark here = hawb.bookmark();
  // Re-reading can move the cursor, so it goes back to the bookmarked order when the record number
  // changed; the grid model is reloaded afterwards to show the re-read rows.
  hawb.refresh();
  if (here.recordNumber && hawb.bookmark().recordNumber != here.recordNumber) hawb.gotoBookmark(here);
  m_grid->model().reload();
}

void DispatchBoardWindow::select() {
  // An empty board has no order to open, and the call does nothing.
  if (!m_source->cursor().hasRecord()) return;
  if (m_settings.shortDetails) {
    // Modal over the same Hawb record; refresh afterwards shows what was changed there.
    DispatchDetailsWindow details(m_data, m_settings.emailOption, this);
    details.exec();
    refresh();
    return;
  }
  // An empty function means no order form is set up, and nothing opens.
  if (m_settings.openOrderForm) m_settings.openOrderForm();
}

void DispatchBoardWindow::deliverAll() {
  ui::Prompt& prompt = m_data.prompt();
  // Users who may not change orders get the refusal before any question is asked.
  if (!mayChangeOrders(m_data.user())) {
    prompt.warning(kReadOnlyRefusal);
    return;
  }
  // Cancel is the default button, so only an explicit Yes goes on.
  if (prompt.confirm(kDeliverAllQuestion, {ui::Button::kYes, ui::Button::kCancel}, ui::Button::kCancel) !=
      ui::Button::kYes)
    return;
  // The pending edit is written before the bulk change works through the cursor.
  m_source->post();
  // Works on the Hawb cursor as it is filtered now, with today as the delivery date.
  const DeliverAllResult result = dispatch::deliverAll(m_source->cursor(), engine::Date::today());
  // The grid is reloaded before any message, so the updated rows are already behind the dialogs;
  // an error and a non-empty report can both appear, error first.
  m_grid->model().reload();
  if (!result.error.empty()) prompt.error(std::string(kDeliverAllFailed) + "\n" + result.error);
  if (const std::string held = deliverAllReport(result); !held.empty()) prompt.warning(held);
}

void DispatchBoardWindow::applyView(engine::Cursor& cursor) const {
  // In the constructor applyView runs before the checkbox exists, so while m_driverOnly is null
  // the first view has no driver restriction.
  const BoardView view =
      boardView(cursor.definition(), m_sortPosition, m_driverOnly && m_driverOnly->isChecked());
  // Filter first: the new tag then serves the new view at once.
  if (view.filter.empty())
    cursor.clearFilter();
  else
    cursor.setFilter(view.filter);
  cursor.setIndex(view.tag);
}

void DispatchBoardWindow::setSortOrder(int position) {
  // Also called from code, so the combo is set to match; the edit is posted before the view
  // changes under it.
  m_sortPosition = static_cast<size_t>(position);
  m_sort->setCurrentIndex(position);
  m_source->post();
  engine::Cursor& hawb = m_source->cursor();
  const engine::Bookmark here = hawb.bookmark();
  applyView(hawb);
  // The same order stays current when the new sort still shows it.
  if (here.recordNumber) hawb.gotoBookmark(here);
}

void DispatchBoardWindow::setDriverAssignedOnly(bool only) {
  // Brings the box in line when the call does not come from the box itself.
  if (m_driverOnly->isChecked() != only) m_driverOnly->setChecked(only);
  m_source->post();
  engine::Cursor& hawb = m_source->cursor();
  applyView(hawb);
  // Unlike a sort change, this goes to the first row, since the filter may have dropped the
  // current order.
  hawb.first();
}

void DispatchBoardWindow::showColours() {
  StatusColoursDialog dialog(this);
  dialog.exec();
}

void DispatchBoardWindow::rememberPosition() {
  const engine::Cursor& hawb = m_source->cursor();
  // With no current order, any earlier position is cleared rather than kept.
  m_remembered = hawb.hasRecord() ? std::optional(hawb.bookmark()) : std::nullopt;
}

void DispatchBoardWindow::restorePosition() {
  if (!m_remembered) return;
  // Another window may have moved Hawb meanwhile; a position gone from the board is forgotten.
  if (!m_source->cursor().gotoBookmark(*m_remembered)) m_remembered.reset();
}

}  // namespace vantrel::dispatch
