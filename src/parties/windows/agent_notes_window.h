// The agent notes of the order in use ("Pickup Agent Notes" / "Delivery
// Agent Notes"): one note per order and kind, which "Populate" fills from
// the template EMAIL_AGENT_SMS.TXT and which goes to the agent by e-mail
// or text message. "Track Driver" hands the order's stops and the driver's
// mobile number to the driver-tracking service in the browser; every value
// of that address is percent-encoded. The filled template is also
// available without a window (fillAgentTemplate).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parties/company_mail.h"

class QLineEdit;

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class BoundMemo;
class CursorLease;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::parties {

inline constexpr const char* kAgentTemplateFile = "EMAIL_AGENT_SMS.TXT";

// What the window needs beyond the data: where the tracking service and
// the template are, how mail is set up and how the browser is started.
struct AgentNotesSettings {
  // "https://host" of the driver-tracking service; empty: not set up.
  std::string trackingBase;
  // Folders searched for the template, in order.
  std::vector<std::string> templateFolders;
  MailSetupSource mailSetup = companyMailSetup;
  // Opens a web address; returns 0, or the system's error number.
  std::function<int(const std::string& address)> openBrowser;
};

// The working folder, then the data folder, for the template; the tracking
// host from the data folder's site settings (dispatch/site_settings.h); xdg-open.
AgentNotesSettings defaultAgentNotesSettings(const std::string& dataFolder);

// The values the template's placeholders stand for.
struct AgentTemplateValues {
  const engine::Cursor& order;
  std::string customerAttention;  // ATTENTION of the order's customer
  std::string statusMeaning;      // MEANING of the order's status code
  std::string companyName;
  std::string companyPhone;
};

// Replaces each placeholder of the agent template, placeholder by
// placeholder in their fixed order, everywhere in `text`.
std::string fillAgentTemplate(std::string text, const AgentTemplateValues& values);

class AgentNotesWindow : public QDialog {
  Q_OBJECT

 public:
  // Works on the current order of the Hawb cursor; kind 'P' pickup, 'D' delivery.
  AgentNotesWindow(db::DataModule& data, char kind, AgentNotesSettings settings, QWidget* parent = nullptr);
  ~AgentNotesWindow() override;

  // Button actions, also for tests.
  void populate();
  void sendEmail();
  void sendTextMessage();
  void trackDriver();
  // "&Close": posts the note and closes.
  void closeNote();

  engine::Cursor& note() const;
  ui::BoundMemo* noteBox() const { return m_noteBox; }
  QLineEdit* emailBox() const { return m_email; }
  QLineEdit* textNumberBox() const { return m_textNumber; }

 private:
  void send(const std::string& to, const std::string& subject);
  std::string templatePath() const;

  db::DataModule& m_data;
  char m_kind;
  AgentNotesSettings m_settings;
  std::unique_ptr<ui::CursorLease> m_order;
  std::unique_ptr<ui::DataSource> m_notes;
  ui::BoundMemo* m_noteBox = nullptr;
  QLineEdit* m_email = nullptr;
  QLineEdit* m_textNumber = nullptr;
};

// Opens the notes window modally on the order in use with the default
// settings; returns the dialog's result.
int runAgentNotes(db::DataModule& data, char kind, QWidget* parent);

}  // namespace vantrel::parties
