// The text message window.
#include "parties/windows/text_message_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "dispatch/windows/send_mail.h"
#include "engine/cursor.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::parties {
namespace {

// The label shows this text as it stands, and gatewayHelpText returns the same pointer.
constexpr const char* kGatewayHelp =
    "ATT: phonenumber@txt.att.net\n"
    "Nextel: phonenumber@messaging.nextel.com\n"
    "Sprint: phonenumber@messaging.sprintpcs.com\n"
    "T-Mobile: phonenumber@tmomail.net\n"
    "Verizon: phonenumber@vtext.com\n"
    "Virgin Mobile: phonenumber@vmobl.com";

}  // namespace

TextMessageWindow::TextMessageWindow(db::DataModule& data, const QString& to, QWidget* parent,
                                     MailSetupSource mailSetup)
    : QDialog(parent), m_data(data), m_mailSetup(std::move(mailSetup)) {
  setObjectName("TfrmTextMsg");
  setWindowTitle(tr("Sending Text Message"));
  setModal(true);
  // The To text is trimmed here and again in to(), so stray spaces never reach the address.
  m_to = new QLineEdit(to.trimmed(), this);
  m_to->setObjectName("edtTo");
  m_message = new QPlainTextEdit(this);
  m_message->setObjectName("memMessage");
  // A text message carries 160 characters; more would be cut by the carrier.
  connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = m_message->toPlainText();
    if (text.size() <= kMaxLength) return;
    m_message->setPlainText(text.left(kMaxLength));
    m_message->moveCursor(QTextCursor::End);
  });
  auto* help = new QLabel(QString::fromLatin1(kGatewayHelp), this);
  help->setFrameShape(QFrame::StyledPanel);
  help->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* sendButton = new QPushButton(tr("&Send"), this);
  sendButton->setToolTip(tr("Sends message through your email program"));
  auto* cancelButton = new QPushButton(tr("Cancel"), this);
  // With auto-default off, Cancel never becomes the default button when it takes the focus, so
  // Enter stays with Send.
  cancelButton->setAutoDefault(false);
  connect(sendButton, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { send(); }));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr("To"), m_to);
  form->addRow(tr("Message"), m_message);
  form->addRow(QString(), new QLabel(tr("Max 160 characters"), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(sendButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(help);
  layout->addLayout(buttons);
}

QString TextMessageWindow::to() const { return m_to->text().trimmed(); }

const char* TextMessageWindow::gatewayHelpText() { return kGatewayHelp; }

void TextMessageWindow::send() {
  // The mail setup is fetched on each send through the injected source, which defaults to
  // companyMailSetup.
  const dispatch::MailSetup setup = m_mailSetup(m_data);
  // The subject is left empty; only the address and the message body are filled.
  const dispatch::MailMessage message{to().toStdString(), "", m_message->toPlainText().toStdString(), {}};
  const dispatch::SendOutcome outcome = dispatch::sendMail(this, setup, message);
  // On failure the window stays open with the text intact; only a successful send accepts it.
  if (outcome.failed()) {
    m_data.prompt().error(outcome.error);
    return;
  }
  accept();
}

void sendTextMessageFor(db::DataModule& data, ui::DataSource& record, QWidget* parent) {
  // This runs before SMS_NUM is read, so the window opens on the record source's current buffer.
  record.updateRecord();
  engine::Cursor& c = record.cursor();
  // It stops only when the cursor is browsing with no record; in an insert or edit state it goes
  // on.
  if (!c.hasRecord() && c.state() == engine::CursorState::kBrowse) return;
  TextMessageWindow window(data, QString::fromStdString(c.asString("SMS_NUM")), parent);
  // Cancel leaves SMS_NUM as it was.
  if (window.exec() != QDialog::Accepted) return;
  // If edit() refuses, the message has already gone out but the new number is not stored.
  if (!record.edit()) return;
  // The trimmed To replaces SMS_NUM and is posted straight away.
  c.setString("SMS_NUM", window.to().toStdString());
  record.post();
}

}  // namespace vantrel::parties
