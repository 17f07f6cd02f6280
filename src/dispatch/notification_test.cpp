// The notification's rules: when it is due, the template fill, the status
// line, the template found whatever its case, SEND_EMAIL only after a send.
#include "dispatch/notification.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/data_folder_test.h"

namespace vantrel::dispatch {
namespace {

class NotificationTest : public testing::DataFolderTest {
 protected:
  // Adds one HAWB row and returns a cursor on the first row in ORDER_NUM order. That is the new
  // row only while no lower ORDER_NUM is stored; in both tests that use it, the row is the first
  // HAWB row added.
  std::unique_ptr<engine::Cursor> order(const testing::Fields& fields) {
    addRow("HAWB", fields);
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    hawb->first();
    return hawb;
  }
};

TEST_F(NotificationTest, DueWhileSendEmailDiffersFromTheStatusAndMailIsSetUp) {
  // In this table a notice is due when the option is 'S' or 'Y', STATUS is not empty, and
  // SEND_EMAIL (trailing blanks ignored) differs from STATUS. So "02      " against "02" is not
  // due, while "0" against "02" is due.
  struct Case {
    const char* sent;
    const char* status;
    char option;
    bool due;
  } cases[] = {
      {"02", "02", 'S', false},       {"02", "03", 'S', true},  {"", "02", 'Y', true},
      {"02      ", "02", 'Y', false}, {"02", "02", 'S', false}, {"0", "02", 'S', true},
      {"", "", 'S', false},           {"", "02", ' ', false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own order number (D1, D2, ...), so storedOrder fetches that case's row
    // and not an earlier one.
    const std::string number = "D" + std::to_string(++n);
    addRow("HAWB", {{"ORDER_NUM", number}, {"SEND_EMAIL", c.sent}, {"STATUS", c.status}});
    EXPECT_EQ(notificationDue(*storedOrder(number), c.option), c.due)
        << "sent '" << c.sent << "' status '" << c.status << "' option '" << c.option << "'";
  }
}

TEST_F(NotificationTest, EveryPlaceholderIsFilledEmptyFieldsByNothing) {
  // Row field names differ from the placeholder names: PIK_CTRY fills %PIK_COUNTRY%, PIK_TELE
  // fills %PIK_PHONE%, CNF_PIECES fills %PIECES% and CRG_WEIGHT fills %WEIGHT%.
  auto o = order(
      {{"ORDER_NUM", "T1"},   {"PIK_NAME", "ACME"},        {"PIK_STREET", "1 MAIN"}, {"PIK_CITY", "AKRON"},
       {"PIK_STATE", "OH"},   {"PIK_ZIP", "44301"},        {"PIK_CTRY", "USA"},      {"PIK_CONTAC", "BO"},
       {"PIK_TELE", "555-1"}, {"DEL_NAME", "ZETA"},        {"DEL_STREET", "2 ELM"},  {"DEL_CITY", "DAYTON"},
       {"DEL_STATE", "OH"},   {"DEL_ZIP", "45402"},        {"DEL_CTRY", "US"},       {"DEL_CONTAC", "AL"},
       {"DEL_TELE", "555-2"}, {"CNF_PIECES", "3"},         {"CRG_WEIGHT", "40.5"},   {"CNF_UNIT", "Lb"},
       {"SIGN_BY", "SMITH"},  {"SIGN_DATE", "12/14/2026"}, {"SIGN_TIME", "10:15"},   {"PO_NUM", "PO9"},
       {"CONTENTS", "PARTS"}});
  // The order cursor comes first, then the values from outside the row in this order: attention,
  // status words, company name, company phone and the text for %COC_NOTES%.
  const TemplateValues values{*o, "Mr Brown", "Delivered", "Fast Freight", "555-0", "left at dock"};
  const std::string text =
      "%ATTENTION%|%ORDER_NUM%|%PIK_NAME%|%PIK_STREET%|%PIK_CITY%|%PIK_STATE%|%PIK_ZIP%|%PIK_COUNTRY%|"
      "%PIK_CONTACT%|%PIK_PHONE%\n%DEL_NAME%|%DEL_STREET%|%DEL_CITY%|%DEL_STATE%|%DEL_ZIP%|%DEL_COUNTRY%|"
      "%DEL_CONTACT%|%DEL_PHONE%\n%PIECES%|%WEIGHT%|%UNIT%|%STATUS%|%CO_NAME%|%CO_PHONE%\n"
      "%SIGN_BY%|%SIGN_DATE%|%SIGN_TIME%|%COC_NOTES%|%PO_NUM%|%CONTENTS%|%ORDER_NUM%";
  // The weight comes out with two decimals, so 40.5 becomes 40.50. %ORDER_NUM% is filled at both
  // places where it appears.
  EXPECT_EQ(fillOrderTemplate(text, values),
            "Mr Brown|T1|ACME|1 MAIN|AKRON|OH|44301|USA|BO|555-1\n"
            "ZETA|2 ELM|DAYTON|OH|45402|US|AL|555-2\n"
            "3|40.50|Lb|Delivered|Fast Freight|555-0\n"
            "SMITH|12/14/2026|10:15|left at dock|PO9|PARTS|T1");
  // The agent template stops after the company's phone.
  EXPECT_EQ(fillOrderTemplate("%CO_PHONE% %SIGN_BY%", values, kAgentTemplatePlaceholders), "555-0 %SIGN_BY%");
  // Text without any placeholder comes back unchanged, line end included.
  EXPECT_EQ(fillOrderTemplate("No placeholders here.\n", values), "No placeholders here.\n");

  addRow("HAWB", {{"ORDER_NUM", "T2"}});
  auto blank = storedOrder("T2");
  // The row has only ORDER_NUM set, so the empty PO_NUM and SIGN_DATE each become nothing and the
  // brackets close on themselves.
  EXPECT_EQ(fillOrderTemplate("[%PO_NUM%][%SIGN_DATE%]", {*blank, "", "", "", "", ""}), "[][]");
}

TEST_F(NotificationTest, StatusLineLeavesOutCodesTheLookupLacks) {
  // TYPE U rows of LOOKUP give the words for a status code in VALUE.
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "02"}, {"MEANING", "Order Entry"}});
  addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "DL"}, {"MEANING", "Delivered"}});
  EXPECT_EQ(statusMeaning(*m_db, "DL"), "Delivered");
  EXPECT_EQ(statusMeaning(*m_db, "ZZ"), std::nullopt);
  // An empty code finds nothing, the same as an unknown code.
  EXPECT_EQ(statusMeaning(*m_db, ""), std::nullopt);
  EXPECT_EQ(statusLine(statusMeaning(*m_db, "02"), statusMeaning(*m_db, "DL")),
            "Last Status: Order Entry; Current Status: Delivered");
  // A missing meaning drops its half. With no last status only the current part is left; with no
  // current status the last part keeps its "; " separator.
  EXPECT_EQ(statusLine(statusMeaning(*m_db, "ZZ"), statusMeaning(*m_db, "DL")), "Current Status: Delivered");
  EXPECT_EQ(statusLine(statusMeaning(*m_db, "02"), std::nullopt), "Last Status: Order Entry; ");
  EXPECT_EQ(notificationSubject("1001"), "Shipment Notification Status 1001");
}

