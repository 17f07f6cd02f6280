// The agent notes window.
#include "parties/windows/agent_notes_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "db/data_module.h"
#include "db/shared_routines.h"
#include "dispatch/notification.h"
#include "dispatch/site_settings.h"
#include "dispatch/web_address.h"
#include "dispatch/windows/send_mail.h"
#include "engine/expression.h"
#include "ui/bound_edits.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::parties {
namespace {

// Shown by send when the trimmed e-mail or text-number box is empty; nothing is sent and mail
// setup is not read.
constexpr const char* kNoToAddress = "No To Address.  Not sending message.";
// Shown by trackDriver when there is no company record or its AIR_ACCNT is blank.
constexpr const char* kTrackingNotEnabled = "Contact Sales to enable this tracking feature.";
// sendEmail cuts the company name to this many QString characters, so the subject "From " + name
// has at most 40. For example, a 50-character name keeps its first 35.
constexpr int kSubjectCompanyChars = 35;

// Reads the whole file in binary mode, so line endings reach the note unchanged. If the file
// cannot be opened, it throws with the path and the system's message, and the caller's action ends
// there.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The record of `key` on a cursor of its own; nullptr when absent or blank.
std::unique_ptr<engine::Cursor> findRecord(db::DataModule& data, const char* table, const char* tag,
                                           const std::string& key) {
  // A key that is empty or all spaces returns nullptr without opening the table. For example, "
  // " finds nothing.
  if (key.find_first_not_of(' ') == std::string::npos) return nullptr;
  // Each call opens a cursor of its own, so the lookup moves no other cursor.
  auto c = data.database().open(table, {false, true});
  c->setIndex(tag);
  // A miss returns nullptr, so callers test the pointer rather than the record.
  if (!c->findKey({engine::Value(key)})) return nullptr;
  return c;
}

// This is the default openBrowser. It returns ENOENT when xdg-open cannot start, 0 when it is
// still running after 5 seconds, and xdg-open's exit code after a normal exit.
int openWithXdgOpen(const std::string& address) {
  QProcess process;
  process.start("xdg-open", {QString::fromStdString(address)});
  if (!process.waitForStarted()) return ENOENT;
  // A browser that stays in the foreground counts as opened.
  if (!process.waitForFinished(5000)) return 0;
  // A crashed xdg-open is reported as EIO rather than by its exit code.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : EIO;
}

}  // namespace

// The template is searched in the working directory first and then the data folder. The tracking
// base comes from the site settings in the data folder.
AgentNotesSettings defaultAgentNotesSettings(const std::string& dataFolder) {
  AgentNotesSettings s;
  s.trackingBase = dispatch::readSiteSettings(QString::fromStdString(dataFolder)).trackingBase;
  s.templateFolders = {std::filesystem::current_path().string(), dataFolder};
  s.openBrowser = openWithXdgOpen;
  return s;
}

// Copies the agent values into the general order-template values, leaving the last member
// value-initialised. Only the agent placeholder set is replaced.
std::string fillAgentTemplate(std::string text, const AgentTemplateValues& v) {
  const dispatch::TemplateValues values{v.order,       v.customerAttention, v.statusMeaning,
                                        v.companyName, v.companyPhone,      {}};
  return dispatch::fillOrderTemplate(std::move(text), values, dispatch::kAgentTemplatePlaceholders);
}

