/*
 * Builds the modal "Email Notification" dialog for the current order of the Hawb cursor. The
 * constructor reads the status meanings, the customer's attention name, the first company record
 * and the order's "C" note, fills the template from the data folder with them, and proposes a
 * recipient from the notes context. send() takes what is in the boxes when it runs and passes it
 * to sendMail. Only an outcome that did not fail records the notification on the order, posts it
 * when told to, and accepts the dialog. A failure is shown through the data module's prompt, and
 * the dialog stays open with the user's text.
 */
#include "dispatch/windows/notification_window.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "db/party_lookup.h"
#include "dispatch/mail_message.h"
#include "dispatch/notification.h"
#include "dispatch/windows/send_mail.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "ui/cursor_lease.h"
#include "ui/prompt.h"

namespace vantrel::dispatch {
namespace {

// Finds the template in the folder by a case-insensitive name match. A missing or unreadable file
// gives an empty string, so the dialog still opens with an empty body instead of failing.
std::string readTemplate(const std::string& folder) {
  const std::optional<std::string> path = fileIgnoringCase(folder, kNotificationTemplate);
  if (!path) return {};
  QFile file(QString::fromStdString(*path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Looks up the order's party by the context and returns its EMAIL, or an empty string when no
// record matches. The carrier context never proposes an address.
std::string recipient(db::DataModule& data, const engine::Cursor& order, NotesContext context) {
  if (context == NotesContext::kCustomer) {
    ui::CursorLease customers(data, "Customer");
    return db::findCustomer(customers.cursor(), order.asString("CUST_NUM")) ? customers->asString("EMAIL")
                                                                            : "";
  }
  if (context == NotesContext::kCarrier) return {};
  ui::CursorLease agents(data, "Agents");
  // Only kPickupAgent reads PUA_NUM; kDeliveryAgent and any other remaining value read DA_NUM.
  const char* field = context == NotesContext::kPickupAgent ? "PUA_NUM" : "DA_NUM";
  return db::findAgent(agents.cursor(), order.asString(field)) ? agents->asString("EMAIL") : "";
}

}  // namespace

// The template folder is the database's own path. The previous status is used only for the "Last
// Status" half of the status line.
NotificationSettings notificationSettings(db::DataModule& data, std::string previousStatus,
                                          NotesContext context) {
  NotificationSettings s;
  s.templateFolder = data.database().path();
  s.context = context;
  s.previousStatus = std::move(previousStatus);
  return s;
}

NotificationWindow::NotificationWindow(db::DataModule& data, NotificationSettings settings, QWidget* parent)
    : QDialog(parent), m_data(data), m_settings(std::move(settings)) {
  setObjectName("TfrmSendEmail");
  setWindowTitle(tr("Email Notification"));
  setModal(true);
  // Every value below is read from this leased cursor's current record, and the lease is held
  // until the constructor ends.
  ui::CursorLease hawb(data, "Hawb");
  const engine::Cursor& order = hawb.cursor();
  engine::Database& db = data.database();

  // An unknown status code leaves this empty, and the template then receives an empty status text.
  const std::optional<std::string> current = statusMeaning(db, order.asString("STATUS"));
  m_status = new QLabel(
      QString::fromStdString(statusLine(statusMeaning(db, m_settings.previousStatus), current)), this);
  m_status->setObjectName("lblStatus");

  // Stays empty when the order's CUST_NUM matches no customer.
  std::string attention;
  {
    ui::CursorLease customers(data, "Customer");
    if (db::findCustomer(customers.cursor(), order.asString("CUST_NUM")))
      attention = customers->asString("ATTENTION");
  }
  std::string companyName, companyPhone, notes;
  {
    ui::CursorLease company(data, "Company");
    // Only the first Company record is used. An empty table leaves the name and phone empty.
    company->first();
    if (company->hasRecord()) {
      companyName = company->asString("CO_NAME");
      companyPhone = company->asString("CO_PHONE");
    }
  }
  {
    // The order's chain-of-custody note, read apart from the notes windows' filtered cursor.
    auto noteRows = db.open("NOTES", {false, true});
    // Searched with two key values, the order number and "C". The hasRecord check keeps ORDER_NUM
    // from being read off an empty order cursor.
    noteRows->setIndex("ORDER_NUM");
    if (order.hasRecord() &&
        noteRows->findKey({engine::Value(order.asString("ORDER_NUM")), engine::Value("C")}))
      notes = noteRows->asString("COMMENT");
  }
  const TemplateValues values{order, attention, current.value_or(""), companyName, companyPhone, notes};

  m_to = new QLineEdit(QString::fromStdString(recipient(data, order, m_settings.context)), this);
  m_to->setObjectName("edtTo");
  m_subject = new QLineEdit(QString::fromStdString(notificationSubject(order.asString("ORDER_NUM"))), this);
  m_subject->setObjectName("edtSubject");
  // The body is filled once, here. Whatever the user edits afterwards is what send() mails.
  m_body = new QPlainTextEdit(
      QString::fromStdString(fillOrderTemplate(readTemplate(m_settings.templateFolder), values)), this);
  m_body->setObjectName("memBody");

  auto* sendButton = new QPushButton(tr("&Send"), this);
  sendButton->setToolTip(tr("Message will be sent via your email program"));
  sendButton->setObjectName("btnSend");
  auto* cancelButton = new QPushButton(tr("Cancel"), this);
  // Keeps Cancel from becoming the default button when it has focus.
  cancelButton->setAutoDefault(false);
  // Wrapped in ui::guarded with the prompt because send() can throw from the mail setup.
  connect(sendButton, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { send(); }));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QFormLayout;
  fields->addRow(tr("To"), m_to);
  fields->addRow(tr("Subject"), m_subject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(tr("Using Template File: %1").arg(kNotificationTemplate), this));
  buttons->addStretch();
  buttons->addWidget(sendButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_status);
  layout->addLayout(fields);
  layout->addWidget(m_body, 1);
  layout->addLayout(buttons);
  resize(560, 460);
}

void NotificationWindow::send() {
  // The setup is resolved at each press of Send, so a missing configuration surfaces only then and
  // the dialog stays usable.
  const MailSetup setup = m_settings.mailSetup(m_data);  // throws with the setup's message
  // Only the recipient is trimmed. Subject and body go exactly as typed, and the last member is
  // left empty.
  const MailMessage message{m_to->text().trimmed().toStdString(),
                            m_subject->text().toStdString(),
                            m_body->toPlainText().toStdString(),
                            {}};
  const SendOutcome outcome = sendMail(this, setup, message);
  if (outcome.failed()) {
    m_data.prompt().error(outcome.error);
    // Returning without accept keeps the boxes as written, so the user can press Send again.
    return;
  }
  ui::CursorLease hawb(m_data, "Hawb");
  // SEND_EMAIL is updated only through recordNotificationSent, and the record is posted only when
  // that call reports a change.
  if (recordNotificationSent(hawb.cursor(), outcome)) hawb->post();
  accept();
}

}  // namespace vantrel::dispatch