TEST_F(NotificationTest, TheTemplateIsFoundWhateverTheCaseOfItsName) {
  // Before the file exists the search gives nullopt.
  EXPECT_EQ(fileIgnoringCase(m_dir.path(), kNotificationTemplate), std::nullopt);
  std::ofstream(m_dir.path() + "/Email_Notification.txt") << "x";
  const auto found = fileIgnoringCase(m_dir.path(), kNotificationTemplate);
  ASSERT_TRUE(found);
  // The returned path uses the spelling the file was created under.
  EXPECT_EQ(*found, m_dir.path() + "/Email_Notification.txt");
}

TEST_F(NotificationTest, SendEmailMovesOnOnlyAfterARealSend) {
  auto o = order({{"ORDER_NUM", "S1"}, {"STATUS", "PU"}, {"SEND_EMAIL", "02"}});
  // A failed send returns false, leaves the cursor browsing and leaves SEND_EMAIL untouched, so
  // the order stays due.
  EXPECT_FALSE(recordNotificationSent(*o, {SendStatus::kFailed, "Connection refused"}));
  EXPECT_EQ(o->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(o->asString("SEND_EMAIL"), "02");
  // Both a server send and a hand-over to the mail program copy STATUS into SEND_EMAIL, and the
  // caller posts it. The second round still returns true even though SEND_EMAIL already equals
  // STATUS.
  for (SendStatus went : {SendStatus::kSent, SendStatus::kHandedToMailProgram}) {
    EXPECT_TRUE(recordNotificationSent(*o, {went, ""}));
    o->post();
    EXPECT_EQ(storedOrder("S1")->asString("SEND_EMAIL"), "PU");
  }
}

}  // namespace
}  // namespace vantrel::dispatch