AgentNotesWindow::AgentNotesWindow(db::DataModule& data, char kind, AgentNotesSettings settings,
                                   QWidget* parent)
    : QDialog(parent), m_data(data), m_kind(kind), m_settings(std::move(settings)) {
  setObjectName("TfrmAgentDetail");
  // Any kind other than 'D' gets the pickup title.
  setWindowTitle(kind == 'D' ? tr("Delivery Agent Notes") : tr("Pickup Agent Notes"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  m_order = std::make_unique<ui::CursorLease>(data, "Hawb");
  engine::Cursor& order = m_order->cursor();

  m_notes = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblNotes"), prompt);
  engine::Cursor& notes = m_notes->cursor();
  // The notes are narrowed to this window's kind. The filter stays in place until the destructor
  // clears it.
  notes.setFilter("CODE = " + engine::quoteLiteral(std::string(1, kind)));
  notes.first();
  // When no note of this kind is visible and an order is current, a note is created and posted at
  // once with the order number and kind. This gives the memo a record to bind to.
  if (notes.eof() && order.hasRecord()) {
    notes.append();
    notes.setString("ORDER_NUM", order.asString("ORDER_NUM"));
    notes.setString("CODE", std::string(1, kind));
    notes.post();
  }

  m_noteBox = new ui::BoundMemo(*m_notes, "COMMENT", this);
  m_email = new QLineEdit(this);
  m_email->setObjectName("edtEmail");
  m_textNumber = new QLineEdit(this);
  m_textNumber->setObjectName("edtTextNumber");
  if (order.hasRecord()) {
    if (auto agent =
            findRecord(data, "AGENTS", "AIRPORT", order.asString(kind == 'D' ? "DA_NUM" : "PUA_NUM"))) {
      m_email->setText(QString::fromStdString(agent->asString("EMAIL")));
      m_textNumber->setText(QString::fromStdString(agent->asString("SMS_NUM")));
    }
  }

  auto* populateButton = new QPushButton(tr("Populate"), this);
  auto* emailButton = new QPushButton(tr("&Email"), this);
  auto* textButton = new QPushButton(tr("&Text Message"), this);
  auto* trackButton = new QPushButton(tr("Track Driver"), this);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  // The four action buttons are kept from becoming the dialog's default, so Enter in a text box
  // cannot populate, send or track. Close keeps Qt's auto-default.
  for (QPushButton* b : {populateButton, emailButton, textButton, trackButton}) b->setAutoDefault(false);
  connect(populateButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { populate(); }));
  connect(emailButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { sendEmail(); }));
  connect(textButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { sendTextMessage(); }));
  connect(trackButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { trackDriver(); }));
  connect(closeButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { closeNote(); }));

  auto* addresses = new QHBoxLayout;
  addresses->addWidget(new QLabel(tr("E-mail"), this));
  addresses->addWidget(m_email, 2);
  addresses->addWidget(new QLabel(tr("Text #"), this));
  addresses->addWidget(m_textNumber, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(populateButton);
  buttons->addWidget(emailButton);
  buttons->addWidget(textButton);
  buttons->addWidget(trackButton);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_noteBox, 1);
  layout->addLayout(addresses);
  layout->addLayout(buttons);
  resize(620, 420);
}

// Posts the note on every way of closing, including Escape and the title-bar close, and then
// clears the CODE filter set in the constructor.
AgentNotesWindow::~AgentNotesWindow() {
  ui::runGuarded(m_data.prompt(), [this] { m_notes->post(); });
  m_notes->cursor().clearFilter();
}

engine::Cursor& AgentNotesWindow::note() const { return m_notes->cursor(); }

// The first folder that holds the template wins. For example, with folders {"/work", "/data"} and
// the file only in /data, the result is "/data/EMAIL_AGENT_SMS.TXT".
std::string AgentNotesWindow::templatePath() const {
  for (const std::string& folder : m_settings.templateFolders) {
    const std::filesystem::path path = std::filesystem::path(folder) / kAgentTemplateFile;
    if (std::filesystem::exists(path)) return path.string();
  }
  // Not there: the load reports the file of the first folder as missing.
  const std::string first = m_settings.templateFolders.empty() ? "." : m_settings.templateFolders.front();
  return (std::filesystem::path(first) / kAgentTemplateFile).string();
}

void AgentNotesWindow::populate() {
  // Memo text typed but not yet written is moved into the record first, so the COMMENT check sees
  // it.
  m_notes->updateRecord();
  engine::Cursor& notes = m_notes->cursor();
  // Returns when there is no note record and the cursor is neither inserting nor editing.
  if (!notes.hasRecord() && notes.state() == engine::CursorState::kBrowse) return;
  // A non-empty note is overwritten only after Yes; an empty note is filled without asking.
  if (!notes.isEmpty("COMMENT") &&
      db::confirm(m_data.prompt(), "Existing content will be overwritten. Continue?", ui::Button::kYes) !=
          ui::Button::kYes)
    return;
  // The template is read before any edit starts, so a missing file throws while the note is still
  // unchanged.
  const std::string text = readFile(templatePath());

  engine::Cursor& order = m_order->cursor();
  std::string attention;
  // The attention line stays empty when CUST_NUM is blank or unknown.
  if (auto customer = findRecord(m_data, "CUSTOMER", "CUST_NUM", order.asString("CUST_NUM")))
    attention = customer->asString("ATTENTION");
  std::string status;
  {
    // The status meaning is found in LOOKUP under type "U" and the status code. A blank status or
    // a miss leaves it empty. The block frees this cursor before COMPANY is opened.
    auto lookup = m_data.database().open("LOOKUP", {false, true});
    lookup->setIndex("TYPE");
    if (!order.isEmpty("STATUS") &&
        lookup->findKey({engine::Value("U"), engine::Value(order.asString("STATUS"))}))
      status = lookup->asString("MEANING");
  }
  auto company = m_data.database().open("COMPANY", {false, true});
  company->first();
  // An empty COMPANY table gives an empty name and phone.
  const bool hasCompany = company->hasRecord() && !company->eof();
  const AgentTemplateValues values{order, attention, status, hasCompany ? company->asString("CO_NAME") : "",
                                   hasCompany ? company->asString("CO_PHONE") : ""};

  // Edit mode is entered only from browse, so an insert or edit already under way continues.
  if (notes.state() == engine::CursorState::kBrowse) notes.edit();
  notes.setString("COMMENT", fillAgentTemplate(text, values));
  // The filled text is posted at once rather than left pending.
  m_notes->post();
}

