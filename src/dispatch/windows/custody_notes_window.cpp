/*
 * Edits the current order's single note of one code in tblNotes and can send it on by e-mail or
 * text message. The constructor reads the customer's EMAIL and SMS_NUM and filters the notes to
 * the code. It then appends a note for the order when none exists, or puts an existing C note in
 * edit. Each button posts the note and then accepts, the send buttons after their modal window
 * returns; the destructor posts once more and clears the filter.
 */
#include "dispatch/windows/custody_notes_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "db/party_lookup.h"
#include "engine/cursor.h"
#include "engine/expression.h"
#include "parties/windows/text_message_window.h"
#include "ui/bound_edits.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::dispatch {

CustodyNotesWindow::CustodyNotesWindow(db::DataModule& data, char code, char emailOption,
                                       NotificationSettings notification, QWidget* parent)
    : QDialog(parent), m_data(data), m_notification(std::move(notification)) {
  setObjectName("TfrmChainCustody");
  setWindowTitle(code == 'A' ? tr("Carrier Notes") : tr("Chain-of-Custody Notes"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  // The Hawb lease is held for the whole constructor, since the order is read again when deciding
  // on the note and on the Delivery Email button.
  ui::CursorLease hawb(data, "Hawb");
  const engine::Cursor& order = hawb.cursor();
  {
    ui::CursorLease customers(data, "Customer");
    if (db::findCustomer(customers.cursor(), order.asString("CUST_NUM"))) {
      m_customerEmail = customers->asString("EMAIL");
      m_customerText = customers->asString("SMS_NUM");
    } else {
      prompt.warning("Cannot find customer " + order.asString("CUST_NUM"));
    }
  }

  // The notes follow the order in use (a detail of Hawb); one note per code.
  m_notes = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblNotes"), prompt);
  engine::Cursor& notes = m_notes->cursor();
  notes.setFilter("CODE = " + engine::quoteLiteral(std::string(1, code)));
  notes.first();
  // Without a current order, no note is appended or put in edit.
  if (order.hasRecord()) {
    // Reaching the end right after first means the order has no note of this code yet, so one is
    // appended carrying the order number and the code.
    if (notes.eof()) {
      notes.append();
      notes.setString("ORDER_NUM", order.asString("ORDER_NUM"));
      notes.setString("CODE", std::string(1, code));
    } else if (code == 'C') {
      notes.edit();
    }
  }

  m_noteBox = new ui::BoundMemo(*m_notes, "COMMENT", this);
  m_email = new QPushButton(tr("&Email"), this);
  m_deliveryEmail = new QPushButton(tr("Delivery Email"), this);
  auto* textButton = new QPushButton(tr("&Text Message"), this);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  // The e-mail buttons need code C and a non-blank option; Email also needs a customer address,
  // and Delivery Email a filled DEL_BOOTH. Text Message always shows.
  const bool mail = code == 'C' && emailOption != ' ';
  m_email->setVisible(mail && !m_customerEmail.empty());
  m_deliveryEmail->setVisible(mail && !order.isEmpty("DEL_BOOTH"));
  for (QPushButton* b : {m_email, m_deliveryEmail, textButton}) b->setAutoDefault(false);
  connect(m_email, &QPushButton::clicked, this, ui::guarded(prompt, [this] { email(); }));
  connect(m_deliveryEmail, &QPushButton::clicked, this, ui::guarded(prompt, [this] { deliveryEmail(); }));
  connect(textButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { textMessage(); }));
  connect(closeButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { closeNote(); }));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_email);
  buttons->addWidget(m_deliveryEmail);
  buttons->addWidget(textButton);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_noteBox, 1);
  layout->addWidget(new QLabel(
      tr("Click Email to send notification to a Customer. (Customer email field must be filled in)"), this));
  layout->addLayout(buttons);
  resize(600, 380);
}

CustodyNotesWindow::~CustodyNotesWindow() {
  // A failing post goes through runGuarded rather than out of the destructor; after a button has
  // closed the window, the note was already posted.
  ui::runGuarded(m_data.prompt(), [this] { m_notes->post(); });
  m_notes->cursor().clearFilter();
}

void CustodyNotesWindow::notify(const std::string& to) {
  m_notes->post();  // the template's %COC_NOTES% reads the note as stored
  NotificationWindow window(m_data, m_notification, this);
  window.toBox()->setText(QString::fromStdString(to));
  window.exec();
  // The notes window closes once the notification window returns, whether or not anything was
  // sent.
  accept();
}

void CustodyNotesWindow::email() { notify(m_customerEmail); }

void CustodyNotesWindow::deliveryEmail() {
  ui::CursorLease hawb(m_data, "Hawb");
  // DEL_BOOTH is read from the order at click time, not kept from the constructor.
  notify(hawb->asString("DEL_BOOTH"));
}

void CustodyNotesWindow::textMessage() {
  m_notes->post();
  parties::TextMessageWindow window(m_data, QString::fromStdString(m_customerText), this);
  window.exec();
  accept();
}

void CustodyNotesWindow::closeNote() {
  m_notes->post();
  accept();
}

}  // namespace vantrel::dispatch
