// The agent notes window on an order: the agent's addresses, the note of
// each kind, Populate from the template, mail to a real SMTP server on
// 127.0.0.1 and the driver-tracking address.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <fstream>

#include "dispatch/mail_settings.h"
#include "parties/parties_fixture.h"
#include "parties/windows/agent_notes_window.h"
#include "testing/smtp_sink_fixture.h"
#include "ui/bound_edits.h"
#include "ui/cursor_lease.h"
#include "ui/layout_check.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

// Placeholders of the order, both address blocks and the company, one of them used twice; lines
// end in CRLF.
constexpr const char* kTemplate =
    "Hello %ATTENTION%,\r\n"
    "Order %ORDER_NUM%: %PIECES% pcs %WEIGHT% %UNIT% (%STATUS%)\r\n"
    "From %PIK_NAME%, %PIK_STREET%, %PIK_CITY% %PIK_STATE% %PIK_ZIP% %PIK_COUNTRY% %PIK_CONTACT% "
    "%PIK_PHONE%\r\n"
    "To %DEL_NAME%, %DEL_STREET%, %DEL_CITY% %DEL_STATE% %DEL_ZIP% %DEL_COUNTRY% %DEL_CONTACT% "
    "%DEL_PHONE%\r\n"
    "%CO_NAME% %CO_PHONE% ref %ORDER_NUM%";

// kTemplate filled for order 2001: STATUS 05 reads as its LOOKUP meaning, weight 120.5 shows two
// decimals, ATTENTION comes from the order's customer, and the empty delivery name and contact
// leave empty spots.
constexpr const char* kFilled =
    "Hello PAT LEE,\r\n"
    "Order 2001: 3 pcs 120.50 LB (Picked Up)\r\n"
    "From ACME & SONS, 1 MAIN ST #4, CHICAGO IL 60601 USA JO 555-0101\r\n"
    "To , 9 PIER RD, ELGIN IL 60120 USA  555-0102\r\n"
    "HARBORLINE AIR FREIGHT 555-0100 ref 2001";

class AgentNotesTest : public PartiesTest {
 protected:
  // Seeds the company's mail and tracking settings, customer ACME, agent ORD, the status lookup
  // and order 2001, whose pickup agent is on file and whose delivery agent NOPE is not, then
  // leases the Hawb cursor on that order.
  void SetUp() override {
    PartiesTest::SetUp();
    setCompany({{"CO_NAME", "HARBORLINE AIR FREIGHT"},
                {"CO_PHONE", "555-0100"},
                {"ID", std::string(11, ' ') + "S"},
                {"SMTP_HOST", "127.0.0.1"},
                {"SMTP_PORT", "25"},
                {"SMTP_REPLY", "dispatch@example.com"},
                {"AIR_ACCNT", "MP 123"}});
    addRow("CUSTOMER", {{"CUST_NUM", "ACME"}, {"ATTENTION", "PAT LEE"}});
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"EMAIL", "ord@example.com"}, {"SMS_NUM", "5551234567@vtext.com"}});
    addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "05"}, {"MEANING", "Picked Up"}});
    addRow("HAWB", {{"ORDER_NUM", "2001"},
                    {"CUST_NUM", "ACME"},
                    {"PUA_NUM", "ORD"},
                    {"DA_NUM", "NOPE"},
                    {"STATUS", "05"},
                    {"CNF_PIECES", 3},
                    {"CRG_WEIGHT", 120.5},
                    {"CNF_UNIT", "LB"},
                    {"PIK_NAME", "ACME & SONS"},
                    {"PIK_STREET", "1 MAIN ST #4"},
                    {"PIK_CITY", "CHICAGO"},
                    {"PIK_STATE", "IL"},
                    {"PIK_ZIP", "60601"},
                    {"PIK_CTRY", "USA"},
                    {"PIK_CONTAC", "JO"},
                    {"PIK_TELE", "555-0101"},
                    {"PIK_DATE", engine::Date::fromYmd(2026, 12, 1)},
                    {"DEL_STREET", "9 PIER RD"},
                    {"DEL_CITY", "ELGIN"},
                    {"DEL_STATE", "IL"},
                    {"DEL_ZIP", "60120"},
                    {"DEL_CTRY", "USA"},
                    {"DEL_TELE", "555-0102"},
                    {"DEL_DATE", engine::Date::fromYmd(2026, 12, 2)}});
    m_hawb = std::make_unique<ui::CursorLease>(*m_data, "Hawb", "ORDER_NUM");
    ASSERT_TRUE((*m_hawb)->findKey({engine::Value("2001")}));
    m_settings.trackingBase = "https://track.example.com";
    // The template is looked for in "program" first, then in the data folder, which is where
    // writeTemplate puts it.
    m_settings.templateFolders = {m_dir.file("program"), m_dir.path()};
    // The browser is replaced by a recorder: each address is kept and m_browserError is returned
    // as the result.
    m_settings.openBrowser = [this](const std::string& address) {
      m_opened.push_back(address);
      return m_browserError;
    };
  }

  void writeTemplate(const std::string& text) {
    std::ofstream(m_dir.file(kAgentTemplateFile), std::ios::binary) << text;
  }

  std::string noteText(char kind) {
    auto notes = m_db->open("NOTES");
    return notes->locate({"ORDER_NUM", "CODE"}, {engine::Value("2001"), engine::Value(std::string(1, kind))})
               ? notes->asString("COMMENT")
               : "<none>";
  }

  std::unique_ptr<ui::CursorLease> m_hawb;
  AgentNotesSettings m_settings;
  std::vector<std::string> m_opened;
  int m_browserError = 0;
};