void AgentNotesWindow::send(const std::string& to, const std::string& subject) {
  if (to.empty()) {
    m_data.prompt().info(kNoToAddress);
    return;
  }
  // Mail setup is read only after the address has passed the empty check.
  const dispatch::MailSetup setup = m_settings.mailSetup(m_data);
  // The body is the memo after updateRecord, so unposted typing is sent too.
  m_notes->updateRecord();
  const dispatch::MailMessage message{to, subject, m_notes->cursor().asString("COMMENT"), {}};
  const dispatch::SendOutcome outcome = dispatch::sendMail(this, setup, message);
  // Only a failure is reported; a successful send shows nothing.
  if (outcome.failed()) m_data.prompt().error(outcome.error);
}

void AgentNotesWindow::sendEmail() {
  auto company = m_data.database().open("COMPANY", {false, true});
  company->first();
  std::string name = company->hasRecord() && !company->eof() ? company->asString("CO_NAME") : "";
  // The cut is made through QString, so a UTF-8 name is cut between characters rather than inside
  // one.
  name = QString::fromStdString(name).left(kSubjectCompanyChars).toStdString();
  // The address is trimmed, so a box of only spaces counts as empty.
  send(m_email->text().trimmed().toStdString(), "From " + name);
}

// A text message goes through the same send with an empty subject; the number box serves as the To
// address.
void AgentNotesWindow::sendTextMessage() { send(m_textNumber->text().trimmed().toStdString(), ""); }

void AgentNotesWindow::trackDriver() {
  auto company = m_data.database().open("COMPANY", {false, true});
  company->first();
  const std::string account = company->hasRecord() && !company->eof() ? company->asString("AIR_ACCNT") : "";
  // A blank account means the feature is off. It is checked before the tracking base, so an
  // account without the feature gets this notice rather than an error.
  if (account.find_first_not_of(' ') == std::string::npos) {
    m_data.prompt().info(kTrackingNotEnabled);
    return;
  }
  // Thrown rather than shown as a notice; the action ends here.
  if (m_settings.trackingBase.empty())
    throw std::runtime_error("The address of the driver-tracking service is not set up.");
  const std::string mobile = dispatch::mobileNumberOf(m_textNumber->text().toStdString());
  // When no mobile number can be made from the box, a hint is shown and no browser opens.
  if (mobile.empty()) {
    m_data.prompt().info("Enter the driver's text number to track the driver.");
    return;
  }
  const engine::Cursor& o = m_order->cursor();
  // Builds one stop from order fields that share a prefix. For example, "PIK_" reads PIK_NAME,
  // PIK_STREET, PIK_OTHER and so on up to PIK_DATE.
  auto stop = [&o](const char* p) {
    const std::string prefix(p);
    return dispatch::TrackingStop{o.asString(prefix + "NAME"),  o.asString(prefix + "STREET"),
                                  o.asString(prefix + "OTHER"), o.asString(prefix + "CITY"),
                                  o.asString(prefix + "STATE"), o.asString(prefix + "ZIP"),
                                  o.asString(prefix + "CTRY"),  o.asString(prefix + "DATE")};
  };
  const dispatch::TrackingRequest request{mobile, account, o.asString("ORDER_NUM"), stop("PIK_"),
                                          stop("DEL_")};
  const std::string address = dispatch::driverTrackingAddress(m_settings.trackingBase, request);
  // A nonzero result is shown with its number. With the default settings, a missing xdg-open shows
  // ENOENT.
  if (const int error = m_settings.openBrowser(address))
    m_data.prompt().error(" Error Opening Website. Internet connection required. Error # " +
                          std::to_string(error));
}

void AgentNotesWindow::closeNote() {
  // Posted before accept; the destructor posts once more.
  m_notes->post();
  accept();
}

int runAgentNotes(db::DataModule& data, char kind, QWidget* parent) {
  // The database path is the data folder for the default settings. The window lives on the stack,
  // and exec runs it modally.
  AgentNotesWindow window(data, kind, defaultAgentNotesSettings(data.database().path()), parent);
  return window.exec();
}

}  // namespace vantrel::parties
