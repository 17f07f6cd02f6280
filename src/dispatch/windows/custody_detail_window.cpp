/*
 * Shows the chain-of-custody stamps of the order Hawb is on in a grid, filtered to that order's
 * number. The tblCoC data source and a separate COC cursor get the same filter text, and both feed
 * the grid; the destructor clears the data source's filter again. Closing, by button or title bar,
 * posts pending edits and copies the newest stamp's status to the order. Email opens a
 * notification window addressed to the customer's EMAIL.
 */
#include "dispatch/windows/custody_detail_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "db/party_lookup.h"
#include "dispatch/custody_stamps.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/expression.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::dispatch {

CustodyDetailWindow::CustodyDetailWindow(db::DataModule& data, NotificationSettings notification,
                                         QWidget* parent)
    : QDialog(parent), m_data(data), m_notification(std::move(notification)) {
  setObjectName("TfrmCoCDetail");
  setWindowTitle(tr("Chain of Custody Detail"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  std::string orderNum;
  {
    ui::CursorLease hawb(data, "Hawb");
    orderNum = hawb->asString("ORDER_NUM");
    ui::CursorLease customers(data, "Customer");
    // A missing customer only produces a warning; the window still opens.
    if (!db::findCustomer(customers.cursor(), hawb->asString("CUST_NUM")))
      prompt.warning("Cannot find customer " + hawb->asString("CUST_NUM"));
  }
  m_stamps = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblCoC", "ORDER_NUM"), prompt);
  // A literal, not a parameter: the grid's reader copies the filter text.
  const std::string filter = "ORDER_NUM = " + engine::quoteLiteral(orderNum);
  // The data source's cursor and the reader get the same filter, so both see only this order's
  // stamps.
  m_stamps->cursor().setFilter(filter);
  m_stamps->cursor().first();
  m_reader = data.database().open("COC", {false, true});
  m_reader->setIndex("ORDER_NUM");
  m_reader->setFilter(filter);

  m_grid = new ui::DataGrid(*m_stamps, *m_reader,
                            {{"STAMP_DATE", tr("Date")},
                             {"STAMP_TIME", tr("Time")},
                             {"STAT_CODE", tr("Status")},
                             {"COMMENT", tr("Comment")}},
                            this);
  auto* navigator = new ui::RecordNavigator(*m_stamps, ui::RecordNavigator::allButtons(), this);
  auto* emailButton = new QPushButton(tr("&Email"), this);
  // Not auto-default, so putting focus on Email does not make it the button that Enter presses.
  emailButton->setAutoDefault(false);
  auto* closeButton = new QPushButton(tr("Close"), this);
  connect(emailButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { email(); }));
  connect(closeButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { closeDetail(); }));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(navigator);
  buttons->addStretch();
  buttons->addWidget(emailButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(620, 360);
}

CustodyDetailWindow::~CustodyDetailWindow() { m_stamps->cursor().clearFilter(); }

engine::Cursor& CustodyDetailWindow::stamps() const { return m_stamps->cursor(); }

void CustodyDetailWindow::email() {
  std::string to;
  {
    ui::CursorLease hawb(m_data, "Hawb");
    ui::CursorLease customers(m_data, "Customer");
    // The customer is looked up again at click time; if none is found, the To box starts empty and
    // the window still opens.
    if (db::findCustomer(customers.cursor(), hawb->asString("CUST_NUM"))) to = customers->asString("EMAIL");
  }
  NotificationWindow window(m_data, m_notification, this);
  window.toBox()->setText(QString::fromStdString(to));
  window.exec();
}

void CustodyDetailWindow::closeDetail() {
  // Posting first stores a stamp that was just typed, so it counts when the newest status is
  // taken; if posting throws, neither the status copy nor accept runs.
  m_stamps->post();
  ui::CursorLease hawb(m_data, "Hawb");
  takeNewestStampStatus(m_stamps->cursor(), hawb.cursor());  // posted with the order
  // Marks the work as done so closeEvent does not post and copy the status a second time.
  m_closed = true;
  accept();
}

void CustodyDetailWindow::closeEvent(QCloseEvent* event) {
  // The title bar's close does what "Close" does; a refused post keeps the window.
  if (!m_closed && !ui::runGuarded(m_data.prompt(), [this] { closeDetail(); })) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace vantrel::dispatch