TEST_F(AgentNotesTest, OpensOnTheOrdersNoteOfItsKindWithTheAgentsAddresses) {
  {
    AgentNotesWindow pickup(*m_data, 'P', m_settings);
    EXPECT_EQ(pickup.windowTitle(), "Pickup Agent Notes");
    EXPECT_EQ(pickup.emailBox()->text(), "ord@example.com");
    EXPECT_EQ(pickup.textNumberBox()->text(), "5551234567@vtext.com");
    pickup.noteBox()->setPlainText("call before noon");
    pickup.noteBox()->setFocus();
    // closeNote stores the typed text, which the pickup window opened again below reads back.
    pickup.closeNote();
    const QString png = QString::fromStdString(m_dir.file("TfrmAgentDetail.png"));
    // The window is rendered to a PNG that must match its size, and its layout must show no faults
    // on screen.
    ui::renderToPng(pickup, png);
    EXPECT_EQ(QImage(png).size(), pickup.size());
    EXPECT_EQ(ui::layoutFaultsOnScreen(pickup), std::vector<std::string>{});
  }
  {
    // The delivery agent is not on file.
    AgentNotesWindow delivery(*m_data, 'D', m_settings);
    // NOPE is not in AGENTS, so both address boxes stay empty and the delivery note is blank.
    EXPECT_EQ(delivery.windowTitle(), "Delivery Agent Notes");
    EXPECT_TRUE(delivery.emailBox()->text().isEmpty());
    EXPECT_TRUE(delivery.textNumberBox()->text().isEmpty());
    EXPECT_TRUE(delivery.note().isEmpty("COMMENT"));
  }
  AgentNotesWindow again(*m_data, 'P', m_settings);
  EXPECT_EQ(again.note().asString("COMMENT"), "call before noon");
  EXPECT_EQ(noteText('D'), "");
}

TEST_F(AgentNotesTest, PopulateFillsThePlaceholdersAndAsksBeforeOverwriting) {
  AgentNotesWindow window(*m_data, 'P', m_settings);
  ui::runGuarded(m_prompt, [&] { window.populate(); });
  // With no template in either folder, the message starts with the first folder tried and the
  // pickup note stays empty.
  EXPECT_EQ(m_prompt.last().text.rfind("Cannot open " + m_dir.file("program"), 0), 0u)
      << m_prompt.last().text;
  EXPECT_EQ(noteText('P'), "");
  m_prompt.clear();

  writeTemplate(kTemplate);
  window.populate();
  // Populating a note that is still empty asks nothing.
  EXPECT_TRUE(m_prompt.records().empty());
  EXPECT_EQ(noteText('P'), kFilled);
  EXPECT_TRUE(window.noteBox()->toPlainText().startsWith("Hello PAT LEE"));

  writeTemplate("no placeholders here");
  // The note now has content, so populate asks first: No keeps kFilled, Yes replaces it.
  m_prompt.answer(ui::Button::kNo);
  window.populate();
  EXPECT_EQ(m_prompt.last().text, "Existing content will be overwritten. Continue?");
  EXPECT_EQ(noteText('P'), kFilled);
  m_prompt.answer(ui::Button::kYes);
  window.populate();
  EXPECT_EQ(noteText('P'), "no placeholders here");
}

TEST_F(AgentNotesTest, EmailAndTextMessageReachTheSmtpServer) {
  testing::SmtpSink sink;
  // The company record holds 25 and has room for three digits only: the
  // site's port, above 999, is the one mail goes to.
  ASSERT_GT(sink.port(), 999);
  // The INI in the data folder gives the site's port, the sink's.
  testing::writeFile(m_dir.file("VANTREL.INI"), "[Mail]\nSmtpPort=" + std::to_string(sink.port()) + "\n");
  m_settings.mailSetup = companyMailSetup;
  writeTemplate("Pickup %ORDER_NUM% at %PIK_NAME%");
  AgentNotesWindow window(*m_data, 'P', m_settings);
  window.populate();
  window.sendEmail();
  window.sendTextMessage();
  const std::vector<QJsonObject> messages = sink.messages();
  ASSERT_EQ(messages.size(), 2u);
  const struct {
    const char *to, *subject;
  } expected[] = {{"ord@example.com", "From HARBORLINE AIR FREIGHT"}, {"5551234567@vtext.com", ""}};
  for (size_t i = 0; i < 2; ++i) {
    const QJsonObject headers = messages[i]["headers"].toObject();
    EXPECT_EQ(headers["to"].toString().toStdString(), expected[i].to);
    EXPECT_EQ(headers["subject"].toString().toStdString(), expected[i].subject);
    EXPECT_EQ(messages[i]["body"].toString().trimmed().toStdString(), "Pickup 2001 at ACME & SONS");
  }
  // No warning or question was shown while sending.
  EXPECT_TRUE(m_prompt.records().empty());

  // A plain-text login is the site's choice, never the default.
  EXPECT_FALSE(companyMailSetup(*m_data).smtp.allowPlainTextLogin);
  testing::writeFile(m_dir.file("VANTREL.INI"), "[Mail]\nAllowPlainTextLogin=true\n");
  EXPECT_TRUE(companyMailSetup(*m_data).smtp.allowPlainTextLogin);
}

TEST_F(AgentNotesTest, NothingIsSentWithoutAnAddressOrAValidPort) {
  AgentNotesWindow window(*m_data, 'P', m_settings);
  // A To box holding only blanks counts as no address.
  window.emailBox()->setText("   ");
  window.sendEmail();
  EXPECT_EQ(m_prompt.last().text, "No To Address.  Not sending message.");

  auto company = m_db->open("COMPANY");
  company->first();
  company->edit();
  // "2x" is no number, so the port check refuses before any message goes out.
  company->setString("SMTP_PORT", "2x");
  company->post();
  ui::runGuarded(m_prompt, [&] { window.sendTextMessage(); });
  EXPECT_EQ(m_prompt.last().text, dispatch::kInvalidSmtpPort);

  // The site's port replaces the field, and is checked the same way.
  testing::writeFile(m_dir.file("VANTREL.INI"), "[Mail]\nSmtpPort=65536\n");
  ui::runGuarded(m_prompt, [&] { window.sendTextMessage(); });
  // 65536 is past the port range, so the site's port fails its own check.
  EXPECT_EQ(m_prompt.last().text, dispatch::kInvalidSiteSmtpPort);
}

TEST_F(AgentNotesTest, TrackDriverOpensAnEncodedAddressOrSaysWhyNot) {
  AgentNotesWindow window(*m_data, 'P', m_settings);
  // From an address with "@", only the part before it is sent as Number; values are
  // percent-encoded, so "ACME & SONS" becomes ACME%20%26%20SONS and each slash of a date %2F.
  window.trackDriver();
  ASSERT_EQ(m_opened.size(), 1u);
  const std::string& address = m_opened.front();
  EXPECT_EQ(address.rfind("https://track.example.com/Integration/Venue/VenueOrder.aspx?NumberType=Mobile"
                          "&Number=5551234567&VenueMPID=MP%20123&ID=2001&OriginStopName=ACME%20%26%20SONS"
                          "&OriginAddressLine1=1%20MAIN%20ST%20%234&OriginAddressLine2=&OriginCity=CHICAGO",
                          0),
            0u)
      << address;
  EXPECT_NE(address.find("&OriginStartDateTime=12%2F01%2F2026&OriginEndDateTime=12%2F01%2F2026"),
            std::string::npos);
  EXPECT_NE(address.find("&DestinationCity=ELGIN"), std::string::npos);
  EXPECT_NE(address.find("&DestinationEndDateTime=12%2F02%2F2026"), std::string::npos);

  // A plain number is taken whole.
  window.textNumberBox()->setText(" 5559876543 ");
  // The blanks around the typed number are dropped; a nonzero browser result is reported with its
  // number, after the address was still handed to the browser.
  m_browserError = 3;
  window.trackDriver();
  ASSERT_EQ(m_opened.size(), 2u);
  EXPECT_NE(m_opened.back().find("&Number=5559876543&"), std::string::npos);
  EXPECT_EQ(m_prompt.last().text, " Error Opening Website. Internet connection required. Error # 3");

  auto company = m_db->open("COMPANY");
  company->first();
  company->edit();
  // Without AIR_ACCNT nothing is opened and the user is told to contact sales.
  company->clear("AIR_ACCNT");
  company->post();
  window.trackDriver();
  EXPECT_EQ(m_opened.size(), 2u);
  EXPECT_EQ(m_prompt.last().text, "Contact Sales to enable this tracking feature.");
}

}  // namespace
}  // namespace vantrel::parties
